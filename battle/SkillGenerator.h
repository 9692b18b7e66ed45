#pragma once
// Makes random skills in the character of a class or a piece of equipment:
// four weighted tables (target kinds, attack types, friendly and hostile
// effect types), each walked by ascending weight and, among equal weights, in
// the order of adding. A skill keeps getting effects from the catalogue, each
// asked for the value still missing, until it is worth 90 % of the wanted one.
#include <map>

#include "battle/BattleEnums.h"

class EffectFactoryList;
class Skill;

class SkillGenerator {
public:
    // No skill ever gets more effects than this.
    static constexpr int MaxEffects = 1000;

    SkillGenerator() = default;
    virtual ~SkillGenerator() = default;

    void AddSkillTarget(BattleEnums::Target target, float weight);
    void AddSkillAttackType(BattleEnums::AttackType type, float weight);
    void AddSkillEffectType(BattleEnums::EffectType type, float weight, bool friendly);

    // One CRandom draw each. A draw beyond the sum of the weights gives the
    // last entry (the greatest weight); an empty table throws
    // InvalidArgumentException after the draw.
    BattleEnums::Target GetRandomTarget();
    BattleEnums::AttackType GetRandomAttackType();
    BattleEnums::EffectType GetRandomEffectType(bool friendly);

    // A new skill (a PassiveSkill for target kind 7), owned by the caller.
    // Draws: target, name, then per effect attack type, effect type (not for
    // passive skills), factory and strengths.
    Skill* GetNewSkill(float value);

    // Whether skills of that target kind are friendly (kinds 0, 2, 4, 8).
    static bool IsFriendly(BattleEnums::Target target);

    // The catalogue to pick from; null (the default) is the shipped one.
    void SetEffectFactoryList(EffectFactoryList* list) { m_catalogue = list; }

    const std::multimap<float, BattleEnums::Target>& GetTargets() const { return m_targets; }
    const std::multimap<float, BattleEnums::AttackType>& GetAttackTypes() const { return m_attackTypes; }
    const std::multimap<float, BattleEnums::EffectType>& GetEffectTypes(bool friendly) const {
        return friendly ? m_friendlyEffectTypes : m_hostileEffectTypes;
    }

private:
    std::multimap<float, BattleEnums::Target> m_targets;
    std::multimap<float, BattleEnums::AttackType> m_attackTypes;
    std::multimap<float, BattleEnums::EffectType> m_friendlyEffectTypes;
    std::multimap<float, BattleEnums::EffectType> m_hostileEffectTypes;
    EffectFactoryList* m_catalogue = nullptr;
};
