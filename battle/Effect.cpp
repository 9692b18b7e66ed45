/*
 * Runs an active effect's shared function on the chosen targets and queues its animation on the
 * active scene.
 */
#include "battle/Effect.h"

#include "game/GameController.h"
#include "presentation/Animation.h"
#include "scenes/SceneManager.h"

Effect::Effect(EffectFactoryBase* factory, Function* function, std::vector<float>* strength, float value,
               BattleEnums::Target target)
    : EffectBase(factory, strength, value, target), m_function(function) {}

void Effect::UseEffectOn(Entity* user, std::vector<Entity*>* targets) {
    // Both local lists live until the method ends, so targets may point at them for the function
    // call and for the animation request.
    std::vector<Entity*> self;
    std::vector<Entity*> none;
    if (m_target == BattleEnums::TargetSelf) {
        self.push_back(user);
        targets = &self;
    } else if (!targets) {
        targets = &none;
    }
    if (m_function && *m_function) (*m_function)(m_strength.get(), user, targets, this);

    Animation* animation = AnimationFactory::GetAnimation(m_animation, targets);
    SceneManager* scene = GameController::getInstance()->GetActiveSceneManager();
    // Without an active scene the animation is deleted here, so it does not leak.
    if (scene)
        scene->AddAnimation(animation);
    else
        delete animation;
}
