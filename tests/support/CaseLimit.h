#pragma once
// Limits on the work a test does, not on the time it takes: a machine busy
// with other work gives a test a small share of a core, and a case that is
// well inside its limit on a quiet machine would run over a limit of the
// wall clock there. Work is the processor time of this process (all its
// threads) and of every process under it, running or ended: the real
// program a played test starts does the test's work too. A scope that
// waits on something that never comes uses no processor; the wall clock
// still ends it, but only at kWallFactor times its limit, a net far beyond
// what any load makes of a working case.
#include <chrono>
#include <functional>
#include <string>

namespace test {

constexpr int kWallFactor = 10;

// The processor seconds this process and the processes under it have used
// so far (those that ended, once waited for, and those still running).
double WorkSeconds();
// The processor seconds one process has used (its threads, and the
// children it has waited for); -1 when it is gone.
double ProcessWorkSeconds(int pid);

// While it lives, the code in its scope may do `seconds` of work
// (WorkSeconds) and wait kWallFactor times that on the wall clock; past
// either, the process ends (status 124), printing the running case's name,
// `what` and which of the two ran out. Scopes nest: each holds to its own.
// Looks every `every` until `done` is true, for at most `seconds` of work
// (WorkSeconds: the program a test waits on works for it), or kWallFactor
// times that on the clock where nothing works; the answer of its last
// look.
bool WaitWhileWorking(const std::function<bool()>& done, double seconds,
                      std::chrono::milliseconds every = std::chrono::milliseconds(200));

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
