/*
 * Makes active effects that share this factory's function, each priced by the strength calculation
 * and given an animation.
 */
#include "battle/EffectFactory.h"

EffectFactory::EffectFactory(Effect::Function* function, int id, float chance)
    : EffectFactoryBase(id, chance), m_function(function) {
    m_needTarget = true;
}

EffectBase* EffectFactory::GetEffectWithStrength(std::vector<float>* strength, BattleEnums::Target target) {
    // The vector is owned from the start, so it is freed if pricing throws before the effect takes
    // it.
    std::unique_ptr<std::vector<float>> owned(strength ? strength : new std::vector<float>());
    const float value = m_strengthCalculation.GetValue(owned.get(), target);
    auto* effect = new Effect(this, m_function.get(), owned.release(), value, target);
    effect->SetAnimation(AnimationFactory::GetAnimationTypeFor(&m_attackTypes, &m_effectTypes));
    return effect;
}
