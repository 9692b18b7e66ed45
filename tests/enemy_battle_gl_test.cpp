// One battle on screen against each kind of enemy from the catalogue, under a
// virtual display: the enemies act by themselves (their random behaviour,
// their own skills), the heroes of three classes attack through the battle
// menu with injected keys, and the battle runs to its end. A picture of each
// battle is saved in build*/screenshots/enemy_<kind>.png.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "battle/EffectFactoryBase.h"
#include "battle/EffectFactoryList.h"
#include "battle/EnemyFactory.h"
#include "battle/Entity.h"
#include "battle/PassiveSkill.h"
#include "core/CRandom.h"
#include "core/Configuration.h"
#include "game/GameController.h"
#include "party/CharacterClass.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/MenuNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerBattle.h"
#include "tests/BattleScreen.h"

namespace {

using K = Configuration::Keys;

struct KindCase {
    EnemyFactory::EnemyList kind;
    const char* label;
};

const KindCase kKinds[] = {
    {EnemyFactory::Bat, "bat"},          {EnemyFactory::DeadWizard, "dead_wizard"},
    {EnemyFactory::StoneGolem, "stone_golem"}, {EnemyFactory::WindEye, "wind_eye"},
    {EnemyFactory::WaterSlime, "water_slime"}, {EnemyFactory::IceGolem, "ice_golem"},
    {EnemyFactory::IceSpirit, "ice_spirit"},
};

using test::Differences;
using test::PixelsOfColour;

class EnemyBattleGlTest : public test::BattleScreen, public ::testing::WithParamInterface<KindCase> {
protected:
    // A hero of the class, made tough enough to win, in team 0.
    PartyMember* AddHero(CharacterClass::CharacterClassEnum type) {
        PartyMember* hero = CharacterClass::GetCharacterClass(type)->GetNewPartyMember();
        hero->SetTeamId(0);
        hero->InitAttribute(BattleEnums::MaxHp, 300);
        hero->InitAttribute(BattleEnums::PhysicalAttack, 20);
        m_controller->getParty()->AddPartyMember(hero);
        return hero;
    }

};

TEST_P(EnemyBattleGlTest, RunsToItsEndWithTheEnemiesActingByThemselves) {
    const KindCase& c = GetParam();
    CRandom::Srand(100 + c.kind);
    PartyMember* barbarian = AddHero(CharacterClass::Barbarian);
    PartyMember* paladin = AddHero(CharacterClass::Paladin);
    PartyMember* mage = AddHero(CharacterClass::Mage);
    // The paladin sees the enemies' hit points, so their bars are drawn.
    auto* showHp = new PassiveSkill();
    showHp->AddEffect(EffectFactoryList::GetInstance()->getWithId(100102)->GetEffectWithStrength(
                          new std::vector<float>(), BattleEnums::TargetPassive),
                      true);
    paladin->AddSkill(showHp);

    std::vector<Entity*> enemies;
    int experience = 0;
    for (int i = 0; i < 2; ++i) {
        Entity* enemy = EnemyFactory::GetEntity(c.kind, 2);
        enemy->SetTeamId(1);
        experience += enemy->GetExpToGive();
        enemies.push_back(enemy);
    }
    const std::string enemyName = enemies[0]->GetName();
    int enemyMana = 0;
    for (Entity* e : enemies) enemyMana += e->GetMp();

    auto* battle = new SceneManagerBattle();
    for (Entity* enemy : enemies) battle->AddEnemy(enemy);
    m_controller->LoadSceneManager(battle);

    int enemyTurns = 0, heroTurns = 0, manaSpent = 0, heroHpLost = 0, lastHeroHp = 900;
    bool shot = false, afterEnemy = false;
    sf::Image picture;
    Entity* lastEnemyActor = nullptr;
    for (int frame = 0; frame < 20000 && OnStack(battle); ++frame) {
        int manaLeft = 0;
        for (Entity* e : enemies) manaLeft += e->GetMp();
        manaSpent = enemyMana - manaLeft;
        int heroHp = 0;
        for (PartyMember* hero : {barbarian, paladin, mage}) heroHp += hero->GetHp();
        if (heroHp < lastHeroHp) heroHpLost += lastHeroHp - heroHp;
        lastHeroHp = heroHp;
        Entity* actor = battle->GetActor();
        if (actor && actor->GetTeamId() == 1 && battle->IsTurnFinished() && actor != lastEnemyActor) {
            ++enemyTurns;
            lastEnemyActor = actor;
        }
        const bool heroTurn = actor && actor->GetControllType() == 1 && !battle->IsTurnFinished();
        if (heroTurn) lastEnemyActor = nullptr;
        if (battle->IsWaitingForTarget()) {
            Press(K::Accept);
        } else if (heroTurn && battle->GetMenu()->IsVisible()) {
            const bool bothAlive = !enemies[0]->IsDead() && !enemies[1]->IsDead();
            if (bothAlive && (!shot || (!afterEnemy && enemyTurns > 0))) {
                // The hero's menu is open, after an enemy has acted if that
                // comes while both still stand: the picture shows the
                // enemies, their bars and the heroes' bars.
                afterEnemy = enemyTurns > 0;
                Tick();
                picture = Screenshot("enemy_" + std::string(c.label));
                shot = true;
            }
            ++heroTurns;
            Press(K::Accept);  // "Attack"
        } else {
            Tick();
        }
    }
    std::cout << c.label << ": " << enemyTurns << " enemy turns, " << heroTurns << " hero turns, " << heroHpLost
              << " hit points lost, " << manaSpent << " mana spent by the enemies" << std::endl;
    ASSERT_FALSE(OnStack(battle)) << "the battle against the " << enemyName << " ended";
    ASSERT_TRUE(shot);
    EXPECT_GT(enemyTurns, 0);
    EXPECT_GT(heroTurns, 0);
    for (PartyMember* hero : {barbarian, paladin, mage}) {
        EXPECT_FALSE(hero->IsDead()) << "the heroes won";
        EXPECT_EQ(hero->GetExp(), experience) << "every hero gets the enemies' experience";
    }
    EXPECT_GT(heroHpLost, 0) << "the enemies hit the heroes";
    EXPECT_GT(manaSpent, 0) << "the enemies used their skills";

    // Each enemy's sprite stands in its slot, with its red hit-point bar
    // below it (sprites are drawn at the default sprite's size).
    const sf::Image background = TextureList::getTexture(TextureList::BattleBackground)->copyToImage();
    for (const sf::IntRect slot : {sf::IntRect(540, 155, 40, 40), sf::IntRect(500, 195, 40, 40)}) {
        EXPECT_GT(Differences(picture, background, slot), 100) << c.label << " sprite at " << slot.left;
        EXPECT_GT(PixelsOfColour(picture, sf::IntRect(slot.left, slot.top + 30, 48, 20), sf::Color::Red), 0)
            << c.label << " bar at " << slot.left;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnemyBattleGlTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
