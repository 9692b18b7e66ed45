// Texts and their placeholders: both filled forms as tables of cases, number
// writing independent of the locale, lookups of missing keys, and the shipped
// English file.
#include <gtest/gtest.h>

#include <fstream>
#include <locale>
#include <set>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "core/Localization.h"

namespace {

// One row of the float table: the template, the numbers its placeholders index by position, and
// the exact text expected back.
struct NumberCase {
    const char* text;
    std::vector<float> numbers;
    const char* expected;
};

// Parameterised over NumberCase, so each row of the table below runs as its own test and a failure
// names the row's template.
class FormatNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumbers, FillsAsWritten) {
    const NumberCase& c = GetParam();
    // The copies matter because format takes the text by pointer or reference and empties it, and
    // the check below inspects this very string.
    std::string text = c.text;
    std::vector<float> numbers = c.numbers;
    EXPECT_EQ(format(text, &numbers), c.expected) << "text: " << c.text;
    // After a call the input holds nothing, so a caller can't format the same string twice without
    // making a fresh copy.
    EXPECT_TRUE(text.empty()) << "format consumes its input";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatNumbers,
    ::testing::Values(
        NumberCase{"%0%", {0.25f}, "25%"},                       // percent form
        NumberCase{"%0/", {0.5f}, "200%"},                       // inverse-percent form
        NumberCase{"%0", {12.f}, "12"},
        NumberCase{"%1", {1.f, 1500.f}, "1.5e+03"},              // exponent from 1000 on
        NumberCase{"Deals %0", {33.333f}, "Deals 33.3"},         // ends in a placeholder
        NumberCase{"%0 and %1", {0.25f, 200.f}, "0.25 and 200"},
        NumberCase{"a%5b", {1.f, 2.f}, "ab"},                    // index beyond the numbers
        NumberCase{"100%!", {}, "100"},                          // stray '%' drops the next byte
        NumberCase{"lone %", {}, "lone "},                       // '%' at the very end
        NumberCase{"%x%0", {7.f}, "7"},                          // no digit after '%'
        NumberCase{"%0%%1/", {0.5f, 4.f}, "50%25%"},             // forms back to back
        NumberCase{"+%1% for %0 turns.", {3.f, 0.453f}, "+45.3% for 3 turns."},
        NumberCase{"%0", {0.0001f}, "0.0001"},
        NumberCase{"%0", {0.00001f}, "1e-05"},                   // exponent below 0.0001
        NumberCase{"%0", {999.f}, "999"},
        NumberCase{"%0", {999.9f}, "1e+03"},
        NumberCase{"%0", {-2.5f}, "-2.5"},
        NumberCase{"%0", {0.f}, "0"},
        NumberCase{"no placeholders", {1.f}, "no placeholders"},
        NumberCase{"", {}, ""}));

// One row of the string table: the template, the texts its placeholders index, and the expected
// result.
struct StringCase {
    const char* text;
    std::vector<std::string> values;
    const char* expected;
};

class FormatStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(FormatStrings, FillsAsWritten) {
    const StringCase& c = GetParam();
    std::string text = c.text;
    std::vector<std::string> values = c.values;
    // formatWithStrings applies the same placeholder rules as format but inserts the texts
    // verbatim, with no percent forms.
    EXPECT_EQ(formatWithStrings(text, &values), c.expected) << "text: " << c.text;
    EXPECT_TRUE(text.empty());
}

// In "%%0" the first '%' takes the second as a malformed index, both go, and the '0' stays as
// plain text. "50%" is not read again after it is inserted, so its '%' survives even though a "%1"
// follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatStrings,
    ::testing::Values(
        StringCase{"%0 and %1", {"A", "B"}, "A and B"},
        StringCase{"%x", {"A"}, ""},                              // malformed: both bytes go
        StringCase{"%1 wins", {"A"}, " wins"},                    // index beyond the texts
        StringCase{"end %", {"A"}, "end "},
        StringCase{"%0%1", {"50%", "!"}, "50%!"},                 // filled text never rescanned
        StringCase{"%0 learned %1!", {"Aldric", "Fire Bolt"}, "Aldric learned Fire Bolt!"},
        StringCase{"%0%0", {"ab"}, "abab"},
        StringCase{"%%0", {"A"}, "0"},                            // "%%" is one malformed placeholder
        StringCase{"plain", {}, "plain"}));

// A null list acts as an empty one: every placeholder drops, and so does the trailing lone '%',
// which leaves "ab".
TEST(Format, NullValuesCountAsNone) {
    std::string numbers = "a%0b%";
    EXPECT_EQ(format(numbers, nullptr), "ab");
    std::string texts = "a%0b";
    EXPECT_EQ(formatWithStrings(texts, nullptr), "ab");
}

// A locale that writes a comma as decimal point, as many player machines do.
struct CommaDecimal : std::numpunct<char> {
    // A comma as decimal point would turn 0.25 into "0,25" in any writer that follows the global
    // locale.
    char do_decimal_point() const override { return ','; }
    // Grouping in threes with '.' as separator would also break larger numbers, such as 1234 into
    // "1.234".
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
};

