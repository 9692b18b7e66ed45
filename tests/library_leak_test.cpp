// A unit program's leak check and a library that kept memory when it was
// unloaded (the cases are shared with the gl program).
#define LEAK_SUITE LibraryLeaks
#define LEAK_CHILD_SUITE DISABLED_LibraryLeaksChild
#include "tests/LibraryLeakCases.h"

void UseTheDisplay() {}

#include "tests/played/RandomPlayer.h"

// The random-key player tells a crash of the leak check's own tracer at the
// exit of the real program it starts from a leak and from any other report,
// by the rule of support/leak_tracer_retry.sh, and plays the run again only
// for the first.
TEST(LeakTracerCrash, IsToldApartFromALeakAndFromOtherReports) {
    const std::string caught = "Tracer caught signal 11: addr=0x1000 pc=0x7f00 sp=0x7e00\n";
    const std::string fatal = "==12==LeakSanitizer has encountered a fatal error.\n";
    const struct {
        const char* name;
        std::string errors;
        bool crashed;
    } cases[] = {
        {"the tracer's crash", "AL lib: (EE) no device\n" + caught + fatal, true},
        {"the crash first in the output", caught + fatal, true},
        {"a fatal error without the tracer's signal", fatal, false},
        {"the signal without the fatal error", caught, false},
        {"a leak reported beside the crash", "==12==ERROR: LeakSanitizer: detected memory leaks\n" + caught + fatal,
         false},
        {"a memory error beside it", "==12==ERROR: AddressSanitizer: heap-use-after-free\n" + caught + fatal, false},
        {"undefined behaviour beside it", "Map.cpp:12:3: runtime error: signed integer overflow\n" + caught + fatal,
         false},
        {"the signal's words inside a line", "said: Tracer caught signal 11\n" + fatal, false},
        {"nothing", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(test::LeakTracerCrashed(c.errors), c.crashed) << c.name;
}
