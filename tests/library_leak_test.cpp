// A unit program's leak check and a library that kept memory when it was
// unloaded (the cases are shared with the gl program).
#include "tests/LibraryLeakCases.h"

void UseTheDisplay() {}
