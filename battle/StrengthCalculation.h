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
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    float GetMinimum(int row) const { return m_rows.at(static_cast<std::size_t>(row)).minimum; }
    float GetMaximum(int row) const { return m_rows.at(static_cast<std::size_t>(row)).maximum; }
    float GetStep(int row) const { return m_rows.at(static_cast<std::size_t>(row)).step; }
    float GetFactor(int row) const { return m_rows.at(static_cast<std::size_t>(row)).factor; }
    CombiningType GetCombiningType(int row) const { return m_rows.at(static_cast<std::size_t>(row)).combining; }
    // Room for that many rows, so that adding them allocates once.
    void ReserveRows(std::size_t rows) { m_rows.reserve(rows); }

private:
    // One strength component: its range, its grid (step 0: continuous), its
    // factor and how it joins the components before it.
    struct Row {
        float minimum;
        float maximum;
        float step;
        float factor;
        CombiningType combining;
    };

    float Combine(const std::vector<float>& components) const;
    std::vector<float> Minimum() const;
    std::vector<float> Maximum() const;

    float m_multiplier = 1.f;
    std::vector<Row> m_rows;
};
