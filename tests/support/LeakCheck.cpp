// Linked into every test: LeakSanitizer stays on, told to pass over what the
// display and audio drivers keep for the life of the process (listed by
// library in leak_suppressions.txt). A leak of the game's own still fails
// the test, and so it does in the real program when a test starts it.
#include <cstdlib>

#define RPG_LSAN_OPTIONS "suppressions=" RPG_LSAN_SUPPRESSIONS

extern "C" const char* __lsan_default_options() { return RPG_LSAN_OPTIONS; }

#ifdef RPG_NO_EXIT_LEAK_CHECK
// The check at exit stops every thread, and now and then crashes on a driver
// or streaming thread still winding down; such tests check for leaks where
// they ask (a whole journey's worth), not at exit.
extern "C" const char* __asan_default_options() { return "leak_check_at_exit=0"; }
#endif

namespace {
// Inherited by every program a test starts; options set from outside win.
const bool kExported = setenv("LSAN_OPTIONS", RPG_LSAN_OPTIONS, 0) == 0;
}  // namespace
