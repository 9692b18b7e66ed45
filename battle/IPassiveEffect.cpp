/*
 * Runs the base effect's hook lists in adding order, each function receiving what the previous one
 * returned, and takes ownership of the function objects handed in.
 */
#include "battle/IPassiveEffect.h"

void IPassiveEffect::OnTurn(Entity* holder) {
    // Index loop: a function may add another on-turn function to this effect.
    for (std::size_t i = 0; i < m_onTurnFunctions.size(); ++i) (*m_onTurnFunctions[i])(holder, this);
}

void IPassiveEffect::AttackEntity(Attack* attack, Entity* holder) {
    for (std::size_t i = 0; i < m_attackFunctions.size(); ++i) (*m_attackFunctions[i])(attack, holder);
}

// Neutral default: the damage passes through unchanged.
int IPassiveEffect::LooseHp(Attack*, Entity*, Entity*, int damage) { return damage; }

float IPassiveEffect::GetNeededMP(float cost) {
    // Chained: with functions halving then subtracting 2, a cost of 10 becomes 5, then 3.
    for (std::size_t i = 0; i < m_neededMpFunctions.size(); ++i) cost = (*m_neededMpFunctions[i])(cost);
    return cost;
}

void IPassiveEffect::AddAttack(AttackFunction* function) {
    // A null function is dropped, so the walks never call through null.
    if (function) m_attackFunctions.emplace_back(function);
}

void IPassiveEffect::AddGetNeededMp(NeededMpFunction* function) {
    if (function) m_neededMpFunctions.emplace_back(function);
}

void IPassiveEffect::AddOnTurnEffect(OnTurnFunction* function) {
    if (function) m_onTurnFunctions.emplace_back(function);
}
