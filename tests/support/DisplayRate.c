/* Preloaded into the real program that the tests start: each buffer swap
 * waits for the next refresh of a 60 Hz screen, as the window's vertical
 * sync makes it wait on a real display. The virtual X server has no vertical
 * sync, so the game would otherwise draw hundreds of frames a second and
 * take a whole core from the tests that run beside it. A swap that comes
 * late (a long frame) goes at once, and the refreshes count on from it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <time.h>

typedef void (*Swap)(void* display, unsigned long drawable);

static const long kPeriod = 1000000000L / 60;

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
}
