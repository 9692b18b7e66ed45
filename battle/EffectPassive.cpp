/*
 * Keeps the factory's function and applies it to passive skills.
 */
#include "battle/EffectPassive.h"

EffectPassive::EffectPassive(EffectFactoryBase* factory, Function* function, std::vector<float>* strength, float value,
                             BattleEnums::Target target)
    : EffectBase(factory, strength, value, target), m_function(function) {}

void EffectPassive::AddToPassiveEffect(PassiveEffect* passive) {
    // Skips a null passive, a missing function or an empty std::function, which would throw
    // bad_function_call.
    if (passive && m_function && *m_function) (*m_function)(m_strength.get(), passive);
}
