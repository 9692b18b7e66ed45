// The limits that keep a hanging test from hanging the suite count work, not
// time (support/CaseLimit.h): the processor time of every thread of the
// process and of the processes it started, running or ended; a scope that
// runs over its work ends the process naming the case and the scope, one
// that waits ten times its limit on the clock too, one in which nothing
// works for a stretch sooner, and the clock alone, as a loaded machine
// stretches it, ends nothing. Only the process's own children are
// signalled, orphans under it come to it, and where the system lists no
// children the limits say so rather than count none.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/TestSupport.h"
#include "tests/support/CaseLimit.h"

namespace {

using namespace std::chrono_literals;

double OwnSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A child that spins until it has used `seconds` of processor time (for
// ever with 0), making only the calls a child of a threaded process may. It
// holds none of its parent's files: a death test's parent waits for its
// child's pipe to close.
pid_t SpinningChild(double seconds) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        while (seconds <= 0 || OwnSeconds() < seconds) {
        }
        _exit(0);
    }
    return pid;
}

// Several threads spinning: a process with more threads than its share of
// a loaded machine's cores still works faster than the clock runs.
void SpinInThreads(int count) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([] {
            for (volatile bool on = true; on;) {
            }
        });
    for (std::thread& thread : threads) thread.join();
}

class WorkLimitTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(WorkLimitTest, WorkCountsChildrenRunningAndEnded) {
    const double before = test::WorkSeconds();
    const pid_t ended = SpinningChild(0.3);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    EXPECT_GE(test::WorkSeconds() - before, 0.28) << "the work of a child that ended";

    // The others' work, without this process's own.
    const auto others = [] { return test::WorkSeconds() - OwnSeconds(); };
    const double othersBefore = others();
    const pid_t running = SpinningChild(0);
    ASSERT_GT(running, 0);
    // Until the child has worked 0.3 s by its own count.
    while (test::ProcessWorkSeconds(running) < 0.3) std::this_thread::sleep_for(20ms);
    const double grown = others() - othersBefore;
    const bool stillRunning = waitpid(running, nullptr, WNOHANG) == 0;
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    EXPECT_GE(grown, 0.25) << "the work of a child still running";
    EXPECT_TRUE(stillRunning);
    EXPECT_GE(test::ProcessWorkSeconds(getpid()), 0.0);
    EXPECT_LT(test::ProcessWorkSeconds(running), 0.0) << "a process that is gone";
}

TEST_F(WorkLimitTest, AScopeThatLoopsEndsTheProcessNamingItsCase) {
    EXPECT_EXIT(
        {
            const test::WorkLimit limit("the spinning part", 2);
            SpinInThreads(4);
        },
        ::testing::ExitedWithCode(124),
        "WorkLimitTest.AScopeThatLoopsEndsTheProcessNamingItsCase: the spinning part ran over its limit of 2 s of "
        "processor time");
}

// Gone, or ended and not yet waited for by whoever took it over.
bool Gone(pid_t pid) {
    if (kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close, 3, ") Z") == 0;
}

TEST_F(WorkLimitTest, TheWorkOfTheProgramsItStartedCountsAndTheyEndWithIt) {
    // The death test runs the case again in a process, and so a folder, of
    // its own, which is given this one's list.
    if (!std::getenv("RPG_SPINNING_CHILDREN"))
        setenv("RPG_SPINNING_CHILDREN", (test::fs::current_path() / "spinning-children.txt").c_str(), 1);
    const std::string pids = std::getenv("RPG_SPINNING_CHILDREN");
    EXPECT_EXIT(
        {
            const test::WorkLimit limit("waiting on its children", 2);
            std::ofstream list(std::getenv("RPG_SPINNING_CHILDREN"));
            for (int i = 0; i < 4; ++i) list << SpinningChild(0) << std::endl;
            list.close();
            for (;;) pause();
        },
        ::testing::ExitedWithCode(124), "waiting on its children ran over its limit of 2 s of processor time");
    std::ifstream list(pids);
    std::vector<pid_t> children;
    for (pid_t pid = 0; list >> pid;) children.push_back(pid);
    unsetenv("RPG_SPINNING_CHILDREN");
    ASSERT_EQ(children.size(), 4u);
    for (const pid_t pid : children) {
        // Ended with the process, and waited for by whoever took them.
        const bool gone = test::WaitWhileWorking([&] { return Gone(pid); }, 1, 20ms);
        EXPECT_TRUE(gone) << "child " << pid << " outlived the process";
        if (!gone) kill(pid, SIGKILL);
    }
}