TEST(Format, NumbersIgnoreTheGlobalLocale) {
    // std::locale takes ownership of the new facet, and std::locale::global hands back the locale
    // it replaced so it can be restored.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::string text = "%0 %1 %2%";
    std::vector<float> numbers = {0.25f, 123.f, 0.125f};
    const std::string filled = format(text, &numbers);
    // The locale is restored right after the call, so only format runs under commas and later
    // tests see the classic locale.
    std::locale::global(previous);
    // 0.125 in percent form gives 12.5%, and 123 gets no thousands separator.
    EXPECT_EQ(filled, "0.25 123 12.5%");
}

// Each test holds a test::ScratchDir for its whole run, and the files these tests write use
// relative names.
class LocalizationFile : public ::testing::Test {
protected:
    test::ScratchDir scratch;
};

TEST_F(LocalizationFile, LooksUpKeysAndAnswersMissingOnesUnchanged) {
    // The file format is one "key = text" per line.
    test::WriteFile("fixture.txt",
                              "inn = Rest for %0 gold?\n"
                              "level = %0 reached level %1\n"
                              "plain = 100%!\n");
    Localization* localization = Localization::GetInstance();
    localization->LoadLocalizationFile("fixture.txt", Localization::English);
    // The same "100%!" given to format would come back as "100", so this shows plain lookups
    // return the stored text untouched.
    EXPECT_EQ(localization->GetLocalization("plain"), "100%!") << "plain lookups are not scanned";
    // A missing key comes back as itself, both here and from the filling lookups below.
    EXPECT_EQ(localization->GetLocalization("no.such.key"), "no.such.key");

    std::vector<float> price = {10.f};
    EXPECT_EQ(localization->GetLocalizationWithFloats("inn", &price), "Rest for 10 gold?");
    std::vector<std::string> names = {"Mira", "3"};
    EXPECT_EQ(localization->GetLocalizationWithStrings("level", &names), "Mira reached level 3");
    EXPECT_EQ(localization->GetLocalizationWithFloats("missing.key", &price), "missing.key");
    EXPECT_EQ(localization->GetLocalizationWithStrings("missing.key", &names), "missing.key");
}

TEST_F(LocalizationFile, MissingFileAnswersEveryKeyItself) {
    Localization* localization = Localization::GetInstance();
    // The instance is shared across tests, so this passes only if a failed load also leaves none
    // of the texts an earlier load put there.
    localization->LoadLocalizationFile("no/such/file.txt", Localization::English);
    EXPECT_EQ(localization->GetLocalization("main.window.title"), "main.window.title");
}

TEST_F(LocalizationFile, ReloadingEmptiesTheOldTexts) {
    test::WriteFile("one.txt", "a = first\nb = only here\n");
    test::WriteFile("two.txt", "a = second\n");
    Localization* localization = Localization::GetInstance();
    localization->LoadLocalizationFile("one.txt", Localization::English);
    // A second load replaces the table rather than merging into it: "b" existed only in the first
    // file and is gone.
    localization->LoadLocalizationFile("two.txt", Localization::English);
    EXPECT_EQ(localization->GetLocalization("a"), "second");
    EXPECT_EQ(localization->GetLocalization("b"), "b");
}

// The shipped English file: what the game shows must be there and be well formed.
class ShippedTexts : public ::testing::Test {
protected:
    // RPG_SOURCE_DIR gives the source tree, so the test reads the file in the repository rather
    // than a copy in the build folder.
    static std::string Path() { return std::string(RPG_SOURCE_DIR) + "/runtime/data/localization_en.txt"; }
};

TEST_F(ShippedTexts, LinesAreAsciiAndNeverIndented) {
    // The file is opened in binary, so a CRLF ending leaves '\r' in the line, and the ASCII check,
    // which allows only bytes 32 to 126, rejects it.
    std::ifstream in(Path(), std::ios::binary);
    ASSERT_TRUE(in.is_open());
    std::string line;
    int number = 0;
    std::set<std::string> keys;
    while (std::getline(in, line)) {
        ++number;
        for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "line " << number << " is not ASCII";
        EXPECT_TRUE(line.empty() || line[0] != ' ') << "line " << number << " starts with a blank";
        // A comment line with '=' in it would be split into a key and a text, which is why it
        // fails.
        if (line.rfind("//", 0) == 0) {
            EXPECT_EQ(line.find('='), std::string::npos) << "comment line " << number << " would be read as a key";
            continue;
        }
        if (line.empty()) continue;
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << "line " << number;
        // The key drops the byte just before '=', the space of the "key = text" form, so "inn =
        // ..." yields "inn".
        const std::string key = line.substr(0, eq - 1);
        EXPECT_TRUE(keys.insert(key).second) << "key " << key << " appears twice";
        // Every '%' is a placeholder: a digit follows, and after it at most
        // a '%' or '/' of the number forms.
        const std::string text = line.substr(eq + 1);
        // In "+%1% for ..." the '%' after the digit closes the percent form: p jumps two bytes, so
        // the next search starts past it and does not take it as a new placeholder.
        for (std::size_t p = text.find('%'); p != std::string::npos; p = text.find('%', p + 1)) {
            // A '%' as the last byte has no digit to read, so the test stops there rather than
            // reading past the text.
            ASSERT_LT(p + 1, text.size()) << key;
            EXPECT_TRUE(text[p + 1] >= '0' && text[p + 1] <= '9') << key << ": stray '%'";
            if (p + 2 < text.size() && (text[p + 2] == '%' || text[p + 2] == '/')) p += 2;
        }
    }
    // This is a floor on the number of distinct keys, so a truncated file fails even when every
    // line it has is well formed.
    EXPECT_GE(keys.size(), 271u);
}

