// Linked into the tests that create GL contexts: the GL driver keeps memory
// for the life of the process, which LeakSanitizer would report as leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
