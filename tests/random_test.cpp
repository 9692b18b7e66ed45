// Random integers: golden values for fixed seeds of both generators, the
// number of draws each kind takes, the empty range, the shape of the
// clamped normal draw, and the fast paths of the C-style draws.
#include <gtest/gtest.h>

#include <vector>

#include "tests/TestSupport.h"
#include "core/CRandom.h"
#include "game/GameController.h"
#include "core/MathHelper.h"
#include "map/MapGeneratorUtil.h"

namespace {

class MathHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        helper = MathHelper::GetInstance();
        engine = GameController::getInstance()->GetRandomGenerator();
    }
    test::ScratchDir scratch;
    MathHelper* helper = nullptr;
    GameController::RandomEngine* engine = nullptr;
};

TEST_F(MathHelperTest, UniformDrawsMatchTheCGeneratorGoldenValues) {
    CRandom::Srand(1);
    std::vector<int> drawn;
    for (int i = 0; i < 10; ++i) drawn.push_back(helper->GetRandomInt(6, 3, false));
    EXPECT_EQ(drawn, (std::vector<int>{5, 5, 4, 6, 6, 6, 5, 6, 3, 5}));

    CRandom::Srand(2024);
    drawn.clear();
    for (int i = 0; i < 10; ++i) drawn.push_back(helper->GetRandomInt(5, -5, false));
    EXPECT_EQ(drawn, (std::vector<int>{5, -1, -1, -4, 2, 1, -1, 4, 4, -3}));
}

TEST_F(MathHelperTest, UniformTakesOneDrawAndNoEngineDraw) {
    CRandom::Srand(99);
    engine->seed(5);
    const GameController::RandomEngine engineBefore = *engine;
    helper->GetRandomInt(100, 1, false);
    helper->GetRandomInt(100, 1, false);
    const std::uint32_t state = CRandom::GetState();
    CRandom::Srand(99);
    CRandom::Rand();
    CRandom::Rand();
    EXPECT_EQ(state, CRandom::GetState());
    EXPECT_TRUE(*engine == engineBefore);
}

TEST_F(MathHelperTest, EmptyRangeAnswersLowerWithoutDrawing) {
    CRandom::Srand(7);
    engine->seed(7);
    const GameController::RandomEngine engineBefore = *engine;
    // upper = lower - 1 used to be a division by zero.
    EXPECT_EQ(helper->GetRandomInt(4, 5, false), 5);
    EXPECT_EQ(helper->GetRandomInt(-10, 3, false), 3);
    EXPECT_EQ(helper->GetRandomInt(4, 5, true), 5);
    EXPECT_EQ(CRandom::GetState(), 7u);
    EXPECT_TRUE(*engine == engineBefore);
    // A single value is no empty range.
    EXPECT_EQ(helper->GetRandomInt(8, 8, false), 8);
}

TEST_F(MathHelperTest, ExtremeBoundsStayInRange) {
    CRandom::Srand(3);
    for (int i = 0; i < 50; ++i) {
        const int value = helper->GetRandomInt(2147483647, -2147483647 - 1, false);
        EXPECT_GE(value, -2147483647 - 1);
    }
    engine->seed(3);
    for (int i = 0; i < 50; ++i) {
        const int value = helper->GetRandomInt(2147483647, -2147483647 - 1, true);
        (void)value;  // any int is in range; the point is no overflow (UBSan)
    }
}

TEST_F(MathHelperTest, NormalDrawsMatchGoldenValues) {
    engine->seed(42);
    std::vector<int> drawn;
    for (int i = 0; i < 10; ++i) drawn.push_back(helper->GetRandomInt(150, 50, true));
    EXPECT_EQ(drawn, (std::vector<int>{77, 70, 100, 58, 97, 80, 86, 130, 92, 73}));
    EXPECT_EQ((*engine)(), 281338952u * 16807ull % 2147483647ull) << "the number of engine draws is pinned too";

    engine->seed(7);
    drawn.clear();
    for (int i = 0; i < 10; ++i) drawn.push_back(helper->GetRandomInt(6, 3, true));
    EXPECT_EQ(drawn, (std::vector<int>{4, 5, 5, 5, 5, 4, 6, 4, 4, 5}));
}

TEST_F(MathHelperTest, NormalWithOneValueStillDraws) {
    engine->seed(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(helper->GetRandomInt(5, 5, true), 5);
    // Three calls, each at least one pair of draws: the engine moved on.
    EXPECT_EQ((*engine)(), 1457850878u * 16807ull % 2147483647ull);
}

TEST_F(MathHelperTest, NormalIsClampedAndCentred) {
    engine->seed(12345);
    const int draws = 4000;
    int within = 0;
    long long sum = 0;
    for (int i = 0; i < draws; ++i) {
        const int value = helper->GetRandomInt(150, 50, true);
        ASSERT_GE(value, 50);
        ASSERT_LE(value, 150);
        if (value >= 75 && value <= 125) ++within;
        sum += value;
    }
    EXPECT_GT(within * 3, draws * 2) << "more than two thirds lie within one deviation";
    EXPECT_NEAR(static_cast<double>(sum) / draws, 100.0, 2.0);
}

// Draws made in one run leave the generator where single draws would.
TEST(CRandomDraws, RandEachMakesTheDrawsOfRand) {
    for (std::uint64_t n : {0ull, 1ull, 2ull, 5000ull}) {
        CRandom::Srand(777);
        std::vector<int> one;
        for (std::uint64_t i = 0; i < n; ++i) one.push_back(CRandom::Rand());
        const auto state = CRandom::GetState();
        CRandom::Srand(777);
        const auto before = CRandom::GetDrawCount();
        std::vector<int> run;
        std::uint64_t expectedIndex = 0;
        CRandom::RandEach(n, [&](std::uint64_t i, int r) {
            EXPECT_EQ(i, expectedIndex++);
            run.push_back(r);
        });
        EXPECT_EQ(run, one) << n;
        EXPECT_EQ(CRandom::GetDrawCount() - before, n);
        EXPECT_EQ(CRandom::GetState(), state);
    }
}

// Every draw's remainder, for divisors around the powers of two, the map
// sizes and the ends of the draw range.
TEST(CRandomDraws, DrawModulusIsTheRemainderOfEveryDraw) {
    for (int d : {1, 2, 3, 5, 7, 10, 30, 40, 70, 99, 100, 127, 128, 129, 1000, 4095, 4096, 7000, 16385, 32766, 32767,
                  32768, 40000, 65535, 65536, 1000000}) {
        const DrawModulus mod(d);
        for (int r = 0; r <= CRandom::RandMax; ++r) ASSERT_EQ(mod(r), r % d) << r << " % " << d;
    }
}

}  // namespace
