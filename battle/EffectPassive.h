#pragma once
// A passive ingredient: adding it to a passive skill runs the factory's
// passive function once, which configures the skill's permanent passive
// effect. It is never used on targets. The function object belongs to the
// factory.
#include <functional>

#include "battle/EffectBase.h"

class EffectPassive : public EffectBase {
public:
    using Function = std::function<void(std::vector<float>*, PassiveEffect*)>;

    EffectPassive(EffectFactoryBase* factory, Function* function, std::vector<float>* strength, float value,
                  BattleEnums::Target target);
    ~EffectPassive() override = default;

    void AddToPassiveEffect(PassiveEffect* passive) override;
    Function* GetFunction() const { return m_function; }

private:
    Function* m_function;
};
