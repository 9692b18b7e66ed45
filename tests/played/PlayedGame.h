#pragma once
// The real program played as a player plays it: on an X server of its own
// (so no key reaches another test's window), in a scratch copy of the
// run-time folder, with the fixed clock preloaded (every seed the game takes
// from time() is then the same on every run), driven by real key events held
// until the game has drawn frames with them down and then up (its frames
// counted by the preloaded refresh), and watched through screenshots of the
// whole screen and the program's standard output.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/FileConfig.h"
#include "tests/GameProcess.h"
#include "tests/played/DirectDisplay.h"
#include "tests/support/CaseLimit.h"
#include "tests/Pixels.h"
#include "tests/TestSupport.h"

namespace test {

// An Xvfb with nothing but the game on it, larger than its window, so the
// whole window shows wherever the server puts it.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) m_name = ":" + number;
    }
    ~PrivateDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    // Empty when the server did not start.
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

class PlayedGame {
public:
    // Copies the run-time folder (without saves of its own) into `dir`.
    static void PrepareFolder(const std::filesystem::path& dir) {
        std::filesystem::copy(RPG_RUNTIME_DIR, dir, std::filesystem::copy_options::recursive);
        std::filesystem::remove(dir / "rpg_game");
        std::filesystem::remove(dir / "crash.log");
        std::filesystem::remove(dir / "saves" / "save.data");
        std::filesystem::remove(dir / "saves" / "progress.data");
        std::filesystem::create_directories(dir / "saves");
    }

    // Empty when Xvfb, xdotool and ImageMagick's import are all here;
    // otherwise why the real program cannot be played.
    static std::string MissingTools() {
        if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null"))
            return "needs Xvfb, xdotool and ImageMagick's import";
        return {};
    }

    // A new folder from the mkdtemp `pattern`, laid out by PrepareFolder;
    // `title` gets the window title its texts give.
    static std::filesystem::path MakeFolder(std::string pattern, std::string& title) {
        const char* made = mkdtemp(pattern.data());
        if (!made) throw std::runtime_error("cannot make a folder from " + pattern);
        const std::filesystem::path dir = made;
        PrepareFolder(dir);
        struct Texts : FileConfig {} texts;
        texts.LoadFromFile((dir / "data" / "localization_en.txt").string());
        title = texts.GetString("main.window.title");
        return dir;
    }

