// Starts the real program in a scratch copy of its run-time folder, under the
// test run's X server, and watches it from outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/FileConfig.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class GameProcess {
public:
    explicit GameProcess(const fs::path& dir) {
        m_pid = fork();
        if (m_pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            const std::string out = (dir / "stdout.txt").string();
            if (!freopen(out.c_str(), "w", stdout)) _exit(127);
            execl(RPG_GAME_EXE, RPG_GAME_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~GameProcess() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // The exit status, or -1 while it still runs after the given time.
    int WaitExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
};

// The window carries no process id, so it is found by its exact title.
bool WindowTitledExists(const std::string& title) {
    const std::string command = "xdotool search --name '^" + title + "$' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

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
    bool window = false;
    for (int i = 0; i < 200 && !window; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window = WindowTitledExists(title);
    }
    ASSERT_TRUE(window) << "no window titled " << title << " within 10 seconds";
    EXPECT_EQ(game.WaitExit(std::chrono::milliseconds(2000)), -1) << "the game ended by itself";
    EXPECT_FALSE(fs::exists(m_dir / "crash.log"));
}

TEST_F(EndToEndTest, MissingFontEndsWithAnErrorStatusAndACrashLog) {
    fs::remove(m_dir / "font" / "arial.ttf");
    GameProcess game(m_dir);
    const int status = game.WaitExit(std::chrono::milliseconds(20000));
    EXPECT_NE(status, -1) << "still running";
    EXPECT_NE(status, 0);
    EXPECT_LT(status, 128) << "ended by a signal (abort or core dump) instead of an orderly exit";
    EXPECT_EQ(test::ReadFile(m_dir / "crash.log"), "Could not load font!\n");
    EXPECT_NE(test::ReadFile(m_dir / "stdout.txt").find("Could not load font!"), std::string::npos);
}

}  // namespace
