/*
 * Turns a wanted worth into a strength vector and hands it to the subclass's maker.
 */
#include "battle/EffectFactoryBase.h"

EffectFactoryBase::EffectFactoryBase(int id, float chance) : m_id(id), m_chance(chance) {}

EffectBase* EffectFactoryBase::GetEffectWithValue(float value, BattleEnums::Target target) {
    return GetEffectWithStrength(m_strengthCalculation.GetStrengthVector(value, target), target);
}
