#pragma once
// An active effect: each use of its skill runs the factory's effect function
// on the user and the targets, then queues its element animation over the
// targets on the active scene. The function object belongs to the factory.
#include <functional>

#include "battle/EffectBase.h"
#include "presentation/AnimationFactory.h"

class Effect : public EffectBase {
public:
    // (strength vector, user, targets, source): the source is the effect
    // itself and names every passive effect the function creates.
    using Function = std::function<void(std::vector<float>*, Entity*, std::vector<Entity*>*, NamedItem*)>;

    Effect(EffectFactoryBase* factory, Function* function, std::vector<float>* strength, float value,
           BattleEnums::Target target);
    ~Effect() override = default;

    // A self effect hits only the user, whatever list it is given.
    void UseEffectOn(Entity* user, std::vector<Entity*>* targets) override;

    void SetAnimation(AnimationFactory::AnimationList animation) { m_animation = animation; }
    AnimationFactory::AnimationList GetAnimation() const { return m_animation; }
    Function* GetFunction() const { return m_function; }

private:
    Function* m_function;
    AnimationFactory::AnimationList m_animation = AnimationFactory::Fireball;
};
