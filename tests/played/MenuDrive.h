#pragma once
// The real program driven by its keys from its main menu, on an X server of
// its own (no key reaches another test's window): each key held until the
// game has drawn frames with it down and then up, every wait counted in
// work or in frames, never on the clock, and the run ended by the main
// menu's quit, so the program's own leak check runs at its exit and its
// status tells the outcome (a leak is a status other than 0).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "tests/Pixels.h"
#include "tests/TestSupport.h"
#include "tests/played/DirectDisplay.h"
#include "tests/played/PlayedGame.h"

namespace test {

// The program's standard output and error output through pipes that stand
// where it opens "stdout.txt" and "stderr.txt" (GameProcess), drained here
// for as long as this lives: a program under a file-size limit would
// otherwise lose its own log past the limit. Made before the program
// starts; a program started again writes into the same pipes.
class PipedOutput {
public:
    explicit PipedOutput(const std::filesystem::path& dir) {
        for (int i = 0; i < 2; ++i) {
            m_files[i] = dir / (i == 0 ? "stdout.txt" : "stderr.txt");
            MakeFifo(m_files[i]);
            Open(i);
        }
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd fds[2] = {{m_pipes[0], POLLIN, 0}, {m_pipes[1], POLLIN, 0}};
                poll(fds, 2, 100);
                for (int i = 0; i < 2; ++i) Drain(i, (fds[i].revents & POLLHUP) != 0);
            }
            for (int i = 0; i < 2; ++i) Drain(i, false);
        });
    }
    ~PipedOutput() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_pipes)
            if (fd >= 0) close(fd);
    }
    PipedOutput(const PipedOutput&) = delete;
    PipedOutput& operator=(const PipedOutput&) = delete;
    // All the program wrote so far: 0 its output, 1 its error output.
    std::string Text(int which) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text[which];
    }

