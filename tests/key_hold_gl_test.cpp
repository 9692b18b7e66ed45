// The played tests' key hold (played/DirectDisplay) against a stand-in for
// the game (support/StandInWindow.cpp) on an X server of its own, its frames
// counted by the same preloaded refresh as the game's: a hold lasts until
// frames have read the key down and then up; frames that do not come while
// the window is there fail it with what it saw (no count at all, a count
// that stood still while the program worked, or while it slept, told by the
// clock or by nothing under the test working at all); and once
// the window is gone (the press that quits) it stops waiting and does not
// fail.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/GameProcess.h"
#include "tests/TestSupport.h"
#include "tests/played/DirectDisplay.h"
#include "tests/played/PlayedGame.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class KeyHold : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("command -v Xvfb >/dev/null") == 0) s_display = new test::PrivateDisplay();
    }
    static void TearDownTestSuite() {
        delete s_display;
        s_display = nullptr;
    }

    void SetUp() override {
        if (!s_display) GTEST_SKIP() << "needs Xvfb";
        ASSERT_FALSE(s_display->Name().empty()) << "no X server of its own";
    }
    void TearDown() override { Stop(); }

    void Stop() {
        m_direct.reset();
        m_program.reset();
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
        m_dir.clear();
    }

    std::string FramesFile() const { return (m_dir / "frames.count").string(); }

    // Starts the stand-in in a folder of its own (ending the one before)
    // with its frames counted or not, and connects to its window, whose
    // frames the connection reads from the file either way.
    void Start(const std::vector<std::string>& arguments, bool counted = true) {
        Stop();
        std::string pattern = "/tmp/rpg-key-hold-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_dir = pattern;
        std::vector<std::string> environment = {"DISPLAY=" + s_display->Name()};
        environment.push_back(counted ? "RPG_FRAME_COUNT=" + FramesFile() : "RPG_FRAME_COUNT=");
        m_program = std::make_unique<test::GameProcess>(m_dir, true, RPG_STAND_IN_WINDOW, arguments, environment);
        // The program's start under the sanitizers, on a loaded machine: a
        // far net, for a start that never comes.
        const bool shown = test::PlayedGame::WaitFor(
            [&] { return Output().find('\n') != std::string::npos || m_program->WaitExit(milliseconds(0)) != -1; },
            std::chrono::seconds(120));
        ASSERT_TRUE(shown && m_program->WaitExit(milliseconds(0)) == -1)
            << "the stand-in did not show its window\n"
            << test::ReadFile(m_dir / "stderr.txt");
        const std::string window = Output().substr(0, Output().find('\n'));
        m_direct = std::make_unique<test::DirectDisplay>(s_display->Name(), window, FramesFile());
        if (!m_direct->Usable()) GTEST_SKIP() << "the X server cannot be reached or has no XTEST";
        ASSERT_TRUE(m_direct->WindowExists());
    }

    std::string Output() const { return test::ReadFile(m_dir / "stdout.txt"); }

    static test::PrivateDisplay* s_display;
    fs::path m_dir;
    std::unique_ptr<test::GameProcess> m_program;
    std::unique_ptr<test::DirectDisplay> m_direct;
};

test::PrivateDisplay* KeyHold::s_display = nullptr;

// Frames far apart: a hold of no time at all still lasts until a frame has
// read the key down, and then one has read it up.
TEST_F(KeyHold, LastsUntilFramesReadTheKeyDownAndThenUp) {
    Start({"draws", "300"});
    if (IsSkipped() || HasFatalFailure()) return;
    const long long before = m_direct->Frames();
    EXPECT_GE(before, 0) << "no frame count in " << FramesFile();
    EXPECT_EQ(m_direct->Hold("Up", 0, 0), "");
    EXPECT_GE(m_direct->Frames(), before + 4) << "two frames with the key down, two with it up";
    EXPECT_EQ(Output().substr(Output().find('\n') + 1), "down\nup\n");
}

// Each without a frame while the window stays: the hold fails, saying what
// it saw, and the next goes by time alone (waiting again, it would fail
// again).
TEST_F(KeyHold, FailsWithWhatItSawWhenNoFramesComeWhileTheWindowIsThere) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool counted;
        test::FrameWait wait;
        std::vector<std::string> said;
    } cases[] = {
        {"frames drawn but not counted", {"draws", "0"}, false, {milliseconds(30000), milliseconds(300000)},
         {"the frames are not counted", "no frame count in ", "looks"}},
        {"a frame that never ends", {"busy"}, true, {milliseconds(1000), milliseconds(300000)},
         {"drew no frame: the count in", "stood at 0 (waiting for 2)", "s of its processor time", "looks"}},
        {"a program that sleeps", {"still"}, true, {milliseconds(30000), milliseconds(2000)},
         {"drew no frame: the count in", "stood at 0 (waiting for 2)", "s on the clock", "looks"}},
        {"a program that sleeps, nothing else working", {"still"}, true,
         {milliseconds(30000), milliseconds(300000), milliseconds(3000)},
         {"drew no frame: the count in", "stood at 0 (waiting for 2)",
          "with next to no processor used by the test or the programs it started", "looks"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.arguments, c.counted);
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string failed = m_direct->Hold("Up", 0, 0, 2, 2, c.wait);
        if (failed.empty()) {
            ADD_FAILURE() << "the hold went as if the frames had come";
            continue;
        }
        EXPECT_EQ(failed.rfind("holding Up: with the key down, ", 0), 0u) << failed;
        EXPECT_NE(failed.find(FramesFile()), std::string::npos) << failed;
        for (const std::string& part : c.said)
            EXPECT_NE(failed.find(part), std::string::npos) << part << "\n" << failed;
        EXPECT_EQ(m_direct->Hold("Up", 0, 0, 2, 2, c.wait), "");
    }
}

// The press that quits: no frame comes after it, and none is owed.
TEST_F(KeyHold, StopsWaitingWithoutFailingOnceTheWindowIsGone) {
    Start({"quits"});
    if (IsSkipped() || HasFatalFailure()) return;
    const test::FrameWait wait{milliseconds(300000), milliseconds(300000)};
    const auto start = Clock::now();
    EXPECT_EQ(m_direct->Hold("Up", 0, 0, 2, 2, wait), "");
    EXPECT_FALSE(m_direct->WindowExists());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60)) << "it waited for the limit";
}

}  // namespace
