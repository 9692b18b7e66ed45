#pragma once
// Prices an effect: maps its strength vector (one float per row, e.g. turns
// and amount) to one value, and a wanted value back to a strength vector by
// drawing the free components from the C-style generator and solving the last
// one. Group targets are worth more, self and random targets less. Every
// effect factory holds one by value.
#include <vector>

#include "battle/BattleEnums.h"

class StrengthCalculation {
public:
    enum CombiningType { Multiply = 0, Add = 1 };

    static constexpr float TeamTargetMali = 3.f;
    static constexpr float AllTargetMali = 6.f;
    static constexpr float SelfTargetBoni = 1.5f;
    static constexpr float RandomTargetBoni = 2.f;
    // Attempts of the inverse direction before it gives up and clamps the
    // last attempt; the shipped rows succeed long before (worst 1 in 32768).
    static constexpr int MaxAttempts = 1000000;

    StrengthCalculation() = default;
    virtual ~StrengthCalculation() = default;

    void AddStrengthValue(float minimum, float maximum, float step, float factor, CombiningType combining);
    void SetMultiplier(float multiplier) { m_multiplier = multiplier; }

    // Throws std::out_of_range for a vector shorter than the rows.
    float GetValue(std::vector<float>* strength, BattleEnums::Target target);
    // A new vector, owned by the caller.
    std::vector<float>* GetStrengthVector(float value, BattleEnums::Target target);

    float GetMultiplier() const { return m_multiplier; }
    int GetRowCount() const { return static_cast<int>(m_minimum.size()); }
    float GetMinimum(int row) const { return m_minimum.at(static_cast<std::size_t>(row)); }
    float GetMaximum(int row) const { return m_maximum.at(static_cast<std::size_t>(row)); }
    float GetStep(int row) const { return m_step.at(static_cast<std::size_t>(row)); }
    float GetFactor(int row) const { return m_factor.at(static_cast<std::size_t>(row)); }
    CombiningType GetCombiningType(int row) const { return m_combiningType.at(static_cast<std::size_t>(row)); }

    // The target weight: what a value is multiplied by for that kind.
    static float TargetWeight(BattleEnums::Target target);

private:
    float Combine(const std::vector<float>& components) const;

    float m_multiplier = 1.f;
    std::vector<float> m_minimum;
    std::vector<float> m_maximum;
    std::vector<float> m_step;
    std::vector<float> m_factor;
    std::vector<CombiningType> m_combiningType;
};
