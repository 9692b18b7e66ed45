/*
 * Names and describes effects by their factory id, and supplies the throwing defaults for the two
 * operations that only subclasses support.
 */
#include "battle/EffectBase.h"

#include "battle/EffectFactoryBase.h"
#include "core/Exceptions.h"
#include "core/Localization.h"

EffectBase::EffectBase(EffectFactoryBase* factory, std::vector<float>* strength, float value,
                       BattleEnums::Target target)
    : m_strength(strength ? strength : new std::vector<float>()), m_value(value), m_target(target), m_factory(factory) {}

// Without a factory the id reads 0, which makes the name "effect.0".
int EffectBase::GetFactoryId() const { return m_factory ? m_factory->GetId() : 0; }

std::string EffectBase::GetName() { return "effect." + std::to_string(GetFactoryId()); }

std::string EffectBase::GetLocalizedDescription() {
    // For factory 1 the key is "effect.1.desc", filled in with the strength numbers.
    return Localization::GetInstance()->GetLocalizationWithFloats(GetName() + ".desc", m_strength.get());
}

void EffectBase::UseEffectOn(Entity*, std::vector<Entity*>*) {
    throw InvalidFunctionException("EffectBase::UseEffectOn not available for Effect: " + std::to_string(GetFactoryId()));
}

void EffectBase::AddToPassiveEffect(PassiveEffect*) {
    throw InvalidFunctionException("EffectBase::AddToPassiveEffect not available for Effect: " +
                                   std::to_string(GetFactoryId()));
}
