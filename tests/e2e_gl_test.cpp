// Starts the real program in a scratch copy of its run-time folder, under the
// test run's X server, and watches it from outside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "core/FileConfig.h"
#include "tests/GameProcess.h"
#include "tests/played/DirectDisplay.h"
#include "tests/played/PlayedGame.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using test::GameProcess;

class Texts : public FileConfig {};

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        char pattern[] = "/tmp/rpg-e2e-XXXXXX";
        m_dir = mkdtemp(pattern);
        fs::copy(RPG_RUNTIME_DIR, m_dir, fs::copy_options::recursive);
        fs::remove(m_dir / "rpg_game");
        fs::remove(m_dir / "crash.log");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_F(EndToEndTest, OpensItsWindowAndKeepsRunning) {
    Texts texts;
    texts.LoadFromFile((m_dir / "data" / "localization_en.txt").string());
    const std::string title = texts.GetString("main.window.title");
    ASSERT_NE(title, "main.window.title") << "no window title in the texts";
    GameProcess game(m_dir);
    // Ten seconds of work: a start takes some three.
    ASSERT_TRUE(test::WaitForWindow(title, std::chrono::seconds(10)))
        << "no window titled " << title << " within 10 s of work";
    EXPECT_EQ(game.WaitExit(std::chrono::milliseconds(2000)), -1) << "the game ended by itself";
    EXPECT_FALSE(fs::exists(m_dir / "crash.log"));
    // Its window's close button ends it by its own way out, past its leak
    // check.
    EXPECT_TRUE(test::CloseWindowTitled(std::getenv("DISPLAY"), title)) << "no window to close";
    EXPECT_EQ(game.WaitExit(std::chrono::seconds(30)), 0);
}

TEST_F(EndToEndTest, MissingFontEndsWithAnErrorStatusAndACrashLog) {
    fs::remove(m_dir / "font" / "arial.ttf");
    GameProcess game(m_dir);
    const int status = game.WaitExit(std::chrono::milliseconds(20000));
    EXPECT_NE(status, -1) << "still running";
    EXPECT_NE(status, 0);
    EXPECT_LT(status, 128) << "ended by a signal (abort or core dump) instead of an orderly exit";
    // Asked again, without waiting, an ended program still tells its end:
    // a watcher polls with no wait to learn that it died.
    EXPECT_EQ(game.WaitExit(std::chrono::milliseconds(0)), status);
    EXPECT_EQ(test::ReadFile(m_dir / "crash.log"), "Could not load font!\n");
    EXPECT_NE(test::ReadFile(m_dir / "stdout.txt").find("Could not load font!"), std::string::npos);
}

// The window's first focus makes the music, which opens the audio device;
// "quit" must close it again before the program ends, or the audio library
// complains as it unloads and at times aborts.
TEST_F(EndToEndTest, QuitFromTheMainMenuClosesTheAudioDeviceAndEndsWithStatusZero) {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null")) GTEST_SKIP() << "needs Xvfb and xdotool";
    test::PrivateDisplay display;  // the keys reach no other test's window
    ASSERT_FALSE(display.Name().empty()) << "no X server of its own";
    Texts texts;
    texts.LoadFromFile((m_dir / "data" / "localization_en.txt").string());
    const std::string title = texts.GetString("main.window.title");
    test::PlayedGame game(m_dir, display.Name(), 1234567, true);
    ASSERT_TRUE(test::PlayedGame::WaitFor([&] { return game.FindWindow(title); }, std::chrono::seconds(30)))
        << game.Errors();
    // The window shows before the game has loaded its pictures, and keys
    // pressed then are lost: wait for the main menu to be drawn.
    const auto menuDrawn = [&] {
        const sf::Image shot = game.Screenshot();
        const sf::Vector2u size = shot.getSize();
        for (unsigned y = 0; y < size.y; y += 8)
            for (unsigned x = 0; x < size.x; x += 8) {
                const sf::Color pixel = shot.getPixel(x, y);
                if (pixel != sf::Color::Black && pixel != sf::Color::Magenta) return true;
            }
        return false;
    };
    ASSERT_TRUE(test::PlayedGame::WaitFor(menuDrawn, std::chrono::seconds(30))) << game.Errors();
    for (int i = 0; i < 5; ++i) game.Press("Down");  // "quit", the last choice
    game.Press("Return");
    EXPECT_EQ(game.Process().WaitExit(std::chrono::seconds(30)), 0) << game.Errors();
    EXPECT_EQ(game.Errors().find("device not closed"), std::string::npos) << game.Errors();
    EXPECT_FALSE(fs::exists(m_dir / "crash.log"));
}

}  // namespace
