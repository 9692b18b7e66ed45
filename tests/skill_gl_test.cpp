// Skills in a battle on screen, under a virtual display: a hero uses a fire
// bolt, a heal, a buff for all allies and a stone damage over time from the
// battle menu's skill list with injected keys; each shows its element
// animation and plays its sound. Pictures of the skill list, of the fire
// animation and of the battle with the buff active go to build*/screenshots/.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/EffectBase.h"
#include "battle/EffectFactoryBase.h"
#include "battle/EffectFactoryList.h"
#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/Configuration.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/SoundController.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/MenuNode.h"
#include "scenes/SceneManagerBattle.h"
#include "tests/BattleScreen.h"

namespace {

using K = Configuration::Keys;

Skill* MakeSkill(BattleEnums::Target target, int id, std::vector<float> strength) {
    auto* skill = new Skill(target);
    skill->AddEffect(
        EffectFactoryList::GetInstance()->getWithId(id)->GetEffectWithStrength(new std::vector<float>(strength), target),
        true);
    return skill;
}

// The description line as one line: the wrapping breaks it after blanks.
std::string Unwrapped(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\n') out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool SomeVoicePlays(SoundController::Sounds sound) {
    SoundController* sounds = SoundController::GetInstance();
    for (std::size_t i = 0; i < sounds->GetVoiceCount(); ++i)
        if (sounds->GetVoice(i).getBuffer() == &sounds->GetBuffer(sound)) return true;
    return false;
}

using SkillGlTest = test::BattleScreen;

TEST_F(SkillGlTest, AHeroUsesDamageHealBuffAndDamageOverTimeFromTheSkillList) {
    auto* hero = new PartyMember();
    hero->SetName("Mira");
    hero->SetTeamId(0);
    hero->SetBattleSprite(TextureList::Mage);
    hero->InitAllAttributes(100, 200, 10, 10, 4, 4, 20);
    hero->SetHp(40);
    hero->AddSkill(MakeSkill(BattleEnums::TargetEnemy, 1, {20}));            // fire bolt
    hero->AddSkill(MakeSkill(BattleEnums::TargetFriend, 1001, {30}));        // heal
    hero->AddSkill(MakeSkill(BattleEnums::TargetAllFriends, 101, {9, 0.5f}));  // might
    hero->AddSkill(MakeSkill(BattleEnums::TargetEnemy, 12, {9, 5}));         // crush, over time
    m_controller->getParty()->AddPartyMember(hero);

    auto* battle = new SceneManagerBattle();
    std::vector<Entity*> enemies;
    for (const char* name : {"Golem", "Slime"}) {
        auto* enemy = new Entity(3);
        enemy->SetName(name);
        enemy->SetTeamId(1);
        enemy->SetBattleSprite(name[0] == 'G' ? TextureList::StoneGolem : TextureList::WaterSlime);
        enemy->InitAllAttributes(400, 0, 5, 5, 4, 4, 2);  // without a behaviour: its turns only end
        battle->AddEnemy(enemy);
        enemies.push_back(enemy);
    }
    m_controller->LoadSceneManager(battle);

    const SoundController::Sounds sounds[] = {SoundController::Fire, SoundController::Fire, SoundController::Hit,
                                              SoundController::Water};
    int used = 0;
    for (int frame = 0; frame < 4000 && used < 4; ++frame) {
        Entity* actor = battle->GetActor();
        const bool heroTurn = actor == hero && !battle->IsTurnFinished() && battle->GetMenu()->IsVisible();
        if (!heroTurn || battle->HasRunningAnimations()) {
            Tick();
            continue;
        }
        Press(K::MoveDown);
        Press(K::Accept);  // the skill list
        ASSERT_EQ(battle->GetMenu()->GetChildren().size(), 1u);
        auto* list = dynamic_cast<MenuNode*>(battle->GetMenu()->GetChildren().front());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetNrOptions(), 4);
        for (int i = 0; i < used; ++i) Press(K::MoveDown);
        Skill* skill = (*hero->GetSkillList())[static_cast<std::size_t>(used)].get();
        Tick();
        // Until the highlight moves, the line shows the last skill listed.
        Skill* described = used == 0 ? hero->GetSkillList()->back().get() : skill;
        EXPECT_EQ(Unwrapped(battle->GetDescription()), described->GetLocalizedDescription());
        if (used == 0) Screenshot("skill_list");

        const int enemyHp = enemies[0]->GetHp();
        const int heroHp = hero->GetHp();
        Press(K::Accept);  // choose the skill
        ASSERT_TRUE(battle->IsWaitingForTarget());
        Press(K::Accept);  // on the first choice
        EXPECT_TRUE(battle->IsTurnFinished());
        EXPECT_EQ(battle->GetDescription(), skill->GetName()) << "the skill names itself";
        EXPECT_TRUE(SomeVoicePlays(sounds[used])) << "skill " << used;
        Tick();
        EXPECT_FALSE(battle->GetAnimationNode()->GetChildren().empty()) << "skill " << used << " shows its animation";
        switch (used) {
            case 0:
                EXPECT_EQ(enemies[0]->GetHp(), enemyHp - 15) << "(10 + 20) / sqrt(4)";
                Screenshot("skill_fire_animation");
                break;
            case 1: EXPECT_EQ(hero->GetHp(), std::min(100, heroHp + 30)); break;
            case 2: EXPECT_EQ(hero->GetAttribute(BattleEnums::PhysicalAttack), 15); break;
            case 3:
                EXPECT_EQ(enemies[0]->GetHp(), enemyHp) << "nothing yet";
                EXPECT_EQ(enemies[0]->GetPassiveEffects()->size(), 1u);
                break;
        }
        ++used;
        if (used == 3) {
            // The buff holds while the battle goes on; its text tells its turns.
            while (battle->HasRunningAnimations()) Tick();
            Tick(2);
            ASSERT_FALSE(hero->GetPassiveEffects()->empty());
            battle->SetDescription(hero->GetPassiveEffects()->begin()->second->GetLocalizedDescription());
            Tick();
            Screenshot("skill_buff_active");
        }
    }
    ASSERT_EQ(used, 4);
    // The stone keeps crushing at the end of the golem's turns.
    const int before = enemies[0]->GetHp();
    for (int frame = 0; frame < 600 && enemies[0]->GetHp() == before; ++frame) {
        if (battle->GetActor() == hero && !battle->IsTurnFinished() && battle->GetMenu()->IsVisible()) {
            Press(K::Accept);  // attack the slime, so that only the crush hits the golem
            ASSERT_TRUE(battle->IsWaitingForTarget());
            for (int i = 0; i < 3 && battle->GetHighlighted() != enemies[1]; ++i) Press(K::MoveDown);
            ASSERT_EQ(battle->GetHighlighted(), enemies[1]);
            Press(K::Accept);
        }
        Tick();
    }
    EXPECT_EQ(enemies[0]->GetHp(), before - 2) << "5 / sqrt(4), truncated";
}

}  // namespace
