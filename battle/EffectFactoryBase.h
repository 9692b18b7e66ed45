#pragma once
// Makes the effects of one kind: its id (stored in save games and part of the
// localization keys), its weight in a random pick, the attack and effect
// types under which skill generation finds it, and the strength calculation
// that prices its effects. The catalogue owns every factory.
#include <set>
#include <vector>

#include "battle/BattleEnums.h"
#include "battle/StrengthCalculation.h"

class EffectBase;

class EffectFactoryBase {
public:
    EffectFactoryBase(int id, float chance);
    EffectFactoryBase(const EffectFactoryBase&) = delete;
    EffectFactoryBase& operator=(const EffectFactoryBase&) = delete;
    virtual ~EffectFactoryBase() = default;

    // An effect worth about the value for that target kind (the strength
    // calculation draws its free components); the caller owns it.
    virtual EffectBase* GetEffectWithValue(float value, BattleEnums::Target target);
    // Takes ownership of the strength vector; the caller owns the effect.
    virtual EffectBase* GetEffectWithStrength(std::vector<float>* strength, BattleEnums::Target target) = 0;

    void AddAttackType(BattleEnums::AttackType type) { m_attackTypes.insert(type); }
    void AddEffectType(BattleEnums::EffectType type) { m_effectTypes.insert(type); }
    bool DoesContainAttackType(BattleEnums::AttackType type) const { return m_attackTypes.count(type) != 0; }
    bool DoesContainEffectType(BattleEnums::EffectType type) const { return m_effectTypes.count(type) != 0; }
    void SetNeedTarget(bool needTarget) { m_needTarget = needTarget; }
    bool DoesNeedTarget() const { return m_needTarget; }
    StrengthCalculation* GetStrengthCalculation() { return &m_strengthCalculation; }
    int GetId() const { return m_id; }
    float GetChance() const { return m_chance; }
    std::set<BattleEnums::AttackType>* GetAttackTypes() { return &m_attackTypes; }
    std::set<BattleEnums::EffectType>* GetEffectTypes() { return &m_effectTypes; }

protected:
    std::set<BattleEnums::AttackType> m_attackTypes;
    std::set<BattleEnums::EffectType> m_effectTypes;
    bool m_needTarget = false;
    StrengthCalculation m_strengthCalculation;
    int m_id;
    float m_chance;
};
