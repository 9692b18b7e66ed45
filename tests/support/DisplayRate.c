/* Preloaded into the real program that the tests start: each buffer swap
 * waits for the next refresh of a 60 Hz screen, as the window's vertical
 * sync makes it wait on a real display. The virtual X server has no vertical
 * sync, so the game would otherwise draw hundreds of frames a second and
 * take a whole core from the tests that run beside it. A swap that comes
 * late (a long frame) goes at once, and the refreshes count on from it.
 * With RPG_FRAME_COUNT naming a file, the swaps done are counted in its
 * first eight bytes (native order), so a test pressing keys from outside
 * can tell when the game has drawn frames since, however loaded the
 * machine is; the next eight hold the process's id, whose processor time
 * tells a long frame from a game that draws none. The file is made as the
 * program loads, before it can have a window: a window without it means the
 * frames are not counted. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef void (*Swap)(void* display, unsigned long drawable);

static const long kPeriod = 1000000000L / 60;

/* Mapped once and never let go: the count lasts as long as the process. */
static long long* Counter(void) {
    static int tried;
    static long long* counter;
    if (tried) return counter;
    tried = 1;
    const char* path = getenv("RPG_FRAME_COUNT");
    if (!path || !*path) return counter;
    /* Never truncated: a reader holding the file never sees it shrink. */
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return counter;
    if (ftruncate(fd, (off_t)(2 * sizeof(long long))) == 0) {
        void* mapped = mmap(NULL, 2 * sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            counter = (long long*)mapped;
            __atomic_store_n(counter, 0LL, __ATOMIC_SEQ_CST);
            __atomic_store_n(counter + 1, (long long)getpid(), __ATOMIC_SEQ_CST);
        }
    }
    close(fd);
    return counter;
}

__attribute__((constructor)) static void CountFromTheStart(void) { (void)Counter(); }

static long long Nanoseconds(const struct timespec* at) { return (long long)at->tv_sec * 1000000000LL + at->tv_nsec; }

void glXSwapBuffers(void* display, unsigned long drawable) {
    static Swap real;
    static long long next;
    if (!real) real = (Swap)dlsym(RTLD_NEXT, "glXSwapBuffers");
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long at = Nanoseconds(&now);
    if (next == 0 || at >= next) {
        next = at + kPeriod;
    } else {
        const struct timespec wake = {(time_t)(next / 1000000000LL), (long)(next % 1000000000LL)};
        /* A signal only cuts the sleep short. */
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, NULL) == EINTR) {
        }
        next += kPeriod;
    }
    if (real) real(display, drawable);
    long long* counter = Counter();
    if (counter) __atomic_add_fetch(counter, 1LL, __ATOMIC_SEQ_CST);
}