TEST_F(ShippedTexts, HoldsTheKeysOfEveryScreen) {
    Localization* localization = Localization::GetInstance();
    localization->LoadLocalizationFile(Path(), Localization::English);
    EXPECT_EQ(localization->GetLocalization("main.window.title"), "Deepdelve");

    std::vector<std::string> keys = {"dungeon.finished", "dungeon.finished.unlocked_class", "dungeon.finished.start_money",
                                     "dungeon.finished.member", "dungeon.finished.start_member",
                                     "dungeon.finished.shop_number", "dungeon.finished.shop_level",
                                     "dungeon.finished.money", "chest.receive_gold", "chest.receive_item",
                                     "character.level_up", "character.learn_skill", "menu.continue",
                                     "menu.startDungeon", "menu.option", "menu.quit", "menu.chooseHero",
                                     "menu.equipment", "menu.status", "menu.save", "menu.save.finished",
                                     "menu.money", "menu.keyBindings", "menu.sound", "menu.close", "menu.sound.music",
                                     "menu.sound.sfx", "menu.status.level", "menu.shop.buy", "menu.shop.buy.nothing",
                                     "menu.shop.inn", "menu.yes", "menu.no", "battle_menu.attack",
                                     "battle_menu.attack.desc", "battle_menu.skill", "battle_menu.skill.desc",
                                     "battle_menu.equipment.desc", "battle_menu.status.desc", "battle_gui.next",
                                     "effect.duration", "effect.1101.additional_desc", "character_class.unknown",
                                     "character_class.locked"};
    for (const char* action : {"move_up", "move_down", "move_right", "move_left", "accept", "cancel", "minimap", "action"})
        keys.push_back(std::string("menu.keyBindings.") + action);
    // Every key code from 26 through 100 needs a label in the key-bindings screen.
    for (int code = 26; code <= 100; ++code) keys.push_back("menu.keyBindings." + std::to_string(code));
    for (const char* name : {"paladin", "mage", "cleric", "barbarian", "thief", "vampire", "wizard"}) {
        keys.push_back(std::string("character_class.") + name);
        keys.push_back(std::string("character_class.") + name + ".desc");
    }
    for (const char* name : {"bat", "dead_wizard", "stone_golem", "wind_eye", "water_slime", "ice_golem", "ice_spirit"})
        keys.push_back(std::string("enemy.") + name);
    for (int target = 0; target <= 9; ++target) keys.push_back("effect.target." + std::to_string(target));
    for (int id : {1, 2, 3, 4, 5, 11, 12, 51, 52, 53, 54, 55, 101, 102, 103, 104, 105, 151, 152, 153, 154, 155,
                   1001, 1002, 1101, 1102, 10001, 10002, 10003, 10004, 10005, 10051, 10052, 10053, 10054, 10055,
                   10101, 10201, 100001, 100002, 100101, 100102, 100103, 100104}) {
        keys.push_back("effect." + std::to_string(id));
        keys.push_back("effect." + std::to_string(id) + ".desc");
    }
    for (int id : {1, 2, 3, 4, 101, 102, 103, 104, 1001, 1101, 1201, 1301}) {
        keys.push_back("item." + std::to_string(id));
        keys.push_back("item." + std::to_string(id) + ".desc");
    }
    // GetLocalization returns the key when it is missing, so a text equal to its key means the
    // entry is absent.
    for (const std::string& key : keys) {
        const std::string text = localization->GetLocalization(key);
        EXPECT_NE(text, key) << "no text for " << key;
        EXPECT_FALSE(text.empty()) << key;
    }

    // The filled forms as the game uses them.
    std::vector<float> buff = {3.f, 0.453f};
    // With {3, 0.453}, the percent form gives 45.3% and the plain placeholder gives 3, matching
    // the table row of the same shape.
    EXPECT_EQ(localization->GetLocalizationWithFloats("effect.101.desc", &buff), "Physical attack +45.3% for 3 turns.");
    std::vector<std::string> gold = {"120"};
    EXPECT_EQ(localization->GetLocalizationWithStrings("chest.receive_gold", &gold), "The chest holds 120 gold.");
}

}  // namespace
