#pragma once
// The small workers inside the hooks of passive effects, bound to their
// parameters when the passive effect is built. AddAttackType and MultiplyDmg
// serve equipment only.
#include <vector>

#include "battle/BattleEnums.h"

class Attack;
class Entity;
class IPassiveEffect;
class PassiveEffect;

namespace PassiveEffectFunctions {

// Attribute hooks: a value of the bound attribute times (1 + c2), resp. (1 - c2).
float BuffAttribute(float value, BattleEnums::Attribute attribute, float amount, BattleEnums::Attribute bound);
float DebuffAttribute(float value, BattleEnums::Attribute attribute, float amount, BattleEnums::Attribute bound);
// Resistance hooks: a resistance of the bound type plus, resp. minus, the amount.
float BuffResistance(float value, BattleEnums::AttackType type, float amount, BattleEnums::AttackType bound);
float DebuffResistance(float value, BattleEnums::AttackType type, float amount, BattleEnums::AttackType bound);
// Attack hook: the holder's attack goes to the taunter.
void Taunt(Attack* attack, Entity* holder, Entity* taunter);
// Needed-mana hook: cost x (1 - fraction).
float SubtractMultiplier(float cost, float fraction);
// Loose-HP hook: at most the cap.
int ReduceDamage(Attack* attack, Entity* holder, Entity* attacker, int damage, int cap);
// On-turn (and, bound, on-battle-finished) hook: the holder heals the amount.
void Heal(Entity* holder, IPassiveEffect* effect, int amount);
// Loose-HP hook of a shield: the remaining strength (shared with the
// description) absorbs the damage; once broken the effect ends with the turn.
int PreventDamage(Attack* attack, Entity* holder, Entity* attacker, int damage, std::vector<float>* strength,
                  PassiveEffect* effect);
// On-turn hook: the attacker hits the holder with a magic attack of the damage.
void DamageOverTime(Entity* attacker, Entity* holder, IPassiveEffect* effect, int damage,
                    BattleEnums::AttackType type);
// Attack hooks of equipment, acting only on attacks whose physical flag matches.
void AddAttackType(Attack* attack, Entity* holder, BattleEnums::AttackType type, bool physical);
void MultiplyDmg(Attack* attack, Entity* holder, float factor, bool physical);

}  // namespace PassiveEffectFunctions
