// Pricing effects: strength vectors to values and wanted values back to
// strength vectors, with every row kind, the target weights, the clamps, the
// snap to a step grid, the number of draws, and the guard on the redraw loop.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "battle/EffectFactoryBase.h"
#include "battle/EffectFactoryList.h"
#include "battle/StrengthCalculation.h"
#include "core/CRandom.h"
#include "tests/SkillFixtures.h"

namespace {

using BattleEnums::Target;
using SC = StrengthCalculation;

// Runs GetStrengthVector and takes ownership of the vector it returns. When `draws` is given, it
// stores how many random draws the call made, as the change in CRandom's draw count across the
// call.
std::unique_ptr<std::vector<float>> Vector(SC& calc, float value, Target target, std::uint64_t* draws = nullptr) {
    const std::uint64_t before = CRandom::GetDrawCount();
    std::unique_ptr<std::vector<float>> v(calc.GetStrengthVector(value, target));
    if (draws) *draws = CRandom::GetDrawCount() - before;
    return v;
}

// With no rows the value is the multiplier times a weight for the target kind. The weights are 1
// for one friend, one enemy, none or passive, 3 for all friends or all enemies, 2/3 for self, 6
// for all, and 0.5 for a random one; for example 20 × 3 = 60. An empty row set turns any wanted
// value into an empty vector without drawing.
TEST(StrengthCalculationTest, TargetWeightsWithoutRows) {
    SC calc;
    calc.SetMultiplier(20.f);
    const struct {
        Target target;
        float value;
    } cases[] = {
        {BattleEnums::TargetFriend, 20.f},       {BattleEnums::TargetEnemy, 20.f},
        {BattleEnums::TargetAllFriends, 60.f},   {BattleEnums::TargetAllEnemies, 60.f},
        {BattleEnums::TargetSelf, 40.f / 3.f},   {BattleEnums::TargetNone, 20.f},
        {BattleEnums::TargetAll, 120.f},         {BattleEnums::TargetPassive, 20.f},
        {BattleEnums::TargetRandomFriend, 10.f}, {BattleEnums::TargetRandomEnemy, 10.f},
    };
    for (const auto& c : cases) {
        std::vector<float> empty;
        // Streaming the target kind names the failing case in the message.
        EXPECT_FLOAT_EQ(calc.GetValue(&empty, c.target), c.value) << c.target;
        std::uint64_t draws = 0;
        EXPECT_TRUE(Vector(calc, 55.f, c.target, &draws)->empty());
        EXPECT_EQ(draws, 0u);
    }
}

// Rows are applied in order: a Multiply row multiplies the running value by component × factor,
// and an Add row adds component × factor. The result is then scaled by the multiplier and the
// target weight; for all enemies, 18 × 3 = 54.
TEST(StrengthCalculationTest, ForwardCombinesRowsInOrderByTheirKind) {
    // (turns x factor 1) then (share x 10 added), times 2: (4 + 5) x 2.
    SC addRows;
    addRows.AddStrengthValue(2, 10, 1, 1, SC::Multiply);
    addRows.AddStrengthValue(0.05f, 3, 0, 10, SC::Add);
    addRows.SetMultiplier(2.f);
    // Three rows mixing both kinds: ((3 x 2) + 1 x 4) x 0.5 = 5.
    SC mixed;
    mixed.AddStrengthValue(0, 10, 0, 2, SC::Add);  // the first row's kind is not used
    mixed.AddStrengthValue(0, 10, 0, 4, SC::Add);
    // Random enemy halves the mixed total, 5 × 0.5 = 2.5.
    mixed.AddStrengthValue(0, 10, 0, 0.5f, SC::Multiply);
    mixed.SetMultiplier(1.f);
    const struct {
        SC* calc;
        std::vector<float> strength;
        Target target;
        float value;
    } cases[] = {
        {&addRows, {4, 0.5f}, BattleEnums::TargetEnemy, 18.f},
        {&addRows, {4, 0.5f}, BattleEnums::TargetAllEnemies, 54.f},
        {&addRows, {4, 0.5f, 99.f}, BattleEnums::TargetEnemy, 18.f},  // extra entries are ignored
        {&mixed, {3, 1, 1}, BattleEnums::TargetEnemy, 5.f},
        {&mixed, {3, 1, 1}, BattleEnums::TargetRandomEnemy, 2.5f},
    };
    for (auto& c : cases) {
        std::vector<float> strength = c.strength;
        EXPECT_FLOAT_EQ(c.calc->GetValue(&strength, c.target), c.value);
    }
    // A vector shorter than the row count must throw std::out_of_range rather than read past its
    // end.
    std::vector<float> tooShort{4};
    EXPECT_THROW(addRows.GetValue(&tooShort, BattleEnums::TargetEnemy), std::out_of_range);
}

// A single row is solved directly as wanted ÷ (multiplier × weight × factor), then clamped to the
// row's range. Self: 50 ÷ (2/3) = 75. The inputs 0.5 and -3 clamp up to 1, and 500 clamps down to
// 100. No draw is made in any case.
TEST(StrengthCalculationTest, OneRowIsSolvedWithoutDrawingAndClampedToItsRange) {
    SC calc;
    calc.AddStrengthValue(1, 100, 0, 1, SC::Multiply);
    calc.SetMultiplier(1.f);
    const struct {
        float wanted;
        Target target;
        float expected;
    } cases[] = {
        {50.f, BattleEnums::TargetEnemy, 50.f},
        {50.f, BattleEnums::TargetAllEnemies, 50.f / 3.f},
        {50.f, BattleEnums::TargetSelf, 75.f},
        {0.5f, BattleEnums::TargetEnemy, 1.f},
        {-3.f, BattleEnums::TargetEnemy, 1.f},
        {500.f, BattleEnums::TargetEnemy, 100.f},
        {1.f, BattleEnums::TargetEnemy, 1.f},
        {100.f, BattleEnums::TargetEnemy, 100.f},
    };
    for (const auto& c : cases) {
        std::uint64_t draws = 0;
        auto v = Vector(calc, c.wanted, c.target, &draws);
        ASSERT_EQ(v->size(), 1u);
        EXPECT_FLOAT_EQ((*v)[0], c.expected) << c.wanted << " for kind " << c.target;
        EXPECT_EQ(draws, 0u);
    }
}

// Both rows have step 1, so turns lie on the grid 2..10 and amounts on 1..10. The seed makes the
// 300 runs repeatable.
TEST(StrengthCalculationTest, SteppedRowsGiveGridPointsAndSnapTiesUp) {
    SC calc;
    calc.AddStrengthValue(2, 10, 1, 1, SC::Multiply);
    calc.AddStrengthValue(1, 10, 1, 1, SC::Multiply);
    calc.SetMultiplier(1.f);
    CRandom::Srand(7);
    for (int i = 0; i < 300; ++i) {
        std::uint64_t draws = 0;
        auto v = Vector(calc, 25.f, BattleEnums::TargetEnemy, &draws);
        ASSERT_EQ(v->size(), 2u);
        const float turns = (*v)[0];
        const float amount = (*v)[1];
        EXPECT_EQ(turns, std::floor(turns));
        EXPECT_EQ(amount, std::floor(amount));
        EXPECT_GE(turns, 2.f);
        EXPECT_LE(turns, 10.f);
        EXPECT_GE(amount, 1.f);
        EXPECT_LE(amount, 10.f);
        // The solved amount 25 / turns snapped to the nearer whole number,
        // a tie (2.5 for 10 turns) going up.
        const float solved = 25.f / turns;
        // Worked values: 4 turns solve to 6.25, which snaps to 6. 10 turns solve to 2.5, which is
        // a tie and goes up to 3.
        EXPECT_EQ(amount, solved - std::floor(solved) < 0.5f ? std::floor(solved) : std::floor(solved) + 1.f)
            << turns;
        EXPECT_GE(draws, 1u) << "one draw per attempt with two rows";
    }
}

// The stepped first row has (10 − 2) ÷ 1 + 1 = 9 grid points. So r = 8 gives 10 and r = 9 wraps to
// 2. The second row is continuous, so it takes exactly 20 ÷ turns.
TEST(StrengthCalculationTest, DrawsFollowTheGridAndTheContinuousFormula) {
    // The first component of a stepped row is k x step + minimum with k = r mod n.
    SC stepped;
    stepped.AddStrengthValue(2, 10, 1, 1, SC::Multiply);
    stepped.AddStrengthValue(1, 100, 0, 1, SC::Multiply);
    stepped.SetMultiplier(1.f);
    // A continuous first row: r / 32767 x (max - min) + min.
    SC continuous;
    continuous.AddStrengthValue(3, 100, 0, 1, SC::Multiply);
    continuous.AddStrengthValue(0.05f, 3, 0, 10, SC::Add);
    continuous.SetMultiplier(1.f);
    for (int r : {0, 1, 8, 9, 100, 32767}) {
        // The seed is chosen so that the first row's value follows from r as the formulas in this
        // test state.
        test::SeedForDraw(r);
        auto a = Vector(stepped, 20.f, BattleEnums::TargetEnemy);
        EXPECT_FLOAT_EQ((*a)[0], static_cast<float>(r % 9 + 2)) << r;
        EXPECT_FLOAT_EQ((*a)[1], 20.f / (*a)[0]);
        // Asked for 10 more than that first draw gives, the share solves to 1.
        const float first = static_cast<float>(r) / 32767.f * 97.f + 3.f;
        test::SeedForDraw(r);
        std::uint64_t draws = 0;
        auto b = Vector(continuous, std::min(first + 10.f, 129.f), BattleEnums::TargetEnemy, &draws);
        EXPECT_FLOAT_EQ((*b)[0], first) << r;
        EXPECT_NEAR((*b)[1], std::min(first + 10.f, 129.f) / 10.f - first / 10.f, 1e-5f) << r;
        // With two rows, a first draw that solves costs exactly one draw.
        EXPECT_EQ(draws, 1u) << r;
    }
}

// Least is 3 × 1 + 0.05 × 10 = 3.5 and greatest is 100 + 3 × 10 = 130. A wanted value at or below
// the least, or NaN, gives the minimum vector. A value at or above the greatest gives the maximum
// vector. Neither path draws.
TEST(StrengthCalculationTest, EitherEndOfTheRangeReturnsItsVectorWithoutDrawing) {
    // The drain rows: least 3.5, greatest 130.
    SC calc;
    calc.AddStrengthValue(3, 100, 0, 1, SC::Multiply);
    calc.AddStrengthValue(0.05f, 3, 0, 10, SC::Add);
    calc.SetMultiplier(1.f);
    const struct {
        float wanted;
        std::vector<float> expected;
    } cases[] = {{3.5f, {3, 0.05f}}, {1.f, {3, 0.05f}}, {130.f, {100, 3}}, {1e9f, {100, 3}}, {NAN, {3, 0.05f}}};
    for (const auto& c : cases) {
        std::uint64_t draws = 0;
        auto v = Vector(calc, c.wanted, BattleEnums::TargetEnemy, &draws);
        ASSERT_EQ(v->size(), 2u);
        EXPECT_FLOAT_EQ((*v)[0], c.expected[0]) << c.wanted;
        EXPECT_FLOAT_EQ((*v)[1], c.expected[1]) << c.wanted;
        EXPECT_EQ(draws, 0u);
    }
}

// The seed is set once, so each case draws from where the one before it stopped. Reordering or
// adding cases changes every golden vector after the change. Each case is expected to solve on its
// first draw.
TEST(StrengthCalculationTest, GoldenVectorsForAFixedSeed) {
    EffectFactoryList* list = EffectFactoryList::GetInstance();
    CRandom::Srand(12345);
    const struct {
        int id;
        float wanted;
        Target target;
        std::vector<float> expected;
        std::uint64_t draws;
    } cases[] = {
        {11, 25.f, BattleEnums::TargetEnemy, {5, 5}, 1},
        {51, 50.f, BattleEnums::TargetEnemy, {32.5674286f, 1.74325716f}, 1},
        {101, 40.f, BattleEnums::TargetAllEnemies, {6, 0.222222209f}, 1},
        {1002, 100.f, BattleEnums::TargetSelf, {8, 13}, 1},
        {10005, 30.f, BattleEnums::TargetEnemy, {9, 0.222222224f}, 1},
    };
    for (const auto& c : cases) {
        std::uint64_t draws = 0;
        auto v = Vector(*list->getWithId(c.id)->GetStrengthCalculation(), c.wanted, c.target, &draws);
        ASSERT_EQ(v->size(), c.expected.size());
        EXPECT_FLOAT_EQ((*v)[0], c.expected[0]) << c.id;
        EXPECT_FLOAT_EQ((*v)[1], c.expected[1]) << c.id;
        EXPECT_EQ(draws, c.draws) << c.id;
    }
}

// From 1 in steps of 2 the grid points are 1 and 3. The value 2.4 lies past the midpoint 2, so it
// snaps toward 3 and is held at the maximum 2.5. The value 1.5 lies below the midpoint and stays
// at 1.
TEST(StrengthCalculationTest, SnapStaysInsideARangeThatIsNoWholeNumberOfSteps) {
    // 1 to 2.5 in steps of 2: 2.4 would snap up to 3.
    SC calc;
    calc.AddStrengthValue(1, 2.5f, 2, 1, SC::Multiply);
    calc.SetMultiplier(1.f);
    auto v = Vector(calc, 2.4f, BattleEnums::TargetEnemy);
    EXPECT_FLOAT_EQ((*v)[0], 2.5f);
    auto low = Vector(calc, 1.5f, BattleEnums::TargetEnemy);
    EXPECT_FLOAT_EQ((*low)[0], 1.f);
}

// A first component of 1 needs a second of 2, above 1.1, and 3 needs about 0.67, below 1. Every
// attempt fails, so the loop makes exactly MaxAttempts draws and still returns components inside
// their ranges.
TEST(StrengthCalculationTest, AnUnsolvableRowSetStopsAtTheGuardWithAClampedVector) {
    // First component 1 or 3, second 1 to 1.1: a wanted 2 needs 2 or 0.67.
    SC calc;
    calc.AddStrengthValue(1, 3, 2, 1, SC::Multiply);
    calc.AddStrengthValue(1, 1.1f, 0, 1, SC::Multiply);
    calc.SetMultiplier(1.f);
    std::uint64_t draws = 0;
    auto v = Vector(calc, 2.f, BattleEnums::TargetEnemy, &draws);
    EXPECT_EQ(draws, static_cast<std::uint64_t>(SC::MaxAttempts));
    ASSERT_EQ(v->size(), 2u);
    EXPECT_TRUE((*v)[0] == 1.f || (*v)[0] == 3.f);
    EXPECT_GE((*v)[1], 1.f);
    EXPECT_LE((*v)[1], 1.1f);
}

// Each shipped row set with two or more rows is tried just inside both ends and at 19 evenly
// spaced values between them. It must average well under a quarter of MaxAttempts and stay within
// every row's range.
TEST(StrengthCalculationTest, EveryShippedRowSetSolvesLongBeforeTheGuard) {
    EffectFactoryList* list = EffectFactoryList::GetInstance();
    CRandom::Srand(99);
    for (EffectFactoryBase* factory : list->GetFactories()) {
        StrengthCalculation* calc = factory->GetStrengthCalculation();
        // One-row sets are solved without drawing, as tested above, so they are skipped.
        if (calc->GetRowCount() < 2) continue;
        std::vector<float> minimum, maximum;
        for (int i = 0; i < calc->GetRowCount(); ++i) {
            minimum.push_back(calc->GetMinimum(i));
            maximum.push_back(calc->GetMaximum(i));
        }
        const float least = calc->GetValue(&minimum, BattleEnums::TargetEnemy);
        const float greatest = calc->GetValue(&maximum, BattleEnums::TargetEnemy);
        // nextafter keeps the end values just inside the range. The ends themselves return without
        // drawing, so they would test nothing here.
        std::vector<float> wanted{std::nextafter(least, greatest), std::nextafter(greatest, least)};
        for (int i = 1; i < 20; ++i) wanted.push_back(least + (greatest - least) * static_cast<float>(i) / 20.f);
        for (float w : wanted) {
            std::uint64_t draws = 0;
            auto v = Vector(*calc, w, BattleEnums::TargetEnemy, &draws);
            // One attempt draws once for each row but the last, which is solved. So draws ÷ (rows
            // − 1) counts the attempts.
            const std::uint64_t attempts = draws / static_cast<std::uint64_t>(calc->GetRowCount() - 1);
            EXPECT_LT(attempts, static_cast<std::uint64_t>(SC::MaxAttempts / 4)) << factory->GetId() << " at " << w;
            for (int i = 0; i < calc->GetRowCount(); ++i) {
                EXPECT_GE((*v)[i], calc->GetMinimum(i)) << factory->GetId();
                EXPECT_LE((*v)[i], calc->GetMaximum(i)) << factory->GetId();
            }
            // Close to what was asked: exact for a continuous last row, else
            // off by at most half a step of the last component.
            const int last = calc->GetRowCount() - 1;
            const float value = calc->GetValue(v.get(), BattleEnums::TargetEnemy);
            // Half a step of the last component moves the value by about value ÷ last component ×
            // step ÷ 2. A relative 1e-3 of the wanted value is added for float error. A continuous
            // last row has step 0, so only that relative part is left.
            const float slack = calc->GetStep(last) * 0.5f * value / (*v)[last] + 1e-3f * w;
            EXPECT_NEAR(value, w, slack) << factory->GetId();
        }
    }
}

}  // namespace
