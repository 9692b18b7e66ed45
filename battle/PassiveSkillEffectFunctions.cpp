/*
 * Each function reads at most the first strength component and installs a hook or a flag on the
 * passive effect. std::bind copies the number when the hook is installed, so later changes to the
 * strength vector do not reach the hook.
 */
#include "battle/PassiveSkillEffectFunctions.h"

#include <functional>

#include "battle/Attack.h"
#include "battle/PassiveEffect.h"
#include "battle/PassiveEffectFunctions.h"

using namespace std::placeholders;

namespace PassiveSkillEffectFunctions {

// Here the effect itself is fixed as Heal's second argument, while HealAfterTurn leaves that slot
// to the hook's second argument.
void HealAfterBattle(std::vector<float>* strength, PassiveEffect* passive) {
    // Converted to an int once, here, rather than on every heal.
    const int amount = Attack::TruncateClamped(strength->at(0));
    IPassiveEffect* self = passive;
    passive->AddOnBattleFinished(std::bind(PassiveEffectFunctions::Heal, _1, self, amount));
}

void HealAfterTurn(std::vector<float>* strength, PassiveEffect* passive) {
    const int amount = Attack::TruncateClamped(strength->at(0));
    passive->AddOnTurnEffect(std::bind(PassiveEffectFunctions::Heal, _1, _2, amount));
}

void Movementspeed(std::vector<float>* strength, PassiveEffect* passive) {
    // Example: a c1 of 0.25 gives a multiplier of 1.25.
    passive->SetMovementSpeedMultiplier(1.f + strength->at(0));
}

void ShowHp(std::vector<float>*, PassiveEffect* passive) { passive->SetShowEnemyHealth(true); }

void ShowMap(std::vector<float>*, PassiveEffect* passive) { passive->SetShowCompleteMap(true); }

void MpCostMultiplier(std::vector<float>* strength, PassiveEffect* passive) {
    // strength->at(0) is read now and copied into the binder, so a fraction of 0.2 turns a cost of
    // 10 into 8.
    passive->AddGetNeededMp(std::bind(PassiveEffectFunctions::SubtractMultiplier, _1, strength->at(0)));
}

}  // namespace PassiveSkillEffectFunctions
