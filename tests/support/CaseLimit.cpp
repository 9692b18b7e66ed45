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
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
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
double Seconds(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::atomic<const char*> g_proc{"/proc"};
std::atomic<double> g_stillSeconds{kStillSeconds};
std::string Proc() { return g_proc.load(); }

std::string RunningCase() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "the test program";
    return std::string(info->test_suite_name()) + "." + info->name();
}

// A limit that cannot see the processes a case started would count none of
// their work and end none of them: the process ends saying so.
[[noreturn]] void Blind(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "\n%s: the limits cannot see the processes this test started: %s; a limit that counted none "
                 "of them would neither hold their work nor end them\n",
                 RunningCase().c_str(), why.c_str());
    std::fflush(stderr);
    _exit(124);
}

// Set before main: a child subreaper takes the orphans of the processes
// under it, which would otherwise go to the system's first process and
// escape both the count and the ending.
const bool kSubreaper = prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;

// What one look at a process's stat tells; parent 0 when it is gone.
struct Stat {
    int parent = 0;
    char state = 0;
    double seconds = -1;
};

Stat ReadStat(int pid) {
    Stat stat;
    std::ifstream file(Proc() + "/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text)) return stat;
    // The name in brackets may hold spaces; the fields after it start with
    // the state (field 3) and the parent (4), and utime, stime, cutime,
    // cstime are 14 to 17.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return stat;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    double ticks = 0;
    for (int number = 3; number <= 17 && fields >> field; ++number) {
        if (number == 3) stat.state = field[0];
        if (number == 4) stat.parent = std::atoi(field.c_str());
        if (number >= 14) ticks += std::atof(field.c_str());
    }
    stat.seconds = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    return stat;
}

// The children of every thread of `pid` (each thread lists those it
// started).
std::vector<int> ChildrenOf(int pid) {
    std::vector<int> children;
    const std::string tasks = Proc() + "/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) {
        if (pid == getpid()) Blind("there is no " + tasks);
        return children;
    }
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream list(task + "/children");
        if (!list.is_open()) {
            // A thread that ended since the folder was read takes its
            // folder along; one still there without the file is a kernel
            // that lists no children.
            struct stat there {};
            if (stat(task.c_str(), &there) == 0) {
                closedir(dir);
                Blind("there is no " + task + "/children (a kernel built without the children files of /proc)");
            }
            continue;
        }
        int child = 0;
        while (list >> child) children.push_back(child);
    }
    closedir(dir);
    return children;
}

// A process's own time, then its children's: a child that ends and is
// waited for between the two readings counts nowhere for a moment, never
// twice, so the sum never jumps past the work done. A pid listed under
// `parent` whose parent is another by now (it ended and its pid went to
// another process, or it came to this one as an orphan) counts nowhere at
// this look.
double TreeSeconds(int pid, int parent) {
    const Stat stat = ReadStat(pid);
    if (stat.parent != parent) return 0;
    double sum = stat.seconds > 0 ? stat.seconds : 0;
    for (const int child : ChildrenOf(pid)) sum += TreeSeconds(child, pid);
    return sum;
}

int PidfdOpen(int pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int PidfdKill(int pidfd) { return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0)); }

// Ends every process under this one, which would otherwise outlive it (the
// real program a played test started, its X server): its children first,
// then, as each ended child's own children come to this process, theirs.
void EndTree() {
    for (int round = 0; round < 100; ++round)
        if (EndChildren(ChildrenOf(getpid())) == 0) return;
}

// The clock of the limits' watching thread, whose looks are no one's work.
std::atomic<bool> g_watchClockSet{false};
clockid_t g_watchClock;
thread_local bool t_watching = false;

struct Limit {
    long id;
    std::string caseName;
    std::string what;  // empty: the case itself
    double seconds;
    Clock::time_point wallStart;
    double workStart;  // NaN until the watch has read it
    // The others' work (OthersWorkSeconds) when it last grew by
    // its share of the stretch (kStillShare), and when.
    double busyAt;
    Clock::time_point stillSince;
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
        m_limits.push_back(
            {++m_next, std::move(caseName), std::move(what), seconds, Clock::now(), NAN, NAN, Clock::now()});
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
        t_watching = true;
        if (pthread_getcpuclockid(pthread_self(), &g_watchClock) == 0) g_watchClockSet = true;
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
            const double busy = OthersWorkSeconds();
            const Clock::time_point now = Clock::now();
            lock.lock();
            for (Limit& limit : m_limits) {
                if (std::isnan(limit.workStart)) limit.workStart = work;
                const double stretch = kScopeStillFactor * StillSeconds();
                if (std::isnan(limit.busyAt) || busy - limit.busyAt >= kStillShare * stretch) {
                    limit.busyAt = busy;
                    limit.stillSince = now;
                }
                const double used = work - limit.workStart;
                const double waited = std::chrono::duration<double>(now - limit.wallStart).count();
                const double still = std::chrono::duration<double>(now - limit.stillSince).count();
                if (still >= stretch)
                    End(limit, "has used next to no processor for " + Amount(still) + " s (this process and those it " +
                                   "started, less than " + Amount(kStillShare * stretch, 100) +
                                   " s of it), after " +
                                   Amount(used) + " s of its limit of " + Amount(limit.seconds) +
                                   " s: it waits for what does not come");
                if (used > limit.seconds) End(limit, "ran over its limit of " + Amount(limit.seconds) +
                                                         " s of processor time (this process and those it started)");
                if (waited > kWallFactor * limit.seconds)
                    End(limit, "has waited " + Amount(waited) + " s on the clock, " + std::to_string(kWallFactor) +
                                   " times its limit of " + Amount(limit.seconds) + " s of processor time, of which it used " +
                                   Amount(used) + " s: it waits for what does not come");
            }
        }
    }

    static std::string Amount(double seconds, double per = 10) {
        std::ostringstream text;
        text << std::round(seconds * per) / per;
        return text.str();
    }

    [[noreturn]] static void End(const Limit& limit, const std::string& why) {
        const std::string who = limit.what.empty() ? limit.caseName : limit.caseName + ": " + limit.what;
        std::fflush(stdout);
        std::fprintf(stderr, "\n%s %s\n", who.c_str(), why.c_str());
        std::fflush(stderr);
        EndTree();
        _exit(124);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Limit> m_limits;
    long m_next = 0;
};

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

