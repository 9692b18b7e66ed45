/*
 * Builds passive ingredients that share this factory's function and carry their own strength
 * vector and computed value.
 */
#include "battle/EffectFactoryPassive.h"

EffectFactoryPassive::EffectFactoryPassive(EffectPassive::Function* function, int id, float chance)
    : EffectFactoryBase(id, chance), m_function(function) {}

EffectBase* EffectFactoryPassive::GetEffectWithStrength(std::vector<float>* strength, BattleEnums::Target target) {
    // Held until the effect exists, so the vector is freed if GetValue throws.
    std::unique_ptr<std::vector<float>> owned(strength ? strength : new std::vector<float>());
    const float value = m_strengthCalculation.GetValue(owned.get(), target);
    return new EffectPassive(this, m_function.get(), owned.release(), value, target);
}
