#pragma once
// One parametrised ingredient of a skill, made only by an effect factory: its
// strength vector (owned), its value (worth, fixed when made), the target kind
// it was made for and the factory (not owned; factories live for the whole
// run). Named "effect." plus the factory id; described by that key plus
// ".desc" with the strength numbers filled in.
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleEnums.h"
#include "core/NamedItem.h"

class EffectFactoryBase;
class Entity;
class PassiveEffect;

class EffectBase : public virtual NamedItem {
public:
    // Takes ownership of the strength vector.
    EffectBase(EffectFactoryBase* factory, std::vector<float>* strength, float value, BattleEnums::Target target);
    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;
    ~EffectBase() override = default;

    // The unlocalized key "effect.<id>".
    std::string GetName() override;
    std::string GetLocalizedDescription() override;
    // Only active effects run on targets; this one throws InvalidFunctionException.
    virtual void UseEffectOn(Entity* user, std::vector<Entity*>* targets);
    // Only passive ingredients configure a passive effect; this one throws
    // InvalidFunctionException.
    virtual void AddToPassiveEffect(PassiveEffect* passive);

    float GetValue() const { return m_value; }
    EffectFactoryBase* GetFactory() const { return m_factory; }
    std::vector<float>* GetStrength() const { return m_strength.get(); }
    BattleEnums::Target GetTarget() const { return m_target; }
    int GetFactoryId() const;

protected:
    std::unique_ptr<std::vector<float>> m_strength;
    float m_value;
    BattleEnums::Target m_target;
    EffectFactoryBase* m_factory;
};
