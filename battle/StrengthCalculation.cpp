/*
 * Rows describe the strength components, and Combine folds them left to right: each term is the
 * component times its factor, joined to the running result by that row's multiply or add. GetValue
 * runs this forward and weights the result by target kind. GetStrengthVector undoes the weight and
 * the multiplier and returns the minimum or maximum vector when the value falls outside their
 * worth. Otherwise it draws every component but the last, solves the last one, retries until that
 * fits its range, and finally snaps it to its step.
 */
#include "battle/StrengthCalculation.h"

#include <algorithm>

#include "core/CRandom.h"

void StrengthCalculation::AddStrengthValue(float minimum, float maximum, float step, float factor,
                                           CombiningType combining) {
    m_rows.push_back({minimum, maximum, step, factor, combining});
}

std::vector<float> StrengthCalculation::Minimum() const {
    std::vector<float> v;
    v.reserve(m_rows.size());
    for (const Row& row : m_rows) v.push_back(row.minimum);
    return v;
}

std::vector<float> StrengthCalculation::Maximum() const {
    std::vector<float> v;
    v.reserve(m_rows.size());
    for (const Row& row : m_rows) v.push_back(row.maximum);
    return v;
}

namespace {

float ApplyWeight(float value, BattleEnums::Target target) {
    switch (target) {
        case BattleEnums::TargetAllFriends:
        // Example: a combined 10 is worth 30 against a team, 60 against everyone, about 6.67 on
        // self and 5 on a random target.
        case BattleEnums::TargetAllEnemies: return value * StrengthCalculation::TeamTargetMali;
        case BattleEnums::TargetAll: return value * StrengthCalculation::AllTargetMali;
        case BattleEnums::TargetSelf: return value / StrengthCalculation::SelfTargetBoni;
        case BattleEnums::TargetRandomFriend:
        case BattleEnums::TargetRandomEnemy: return value / StrengthCalculation::RandomTargetBoni;
        default: return value;
    }
}

// The exact inverse of ApplyWeight, so GetStrengthVector solves in unweighted units.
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
    // With no rows the combined value is fixed at 1, and the first row's combining type is never
    // read.
    if (m_rows.empty()) return 1.f;
    // Example: two rows with factors 1 and 2 and c = {3, 5} give 3 * 10 = 30 when the second row
    // multiplies, or 3 + 10 = 13 when it adds.
    float result = c.at(0) * m_rows[0].factor;
    for (std::size_t i = 1; i < m_rows.size(); ++i) {
        const float term = c.at(i) * m_rows[i].factor;
        result = m_rows[i].combining == Multiply ? result * term : result + term;
    }
    return result;
}

float StrengthCalculation::GetValue(std::vector<float>* strength, BattleEnums::Target target) {
    const float combined = m_rows.empty() ? 1.f : Combine(strength ? *strength : std::vector<float>());
    return ApplyWeight(combined * m_multiplier, target);
}

std::vector<float>* StrengthCalculation::GetStrengthVector(float value, BattleEnums::Target target) {
    const float x = UndoWeight(value, target) / m_multiplier;
    std::vector<float> minimum = Minimum();
    std::vector<float> maximum = Maximum();
    // A value at or below the minimum's worth returns the minimum vector, and one at or above the
    // maximum's worth returns the maximum vector.
    if (!(x > Combine(minimum))) return new std::vector<float>(std::move(minimum));  // NaN counts as too little
    if (x >= Combine(maximum)) return new std::vector<float>(std::move(maximum));

    // Only the last row is solved, and every earlier component is drawn.
    const std::size_t last = m_rows.size() - 1;
    const Row& solved = m_rows[last];
    auto* c = new std::vector<float>(m_rows.size());
    std::vector<float>& v = *c;
    for (int attempt = 0;; ++attempt) {
        float partial = 1.f;
        for (std::size_t i = 0; i < last; ++i) {
            const Row& row = m_rows[i];
            const float range = row.maximum - row.minimum;
            if (row.step != 0.f) {
                // Example: a range of 4 with step 1 gives n = 5 grid points, the minimum plus 0 to
                // 4.
                int n = static_cast<int>(range / row.step + 1.f);
                if (n < 1) n = 1;
                v[i] = static_cast<float>(CRandom::Rand() % n) * row.step + row.minimum;
            } else {
                // With step 0 the component is spread continuously over its range.
                v[i] = static_cast<float>(CRandom::Rand()) / static_cast<float>(CRandom::RandMax) * range + row.minimum;
            }
            const float term = v[i] * row.factor;
            if (i == 0)
                partial = term;
            else
                partial = row.combining == Multiply ? partial * term : partial + term;
        }
        // Example: x = 30, a partial of 3 and a multiplying last row with factor 2 give 30 / 3 / 2
        // = 5.
        v[last] = solved.combining == Multiply ? x / partial / solved.factor : (x - partial) / solved.factor;
        // A solution outside the last row's range is dropped, and all free components are drawn
        // again.
        if (v[last] >= solved.minimum && v[last] <= solved.maximum) break;
        if (attempt + 1 >= MaxAttempts) {
            // Never reached by the shipped rows; keeps a row set that cannot be
            // solved from spinning for ever.
            v[last] = v[last] == v[last] ? std::clamp(v[last], solved.minimum, solved.maximum) : solved.minimum;
            break;
        }
    }

    const float step = solved.step;
    if (step != 0.f) {
        const float minimum = solved.minimum;
        // Example: minimum 0, step 1 and a solved 2.6 give t = 2, lower 2 and upper 3, so the
        // value snaps to 3, the nearer one.
        const float t = static_cast<float>(static_cast<int>(static_cast<float>(static_cast<int>(v[last] - minimum)) / step));
        const float lower = t * step + minimum;
        const float upper = lower + step;
        v[last] = v[last] - lower < upper - v[last] ? lower : upper;
        // A range that is no whole number of steps could snap past its end.
        v[last] = std::clamp(v[last], minimum, solved.maximum);
    }
    return c;
}