double ProcessWorkSeconds(int pid) { return ReadStat(pid).seconds; }

double WorkSeconds() {
    if (!kSubreaper) Blind("it could not be made a child subreaper, to which orphaned processes come");
    // The ended children first (see TreeSeconds).
    rusage ended{};
    getrusage(RUSAGE_CHILDREN, &ended);
    double sum = Seconds(ended.ru_utime) + Seconds(ended.ru_stime);
    for (const int child : ChildrenOf(getpid())) sum += TreeSeconds(child, getpid());
    return sum + Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

double OthersWorkSeconds() {
    const double work = WorkSeconds();
    // Read after the look, so that the look's own time is left out too.
    double own = Seconds(CLOCK_THREAD_CPUTIME_ID);
    if (g_watchClockSet && !t_watching) own += Seconds(g_watchClock);
    return work - own;
}

Stillness::Stillness(double stretch)
    : m_stretch(stretch), m_work(OthersWorkSeconds()), m_last(m_work), m_since(Clock::now()) {}

double Stillness::Seconds() {
    const double work = m_last = OthersWorkSeconds();
    const Clock::time_point now = Clock::now();
    if (work - m_work >= kStillShare * m_stretch) {
        m_work = work;
        m_since = now;
    }
    return std::chrono::duration<double>(now - m_since).count();
}

bool WaitWhileWorking(const std::function<bool()>& done, double seconds, std::chrono::milliseconds every,
                      const std::string& what) {
    const double workStart = WorkSeconds();
    const Clock::time_point wallStart = Clock::now();
    Stillness stillness;
    for (;;) {
        if (done()) return true;
        const double still = stillness.Seconds();
        if (still >= StillSeconds()) {
            if (done()) return true;
            char used[64];
            std::snprintf(used, sizeof used, "%.0f s (%.2f s of processor, under %.2f,", still, stillness.Used(),
                          kStillShare * StillSeconds());
            ADD_FAILURE() << "the wait for " << (what.empty() ? std::string("what the test waited on") : what)
                          << " saw nothing work for " << used
                          << " used by the test and the programs it started, its own looks left out): what it waits "
                             "for does not come";
            return false;
        }
        if (WorkSeconds() - workStart >= seconds ||
            std::chrono::duration<double>(Clock::now() - wallStart).count() >= kWallFactor * seconds)
            return done();
        std::this_thread::sleep_for(every);
    }
}

int EndChildren(const std::vector<int>& seen) {
    int signalled = 0;
    std::vector<int> pidfds;
    for (const int pid : seen) {
        const int pidfd = PidfdOpen(pid);
        if (pidfd < 0) continue;
        // The pidfd holds the process it was opened on: a pid that changed
        // hands before it names the new holder, whose parent is not this
        // process, and one that ends after it is signalled no more.
        const Stat stat = ReadStat(pid);
        if (stat.parent == getpid() && stat.state != 'Z' && PidfdKill(pidfd) == 0) {
            ++signalled;
            pidfds.push_back(pidfd);
        } else {
            close(pidfd);
        }
    }
    // Until each has ended, and so given its children to this process.
    for (const int pidfd : pidfds) {
        pollfd ended{pidfd, POLLIN, 0};
        poll(&ended, 1, 10000);
        close(pidfd);
    }
    return signalled;
}

double StillSeconds() { return g_stillSeconds; }
void StillAfter(double seconds) { g_stillSeconds = seconds; }

void ReadProcessesFrom(const std::string& folder) { g_proc = strdup(folder.c_str()); }

WorkLimit::WorkLimit(std::string what, double seconds) : m_id(Watch::Get().Add(RunningCase(), std::move(what), seconds)) {}

WorkLimit::~WorkLimit() { Watch::Get().Remove(m_id); }

}  // namespace test