// A child that starts a spinning child of its own and ends at once: the
// grandchild is an orphan. Its pid.
pid_t OrphanedGrandchild() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t parent = fork();
    if (parent == 0) {
        close(fds[0]);
        const pid_t grandchild = SpinningChild(0);
        (void)!write(fds[1], &grandchild, sizeof grandchild);
        _exit(0);
    }
    close(fds[1]);
    pid_t grandchild = -1;
    if (read(fds[0], &grandchild, sizeof grandchild) != static_cast<ssize_t>(sizeof grandchild)) grandchild = -1;
    close(fds[0]);
    waitpid(parent, nullptr, 0);
    return grandchild;
}

TEST_F(WorkLimitTest, AnOrphanedGrandchildCountsAndEndsWithIt) {
    const auto others = [] { return test::WorkSeconds() - OwnSeconds(); };
    const double before = others();
    const pid_t orphan = OrphanedGrandchild();
    ASSERT_GT(orphan, 0);
    while (test::ProcessWorkSeconds(orphan) < 0.3) std::this_thread::sleep_for(20ms);
    EXPECT_GE(others() - before, 0.25) << "the work of a grandchild whose parent ended";
    kill(orphan, SIGKILL);
    EXPECT_EQ(waitpid(orphan, nullptr, 0), orphan) << "the orphan came to this process";

    if (!std::getenv("RPG_ORPHANS"))
        setenv("RPG_ORPHANS", (test::fs::current_path() / "orphans.txt").c_str(), 1);
    const std::string pids = std::getenv("RPG_ORPHANS");
    EXPECT_EXIT(
        {
            const test::WorkLimit limit("waiting on its orphans", 2);
            std::ofstream list(std::getenv("RPG_ORPHANS"));
            for (int i = 0; i < 3; ++i) list << OrphanedGrandchild() << std::endl;
            list.close();
            for (;;) pause();
        },
        ::testing::ExitedWithCode(124), "waiting on its orphans ran over its limit of 2 s of processor time");
    std::ifstream list(pids);
    std::vector<pid_t> orphans;
    for (pid_t pid = 0; list >> pid;) orphans.push_back(pid);
    unsetenv("RPG_ORPHANS");
    ASSERT_EQ(orphans.size(), 3u);
    for (const pid_t pid : orphans) {
        const bool gone = pid > 0 && test::WaitWhileWorking([&] { return Gone(pid); }, 1, 20ms);
        EXPECT_TRUE(gone) << "orphan " << pid << " outlived the process";
        if (!gone && pid > 0) kill(pid, SIGKILL);
    }
}

TEST_F(WorkLimitTest, APidThatChangedHandsSinceTheLookIsNotSignalled) {
    // The long-lived process, a child of this process and so unrelated to
    // the death test's own, which runs this case again from its start and
    // is given the pid.
    if (!std::getenv("RPG_UNRELATED")) {
        const pid_t unrelated = fork();
        if (unrelated == 0) {
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            for (;;) pause();
        }
        ASSERT_GT(unrelated, 0);
        setenv("RPG_UNRELATED", std::to_string(unrelated).c_str(), 1);
    }
    const pid_t unrelated = std::atoi(std::getenv("RPG_UNRELATED"));
    EXPECT_EXIT(
        {
            const pid_t brief = fork();
            if (brief == 0) _exit(0);
            const pid_t running = SpinningChild(0);
            std::vector<int> seen(1, brief);
            seen.push_back(running);
            waitpid(brief, nullptr, 0);
            // The system gives the ended child's pid to another process.
            seen[0] = std::atoi(std::getenv("RPG_UNRELATED"));
            const int signalled = test::EndChildren(seen);
            const bool ended = waitpid(running, nullptr, 0) == running;
            _exit(signalled == 1 && ended ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("RPG_UNRELATED");
    EXPECT_FALSE(Gone(unrelated)) << "a process that was never the case's was signalled";
    kill(unrelated, SIGKILL);
    waitpid(unrelated, nullptr, 0);
}

TEST_F(WorkLimitTest, WhereTheSystemListsNoChildrenTheLimitsSaySoAndFail) {
    // A /proc as a kernel without the children files shows it: this
    // process's threads, and nothing in their folders.
    const auto blind = [] {
        const std::string folder = (test::fs::current_path() / "proc").string();
        const std::string tasks = "/proc/" + std::to_string(getpid()) + "/task";
        for (const auto& task : test::fs::directory_iterator(tasks))
            test::fs::create_directories(folder + "/" + std::to_string(getpid()) + "/task/" +
                                         task.path().filename().string());
        test::ReadProcessesFrom(folder);
    };
    const char* const kSays = "the limits cannot see the processes this test started: there is no .*/children";
    EXPECT_EXIT(
        {
            blind();
            test::WaitWhileWorking([] { return false; }, 5);
            _exit(0);
        },
        ::testing::ExitedWithCode(124), kSays);
    EXPECT_EXIT(
        {
            blind();
            const test::WorkLimit limit("a watched part", 100);
            std::this_thread::sleep_for(5s);
            _exit(0);
        },
        ::testing::ExitedWithCode(124), kSays);
}

TEST_F(WorkLimitTest, AScopeThatWaitsForEverEndsAtTenTimesItsLimitOnTheClock) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            const test::WorkLimit limit("the read that blocks", 0.3);
            for (;;) pause();
        },
        ::testing::ExitedWithCode(124),
        "the read that blocks has waited [0-9.]+ s on the clock, 10 times its limit of 0.3 s of processor time");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
}

