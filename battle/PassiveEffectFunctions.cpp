/*
 * Plain functions that passive effects bind to their parameters and call later from their hooks,
 * covering attribute and resistance changes, attack redirection and retyping, damage caps,
 * shields, healing and damage over time. Where a function takes pointers, a bound kind or a
 * physical flag, it does nothing, or returns its input unchanged, when a pointer is null or the
 * kind or flag does not match. This lets a hook sit in a chain and touch only the values it was
 * built for.
 */
#include "battle/PassiveEffectFunctions.h"

#include <algorithm>

#include "battle/Attack.h"
#include "battle/Entity.h"
#include "battle/PassiveEffect.h"

namespace PassiveEffectFunctions {

// Example: amount 0.2 turns a value of 50 for the bound attribute into 60, while any other
// attribute passes through unchanged.
float BuffAttribute(float value, BattleEnums::Attribute attribute, float amount, BattleEnums::Attribute bound) {
    return attribute == bound ? value * (1.f + amount) : value;
}

float DebuffAttribute(float value, BattleEnums::Attribute attribute, float amount, BattleEnums::Attribute bound) {
    return attribute == bound ? value * (1.f - amount) : value;
}

// Additive, unlike the attribute hooks: amount 0.1 on a resistance of 0.3 gives 0.4.
float BuffResistance(float value, BattleEnums::AttackType type, float amount, BattleEnums::AttackType bound) {
    return type == bound ? value + amount : value;
}

float DebuffResistance(float value, BattleEnums::AttackType type, float amount, BattleEnums::AttackType bound) {
    return type == bound ? value - amount : value;
}

// Only the attack's target changes, and the holder argument is ignored.
void Taunt(Attack* attack, Entity*, Entity* taunter) {
    if (attack && taunter) attack->SetTarget(taunter);
}

float SubtractMultiplier(float cost, float fraction) { return cost * (1.f - fraction); }

// Example: with cap 30, a hit of 45 is cut to 30 and a hit of 20 passes whole.
int ReduceDamage(Attack*, Entity*, Entity*, int damage, int cap) { return std::min(damage, cap); }

void Heal(Entity* holder, IPassiveEffect*, int amount) {
    if (holder) holder->Heal(amount);
}

// Example: strength 50 and damage 30 leave 20 and let nothing through; a later hit of 70 then lets
// 50 through and zeroes the strength.
int PreventDamage(Attack*, Entity*, Entity*, int damage, std::vector<float>* strength, PassiveEffect* effect) {
    if (!strength || strength->empty()) return damage;
    // Taken by reference, so each absorbed amount is written back into the caller's vector and
    // carries over to the next hit.
    float& remaining = (*strength)[0];
    // Strictly greater: damage equal to the remaining strength lets 0 through but still takes the
    // path that zeroes the strength and ends the effect.
    if (remaining > static_cast<float>(damage)) {
        remaining -= static_cast<float>(damage);
        return 0;
    }
    const int passed = Attack::TruncateClamped(static_cast<float>(damage) - remaining);
    remaining = 0.f;
    if (effect) effect->SetDuration(0);
    return passed;
}

void DamageOverTime(Entity* attacker, Entity* holder, IPassiveEffect*, int damage, BattleEnums::AttackType type) {
    if (!attacker || !holder) return;
    // A local attack that lives only for this call, and AttackEntity receives its address.
    Attack attack(damage, false, holder, type);
    attacker->AttackEntity(holder, &attack);
}

void AddAttackType(Attack* attack, Entity*, BattleEnums::AttackType type, bool physical) {
    if (attack && attack->IsPhysical() == physical) attack->AddAttackType(type);
}

// Example: factor 1.5 on a damage of 7 gives 10.5 before Attack::TruncateClamped turns it back
// into an int.
void MultiplyDmg(Attack* attack, Entity*, float factor, bool physical) {
    if (attack && attack->IsPhysical() == physical)
        attack->SetDamage(Attack::TruncateClamped(static_cast<float>(attack->GetDamage()) * factor));
}

}  // namespace PassiveEffectFunctions
