#pragma once
// One hit from one combatant to another: the raw damage, the attack types it
// carries (each divided out by the target's resistance for it), whether the
// physical or the magic defence counts, the target (not owned) and the hit
// points its hits took so far. Lives on the stack for the length of one hit.
#include <set>

#include "battle/BattleEnums.h"

class Entity;

class Attack {
public:
    // Damage and hit-point amounts are kept within this bound, so that no
    // float ever converts to an int out of range and no sum overflows.
    static constexpr int MaxAmount = 1000000000;

    Attack(int damage, bool physical, Entity* target);
    Attack(int damage, bool physical, Entity* target, BattleEnums::AttackType type);
    virtual ~Attack() = default;

    int GetDamage() const { return m_damage; }
    void SetDamage(int damage) { m_damage = damage; }
    std::set<BattleEnums::AttackType>* GetAttackTypes() { return &m_attackTypes; }
    void AddAttackType(BattleEnums::AttackType type) { m_attackTypes.insert(type); }
    bool IsPhysical() const { return m_physical; }
    Entity* GetTarget() const { return m_target; }
    // A taunt turns the hit towards the taunter before it lands.
    void SetTarget(Entity* target) { m_target = target; }
    int GetDamageDealt() const { return m_damageDealt; }
    // Adds to the damage dealt, saturating at MaxAmount.
    void AddDamageDealt(int amount);

    // The hit rule: a value below 1, or one that is no finite number, deals 1;
    // huge values are capped at MaxAmount.
    static int HitPointsFromValue(float value);
    // Truncation toward zero for amounts from floats: NaN gives 0, values
    // beyond +-MaxAmount are capped.
    static int TruncateClamped(float value);

private:
    int m_damage;
    std::set<BattleEnums::AttackType> m_attackTypes;
    bool m_physical;
    Entity* m_target;
    int m_damageDealt = 0;
};
