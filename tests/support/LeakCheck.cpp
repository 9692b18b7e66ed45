// Linked into every test: LeakSanitizer stays on and checks every test
// process, told to pass over what the display and audio drivers keep for the
// life of the process (listed by library in leak_suppressions.txt). A leak of
// the game's own fails the test, and so it does in the real program when a
// test starts it.
//
// A process with a GL context is checked once its tests and their fixtures
// are done, before it exits: at exit the driver's threads wind down while the
// leak tracer stops every thread, and the tracer can crash on one of them.
// Every other process is checked at exit, and, where it runs many cases,
// after each case too, so that a leak fails the case that made it.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#define RPG_LSAN_OPTIONS "suppressions=" RPG_LSAN_SUPPRESSIONS

#if defined(RPG_GL_TEST_PROCESS)
extern "C" const char* __lsan_default_options() { return RPG_LSAN_OPTIONS ":leak_check_at_exit=0"; }
#else
extern "C" const char* __lsan_default_options() { return RPG_LSAN_OPTIONS; }
#endif

namespace {
// Inherited by every program a test starts, which is checked at its exit;
// options set from outside win.
const bool kExported = setenv("LSAN_OPTIONS", RPG_LSAN_OPTIONS, 0) == 0;
// The software GL driver draws in the thread that asks, with no rasterizer
// threads of its own: the tracer, which stops every thread, at times crashed
// on one of them (about one GL test process in twenty under load), failing a
// test that had passed. Read when the driver starts, after this.
const bool kOneDrawingThread = setenv("LP_NUM_THREADS", "0", 0) == 0;

#if defined(RPG_GL_TEST_PROCESS) && defined(__SANITIZE_ADDRESS__)
// Runs after the last test's fixture is torn down, while the driver's threads
// still wait for work; a failure here fails the test run.
class LeakCheckBeforeExit : public ::testing::Environment {
public:
    void TearDown() override {
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer's report is above";
    }
};

::testing::Environment* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit);
#elif defined(__SANITIZE_ADDRESS__)
// Runs once the case's fixture is gone, before its result is printed, so the
// failure is the case's. After a first leak the process stops checking case
// by case (a check reports every block still leaked, the first case's too);
// the check at exit still reports whatever leaked.
class LeakCheckAfterEachCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (m_leaked || ::testing::UnitTest::GetInstance()->test_to_run_count() < 2) return;
        if (__lsan_do_recoverable_leak_check() != 0) {
            m_leaked = true;
            ADD_FAILURE() << "this case leaked: LeakSanitizer's report is above";
        }
    }

private:
    bool m_leaked = false;
};

[[maybe_unused]] const bool kLeakCheckAfterEachCase =
    (::testing::UnitTest::GetInstance()->listeners().Append(new LeakCheckAfterEachCase), true);
#endif
}  // namespace