// A child that works `share` of each tenth of a second and sleeps the rest:
// a working program starved by a loaded machine.
pid_t SlowChild(double share) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        for (;;) {
            const double until = OwnSeconds() + 0.1 * share;
            while (OwnSeconds() < until) {
            }
            usleep(static_cast<useconds_t>(100000 * (1 - share)));
        }
    }
    return pid;
}

// A stretch of 2 s here, where the tests run with a minute: each would
// otherwise wait that long.
TEST_F(WorkLimitTest, AScopeInWhichNothingWorksEndsAfterAStretchNotTenTimesItsLimit) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            test::StillAfter(2);
            const test::WorkLimit limit("the read that blocks", 100);
            for (;;) pause();
        },
        ::testing::ExitedWithCode(124),
        "WorkLimitTest.AScopeInWhichNothingWorksEndsAfterAStretchNotTenTimesItsLimit: the read that blocks has used "
        "next to no processor for [0-9.]+ s");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
}

TEST_F(WorkLimitTest, AWaitInWhichNothingWorksFailsNamingWhatItWaitedFor) {
    test::StillAfter(2);
    const auto start = std::chrono::steady_clock::now();
    bool came = true;
    // Its own looks, one after another on a whole core, each a read of
    // /proc, are no one's work; counted, they would run out its 5 s.
    EXPECT_NONFATAL_FAILURE(
        came = test::WaitWhileWorking([] { return false; }, 5, 0ms, "the picture that never comes"),
        "the wait for the picture that never comes saw nothing work for");
    EXPECT_FALSE(came);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    test::StillAfter(test::kStillSeconds);
}

TEST_F(WorkLimitTest, AProgramThatWorksSlowlyIsNotStill) {
    // First, as the death test runs the case again from its start up to
    // here: a slow child started before would be started there too, and
    // outlive it.
    EXPECT_EXIT(
        {
            test::StillAfter(1);
            const pid_t child = SlowChild(0.2);
            {
                const test::WorkLimit limit("a slow part", 100);
                std::this_thread::sleep_for(5s);
            }
            kill(child, SIGKILL);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    test::StillAfter(1);
    // A fifth of a core, four times what the stretch of 1 s here asks; the
    // minute the tests run with asks a thousandth of a core.
    const pid_t slow = SlowChild(0.2);
    ASSERT_GT(slow, 0);
    const auto start = std::chrono::steady_clock::now();
    const bool waited = test::WaitWhileWorking(
        [&] { return std::chrono::steady_clock::now() - start >= 5s; }, 100, 50ms, "five seconds of a slow program");
    EXPECT_TRUE(waited);
    kill(slow, SIGKILL);
    waitpid(slow, nullptr, 0);
    test::StillAfter(test::kStillSeconds);
}

TEST_F(WorkLimitTest, TheClockAloneEndsNothing) {
    // Four times its limit on the clock, as a loaded machine makes a case
    // take, with next to no work.
    {
        const test::WorkLimit limit("a slow part", 0.5);
        std::this_thread::sleep_for(2s);
    }
    {
        const test::Deadline deadline(1);
        std::this_thread::sleep_for(2s);
    }
    SUCCEED();
}

}  // namespace
