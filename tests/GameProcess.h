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
#include <vector>

#include "tests/support/CaseLimit.h"

namespace test {

class GameProcess {
public:
    // With `errorsToFile` its error output goes to "stderr.txt" there too;
    // otherwise it shares the test's. Another program may stand in for the
    // game (the key hold's own test), with its `arguments` and variables of
    // `environment` ("NAME=value") set over this process's.
    explicit GameProcess(const std::filesystem::path& dir, bool errorsToFile = false,
                         const std::string& program = RPG_GAME_EXE, const std::vector<std::string>& arguments = {},
                         const std::vector<std::string>& environment = {}) {
        // Made before the fork: the child of a process with threads may only
        // make the calls that need no lock.
        std::vector<std::string> variables;
        for (const std::string& entry : PacedEnvironment()) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& own : environment) replaced = replaced || own.rfind(name, 0) == 0;
            if (!replaced) variables.push_back(entry);
        }
        variables.insert(variables.end(), environment.begin(), environment.end());
        std::vector<char*> pointers;
        for (const std::string& entry : variables) pointers.push_back(const_cast<char*>(entry.c_str()));
        pointers.push_back(nullptr);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const std::string out = (dir / "stdout.txt").string();
        const std::string err = (dir / "stderr.txt").string();
        m_program = program;
        m_pid = fork();
        if (m_pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            if (!freopen(out.c_str(), "w", stdout)) _exit(127);
            if (errorsToFile && !freopen(err.c_str(), "w", stderr)) _exit(127);
            execve(program.c_str(), argv.data(), pointers.data());
            _exit(127);
        }
    }
    ~GameProcess() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // The exit status, or -1 while it still runs after `limit` of work (the
    // processor time of the test and the programs it started: an ending
    // program works on its way out) or ten times that on the clock, or
    // after a stretch in which nothing worked, which fails the test
    // (support/CaseLimit.h); once it has ended, its status again on every
    // call.
    int WaitExit(std::chrono::milliseconds limit) {
        if (m_exited) return m_status;
        const auto ended = [this] {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
            m_exited = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        };
        if (limit.count() <= 0) return ended() ? m_status : -1;
        return WaitWhileWorking(ended, std::chrono::duration<double>(limit).count(), std::chrono::milliseconds(50),
                                "the exit of " + m_program)
                   ? m_status
                   : -1;
    }
    pid_t Pid() const { return m_pid; }

    // This process's environment, with the 60 Hz refresh of a real screen
    // (support/DisplayRate.c) and the libraries kept loaded to the end for
    // the leak check (support/KeepLibraries.c) preloaded after anything
    // preloaded already; the sanitizer runtime then no longer comes first,
    // which it is told is fine.
    static std::vector<std::string> PacedEnvironment() {
        std::vector<std::string> environment;
        std::string preload = RPG_DISPLAY_RATE_LIB ":" RPG_KEEP_LIBRARIES_LIB;
        std::string asan = "verify_asan_link_order=0";
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (text.rfind("LD_PRELOAD=", 0) == 0) preload = text.substr(11) + ":" + preload;
            else if (text.rfind("ASAN_OPTIONS=", 0) == 0) asan = text.substr(13) + ":" + asan;
            else environment.push_back(text);
        }
        environment.push_back("LD_PRELOAD=" + preload);
        environment.push_back("ASAN_OPTIONS=" + asan);
        return environment;
    }

private:
    std::string m_program;
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
};

// The window carries no process id, so it is found by its exact title.
inline bool WindowTitledExists(const std::string& title) {
    const std::string command = "xdotool search --name '^" + title + "$' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Waits for a window of that title to show, for `limit` of work or ten
// times that on the clock, or a stretch with nothing working (WaitExit).
inline bool WaitForWindow(const std::string& title, std::chrono::milliseconds limit) {
    return WaitWhileWorking([&] { return WindowTitledExists(title); }, std::chrono::duration<double>(limit).count(),
                            std::chrono::milliseconds(50), "the window titled \"" + title + "\"");
}

}  // namespace test
