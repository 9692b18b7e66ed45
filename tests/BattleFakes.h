#pragma once
// Fakes for the battle tests: behaviours that always hit the first living
// active hero, so a fight goes the same way every time, and a battle to the
// rules with nothing shown, for the tests and benchmarks that need one on the
// scene stack without a display.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/AIBase.h"
#include "battle/Attack.h"
#include "battle/BattleRules.h"
#include "battle/Entity.h"
#include "battle/IBattleScene.h"
#include "game/GameController.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/TextureList.h"
#include "tests/PlainScene.h"

namespace test {

class FirstHeroAttacker : public AIBase {
public:
    using AIBase::AIBase;
    void UseNextSkill() override {
        for (const auto& hero : *GameController::getInstance()->getParty()->GetActivePartyMembers())
            if (!hero->IsDead()) {
                m_entity->AttackEntity(hero.get());
                return;
            }
    }
};

// A bat-drawn enemy worth `exp` that strikes the first living hero, with
// its attributes in InitAllAttributes' order; not owned by anything yet.
inline Entity* MakeHeroAttacker(const std::string& name, int exp, int hp, int mp, int attack, int magicAttack,
                                int defense, int magicDefense, int speed) {
    auto* enemy = new Entity(exp);
    enemy->SetName(name);
    enemy->SetTeamId(1);
    enemy->SetBattleSprite(TextureList::Bat);
    enemy->InitAllAttributes(hp, mp, attack, magicAttack, defense, magicDefense, speed);
    enemy->SetBehaviour(std::make_unique<FirstHeroAttacker>(enemy));
    return enemy;
}

// Acts for an enemy: writes its name to the log and, with damage set, hits
// the first living active hero through the real hit rule.
class ScriptedBehaviour : public AIBase {
public:
    ScriptedBehaviour(Entity* entity, std::vector<std::string>* log, int damage)
        : AIBase(entity), m_log(log), m_damage(damage) {}
    void UseNextSkill() override {
        if (m_log) m_log->push_back(m_entity->GetName());
        if (m_damage <= 0) return;
        for (const auto& hero : *GameController::getInstance()->getParty()->GetActivePartyMembers()) {
            if (hero->IsDead()) continue;
            Attack attack(m_damage, true, hero.get());
            m_entity->AttackEntity(hero.get(), &attack);
            return;
        }
    }

private:
    std::vector<std::string>* m_log;
    int m_damage;
};

// Acts for an enemy: strikes one hero down with a single blow through the
// real hit rule, then stands idle.
class FellingBehaviour : public AIBase {
public:
    FellingBehaviour(Entity* entity, PartyMember* victim) : AIBase(entity), m_victim(victim) {}
    void UseNextSkill() override {
        if (m_victim->IsDead()) return;
        Attack attack(Attack::MaxAmount, true, m_victim);
        m_entity->AttackEntity(m_victim, &attack);
    }

private:
    PartyMember* m_victim;
};

// A hero with these hit points and speed and the same other values for
// every test, added to the party.
inline PartyMember* AddTestHero(Party* party, const std::string& name, int hp, int speed) {
    auto* hero = new PartyMember();
    hero->SetName(name);
    hero->SetTeamId(0);
    hero->InitAllAttributes(hp, 10, 5, 5, 1, 1, speed);
    party->AddPartyMember(hero);
    return hero;
}

// An enemy acting by ScriptedBehaviour, not owned by anything yet.
inline Entity* MakeScriptedEnemy(const std::string& name, int hp, int speed, std::vector<std::string>* log,
                                 int exp, int damage) {
    auto* enemy = new Entity(exp);
    enemy->SetName(name);
    enemy->SetTeamId(1);
    enemy->InitAllAttributes(hp, 0, 5, 5, 1, 1, speed);
    enemy->SetBehaviour(std::make_unique<ScriptedBehaviour>(enemy, log, damage));
    return enemy;
}

// An enemy of 30 hit points worth `exp`, not owned by anything yet. With a
// victim it is fast enough to strike him down before the heroes fell it;
// without one it stands idle.
inline Entity* MakeFoe(int exp, PartyMember* victim = nullptr) {
    Entity* enemy = MakeScriptedEnemy("Foe", 30, victim ? 1000 : 1, nullptr, exp, 0);
    if (victim) enemy->SetBehaviour(std::make_unique<FellingBehaviour>(enemy, victim));
    return enemy;
}

// The battle's rules on the controller's party behind a scene that draws
// nothing: behaviours, skills and effects find it as the active battle, and
// the turns they end are the rules' own. Ticks do nothing; the test drives
// the rules.
class RulesBattleScene : public PlainScene, public IBattleScene {
public:
    RulesBattleScene() : PlainScene(Battle), m_rules(GameController::getInstance()->getParty()) {
        m_rules.StartBattle();
    }
    BattleRules& Rules() { return m_rules; }
    // Takes ownership, as the battle scene does.
    void AddEnemy(Entity* enemy) { m_rules.AddEnemy(enemy); }

    std::vector<Entity*>* GetEnemies() override { return m_rules.GetEnemies(); }
    void SetDescription(std::string text) override { m_description = std::move(text); }
    void TurnIsFinished() override { m_rules.TurnIsFinished(); }
    void ShowStatusOf(Entity*) override {}
    bool IsEntityTargeted(Entity* entity) override { return m_rules.IsMarkedByTarget(entity); }

    std::string m_description;

private:
    BattleRules m_rules;
};

// The target kinds that take a whole side (or the user alone): who is marked
// while the choice stands, and whether the action is handed the user rather
// than no combatant.
struct SideWideTargetCase {
    BattleEnums::Target kind;
    bool heroMarked;
    bool enemiesMarked;
    bool passesUser;
};
inline constexpr SideWideTargetCase kSideWideTargetCases[] = {
    {BattleEnums::Target::TargetAllEnemies, false, true, false},
    {BattleEnums::Target::TargetRandomEnemy, false, true, false},
    {BattleEnums::Target::TargetAllFriends, true, false, false},
    {BattleEnums::Target::TargetRandomFriend, true, false, false},
    {BattleEnums::Target::TargetAll, true, true, false},
    {BattleEnums::Target::TargetSelf, true, false, true},
};

}  // namespace test
