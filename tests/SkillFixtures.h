#pragma once
// Shared by the skill and effect tests: a scene that is a battle to the rules
// (enemies, description line, status requests) and keeps what is queued on
// it, seeds that make the next draw of the C-style generator land in a chosen
// range, and plain combatants.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/Entity.h"
#include "battle/IBattleScene.h"
#include "battle/SkillGenerator.h"
#include "core/CRandom.h"
#include "presentation/Animation.h"
#include "tests/PlainScene.h"

namespace test {

class RecordingBattleScene : public PlainScene, public IBattleScene {
public:
    RecordingBattleScene() : PlainScene(Battle) {}
    std::vector<Entity*>* GetEnemies() override { return &m_enemies; }
    void SetDescription(std::string text) override { m_description = std::move(text); }
    void TurnIsFinished() override { ++m_turnsFinished; }
    void ShowStatusOf(Entity* target) override { m_statusShown.push_back(target); }
    bool IsEntityTargeted(Entity*) override { return false; }
    const std::vector<Animation*>& Animations() const { return m_animations; }

    std::vector<Entity*> m_enemies;
    std::string m_description;
    int m_turnsFinished = 0;
    std::vector<Entity*> m_statusShown;
};

// The first seed from `from` on whose first draw r / 32767 lies in [low, high).
inline std::uint32_t SeedForFraction(float low, float high, std::uint32_t from = 1) {
    for (std::uint32_t seed = from;; ++seed) {
        CRandom::Srand(seed);
        const float f = CRandom::RandFraction();
        if (f >= low && f < high) {
            CRandom::Srand(seed);
            return seed;
        }
    }
}

// The first seed whose first draw is exactly r (0 to 32767).
inline std::uint32_t SeedForDraw(int r) {
    for (std::uint32_t seed = 1;; ++seed) {
        CRandom::Srand(seed);
        if (CRandom::Rand() == r) {
            CRandom::Srand(seed);
            return seed;
        }
    }
}

// A combatant with every attribute and defence chosen; defences of 1 keep
// damage numbers unchanged by the hit rule.
inline void SetUpCombatant(Entity& e, const std::string& name, int team, int hp, int attack = 10, int magic = 10,
                           int defense = 1, int magicDefense = 1, int speed = 5) {
    e.SetName(name);
    e.SetTeamId(team);
    e.InitAllAttributes(hp, 50, attack, magic, defense, magicDefense, speed);
}

// Tables in the manner of a class: mostly single enemies, some groups and
// passives, friendly heals and buffs, hostile damage and debuffs.
inline SkillGenerator ClassLikeGenerator() {
    SkillGenerator g;
    g.AddSkillTarget(BattleEnums::TargetEnemy, 0.5f);
    g.AddSkillTarget(BattleEnums::TargetAllEnemies, 0.2f);
    g.AddSkillTarget(BattleEnums::TargetFriend, 0.2f);
    g.AddSkillTarget(BattleEnums::TargetPassive, 0.1f);
    g.AddSkillAttackType(BattleEnums::Fire, 0.4f);
    g.AddSkillAttackType(BattleEnums::Water, 0.3f);
    g.AddSkillAttackType(BattleEnums::Physical, 0.3f);
    g.AddSkillEffectType(BattleEnums::EffectHeal, 0.6f, true);
    g.AddSkillEffectType(BattleEnums::EffectBuff, 0.4f, true);
    g.AddSkillEffectType(BattleEnums::EffectDamage, 0.7f, false);
    g.AddSkillEffectType(BattleEnums::EffectDebuff, 0.3f, false);
    return g;
}

}  // namespace test
