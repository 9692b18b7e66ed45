// Random names from letter tables: small fixture tables for lengths, ends,
// capitals, dead ends and their restart bound, tables that can never give a
// letter, unreadable chances; and the shipped table's closure.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tests/TestSupport.h"
#include "core/CRandom.h"
#include "core/NameGenerator.h"

namespace {

class NameGeneratorTest : public ::testing::Test {
protected:
    // Loads a fixture table; the generator's own file is read first, once.
    NameGenerator* Load(const std::string& table) {
        test::WriteFile("chances.txt", table);
        NameGenerator* generator = NameGenerator::GetInstance();
        generator->LoadLetterChances("chances.txt");
        return generator;
    }
    static bool AllLower(const std::string& name) {
        for (char c : name)
            if (c < 'a' || c > 'z') return false;
        return true;
    }
    test::ScratchDir scratch;
};

// Every letter continues every pair: names end only by chance or at the maximum.
const char* const kOpenTable =
    "a = 0.5\nb = 0.5\n"
    "aa = 0.5\nab = 0.5\nba = 0.5\nbb = 0.5\n"
    "aaa = 0.4\naab = 0.4\naba = 0.4\nabb = 0.4\n"
    "baa = 0.4\nbab = 0.4\nbba = 0.4\nbbb = 0.4\n";

TEST_F(NameGeneratorTest, NamesKeepTheirLengthBounds) {
    NameGenerator* generator = Load(kOpenTable);
    CRandom::Srand(11);
    std::set<std::size_t> lengths;
    for (int i = 0; i < 500; ++i) {
        const std::string name = generator->GetName(5, 10);
        ASSERT_GE(name.size(), 5u) << name;
        ASSERT_LE(name.size(), 10u) << name;
        ASSERT_TRUE(AllLower(name)) << name;
        lengths.insert(name.size());
    }
    EXPECT_GT(lengths.size(), 3u) << "names end at many lengths, not only at the maximum";
}

TEST_F(NameGeneratorTest, CapitalizedNameRaisesOnlyTheFirstLetter) {
    NameGenerator* generator = Load(kOpenTable);
    CRandom::Srand(5);
    const std::string plain = generator->GetName(3, 6);
    CRandom::Srand(5);
    const std::string capital = generator->GetCapitalizedName(3, 6);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(capital[0], plain[0] - 32);
    EXPECT_EQ(capital.substr(1), plain.substr(1));
    // A name of length 0 stays empty.
    EXPECT_EQ(generator->GetCapitalizedName(0, 0), "");
}

TEST_F(NameGeneratorTest, OnlyLowercaseLettersGetACapital) {
    // Lowering any other byte by 32 would make unprintable or foreign names.
    const struct {
        std::string letter;
        std::string capital;
    } cases[] = {{"a", "A"}, {"z", "Z"}, {"{", "{"}, {"`", "`"}, {"~", "~"}, {"\xe9", "\xe9"}};
    for (const auto& c : cases) {
        NameGenerator* generator = Load(c.letter + " = 1\n");
        EXPECT_EQ(generator->GetCapitalizedName(1, 1), c.capital) << c.letter;
    }
}

struct SmallTable {
    const char* name;
    float scale;
};

void PrintTo(const SmallTable& c, std::ostream* out) { *out << c.name; }

class SmallChances : public NameGeneratorTest, public ::testing::WithParamInterface<SmallTable> {};

// Chances that add up to little still give letters, after many draws: only a
// table without any chance above 0 may cut the drawing short.
TEST_P(SmallChances, StillMakeNamesOfTheirOwnLetters) {
    std::string table;
    for (const std::string key : {"a", "b", "aa", "ab", "ba", "bb", "aaa", "aab", "aba", "abb", "baa", "bab", "bba",
                                  "bbb"})
        table += key + " = " + std::to_string(0.5f * GetParam().scale) + "\n";
    // std::to_string keeps six decimals only.
    if (GetParam().scale < 1e-6f) {
        table.clear();
        for (const std::string key : {"a", "aa", "aaa"}) table += key + " = 1e-10\n";
    }
    NameGenerator* generator = Load(table);
    CRandom::Srand(21);
    for (int i = 0; i < 5; ++i) {
        const std::string name = generator->GetName(3, 6);
        EXPECT_GE(name.size(), 3u) << name;
        EXPECT_LE(name.size(), 6u) << name;
        EXPECT_EQ(name.find_first_not_of("ab"), std::string::npos) << name << ": not the fallback";
        EXPECT_FALSE(generator->IsEndReached()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, SmallChances,
                         ::testing::Values(SmallTable{"ScaledBy1e4", 1e-4f}, SmallTable{"OnlyTheZeroDrawPicks", 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameGeneratorTest, TableBelowOneEndsWithTheRestAsChance) {
    // After "a" the only continuation has chance 0.6: the name "a" ends there
    // with chance 0.4 once it may end.
    NameGenerator* generator = Load("a = 1\nab = 0.6\nabz = 1\n");
    CRandom::Srand(2);
    int ended = 0;
    const int names = 3000;
    for (int i = 0; i < names; ++i)
        if (generator->GetName(1, 2) == "a") ++ended;
    EXPECT_NEAR(static_cast<double>(ended) / names, 0.4, 0.03);
}

TEST_F(NameGeneratorTest, DeadEndRestartsAtMostAThousandTimes) {
    // "ab" has no table of continuations: every attempt dies after two letters.
    NameGenerator* generator = Load("a = 1\nab = 1\n");
    CRandom::Srand(77);
    const std::string name = generator->GetName(5, 10);
    EXPECT_EQ(name, "ab") << "the partial name of the last attempt";
    EXPECT_TRUE(generator->IsEndReached());
    // Each attempt draws three times (two letters, one dead end) in the usual
    // case; count from the generator's own sequence.
    const std::uint32_t after = CRandom::GetState();
    CRandom::Srand(77);
    int draws = 0;
    while (CRandom::GetState() != after && draws < 100000) {
        CRandom::Rand();
        ++draws;
    }
    EXPECT_GE(draws, 3 * (NameGenerator::MaxRestarts + 1));
    EXPECT_LT(draws, 4 * (NameGenerator::MaxRestarts + 1)) << "redraws only where r hits exactly 1";
}

TEST_F(NameGeneratorTest, DeadEndAfterTheMinimumAlsoRestarts) {
    // A pair of letters without triples is a dead end even when the name may end.
    NameGenerator* generator = Load("a = 1\nab = 1\n");
    CRandom::Srand(3);
    EXPECT_EQ(generator->GetName(1, 10), "ab");
    EXPECT_TRUE(generator->IsEndReached());
}

struct HopelessTable {
    const char* name;
    const char* table;
};

class NamesAlwaysEnd : public NameGeneratorTest, public ::testing::WithParamInterface<HopelessTable> {};

TEST_P(NamesAlwaysEnd, WithAFallbackWithinTheBounds) {
    NameGenerator* generator = Load(GetParam().table);
    CRandom::Srand(1);
    for (auto [lo, hi] : {std::pair<int, int>{5, 10}, {3, 6}, {12, 14}}) {
        const std::string name = generator->GetCapitalizedName(lo, hi);
        EXPECT_GE(name.size(), static_cast<std::size_t>(lo)) << name;
        EXPECT_LE(name.size(), static_cast<std::size_t>(hi)) << name;
        EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, NamesAlwaysEnd,
                         ::testing::Values(HopelessTable{"Empty", ""},
                                           HopelessTable{"AllZero", "a = 0\nb = 0\nab = 1\nba = 1\n"},
                                           HopelessTable{"Unreadable", "a = x\nb = y\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameGeneratorTest, ZeroContinuationsCannotHang) {
    // After "ab" every chance is 0: while the name may not end, no letter can
    // ever come. The step gives up and the name restarts, within bounds.
    NameGenerator* generator = Load("a = 1\nab = 1\nabc = 0\n");
    CRandom::Srand(9);
    const std::string name = generator->GetName(5, 10);
    EXPECT_LE(name.size(), 10u);
    EXPECT_FALSE(name.empty());
}

TEST_F(NameGeneratorTest, MissingFileStillGivesAName) {
    NameGenerator* generator = NameGenerator::GetInstance();
    generator->LoadLetterChances("no/such/file.txt");
    const std::string name = generator->GetCapitalizedName(5, 10);
    EXPECT_GE(name.size(), 5u);
    EXPECT_LE(name.size(), 10u);
}

TEST_F(NameGeneratorTest, UnreadableChancesAreReportedAndCountAsZero) {
    testing::internal::CaptureStdout();
    NameGenerator* generator = Load("a = abc\nb = 1e99\nc = 1\ncd = 1\ncde = 1\ndee = 1\neee = 1\n");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Could not convert abc\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Could not convert 1e99\n"), std::string::npos) << output;
    CRandom::Srand(4);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(generator->GetName(3, 5)[0], 'c') << "a and b have chance 0";
}

TEST_F(NameGeneratorTest, LetterStepDrawsBeforeLookingAtTheTable) {
    NameGenerator* generator = Load("a = 1\n");
    CRandom::Srand(8);
    std::string name = "zq";  // no table for this pair
    EXPECT_FALSE(generator->AddLetterToString(name, true));
    EXPECT_TRUE(generator->IsEndReached());
    CRandom::Srand(8);
    CRandom::Rand();
    const std::uint32_t oneDraw = CRandom::GetState();
    CRandom::Srand(8);
    name = "zq";
    generator->AddLetterToString(name, true);
    EXPECT_EQ(CRandom::GetState(), oneDraw);
}

// The shipped table: every context a name can reach has letters to go on
// with, so names never run into dead ends.
TEST(ShippedLetterChances, EveryReachableContextContinues) {
    std::ifstream in(std::string(RPG_SOURCE_DIR) + "/runtime/data/letter_chances.txt");
    ASSERT_TRUE(in.is_open());
    std::map<std::string, float> first;
    std::map<std::string, std::map<char, float>> next;  // context -> letter -> chance
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("//", 0) == 0 || line.empty()) continue;
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        const std::string key = line.substr(0, line.find(' '));
        const float chance = std::stof(line.substr(eq + 1));
        for (char c : key) ASSERT_TRUE(c >= 'a' && c <= 'z') << key;
        ASSERT_GE(key.size(), 1u);
        ASSERT_LE(key.size(), 3u);
        if (key.size() == 1)
            first[key] = chance;
        else
            next[key.substr(0, key.size() - 1)][key.back()] = chance;
    }
    ASSERT_FALSE(first.empty());
    std::set<std::string> reachable;
    std::vector<std::string> todo;
    auto reach = [&](const std::string& context) {
        if (reachable.insert(context).second) todo.push_back(context);
    };
    for (const auto& [letter, chance] : first)
        if (chance > 0.f) reach(letter);
    while (!todo.empty()) {
        const std::string context = todo.back();
        todo.pop_back();
        const auto it = next.find(context);
        ASSERT_NE(it, next.end()) << "no table after \"" << context << "\"";
        float sum = 0.f;
        for (const auto& [letter, chance] : it->second) {
            sum += chance;
            if (chance > 0.f) reach(std::string(1, context.back()) + letter);
        }
        EXPECT_GT(sum, 0.f) << context;
        EXPECT_LT(sum, 1.01f) << context;
    }
    EXPECT_GT(reachable.size(), 50u);
}

TEST(ShippedLetterChances, MakesHeroAndSkillNames) {
    test::ScratchDir scratch;
    NameGenerator* generator = NameGenerator::GetInstance();  // reads data/letter_chances.txt
    CRandom::Srand(2025);
    for (int i = 0; i < 300; ++i) {
        const std::string hero = generator->GetCapitalizedName(5, 10);
        ASSERT_GE(hero.size(), 5u) << hero;
        ASSERT_LE(hero.size(), 10u) << hero;
        ASSERT_TRUE(hero[0] >= 'A' && hero[0] <= 'Z') << hero;
        EXPECT_FALSE(generator->IsEndReached()) << hero;
        const std::string skill = generator->GetCapitalizedName(3, 6);
        ASSERT_GE(skill.size(), 3u) << skill;
        ASSERT_LE(skill.size(), 6u) << skill;
    }
}

}  // namespace
