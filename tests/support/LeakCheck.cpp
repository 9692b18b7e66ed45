// Linked into every test: LeakSanitizer stays on and checks every test
// process when it ends, told to pass over what the display and audio drivers
// keep for the life of the process (listed by library in
// leak_suppressions.txt). A leak of the game's own fails the test, and so it
// does in the real program when a test starts it.
#include <cstdlib>

#define RPG_LSAN_OPTIONS "suppressions=" RPG_LSAN_SUPPRESSIONS

extern "C" const char* __lsan_default_options() { return RPG_LSAN_OPTIONS; }

namespace {
// Inherited by every program a test starts; options set from outside win.
const bool kExported = setenv("LSAN_OPTIONS", RPG_LSAN_OPTIONS, 0) == 0;
}  // namespace
