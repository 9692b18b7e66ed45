#pragma once
// The work of the passive ingredients: each runs once, when it is added to a
// passive skill, and configures that skill's own passive effect.
#include <vector>

class PassiveEffect;

namespace PassiveSkillEffectFunctions {

// Heals c1 after every won battle.
void HealAfterBattle(std::vector<float>* strength, PassiveEffect* passive);
// Heals c1 at the end of each of the holder's turns.
void HealAfterTurn(std::vector<float>* strength, PassiveEffect* passive);
// Walks (1 + c1) times as fast.
void Movementspeed(std::vector<float>* strength, PassiveEffect* passive);
void ShowHp(std::vector<float>* strength, PassiveEffect* passive);
void ShowMap(std::vector<float>* strength, PassiveEffect* passive);
// Every mana cost times (1 - c1).
void MpCostMultiplier(std::vector<float>* strength, PassiveEffect* passive);

}  // namespace PassiveSkillEffectFunctions
