// Key-value files, the configuration's fallbacks and key binding, and the
// game's own C-style random generator.
#include <gtest/gtest.h>

#include <functional>

#include "core/CRandom.h"
#include "core/Configuration.h"
#include "core/Exceptions.h"
#include "core/FileConfig.h"
#include "tests/TestSupport.h"

namespace {

using test::ReadFile;
using test::WriteFile;

// Store adds nothing to FileConfig, so every test here exercises FileConfig's own loading, lookup
// and rewriting through a concrete object.
class Store : public FileConfig {};

// CRandom is used only through static calls, so each Srand restarts the one shared sequence no
// matter what earlier tests drew; the expected values must be read in exactly this order, since
// skipping one shifts all that follow.
TEST(CRandomTest, FollowsThePortableGeneratorOfTheCStandard) {
    CRandom::Srand(1);
    for (int expected : {16838, 5758, 10113, 17515, 31051}) EXPECT_EQ(CRandom::Rand(), expected);
    CRandom::Srand(12345);
    for (int expected : {21468, 9988, 22117, 3498, 16927}) EXPECT_EQ(CRandom::Rand(), expected);
}

// Draws 10000 values, checks each lies in 0..32767 and records it, then reseeds with the same seed
// to prove the sequence replays.
TEST(CRandomTest, StaysInRangeAndRepeatsPerSeed) {
    CRandom::Srand(987654321u);
    std::vector<int> first;
    for (int i = 0; i < 10000; ++i) {
        const int r = CRandom::Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        first.push_back(r);
    }
    CRandom::Srand(987654321u);
    // Reseeding with the same seed must give back the recorded sequence index by index, not merely
    // the same set of values.
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(CRandom::Rand(), first[static_cast<std::size_t>(i)]);
}

// One file line, the key then looked up, and the value that lookup should return.
struct LineCase {
    const char* line;
    const char* key;
    const char* expected;  // nullptr: the line does not take part
};

// GetString returns the key itself when nothing was read for it, so a nullptr case is checked by
// comparing the result with the key; for example "  move_up = 73" yields "move_up", showing that a
// line starting with a blank is not parsed.
TEST(FileConfigTest, ReadingRules) {
    // The table shows the rules: the value starts after the first '=', blanks around key and value
    // are trimmed but tabs are kept, one trailing carriage return is dropped, "#" lines are not
    // read while "//" lines are, and key case matters.
    const LineCase cases[] = {
        {"move_up=73", "move_up", "73"},
        {"  move_up = 73", "move_up", nullptr},   // begins with a blank
        {"move_down = 7 3", "move_down", "7 3"},
        {"// move_left = 71", "// move_left", "71"},  // read, under a key nobody asks for
        {"#accept = 58", "#accept", nullptr},
        {"/", "/", nullptr},
        {"noequals", "noequals", nullptr},
        {"a = b = c", "a", "b = c"},
        {"tab\t= x\t", "tab\t", "x\t"},  // only blanks are trimmed
        {"empty =   ", "empty", ""},
        {"  = value", "", nullptr},
        {"Key = upper", "key", nullptr},  // keys compare exactly
        {"crlf = yes\r", "crlf", "yes"},
    };
    test::ScratchDir dir;
    for (const auto& c : cases) {
        // Each case overwrites f.txt with a single newline-terminated line, so no line from an
        // earlier case can answer the lookup.
        WriteFile("f.txt", std::string(c.line) + "\n");
        // A fresh Store per case, since values loaded by an earlier case would otherwise remain in
        // memory.
        Store store;
        store.LoadFromFile("f.txt");
        const std::string value = store.GetString(c.key);
        if (c.expected)
            EXPECT_EQ(value, c.expected) << c.line;
        else
            EXPECT_EQ(value, c.key) << c.line;
    }
}

// A later line with the same key overwrites an earlier one, a final line without a newline still
// counts, and loading a missing path leaves the store empty so lookups echo the key.
TEST(FileConfigTest, LastLineWinsAndMissingFileIsEmpty) {
    test::ScratchDir dir;
    WriteFile("f.txt", "k = 1\nk = 2\nlast = no newline");
    Store store;
    store.LoadFromFile("f.txt");
    EXPECT_EQ(store.GetString("k"), "2");
    EXPECT_EQ(store.GetString("last"), "no newline");
    Store missing;
    missing.LoadFromFile("nothing/here.txt");
    EXPECT_EQ(missing.GetString("k"), "k");
}

// With the third argument true, UpdateKey rewrites the file: every line carrying the key, even the
// indented one that loading skips, becomes "sfx_volume = 20.000000", while the comment, the blank
// line and other keys are copied unchanged.
TEST(FileConfigTest, RewriteReplacesEveryMatchingLineAndKeepsTheRest) {
    test::ScratchDir dir;
    WriteFile("data/c.txt", "// comment\n\nsfx_volume = 10\n  sfx_volume=11\nother = 1\nsfx_volume = 12\n");
    Store store;
    store.LoadFromFile("data/c.txt");
    EXPECT_TRUE(store.UpdateKey("sfx_volume", "20.000000", true));
    EXPECT_EQ(ReadFile("data/c.txt"),
              "// comment\n\nsfx_volume = 20.000000\nsfx_volume = 20.000000\nother = 1\nsfx_volume = 20.000000\n");
    // The rewrite goes through data/temp.txt, which must be gone after a successful update.
    EXPECT_FALSE(test::fs::exists("data/temp.txt"));
    EXPECT_EQ(store.GetString("sfx_volume"), "20.000000");
}

// A key the file lacks is appended as a new "key = value" line after the existing ones.
TEST(FileConfigTest, RewriteAppendsAKeyTheFileLacks) {
    test::ScratchDir dir;
    WriteFile("data/c.txt", "a = 1\n");
    Store store;
    store.LoadFromFile("data/c.txt");
    store.UpdateKey("b", "2", true);
    EXPECT_EQ(ReadFile("data/c.txt"), "a = 1\nb = 2\n");
}

// With a folder occupying data/temp.txt, UpdateKey returns false and the file keeps its bytes, yet
// the new value still replaces the old one in memory.
TEST(FileConfigTest, FailedRewriteKeepsTheOriginal) {
    test::ScratchDir dir;
    WriteFile("data/c.txt", "a = 1\n");
    // The temporary file cannot be created: a folder stands in its place.
    test::fs::create_directories("data/temp.txt/blocked");
    Store store;
    store.LoadFromFile("data/c.txt");
    EXPECT_FALSE(store.UpdateKey("a", "2", true));
    EXPECT_EQ(ReadFile("data/c.txt"), "a = 1\n");
    EXPECT_EQ(store.GetString("a"), "2");  // kept in memory
}

// When the config path is a folder, loading reads nothing and UpdateKey returns false without
// replacing the folder with a file.
TEST(FileConfigTest, UnreadableOriginalIsNotTouched) {
    test::ScratchDir dir;
    // A folder where the file should be: it exists but cannot be read as text.
    test::fs::create_directories("data/c.txt");
    Store store;
    store.LoadFromFile("data/c.txt");
    EXPECT_FALSE(store.UpdateKey("a", "2", true));
    EXPECT_TRUE(test::fs::is_directory("data/c.txt"));
}

// On load a carriage return is stripped only when it is the last character before "\n"; on rewrite
// each line is written back with "\n", so "b = x\r\r\n" becomes "b = x\r\n" and the unterminated
// "last = 2\r" gains a "\n".
TEST(FileConfigTest, CarriageReturnIsDroppedOnlyBeforeALineFeed) {
    test::ScratchDir dir;
    WriteFile("data/c.txt", "a = 1\r\nb = x\r\r\nlast = 2\r");
    Store store;
    store.LoadFromFile("data/c.txt");
    EXPECT_EQ(store.GetString("a"), "1");
    EXPECT_EQ(store.GetString("b"), "x\r") << "only the one right before the line feed";
    EXPECT_EQ(store.GetString("last"), "2\r") << "the file ends in it, with no line feed after it";
    ASSERT_TRUE(store.UpdateKey("a", "5", true));
    EXPECT_EQ(ReadFile("data/c.txt"), "a = 5\nb = x\r\nlast = 2\r\n");
}

// Whatever stands at a path the game reads: it is read as no file, at once.
struct SpecialFileCase {
    const char* name;
    std::function<void(const test::fs::path&)> make;
};

// Google Test prints parameters through PrintTo, so a failing case shows its name instead of the
// raw struct bytes.
void PrintTo(const SpecialFileCase& c, std::ostream* out) { *out << c.name; }

// Each entry puts something other than a normal readable file at the config path: a fifo, links to
// endless device files, a folder, or a regular file one byte over FileConfig::MaxFileSize.
const SpecialFileCase kSpecialFiles[] = {
    {"Fifo", [](const test::fs::path& path) { test::MakeFifo(path); }},
    {"LinkToDevZero", [](const test::fs::path& path) { test::fs::create_symlink("/dev/zero", path); }},
    {"LinkToDevUrandom", [](const test::fs::path& path) { test::fs::create_symlink("/dev/urandom", path); }},
    {"Folder", [](const test::fs::path& path) { test::fs::create_directories(path / "inside"); }},
    {"Oversized",
     [](const test::fs::path& path) {
         std::string text = "a = 1\n";
         // The 'x' padding follows a complete "a = 1" line, so only the size limit can explain the
         // key not being read.
         text.resize(FileConfig::MaxFileSize + 1, 'x');
         WriteFile(path, text);
     }},
};

// Each parameter gets its own scratch directory through m_dir, so entries made by one case do not
// meet the next.
class SpecialFiles : public ::testing::TestWithParam<SpecialFileCase> {
protected:
    test::ScratchDir m_dir;
};

// For every entry, loading must print a notice beginning "Ignoring data/c.txt: " and read nothing,
// and the later UpdateKey must fail without changing the entry, while still keeping the value in
// memory.
TEST_P(SpecialFiles, AreReadAsNoFileAndNeverRewritten) {
    const test::fs::path path = "data/c.txt";
    GetParam().make(path);
    // symlink_status looks at the entry itself rather than its target, so replacing a link with a
    // regular file would show up as a changed type.
    const auto typeBefore = test::fs::symlink_status(path).type();
    // Opening a fifo that has no writer, or reading /dev/zero to its end, does not return by
    // itself, so the load and rewrite run under test::Deadline.
    test::Deadline deadline(10);
    Store store;
    testing::internal::CaptureStdout();
    store.LoadFromFile(path.string());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.GetString("a"), "a");
    EXPECT_NE(output.find("Ignoring data/c.txt: "), std::string::npos) << output;
    EXPECT_FALSE(store.UpdateKey("a", "2", true));
    EXPECT_EQ(test::fs::symlink_status(path).type(), typeBefore) << "left as it was";
    EXPECT_EQ(store.GetString("a"), "2") << "kept in memory";
}

