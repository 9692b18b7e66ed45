#pragma once
// The leak check of a test program, seen from outside: a library loaded,
// used once and unloaded, that kept memory in its globals inside a one-time
// initialiser, leaves no leak (a GL driver does so on some processors); a
// leak plainly, or inside a one-time initialiser, still fails the program.
// Included by one unit and one gl program, which defines `UseTheDisplay()`:
// what the program does with its window before the library (nothing in the
// unit program), so that each form of the leak check is seen; and the names
// of the two suites, LEAK_SUITE and LEAK_CHILD_SUITE (DISABLED_...), so that
// every case's name is the program's own.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TestSupport.h"
#include "tests/support/CaseLimit.h"

void UseTheDisplay();

namespace library_leaks {

// Loads the library, calls `function` in it once and unloads it; first uses
// the display when asked.
inline void CallInTheLibrary(const char* function, bool useTheDisplay) {
    if (useTheDisplay) UseTheDisplay();
    void* library = dlopen(RPG_KEPT_MEMORY_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto call = reinterpret_cast<void (*)()>(dlsym(library, function));
    ASSERT_NE(call, nullptr) << dlerror();
    call();
    EXPECT_EQ(dlclose(library), 0);
}

struct Run {
    int status = -1;
    std::string output;
};

#define LEAK_TEXT(name) #name
#define LEAK_NAME(name) LEAK_TEXT(name)

// This program again with one case of LEAK_CHILD_SUITE alone: its
// exit status and all it printed. Killed after two minutes.
inline Run RunChildOnce(const std::string& name) {
    const std::string self = test::fs::read_symlink("/proc/self/exe").string();
    const std::string out = (test::fs::current_path() / ("child-" + name + ".out")).string();
    const std::string filter = std::string("--gtest_filter=") + LEAK_NAME(LEAK_CHILD_SUITE) + "." + name;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(self.c_str(), self.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    Run run;
    int status = 0;
    // Two minutes of work (test::WaitWhileWorking) before it is killed.
    if (!test::WaitWhileWorking([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 120,
                                std::chrono::milliseconds(20))) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = test::ReadFile(out);
    return run;
}

// The same, run once more when LeakSanitizer's own tracer crashed and its
// check gave no answer, as every test program is (support/leak_tracer_retry.sh).
inline Run RunChild(const std::string& name) {
    const Run first = RunChildOnce(name);
    const bool noAnswer = first.output.find("Tracer caught signal") != std::string::npos &&
                          first.output.find("LeakSanitizer: detected memory leaks") == std::string::npos;
    return noAnswer ? RunChildOnce(name) : first;
}

}  // namespace library_leaks

// The sides of EachChildEndsAsItsLeakCheckSays that run in the started
// program. They leave the display alone: the tracer crashed, in CI, in gl
// processes checked a moment after their GL context started.
TEST(LEAK_CHILD_SUITE, KeepsMemoryOnce) { library_leaks::CallInTheLibrary("rpg_keep_memory_once", false); }
TEST(LEAK_CHILD_SUITE, LosesMemoryOnce) { library_leaks::CallInTheLibrary("rpg_lose_memory_once", false); }
TEST(LEAK_CHILD_SUITE, LosesMemory) { library_leaks::CallInTheLibrary("rpg_lose_memory", false); }

// In this program's own run, among its other cases, after the display was
// used: a unit program checks after the case, a gl program after its last.
TEST(LEAK_SUITE, MemoryKeptByALibraryUnloadedSinceIsNoLeak) {
    library_leaks::CallInTheLibrary("rpg_keep_memory_once", true);
}

#if defined(__SANITIZE_ADDRESS__)
// Alone in a program of its own, checked at its end, each case ends as its
// leak check says.
TEST(LEAK_SUITE, EachChildEndsAsItsLeakCheckSays) {
    const struct {
        const char* name;
        bool leaks;
    } cases[] = {{"KeepsMemoryOnce", false}, {"LosesMemoryOnce", true}, {"LosesMemory", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const library_leaks::Run run = library_leaks::RunChild(c.name);
        const bool reported = run.output.find("LeakSanitizer: detected memory leaks") != std::string::npos;
        EXPECT_EQ(reported, c.leaks) << run.output;
        EXPECT_EQ(run.status != 0, c.leaks) << "status " << run.status << "\n" << run.output;
        EXPECT_NE(run.output.find(std::string("[ RUN      ] ") + LEAK_NAME(LEAK_CHILD_SUITE) + "." + c.name), std::string::npos)
            << run.output;
    }
}
#endif
