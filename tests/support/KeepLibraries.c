/* Every library a test process loads stays loaded until the process ends.
 * A library that keeps memory in its globals (a GL driver's one-time
 * detection of the processor, say) and is unloaded leaves that memory with
 * no pointer to it, and the leak check would report it against no module at
 * all, where no suppression by library name can match it. Kept loaded, its
 * globals still point at the memory; a leak of the game's own is reported as
 * before. Linked into every test program, where the linker exports it ahead
 * of the sanitizer's own, and preloaded into the real program a test starts.
 * Plain C with no sanitizer, so it can be preloaded into any build. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