    // Removes a played folder; after a failure it stays for a look, and
    // its place is printed.
    static void LeaveFolder(const std::filesystem::path& dir, bool failed) {
        if (dir.empty()) return;
        if (failed) {
            std::printf("the played folder stays for a look: %s\n", dir.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Starts the program in `dir` on the display with the clock fixed at
    // `fixedTime` seconds; with `errorsToFile` its error output goes to
    // "stderr.txt" there (Errors).
    PlayedGame(const std::filesystem::path& dir, const std::string& display, long fixedTime,
               bool errorsToFile = false)
        : m_dir(dir), m_display(display) {
        const std::string time = std::to_string(fixedTime);
        // A count of an earlier run would be read as this one's until its
        // first frame.
        std::error_code ec;
        std::filesystem::remove(FramesFile(), ec);
        constexpr int kNames = 6;
        const char* names[kNames] = {"DISPLAY",      "LD_PRELOAD",     "RPG_FIXED_TIME",
                                     "ASAN_OPTIONS", "ALSOFT_DRIVERS", "RPG_FRAME_COUNT"};
        // The sanitizer runtime wants to be first; the clock must come first
        // to be seen, which is harmless here.
        const std::string values[kNames] = {display, RPG_FIXED_TIME_LIB, time, "verify_asan_link_order=0", "null",
                                            FramesFile()};
        std::string saved[kNames];
        bool had[kNames];
        for (int i = 0; i < kNames; ++i) {
            const char* old = std::getenv(names[i]);
            had[i] = old != nullptr;
            if (old) saved[i] = old;
            setenv(names[i], values[i].c_str(), 1);
        }
        m_process = std::make_unique<GameProcess>(dir, errorsToFile);
        for (int i = 0; i < kNames; ++i) {
            if (had[i]) setenv(names[i], saved[i].c_str(), 1);
            else unsetenv(names[i]);
        }
    }

    GameProcess& Process() { return *m_process; }
    // The X server's name (":N") and the window id FindWindow found (empty
    // before), for a client of its own.
    const std::string& DisplayName() const { return m_display; }
    const std::string& WindowId() const { return m_window; }
    const std::filesystem::path& Folder() const { return m_dir; }
    // Where the program counts the frames it has drawn (DirectDisplay's
    // FrameCount reads it).
    std::string FramesFile() const { return (m_dir / "frames.count").string(); }
    long long Frames() const { return FrameCount(FramesFile()).Read(); }
    std::string Output() const { return ReadFile(m_dir / "stdout.txt"); }
    std::string Errors() const { return ReadFile(m_dir / "stderr.txt"); }
    bool Running() { return m_process->WaitExit(std::chrono::milliseconds(0)) == -1; }

    // Through the spawned xdotool, where DirectDisplay cannot connect: holds
    // a key (an X key name: Return, Escape, Up, ...) for `ms`, then lets it
    // up; each held down, and then up, until the game has drawn two frames
    // since, as DirectDisplay::Hold does. A hold whose frames did not come
    // fails the test, and later holds go by time alone.
    void Press(const std::string& key, int ms = 150) { Hold(key, ms, 150); }
    void Hold(const std::string& key, int ms) { Press(key, ms); }
    // Holds a key for `holdMs`, then waits `afterMs` (short holds for the
    // walking pilot, which watches the result itself).
    void Hold(const std::string& key, int holdMs, int afterMs) {
        const std::string failed = TryHold(key, holdMs, afterMs);
        if (failed.empty()) return;
        const std::string out = Output();
        ADD_FAILURE() << failed << "\nthe program's last output:\n"
                      << (out.size() > 1500 ? "..." + out.substr(out.size() - 1500) : out);
    }

    // The same hold, answering how it failed ("" when it did not) and
    // failing no test: for a caller that tells the failure its own way.
    // Once a hold has failed, later ones go by time alone.
    std::string TryHold(const std::string& key, int holdMs, int afterMs) {
        const auto send = [&](bool down) { return Shell(std::string(down ? "xdotool keydown " : "xdotool keyup ") + key); };
        const std::string failed = HoldCounted(m_holdFailed ? FrameCount() : FrameCount(FramesFile()), send,
                                               [this] { return Running(); }, holdMs, afterMs);
        if (failed.empty()) return failed;
        m_holdFailed = true;
        return "holding " + key + ": " + failed;
    }

    // Whether a hold saw frames that did not come (and failed the test).
    bool HoldFailed() const { return m_holdFailed; }

    // Finds the game's window by its exact title; false while it is not there.
    bool FindWindow(const std::string& title) {
        std::string id = test::FindWindowTitled(m_display, title);
        if (id.empty()) return false;
        m_window = std::move(id);
        return true;
    }

    // The game's window as it shows now (where the server put it does not
    // matter). All magenta when it cannot be read: import is not even tried
    // once the program has ended (on a window that is gone it can wait
    // without end), and is given up after a few seconds.
    sf::Image Screenshot(const std::string& name = "") {
        const std::filesystem::path path = m_dir / ("screen-" + std::to_string(m_shots++) + ".png");
        if (Running())
            Shell("timeout -s KILL 10 import -window " + (m_window.empty() ? std::string("root") : m_window) + " '" +
                  path.string() + "'");
        sf::Image image;
        if (!std::filesystem::exists(path) || !image.loadFromFile(path.string()))
            image.create(640, 480, sf::Color::Magenta);
        if (!name.empty()) {
            std::filesystem::create_directories(kShots());
            image.saveToFile((kShots() / (name + ".png")).string());
        }
        std::filesystem::remove(path);
        return image;
    }

    // A message box: black with a white outline along its whole width,
    // wider than anything white a map draws.
    static bool IsMessage(const sf::Image& shot) {
        const unsigned width = shot.getSize().x, height = shot.getSize().y;
        for (unsigned y = 0; y + 2 < height; ++y) {
            unsigned run = 0;
            for (unsigned x = 0; x < width; ++x) {
                const sf::Color c = shot.getPixel(x, y), below = shot.getPixel(x, y + 2);
                const bool edge = c.r >= 250 && c.g >= 250 && c.b >= 250 && below.r + below.g + below.b <= 12;
                run = edge ? run + 1 : 0;
                if (run >= 100) return true;
            }
        }
        return false;
    }

    // Waits for the condition, checking every 200 ms, while the test and
    // the programs it started do `limit` of work (processor time; the game
    // works for what a test waits on), or ten times `limit` on the clock;
    // one in which nothing works for a stretch fails naming `what`
    // (support/CaseLimit.h).
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                        const std::string& what = "") {
        return WaitWhileWorking(condition, std::chrono::duration<double>(limit).count(),
                                std::chrono::milliseconds(200), what);
    }

    // Where screenshots worth keeping go: build*/screenshots/.
    static std::filesystem::path kShots() { return test::ScreenshotFolder(); }

private:
    bool Shell(const std::string& command) const {
        const std::string line = "DISPLAY=" + m_display + " " + command + " >/dev/null 2>&1";
        return std::system(line.c_str()) == 0;
    }

    std::filesystem::path m_dir;
    std::string m_display;
    std::unique_ptr<GameProcess> m_process;
    std::string m_window;
    int m_shots = 0;
    bool m_holdFailed = false;
};

// A bound on a stretch of play told in the frames the game draws from its
// making on (60 a second at most, support/DisplayRate.c), not in time: a
// loaded machine draws fewer frames a second, and the game goes as far in
// each as its time allows, so play that fits the bound on a quiet machine
// fits it there. Where the game counts no frames, a frame is a sixtieth of
// a second on the clock. A stretch in which nothing works at all
// (Stillness: no frame drawn, next to no processor used by the test or the
// programs it started) spends it, and fails the test naming `what`.
class FrameBudget {
public:
    static constexpr long long kPerSecond = 60;

    FrameBudget(const PlayedGame& game, long long frames, std::string what = "a stretch of play")
        : m_game(game), m_frames(frames), m_first(game.Frames()), m_start(std::chrono::steady_clock::now()),
          m_what(std::move(what)) {}
    // The frames drawn since it was made.
    long long Drawn() const {
        const long long now = m_first >= 0 ? m_game.Frames() : -1;
        if (now >= 0) return now - m_first;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        return static_cast<long long>(seconds * kPerSecond);
    }
    bool Left() const {
        if (Drawn() >= m_frames) return false;
        if (m_still) return false;
        const double still = m_stillness.Seconds();
        if (still < StillSeconds()) return true;
        m_still = true;
        char used[32];
        std::snprintf(used, sizeof used, "%.2f", m_stillness.Used());
        ADD_FAILURE() << m_what << " (a bound of " << m_frames << " frames, " << Drawn()
                      << " drawn) saw nothing work for " << static_cast<long>(still) << " s: no frame drawn, " << used
                      << " s of processor used by the test and the programs it started";
        return false;
    }
    long long Frames() const { return m_frames; }

private:
    const PlayedGame& m_game;
    long long m_frames;
    long long m_first;
    std::chrono::steady_clock::time_point m_start;
    std::string m_what;
    mutable Stillness m_stillness;
    mutable bool m_still = false;
};

// The share of pixels, 0 to 1, that are equal (within `tolerance` per
// channel) in two pictures of the same size.
inline double Likeness(const sf::Image& a, const sf::Image& b, int tolerance = 8) {
    if (a.getSize() != b.getSize()) return 0.0;
    const long total = static_cast<long>(a.getSize().x) * a.getSize().y;
    const long same = total - Differences(a, b, tolerance);
    return total ? static_cast<double>(same) / static_cast<double>(total) : 0.0;
}

}  // namespace test
