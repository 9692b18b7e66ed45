// Every case is held to a limit of work (CaseLimit.h): RPG_CASE_LIMIT, set
// by the tests (tests/CMakeLists.txt, run_cases.sh), gives the processor
// seconds each may use. A case that runs over ends the process with its
// name, as ctest ends a process of one case that runs over; where one
// process runs many cases, those after it then run in processes of their
// own (case_result.sh). The scopes of WorkLimit inside a case are watched
// by the same thread.
#include "tests/support/CaseLimit.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The children of every thread of `pid` (each thread lists those it
// started).
std::vector<int> ChildrenOf(int pid) {
    std::vector<int> children;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return children;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream list(tasks + "/" + entry->d_name + "/children");
        int child = 0;
        while (list >> child) children.push_back(child);
    }
    closedir(dir);
    return children;
}

// A process's own time, then its children's: a child that ends and is
// waited for between the two readings counts nowhere for a moment, never
// twice, so the sum never jumps past the work done.
double TreeSeconds(int pid) {
    const double own = ProcessWorkSeconds(pid);
    double sum = own > 0 ? own : 0;
    for (const int child : ChildrenOf(pid)) sum += TreeSeconds(child);
    return sum;
}

// Ends every process under this one, which would otherwise outlive it
// (the real program a played test started, its X server).
void KillTree(int pid) {
    for (const int child : ChildrenOf(pid)) {
        KillTree(child);
        kill(child, SIGKILL);
    }
}

struct Limit {
    long id;
    std::string caseName;
    std::string what;  // empty: the case itself
    double seconds;
    Clock::time_point wallStart;
    double workStart;  // NaN until the watch has read it
};

// The watching thread and the limits it watches. Never destroyed: the
// thread is never joined and watches until the process ends.
class Watch {
public:
    static Watch& Get() {
        static Watch* watch = new Watch;
        return *watch;
    }

    long Add(std::string caseName, std::string what, double seconds) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The work at the start is read by the watch at its next look, not
        // here: a check that makes a limit for each of thousands of loads
        // pays nothing for it, and the limit starts at most one look late.
        // Woken only from its rest with nothing to watch.
        if (m_limits.empty()) m_changed.notify_all();
        m_limits.push_back({++m_next, std::move(caseName), std::move(what), seconds, Clock::now(), NAN});
        return m_next;
    }
    void Remove(long id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_limits.begin(); it != m_limits.end(); ++it)
            if (it->id == id) {
                m_limits.erase(it);
                break;
            }
    }

private:
    Watch() { std::thread([this] { Run(); }).detach(); }

    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_limits.empty()) {
                m_changed.wait(lock);
                continue;
            }
            m_changed.wait_for(lock, std::chrono::milliseconds(500));
            if (m_limits.empty()) continue;
            lock.unlock();
            const double work = WorkSeconds();
            const Clock::time_point now = Clock::now();
            lock.lock();
            for (Limit& limit : m_limits) {
                if (std::isnan(limit.workStart)) limit.workStart = work;
                const double used = work - limit.workStart;
                const double waited = std::chrono::duration<double>(now - limit.wallStart).count();
                if (used > limit.seconds) End(limit, "ran over its limit of " + Amount(limit.seconds) +
                                                         " s of processor time (this process and those it started)");
                if (waited > kWallFactor * limit.seconds)
                    End(limit, "has waited " + Amount(waited) + " s on the clock, " + std::to_string(kWallFactor) +
                                   " times its limit of " + Amount(limit.seconds) + " s of processor time, of which it used " +
                                   Amount(used) + " s: it waits for what does not come");
            }
        }
    }

    static std::string Amount(double seconds) {
        std::ostringstream text;
        text << std::round(seconds * 10) / 10;
        return text.str();
    }

    [[noreturn]] static void End(const Limit& limit, const std::string& why) {
        const std::string who = limit.what.empty() ? limit.caseName : limit.caseName + ": " + limit.what;
        std::fflush(stdout);
        std::fprintf(stderr, "\n%s %s\n", who.c_str(), why.c_str());
        std::fflush(stderr);
        KillTree(getpid());
        _exit(124);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Limit> m_limits;
    long m_next = 0;
};

std::string RunningCase() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "the test program";
    return std::string(info->test_suite_name()) + "." + info->name();
}

class CaseLimit : public ::testing::EmptyTestEventListener {
public:
    explicit CaseLimit(double seconds) : m_seconds(seconds) {}

    void OnTestStart(const ::testing::TestInfo& info) override {
        m_id = Watch::Get().Add(std::string(info.test_suite_name()) + "." + info.name(), "", m_seconds);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { Watch::Get().Remove(m_id); }

private:
    const double m_seconds;
    long m_id = 0;
};

double LimitFromEnvironment() {
    const char* text = std::getenv("RPG_CASE_LIMIT");
    return text ? std::atof(text) : 0;
}

[[maybe_unused]] const bool kRegistered = [] {
    const double seconds = LimitFromEnvironment();
    if (seconds > 0) ::testing::UnitTest::GetInstance()->listeners().Append(new CaseLimit(seconds));
    return true;
}();

}  // namespace

double ProcessWorkSeconds(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text)) return -1;
    // The name in brackets may hold spaces; the fields after it start with
    // the state (field 3), and utime, stime, cutime, cstime are 14 to 17.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    double ticks = 0;
    for (int number = 3; number <= 17 && fields >> field; ++number)
        if (number >= 14) ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double WorkSeconds() {
    // The ended children first (see TreeSeconds).
    rusage ended{};
    getrusage(RUSAGE_CHILDREN, &ended);
    double sum = Seconds(ended.ru_utime) + Seconds(ended.ru_stime);
    for (const int child : ChildrenOf(getpid())) sum += TreeSeconds(child);
    timespec own{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    return sum + static_cast<double>(own.tv_sec) + static_cast<double>(own.tv_nsec) / 1e9;
}

bool WaitWhileWorking(const std::function<bool()>& done, double seconds, std::chrono::milliseconds every) {
    const double workStart = WorkSeconds();
    const Clock::time_point wallStart = Clock::now();
    for (;;) {
        if (done()) return true;
        if (WorkSeconds() - workStart >= seconds ||
            std::chrono::duration<double>(Clock::now() - wallStart).count() >= kWallFactor * seconds)
            return done();
        std::this_thread::sleep_for(every);
    }
}

WorkLimit::WorkLimit(std::string what, double seconds) : m_id(Watch::Get().Add(RunningCase(), std::move(what), seconds)) {}

WorkLimit::~WorkLimit() { Watch::Get().Remove(m_id); }

}  // namespace test
