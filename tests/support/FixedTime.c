/* Preloaded into the real program by the play-through tests: time() answers
 * the seconds in RPG_FIXED_TIME (or a fixed default), so every seed the game
 * takes from the clock is the same on every run, while the game itself stays
 * exactly as a player gets it. The frame clock does not use time(). */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* out) {
    const char* text = getenv("RPG_FIXED_TIME");
    time_t value = text ? (time_t)strtoll(text, NULL, 10) : (time_t)1700000000;
    if (out) *out = value;
    return value;
}
