// A unit program's leak check and a library that kept memory when it was
// unloaded (the cases are shared with the gl program).
#define LEAK_SUITE LibraryLeaks
#define LEAK_CHILD_SUITE DISABLED_LibraryLeaksChild
#include "tests/LibraryLeakCases.h"

void UseTheDisplay() {}
