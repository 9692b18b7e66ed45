// Linked into every test: a report of undefined behaviour shows the call
// stack that led to it, not only the line, in the test process and in every
// program a test starts, which inherits the options (the real program among
// them). Options set from outside win.
#include <cstdlib>

#define RPG_UBSAN_OPTIONS "print_stacktrace=1"

extern "C" const char* __ubsan_default_options() { return RPG_UBSAN_OPTIONS; }

namespace {
const bool kExported = setenv("UBSAN_OPTIONS", RPG_UBSAN_OPTIONS, 0) == 0;
}  // namespace
