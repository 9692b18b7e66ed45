#pragma once
// Limits on the work a test does, not on the time it takes: a machine busy
// with other work gives a test a small share of a core, and a case that is
// well inside its limit on a quiet machine would run over a limit of the
// wall clock there. Work is the processor time of this process (all its
// threads) and of every process under it, running or ended: the real
// program a played test starts does the test's work too. The test process
// is a child subreaper, so a process whose parent ended comes to it and is
// still counted, and ended with it. A scope that waits on something that
// never comes uses next to no processor: once nothing under it has used
// more than kStillShare of a core for kStillSeconds it ends, and the wall
// clock at kWallFactor times its limit ends the rest, a net far beyond what
// any load makes of a working case.
//
// Where the system does not list a process's children (a kernel without
// /proc/<pid>/task/<tid>/children), counting them is impossible: the first
// look says so and ends the process (status 124) rather than count none.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test {

constexpr int kWallFactor = 10;
// A stretch of the clock in which the test and every process under it used
// next to no processor, less than kStillShare of one core (in the clock
// ticks /proc counts), the looks of whoever waits left out, is a wait that
// makes no progress. A loaded machine gives each working thread a share of
// a core, six times the cores in load a sixth or so, never next to none, and
// a game that draws frames uses a third of a core; what a game whose main
// thread is stuck still does (its sound's thread mixing, the X server
// answering the test's looks) takes well under one hundredth.
constexpr double kStillSeconds = 60;
constexpr double kStillShare = 0.02;
// The stretch in use: kStillSeconds, or what StillAfter set (a test of the
// stillness itself, which would not wait a minute).
double StillSeconds();
void StillAfter(double seconds);
// A case or a scope of WorkLimit stands still for longer before it ends,
// so that a wait inside it that stands still fails first, naming what it
// waited for.
constexpr double kScopeStillFactor = 1.5;

// The processor seconds this process and the processes under it have used
// so far (those that ended, once waited for, and those still running).
double WorkSeconds();
// The processor seconds one process has used (its threads, and the
// children it has waited for); -1 when it is gone.
double ProcessWorkSeconds(int pid);
// WorkSeconds less the processor time of the calling thread and of the
// limits' watching thread: what everything else did while the caller
// looked.
double OthersWorkSeconds();

// Tells how long everything but the thread that holds it (and the limits'
// watch) has used next to no processor (OthersWorkSeconds grew by less than
// kStillShare of `stretch`), from its making on. Made and read on the thread
// that waits.
class Stillness {
public:
    explicit Stillness(double stretch = StillSeconds());
    // Seconds on the clock since the others last worked; each call looks.
    double Seconds();
    // The others' processor seconds since they last worked (at the last
    // look).
    double Used() const { return m_last - m_work; }

private:
    double m_stretch;
    double m_work;
    double m_last;
    std::chrono::steady_clock::time_point m_since;
};

// While it lives, the code in its scope may do `seconds` of work
// (WorkSeconds) and wait kWallFactor times that on the wall clock, and may
// not stand still for kScopeStillFactor times StillSeconds (nothing under
// the process working, the watch's looks left out); past any, the process ends (status 124), with
// the processes under it, printing the running case's name, `what` and
// which ran out. Scopes nest: each holds to its own.
// Looks every `every` until `done` is true, for at most `seconds` of work
// (WorkSeconds: the program a test waits on works for it), or kWallFactor
// times that on the clock where nothing works; the answer of its last
// look. A wait that saw nothing work for StillSeconds (Stillness: its own
// looks left out, the tools they run counted) ends then and fails the test,
// naming `what` it waited for.
bool WaitWhileWorking(const std::function<bool()>& done, double seconds,
                      std::chrono::milliseconds every = std::chrono::milliseconds(200),
                      const std::string& what = "");

// Ends the processes of `seen` (a look at this process's children) that are
// still its own children at the signal: each is taken by a pidfd, and its
// parent read, before the pidfd signals it, so a pid that ended since the
// look, and that the system gave to another process, is never signalled.
// Returns how many it signalled. The ending of a case's processes runs it
// round after round, each round's orphans having come to this process.
int EndChildren(const std::vector<int>& seen);

// Reads the processes from another folder than /proc (a test shows what a
// kernel without some files looks like).
void ReadProcessesFrom(const std::string& folder);

class WorkLimit {
public:
    WorkLimit(std::string what, double seconds);
    ~WorkLimit();
    WorkLimit(const WorkLimit&) = delete;
    WorkLimit& operator=(const WorkLimit&) = delete;

private:
    long m_id;
};

}  // namespace test