// The name generator gives each instance its case name, for example
// Table/SpecialFiles.AreReadAsNoFileAndNeverRewritten/Fifo.
INSTANTIATE_TEST_SUITE_P(Table, SpecialFiles, ::testing::ValuesIn(kSpecialFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// "long = " plus MaxLineLength y's is 7 characters over the line limit and is skipped, while "fits
// = " plus MaxLineLength - 7 z's is exactly MaxLineLength and is read.
TEST(FileConfigTest, AFileJustBelowTheCapIsReadAndOverlongLinesAreSkipped) {
    test::ScratchDir dir;
    std::string text = "first = 1\nlong = " + std::string(FileConfig::MaxLineLength, 'y') + "\n" +
                       "fits = " + std::string(FileConfig::MaxLineLength - 7, 'z') + "\nlast = 2\n";
    text += "pad = ";
    // Resizing to MaxFileSize - 1 and adding "\n" makes the file exactly MaxFileSize bytes, one
    // less than the oversized case above, so it is still read.
    text.resize(FileConfig::MaxFileSize - 1, 'p');
    text += "\n";
    WriteFile("data/c.txt", text);
    Store store;
    store.LoadFromFile("data/c.txt");
    EXPECT_EQ(store.GetString("first"), "1");
    EXPECT_EQ(store.GetString("long"), "long");
    EXPECT_EQ(store.GetString("fits").size(), FileConfig::MaxLineLength - 7);
    EXPECT_EQ(store.GetString("last"), "2");
    // The rewrite keeps the player's lines, also the long ones.
    ASSERT_TRUE(store.UpdateKey("last", "3", true));
    // The rewrite copies the skipped overlong line back unchanged rather than dropping it.
    EXPECT_NE(ReadFile("data/c.txt").find("long = yyy"), std::string::npos);
}

// When data/temp.txt is already a link to another file, and later a fifo, the rewrite must replace
// that entry rather than write through it: victim.txt keeps its text and the temporary name is
// gone afterwards.
TEST(FileConfigTest, WhateverStandsAtTheTemporaryNameIsReplacedNotWrittenThrough) {
    test::ScratchDir dir;
    WriteFile("victim.txt", "keep me\n");
    WriteFile("data/c.txt", "a = 1\n");
    Store store;
    store.LoadFromFile("data/c.txt");
    // An absolute target keeps the link pointing at victim.txt even though the link itself sits
    // inside data/.
    test::fs::create_symlink(test::fs::absolute("victim.txt"), "data/temp.txt");
    ASSERT_TRUE(store.UpdateKey("a", "2", true));
    EXPECT_EQ(ReadFile("victim.txt"), "keep me\n");
    EXPECT_EQ(ReadFile("data/c.txt"), "a = 2\n");

    test::MakeFifo("data/temp.txt");
    // Opening a fifo for writing without a reader blocks, so this second rewrite runs under the
    // deadline.
    test::Deadline deadline(10);
    ASSERT_TRUE(store.UpdateKey("a", "3", true));
    EXPECT_EQ(ReadFile("data/c.txt"), "a = 3\n");
    EXPECT_FALSE(test::fs::exists("data/temp.txt"));
}

// Load writes data/config.txt and reloads the shared Configuration singleton, so each test starts
// from exactly the text it passes, not from values an earlier test set.
class ConfigurationTest : public ::testing::Test {
protected:
    void Load(const std::string& text) {
        WriteFile("data/config.txt", text);
        Configuration::GetInstance()->Reload();
    }
    test::ScratchDir m_dir;
};

// Out-of-range, non-numeric, overflowing, underflowing, nan and infinite values fall back to 50
// for volume and 0.8 for transparency, while a leading number is taken, so "75abc" gives 75 and
// "25%" gives 0.25; the sfx volume, absent from every text, stays 50.
TEST_F(ConfigurationTest, VolumeAndTransparencyFallbacks) {
    struct Case {
        const char* text;
        float music;
        float transparency;
    } cases[] = {
        {"music_volume = 75\nwall_transparency = 50\n", 75.f, 0.5f},
        {"music_volume = 150\nwall_transparency = 150\n", 50.f, 0.8f},
        {"music_volume = -1\nwall_transparency = -10\n", 50.f, 0.8f},
        {"music_volume = loud\nwall_transparency = clear\n", 50.f, 0.8f},
        {"music_volume = 75abc\nwall_transparency = 25%\n", 75.f, 0.25f},
        {"music_volume = 1e99\nwall_transparency = 1e99\n", 50.f, 0.8f},
        {"music_volume = 1e-50\nwall_transparency = 1e-50\n", 50.f, 0.8f},
        {"music_volume = nan\nwall_transparency = nan\n", 50.f, 0.8f},
        {"music_volume = inf\nwall_transparency = -inf\n", 50.f, 0.8f},
        {"", 50.f, 0.8f},
    };
    for (const auto& c : cases) {
        Load(c.text);
        Configuration* config = Configuration::GetInstance();
        EXPECT_FLOAT_EQ(config->GetMusicVolume(), c.music) << c.text;
        EXPECT_FLOAT_EQ(config->GetSfxVolume(), 50.f) << c.text;
        EXPECT_FLOAT_EQ(config->GetWallTransparency(), c.transparency) << c.text;
    }
}

// "7 3" yields 7 from its leading number, while "99999999999" and "x" fall back to the defaults;
// 500 is kept as the stored code but GetKey reports Unknown for it, an unset action gets its
// default, and index 8 throws std::out_of_range.
TEST_F(ConfigurationTest, KeyCodesFallBackToDefaults) {
    Load("move_up = 7 3\nmove_down = 99999999999\naccept = x\ncancel = 500\n");
    Configuration* config = Configuration::GetInstance();
    EXPECT_EQ(config->GetKey(Configuration::MoveUp), 7);
    EXPECT_EQ(config->GetKey(Configuration::MoveDown), sf::Keyboard::Down);
    EXPECT_EQ(config->GetKey(Configuration::Accept), sf::Keyboard::Return);
    EXPECT_EQ(config->GetKey(Configuration::Cancel), sf::Keyboard::Unknown);  // no such key: never down
    EXPECT_EQ(config->GetKeyCode(Configuration::Cancel), 500) << "kept as read";
    EXPECT_EQ(config->GetKeyCode(Configuration::Accept), sf::Keyboard::Return);
    EXPECT_EQ(config->GetKey(Configuration::Action), sf::Keyboard::E);
    EXPECT_EQ(config->GetDefaultKey(Configuration::Minimap), sf::Keyboard::M);
    EXPECT_THROW(config->GetKey(static_cast<Configuration::Keys>(8)), std::out_of_range);
}

// SetKeyConfig refuses a key that is another action's default or is bound to another action, but
// allows an action's own default; only accepted changes reach the file, so accept ends as 57 and
// move_up stays 73.
TEST_F(ConfigurationTest, SetKeyConfigRefusesKeysOfOtherActions) {
    Load("move_up = 73\naccept = 58\n");
    Configuration* config = Configuration::GetInstance();
    EXPECT_FALSE(config->SetKeyConfig(Configuration::Accept, sf::Keyboard::Up));      // default of move_up
    EXPECT_TRUE(config->SetKeyConfig(Configuration::Accept, sf::Keyboard::Return));   // its own default
    EXPECT_TRUE(config->SetKeyConfig(Configuration::Accept, sf::Keyboard::Space));
    EXPECT_FALSE(config->SetKeyConfig(Configuration::MoveUp, sf::Keyboard::Space));   // now bound to accept
    EXPECT_EQ(config->GetKey(Configuration::Accept), sf::Keyboard::Space);
    EXPECT_EQ(ReadFile("data/config.txt"), "move_up = 73\naccept = 57\n");
}

// SetSfxVolume rewrites every sfx_volume line, formatting the value with six decimals, and the
// getter returns the new value.
TEST_F(ConfigurationTest, VolumesAreStoredWithSixDecimals) {
    Load("sfx_volume = 10\nsfx_volume = 11\n");
    Configuration::GetInstance()->SetSfxVolume(20.f);
    EXPECT_EQ(ReadFile("data/config.txt"), "sfx_volume = 20.000000\nsfx_volume = 20.000000\n");
    EXPECT_FLOAT_EQ(Configuration::GetInstance()->GetSfxVolume(), 20.f);
}

// Letter keys print as their letter; other codes are looked up as "menu.keyBindings.<code>" in
// data/localization_en.txt, and that key text itself is returned when no entry exists, as with
// "menu.keyBindings.-1" for Unknown.
TEST_F(ConfigurationTest, KeyToString) {
    Configuration* config = Configuration::GetInstance();
    EXPECT_EQ(config->KeyToString(sf::Keyboard::A), "A");
    EXPECT_EQ(config->KeyToString(sf::Keyboard::Z), "Z");
    WriteFile("data/localization_en.txt", "menu.keyBindings.58 = Return\n");
    EXPECT_EQ(config->KeyToString(sf::Keyboard::Return), "Return");
    EXPECT_EQ(config->KeyToString(sf::Keyboard::Unknown), "menu.keyBindings.-1");
    // A code read from the file that is no key keeps its number in the label.
    Load("cancel = 500\nmove_up = 25\naccept = -7\n");
    const struct {
        Configuration::Keys action;
        const char* label;
    } labels[] = {{Configuration::Cancel, "menu.keyBindings.500"},
                  {Configuration::MoveUp, "Z"},
                  {Configuration::Accept, "menu.keyBindings.-7"},
                  {Configuration::MoveDown, "menu.keyBindings.74"}};
    // GetKeyCode returns the raw code as read, so 500 and -7 keep their numbers in the label, 25
    // prints as "Z", and move_down's default code 74 has no localization line.
    for (const auto& c : labels) EXPECT_EQ(config->KeyToString(config->GetKeyCode(c.action)), c.label) << c.label;
    // The overload taking an action returns its config key name rather than a key label.
    EXPECT_EQ(config->KeyToString(Configuration::MoveUp), "move_up");
    EXPECT_EQ(config->KeyToString(Configuration::Action), "action");
}

// With font/arial.ttf removed, asking for the Configuration instance must throw
// InvalidArgumentException with the message "Could not load font!".
TEST(ConfigurationStartTest, MissingFontIsAnError) {
    test::ScratchDir dir;
    test::fs::remove("font/arial.ttf");
    try {
        Configuration::GetInstance();
        // Reached only when GetInstance returned without throwing.
        FAIL() << "no error";
    } catch (const InvalidArgumentException& error) {
        EXPECT_STREQ(error.what(), "Could not load font!");
    }
}

}  // namespace
