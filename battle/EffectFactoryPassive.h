#pragma once
// The factory of passive ingredients: it owns the passive function that all
// its ingredients share. Its effects have no animation.
#include <memory>

#include "battle/EffectFactoryBase.h"
#include "battle/EffectPassive.h"

class EffectFactoryPassive : public EffectFactoryBase {
public:
    // Takes ownership of the function object.
    EffectFactoryPassive(EffectPassive::Function* function, int id, float chance);
    ~EffectFactoryPassive() override = default;

    EffectBase* GetEffectWithStrength(std::vector<float>* strength, BattleEnums::Target target) override;
    EffectPassive::Function* GetFunction() const { return m_function.get(); }

private:
    std::unique_ptr<EffectPassive::Function> m_function;
};