private:
    // Without waiting for a writer: the program opens its end later.
    void Open(int i) { m_pipes[i] = open(m_files[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
    // A pipe whose writer has gone is opened afresh, as one left open would
    // tell its end at every poll.
    void Drain(int i, bool ended) {
        if (m_pipes[i] < 0) return;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(m_pipes[i], buffer, sizeof buffer)) > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text[i].append(buffer, static_cast<std::size_t>(got));
        }
        if (ended && got == 0) {
            close(m_pipes[i]);
            Open(i);
        }
    }

    std::filesystem::path m_files[2];
    int m_pipes[2] = {-1, -1};
    std::string m_text[2];
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class MenuDrive {
public:
    // Work for a start, a screen to come, or the way out with its leak
    // check: each a few seconds under the sanitizers, the clock at ten times
    // as the net (support/CaseLimit.h).
    static constexpr std::chrono::milliseconds kWait{40000};

    // The program in `dir`, with its output in "stdout.txt" and its error
    // output in "stderr.txt" there, or, `piped`, through pipes (PipedOutput).
    // The folder goes with the drive once the program has, but stays for a
    // look when the test failed (PlayedGame::LeaveFolder).
    explicit MenuDrive(std::filesystem::path dir, bool piped = false, long fixedTime = 1234567)
        : m_dir(std::move(dir)), m_fixedTime(fixedTime) {
        if (piped) m_piped = std::make_unique<PipedOutput>(m_dir);
    }
    ~MenuDrive() {
        m_direct.reset();
        m_game.reset();
        m_piped.reset();
        m_display.reset();
        PlayedGame::LeaveFolder(m_dir, ::testing::Test::HasFailure());
    }
    MenuDrive(const MenuDrive&) = delete;
    MenuDrive& operator=(const MenuDrive&) = delete;

    // Starts the program (again, after an exit) and waits for its window and
    // its main menu's first drawing, before which keys are lost; false, with
    // the test failed, when they do not come; `menu` gets its picture.
    bool Start(const std::string& title, sf::Image* menu = nullptr) {
        if (!m_display) m_display = std::make_unique<PrivateDisplay>();
        if (m_display->Name().empty()) {
            ADD_FAILURE() << "no X server of its own";
            return false;
        }
        m_direct.reset();
        m_game = std::make_unique<PlayedGame>(m_dir, m_display->Name(), m_fixedTime, true);
        if (!PlayedGame::WaitFor([&] { return m_game->FindWindow(title); }, kWait)) {
            ADD_FAILURE() << "no window titled " << title << "\n" << Tail();
            return false;
        }
        m_direct = std::make_unique<DirectDisplay>(m_display->Name(), m_game->WindowId(), m_game->FramesFile());
        const auto drawn = [](const sf::Image& shot) {
            for (unsigned y = 0; y < shot.getSize().y; y += 8)
                for (unsigned x = 0; x < shot.getSize().x; x += 8) {
                    const sf::Color pixel = shot.getPixel(x, y);
                    if (pixel != sf::Color::Black && pixel != sf::Color::Magenta) return true;
                }
            return false;
        };
        sf::Image picture;
        if (!Settled(drawn, picture)) {
            ADD_FAILURE() << "no main menu drawn\n" << Tail();
            return false;
        }
        if (menu) *menu = picture;
        return true;
    }

    PlayedGame& Game() { return *m_game; }

    // One press, seen down and then up by the game's frames: once it
    // returns, the window shows what the press did.
    // Without the direct connection, through xdotool, as PlayedGame does,
    // but telling a failure with Tail, which reads piped output too.
    void Press(const std::string& key) {
        const std::string failed =
            m_direct && m_direct->Usable() ? m_direct->Hold(key, 120, 60) : m_game->TryHold(key, 120, 60);
        if (!failed.empty()) ADD_FAILURE() << failed << "\n" << Tail();
    }

    // Waits until the game has drawn `frames` more. The game draws 60 at
    // most a second (support/DisplayRate.c), so its own clock, which a
    // message box's minimum time on screen counts, has gone on by at least
    // frames - 1 sixtieths of a second, however loaded the machine is.
    void Frames(long long frames) {
        const FrameCount count(m_game->FramesFile());
        const std::string failed = count.WaitUntil(std::max(count.Read(), 0LL) + frames, FrameWait(),
                                                   [this] { return m_game->Running(); });
        if (!failed.empty()) ADD_FAILURE() << failed << "\n" << Tail();
    }

    // The window as it shows now (magenta or empty when it cannot be read).
    sf::Image Shot() {
        sf::Image shot;
        if (m_direct && m_direct->Usable()) shot = m_direct->Screenshot();
        if (shot.getSize().x == 0) shot = m_game->Screenshot();
        return shot;
    }

    // The screen once it shows what `shown` looks for and stands still: two
    // pictures with two frames or more drawn between them are the same, so
    // a scene still on its way (a level being made, a box opening) is not
    // taken for the one it becomes. False, with `picture` the last seen,
    // when it did not within kWait of work, or at once once the program has
    // ended (the test failed, saying so).
    bool Settled(const std::function<bool(const sf::Image&)>& shown, sf::Image& picture) {
        sf::Image last;
        long long lastAfter = -1;
        bool settled = false;
        PlayedGame::WaitFor(
            [&] {
                if (!m_game->Running()) return true;
                const long long before = m_game->Frames();
                picture = Shot();
                const long long after = m_game->Frames();
                if (!shown(picture)) {
                    lastAfter = -1;
                    return false;
                }
                if (lastAfter >= 0 && before >= lastAfter + 2) {
                    if (Differences(picture, last, 0) == 0) return settled = true;
                    lastAfter = -1;
                }
                if (lastAfter < 0) {
                    last = picture;
                    lastAfter = after;
                }
                return false;
            },
            kWait);
        if (!settled && !m_game->Running())
            ADD_FAILURE() << "the program ended (status " << m_game->Process().WaitExit(std::chrono::milliseconds(0))
                          << ") while its screen was awaited\n"
                          << Tail();
        return settled;
    }
    // The screen once it has settled on a picture other than `before`.
    bool SettledOtherThan(const sf::Image& before, sf::Image& picture) {
        return Settled([&](const sf::Image& shot) { return Differences(shot, before, 0) > 0; }, picture);
    }

    // From the main menu: down to its last row, quit, and the exit status
    // once the program has ended and checked itself for leaks (-1 while it
    // still runs after kWait of work).
    int Quit() {
        for (int i = 0; i < 5; ++i) Press("Down");
        Press("Return");
        const int status = m_game->Process().WaitExit(kWait);
        m_direct.reset();
        return status;
    }

    // The program's output and error output so far.
    std::string Output() { return m_piped ? m_piped->Text(0) : m_game ? m_game->Output() : std::string(); }
    std::string Errors() { return m_piped ? m_piped->Text(1) : m_game ? m_game->Errors() : std::string(); }
    // The end of both, for a failure.
    std::string Tail() {
        const auto last = [](const std::string& text) {
            return text.size() > 3000 ? "..." + text.substr(text.size() - 3000) : text;
        };
        return "the program's output:\n" + last(Output()) + "\nits error output:\n" + last(Errors());
    }

private:
    std::filesystem::path m_dir;
    long m_fixedTime;
    std::unique_ptr<PrivateDisplay> m_display;
    std::unique_ptr<PipedOutput> m_piped;
    std::unique_ptr<PlayedGame> m_game;
    std::unique_ptr<DirectDisplay> m_direct;
};

}  // namespace test
