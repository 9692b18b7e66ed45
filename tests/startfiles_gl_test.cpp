// The real program started over damaged or special run-time files: a FIFO, a
// link to an endless device, an oversized file or title. Each start either
// reaches the main menu (its window shows and it keeps running, no crash log,
// and its window's close ends it with status 0, past its leak check) or ends
// at once with an error status, its message and "crash.log"; none may hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/FileConfig.h"
#include "tests/GameProcess.h"
#include "tests/TestSupport.h"
#include "tests/played/DirectDisplay.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

void LinkToDevZero(const fs::path& path) {
    fs::remove(path);
    fs::create_symlink("/dev/zero", path);
}

// Gives the copy's window a title of its own, so starts running side by side
// never see each other's windows.
class Texts : public FileConfig {};
void SetTitle(const std::string& title) {
    Texts texts;
    texts.LoadFromFile("data/localization_en.txt");
    ASSERT_TRUE(texts.UpdateKey("main.window.title", title, true));
}

struct StartCase {
    const char* name;
    std::function<void()> damage;
    // The window title to wait for: the case's own title, or the key itself
    // where the texts cannot be read. Empty: the start must fail instead.
    std::string title;
    const char* message;  // for a failing start
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

const std::string kOwn = "<own>";
// A start takes some three seconds of work; the limit counts work (WaitExit),
// so a busy machine makes no start late, and a start that hangs never gets
// there.
const milliseconds kLimit(20000);

class DamagedStart : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    }
    void Run(const StartCase& c) {
        test::ScratchDir dir;
        const std::string own = std::string("Deepdelve start ") + c.name;
        SetTitle(own);
        c.damage();
        test::GameProcess game(dir.Path());
        if (c.title.empty()) {
            const int status = game.WaitExit(kLimit);
            EXPECT_NE(status, -1) << "still running";
            EXPECT_NE(status, 0);
            EXPECT_LT(status, 128) << "ended by a signal instead of an orderly exit";
            EXPECT_EQ(test::ReadFile("crash.log"), std::string(c.message) + "\n");
            EXPECT_NE(test::ReadFile("stdout.txt").find(c.message), std::string::npos);
            return;
        }
        const std::string title = c.title == kOwn ? own : c.title;
        EXPECT_TRUE(test::WaitForWindow(title, kLimit))
            << "no window titled " << title << "; output: " << test::ReadFile("stdout.txt");
        EXPECT_EQ(game.WaitExit(milliseconds(1000)), -1) << "the game ended by itself";
        EXPECT_FALSE(fs::exists("crash.log")) << test::ReadFile("crash.log");
        Close(game, title);
    }
    // Ends the program by its own way out, as its window's close button
    // asks it, so its leak check runs: status 0.
    static void Close(test::GameProcess& game, const std::string& title) {
        EXPECT_TRUE(test::CloseWindowTitled(std::getenv("DISPLAY"), title)) << "no window to close";
        EXPECT_EQ(game.WaitExit(kLimit), 0) << "on its way out; output: " << test::ReadFile("stdout.txt");
    }
};

TEST_P(DamagedStart, ReachesTheMainMenuOrFailsCleanly) { Run(GetParam()); }

const StartCase kCases[] = {
    {"ConfigFifo", [] { test::MakeFifo("data/config.txt"); }, kOwn, ""},
    {"ConfigLinkedToDevZero", [] { LinkToDevZero("data/config.txt"); }, kOwn, ""},
    {"ConfigOversized",
     [] { test::WriteFile("data/config.txt", std::string(FileConfig::MaxFileSize + 1, 'a')); }, kOwn, ""},
    {"ProgressFifo", [] { test::MakeFifo("saves/progress.data"); }, kOwn, ""},
    {"ProgressLinkedToDevZero", [] { LinkToDevZero("saves/progress.data"); }, kOwn, ""},
    {"SaveFifo", [] { test::MakeFifo("saves/save.data"); }, kOwn, ""},
    {"LetterChancesLinkedToDevZero", [] { LinkToDevZero("data/letter_chances.txt"); }, kOwn, ""},
    {"LongTitleIsCut", [] { SetTitle(std::string(5000, 'x')); }, std::string(200, 'x'), ""},
    {"FontFifo", [] { test::MakeFifo("font/arial.ttf"); }, "", "Could not load font!"},
    {"FontLinkedToDevZero", [] { LinkToDevZero("font/arial.ttf"); }, "", "Could not load font!"},
    {"PictureFifo", [] { test::MakeFifo("texture/menu.png"); }, "", "Could not load Texture: texture/menu.png"},
    {"PictureFolder", [] { fs::remove("texture/menu.png"), fs::create_directories("texture/menu.png/inside"); }, "",
     "Could not load Texture: texture/menu.png"},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedStart, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes killed half way in an earlier run left their temporary files: the
// next start removes them and keeps the files they would have replaced.
TEST_F(DamagedStart, LeftoverTemporaryFilesAreRemovedAtStart) {
    test::ScratchDir dir;
    const std::string own = "Deepdelve start leftovers";
    SetTitle(own);
    test::WriteFile("saves/save.data", "the last save");
    test::WriteFile("saves/save.data.tmp", "half a save");
    test::WriteFile("saves/progress.data.tmp", "half a progress");
    test::GameProcess game(dir.Path());
    ASSERT_TRUE(test::WaitForWindow(own, kLimit)) << test::ReadFile("stdout.txt");
    EXPECT_FALSE(fs::exists("saves/save.data.tmp"));
    EXPECT_FALSE(fs::exists("saves/progress.data.tmp"));
    EXPECT_EQ(test::ReadFile("saves/save.data"), "the last save");
    Close(game, own);
}

// Unreadable texts leave every key as its own text, the title too; these two
// starts share that title, so they run one after the other.
TEST_F(DamagedStart, UnreadableTextsShowTheTitleKey) {
    const StartCase cases[] = {
        {"TextsLinkedToDevZero", [] { LinkToDevZero("data/localization_en.txt"); }, "main.window.title", ""},
        {"TextsOf20MiB",
         [] {
             test::WriteFile("data/localization_en.txt",
                             "main.window.title = " + std::string(20u * 1024u * 1024u, 't') + "\n");
         },
         "main.window.title", ""},
        {"TitleLineOverTheLineCap",
         [] {
             test::WriteFile("data/localization_en.txt",
                             "main.window.title = " + std::string(FileConfig::MaxLineLength, 't') + "\n");
         },
         "main.window.title", ""},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c);
    }
}

}  // namespace
