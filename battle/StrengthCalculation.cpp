#include "battle/StrengthCalculation.h"

#include <algorithm>

#include "core/CRandom.h"

void StrengthCalculation::AddStrengthValue(float minimum, float maximum, float step, float factor,
                                           CombiningType combining) {
    m_minimum.push_back(minimum);
    m_maximum.push_back(maximum);
    m_step.push_back(step);
    m_factor.push_back(factor);
    m_combiningType.push_back(combining);
}

float StrengthCalculation::TargetWeight(BattleEnums::Target target) {
    switch (target) {
        case BattleEnums::TargetAllFriends:
        case BattleEnums::TargetAllEnemies: return TeamTargetMali;
        case BattleEnums::TargetAll: return AllTargetMali;
        case BattleEnums::TargetSelf: return 1.f / SelfTargetBoni;
        case BattleEnums::TargetRandomFriend:
        case BattleEnums::TargetRandomEnemy: return 1.f / RandomTargetBoni;
        default: return 1.f;
    }
}

namespace {

float ApplyWeight(float value, BattleEnums::Target target) {
    switch (target) {
        case BattleEnums::TargetAllFriends:
        case BattleEnums::TargetAllEnemies: return value * StrengthCalculation::TeamTargetMali;
        case BattleEnums::TargetAll: return value * StrengthCalculation::AllTargetMali;
        case BattleEnums::TargetSelf: return value / StrengthCalculation::SelfTargetBoni;
        case BattleEnums::TargetRandomFriend:
        case BattleEnums::TargetRandomEnemy: return value / StrengthCalculation::RandomTargetBoni;
        default: return value;
    }
}

float UndoWeight(float value, BattleEnums::Target target) {
    switch (target) {
        case BattleEnums::TargetAllFriends:
        case BattleEnums::TargetAllEnemies: return value / StrengthCalculation::TeamTargetMali;
        case BattleEnums::TargetAll: return value / StrengthCalculation::AllTargetMali;
        case BattleEnums::TargetSelf: return value * StrengthCalculation::SelfTargetBoni;
        case BattleEnums::TargetRandomFriend:
        case BattleEnums::TargetRandomEnemy: return value * StrengthCalculation::RandomTargetBoni;
        default: return value;
    }
}

}  // namespace

float StrengthCalculation::Combine(const std::vector<float>& c) const {
    if (m_minimum.empty()) return 1.f;
    float result = c.at(0) * m_factor[0];
    for (std::size_t i = 1; i < m_minimum.size(); ++i) {
        const float term = c.at(i) * m_factor[i];
        result = m_combiningType[i] == Multiply ? result * term : result + term;
    }
    return result;
}

float StrengthCalculation::GetValue(std::vector<float>* strength, BattleEnums::Target target) {
    const float combined = m_minimum.empty() ? 1.f : Combine(strength ? *strength : std::vector<float>());
    return ApplyWeight(combined * m_multiplier, target);
}

std::vector<float>* StrengthCalculation::GetStrengthVector(float value, BattleEnums::Target target) {
    const float x = UndoWeight(value, target) / m_multiplier;
    const float least = Combine(m_minimum);
    const float greatest = Combine(m_maximum);
    if (!(x > least)) return new std::vector<float>(m_minimum);  // NaN counts as too little
    if (x >= greatest) return new std::vector<float>(m_maximum);

    const std::size_t rows = m_minimum.size();
    const std::size_t last = rows - 1;
    std::vector<float> c(rows);
    for (int attempt = 0;; ++attempt) {
        float partial = 1.f;
        for (std::size_t i = 0; i < last; ++i) {
            const float range = m_maximum[i] - m_minimum[i];
            if (m_step[i] != 0.f) {
                int n = static_cast<int>(range / m_step[i] + 1.f);
                if (n < 1) n = 1;
                c[i] = static_cast<float>(CRandom::Rand() % n) * m_step[i] + m_minimum[i];
            } else {
                c[i] = static_cast<float>(CRandom::Rand()) / static_cast<float>(CRandom::RandMax) * range + m_minimum[i];
            }
            const float term = c[i] * m_factor[i];
            if (i == 0)
                partial = term;
            else
                partial = m_combiningType[i] == Multiply ? partial * term : partial + term;
        }
        c[last] = m_combiningType[last] == Multiply ? x / partial / m_factor[last] : (x - partial) / m_factor[last];
        const bool inRange = c[last] >= m_minimum[last] && c[last] <= m_maximum[last];
        if (inRange) break;
        if (attempt + 1 >= MaxAttempts) {
            // Never reached by the shipped rows; keeps a row set that cannot be
            // solved from spinning for ever.
            c[last] = std::clamp(c[last], m_minimum[last], m_maximum[last]);
            if (!(c[last] == c[last])) c[last] = m_minimum[last];
            break;
        }
    }

    const float step = m_step[last];
    if (step != 0.f) {
        const float minimum = m_minimum[last];
        const float t = static_cast<float>(static_cast<int>(static_cast<float>(static_cast<int>(c[last] - minimum)) / step));
        const float lower = t * step + minimum;
        const float upper = lower + step;
        c[last] = c[last] - lower < upper - c[last] ? lower : upper;
        // A range that is no whole number of steps could snap past its end.
        c[last] = std::clamp(c[last], minimum, m_maximum[last]);
    }
    return new std::vector<float>(c);
}
