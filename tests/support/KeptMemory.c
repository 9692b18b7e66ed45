/* A library of the leak check's test: loaded, used once and unloaded, as a
 * GL driver is when a process lets go of its last context. */
#include <pthread.h>
#include <stdlib.h>

/* Volatile, so that no copy of a lost pointer stays in a register or on the
 * stack where the leak check would find it. */
static void* volatile kept;
static void* volatile lost;

static pthread_once_t keepOnce = PTHREAD_ONCE_INIT;
static pthread_once_t loseOnce = PTHREAD_ONCE_INIT;

static void Keep(void) { kept = malloc(128); }

static void Lose(void) {
    lost = malloc(128);
    lost = NULL;
}

/* Memory kept in the library's globals by a one-time initialiser. */
void rpg_keep_memory_once(void) { pthread_once(&keepOnce, Keep); }

/* Memory lost inside a one-time initialiser: a leak. */
void rpg_lose_memory_once(void) { pthread_once(&loseOnce, Lose); }

/* Memory lost plainly: a leak. */
void rpg_lose_memory(void) { Lose(); }
