/*
 * Builds hits and keeps every float-to-int conversion and every damage sum within plus or minus
 * MaxAmount.
 */
#include "battle/Attack.h"

#include <algorithm>
#include <cmath>

Attack::Attack(int damage, bool physical, Entity* target) : m_damage(damage), m_physical(physical), m_target(target) {}

Attack::Attack(int damage, bool physical, Entity* target, BattleEnums::AttackType type)
    : Attack(damage, physical, target) {
    m_attackTypes.insert(type);
}

void Attack::AddDamageDealt(int amount) {
    // The sum is taken in long long so that two amounts near MaxAmount cannot overflow an int
    // before the clamp; 900000000 + 900000000 gives 1000000000.
    const long long sum = static_cast<long long>(m_damageDealt) + amount;
    m_damageDealt = static_cast<int>(std::clamp<long long>(sum, -MaxAmount, MaxAmount));
}

int Attack::HitPointsFromValue(float value) {
    // NaN, both infinities and values such as 0.4 or -5 all deal 1.
    if (!std::isfinite(value) || value < 1.f) return 1;
    if (value >= static_cast<float>(MaxAmount)) return MaxAmount;
    return static_cast<int>(value);
}

int Attack::TruncateClamped(float value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<float>(MaxAmount)) return MaxAmount;
    if (value <= -static_cast<float>(MaxAmount)) return -MaxAmount;
    return static_cast<int>(value);
}
