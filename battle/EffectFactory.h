#pragma once
// The factory of active effects: it owns the effect function that all its
// effects share, and gives them the animation of its lowest attack type.
#include <memory>

#include "battle/Effect.h"
#include "battle/EffectFactoryBase.h"

class EffectFactory : public EffectFactoryBase {
public:
    // Takes ownership of the function object. Active effects need a target.
    EffectFactory(Effect::Function* function, int id, float chance);
    ~EffectFactory() override = default;

    EffectBase* GetEffectWithStrength(std::vector<float>* strength, BattleEnums::Target target) override;
    Effect::Function* GetFunction() const { return m_function.get(); }

private:
    std::unique_ptr<Effect::Function> m_function;
};
