#pragma once
// The real program started in a folder of its own, with its standard output
// in "stdout.txt" there, watched from outside: its exit status and, under an
// X server, its window (found by its exact title, since the window carries
// no process id). The process is killed if it still runs at the end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace test {

class GameProcess {
public:
    // With `errorsToFile` its error output goes to "stderr.txt" there too;
    // otherwise it shares the test's.
    explicit GameProcess(const std::filesystem::path& dir, bool errorsToFile = false) {
        m_pid = fork();
        if (m_pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            const std::string out = (dir / "stdout.txt").string();
            if (!freopen(out.c_str(), "w", stdout)) _exit(127);
            const std::string err = (dir / "stderr.txt").string();
            if (errorsToFile && !freopen(err.c_str(), "w", stderr)) _exit(127);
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
    // The exit status, or -1 while it still runs after the given time; once
    // it has ended, its status again on every call.
    int WaitExit(std::chrono::milliseconds limit) {
        if (m_exited) return m_status;
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return m_status;
            }
            if (limit.count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
};

// The window carries no process id, so it is found by its exact title.
inline bool WindowTitledExists(const std::string& title) {
    const std::string command = "xdotool search --name '^" + title + "$' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Waits up to `limit` for a window of that title to show.
inline bool WaitForWindow(const std::string& title, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (WindowTitledExists(title)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

}  // namespace test
