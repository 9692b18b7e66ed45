// A random player inside the test process: seeded keys through the real game
// controller, its scene stack, the party, battles, shops, saves and loads, at
// a fixed frame time and with a clock of its own, so one seed always plays
// the same run, frame for frame. It plays as a player would: on a map it
// walks to the things worth walking to (shops, the stairs, chests, heroes,
// enemies), picks rows in menus, mashes accept in battles and saves now and
// then; and between all of it a share of keys at random.
//
// Some seeds start as a returning player does, from a progress file with
// classes unlocked, more heroes and start money; the rest fresh.
//
// Each seed starts from the controller as a start of the program has it.
// It fails on a sanitizer report (the seed is printed as the process dies),
// an exception reaching the loop, a save the game wrote and then refuses, a
// Continue that restores anything other than what was saved or whose save
// again differs, a dungeon clear whose lasting progress (in the game and in
// its file) is not what the clear's message says, a screen that neither the
// scene stack nor the picture changes on for a minute of play while accept,
// cancel and free keys go on, a battle whose hit points stand still for too
// long, a map on top in a stack of another depth than when it was entered,
// a scene stack deeper than play can build, and a leak left by a seed. A
// tick that does not come back is reported by a watchdog, with the call
// stack of the tick, which then ends the process.
//
// RPG_RANDOM_PLAY_SEED picks the first seed, RPG_RANDOM_PLAY_KEYS the key
// events of each seed, RPG_RANDOM_PLAY_MINUTES plays seed after seed for
// that long instead of the default run; RPG_RANDOM_PLAY_TRACE=1 prints every
// change of the scene on top.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <ucontext.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "core/Configuration.h"
#include "core/FileOutcome.h"
#include "core/Localization.h"
#include "game/GameController.h"
#include "game/PersistentProgress.h"
#include "map/DungeonConfiguration.h"
#include "map/Map.h"
#include "map/MapEventChest.h"
#include "map/MapEventDungeonEntrance.h"
#include "map/MapEventEnemy.h"
#include "map/MapEventHero.h"
#include "map/MapEventShop.h"
#include "map/MapEventStairs.h"
#include "map/TileMap.h"
#include "party/Equipment.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerEquipment.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerGameOver.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerOptions.h"
#include "scenes/SceneManagerStatus.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/BattleFakes.h"
#include "tests/BattleScreen.h"
#include "tests/ControllerReset.h"
#include "tests/played/RandomPlayer.h"
#include "tests/support/CaseLimit.h"
#include "tests/support/SavedState.h"

// The game seeds its villages and dungeons from time(): in this program the
// clock is the player's, a function of the seed and the frames played.
namespace {
long long g_clock = 1700000000;
}  // namespace

extern "C" time_t time(time_t* out) noexcept {
    const time_t now = static_cast<time_t>(g_clock);
    if (out) *out = now;
    return now;
}

namespace {

// The software driver draws on the calling thread: the run keeps to one core
// and never waits for the driver's threads. Set before the first context.
const bool kOneDrawingThread = setenv("LP_NUM_THREADS", "0", 0) == 0;

namespace fs = std::filesystem;
using K = Configuration::Keys;
using Key = sf::Keyboard::Key;
using test::EnvironmentNumber;
using test::Fingerprint;

// Frames of 1/30 s: half the frames of the real loop for the same play.
constexpr float kTick = 1.f / 30.f;
constexpr int kTicksPerSecond = 30;
// The default run: many seeds of this many key events each.
constexpr std::size_t kDefaultKeysPerSeed = 1000;
constexpr std::uint32_t kDefaultSeeds = 20;
// Key events of a seed after which where it stands is kept, to play that
// much of it again: from the main menu through the hero choice, the village
// and most often the first dungeon level.
constexpr std::size_t kCheckpointKeys = 150;
// A picture is compared every this many drawn frames.
constexpr int kPictureEvery = 100;
// A minute of play with nothing changed while keys go on is a hang.
constexpr int kFrozenTicks = 60 * kTicksPerSecond;

// A tick under the sanitizers takes a second of processor time at the most,
// a new level a few; one that has not come back after this much never will.
constexpr int kWatchdogSeconds = 40;
// A tick whose thread has used next to no processor for this long waits.
constexpr double kStillTickSeconds = 0.75 * test::kStillSeconds;
// Key events of a battle with no hit point changed, on either side: the
// longest seen in the default run is far below (its figures print it).
constexpr int kStillBattleKeys = 200;
// The deepest stack play builds: main menu, village, the levels of the
// longest dungeon and the screens over a map (game menu or a battle, the
// equipment or the status over them, with room to spare); and over them
// boxes: one for each level a hero has gained (a hero who joins late gains
// many at once), one for each level a piece has gained with a hero (it may
// teach him a skill), and a few more (a chest, a shop, a save, a clear).
constexpr std::size_t kLongestDungeon = 3;
constexpr std::size_t kScreensOverAMap = 5;
constexpr std::size_t kDeepestScreens = 2 + kLongestDungeon + kScreensOverAMap;
constexpr std::size_t kOtherBoxes = 4;

// For the sanitizer's and the watchdog's last words: what was being played.
std::atomic<std::uint32_t> g_seed{0};
std::atomic<std::size_t> g_keyAt{0};
std::atomic<std::size_t> g_keysPerSeed{0};
std::mutex g_stackMutex;
std::string g_stackText;
// Set while LeakSanitizer checks between seeds: a leak found there is
// answered, so what ends the process inside the check is the check itself
// (its tracer crashed), not the seed.
std::atomic<bool> g_leakChecking{false};

void SayWhatWasPlayed() {
    if (g_leakChecking) {
        std::fprintf(stderr,
                     "\nthe leak check after seed %u (at key event %zu) ended in LeakSanitizer itself (its tracer "
                     "crashed: \"Tracer caught signal\" above), not in the seed: the check gave no answer, neither "
                     "leak nor none; the seed again: RPG_RANDOM_PLAY_SEED=%u RPG_RANDOM_PLAY_KEYS=%zu\n",
                     g_seed.load(), g_keyAt.load(), g_seed.load(), g_keysPerSeed.load());
        return;
    }
    std::fprintf(stderr,
                 "\nrandom play died at key event %zu of seed %u; the same again: RPG_RANDOM_PLAY_SEED=%u "
                 "RPG_RANDOM_PLAY_KEYS=%zu\n",
                 g_keyAt.load(), g_seed.load(), g_seed.load(), g_keysPerSeed.load());
}

#if defined(__SANITIZE_ADDRESS__)
// The undefined-behaviour checker has a runtime of its own with its own last
// call; the plain name reaches only the address checker's.
void SetDeathCallbacks(void (*callback)()) {
    __sanitizer_set_death_callback(callback);
    if (void* undefined = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD)) {
        using Setter = void (*)(void (*)());
        if (auto set = reinterpret_cast<Setter>(dlsym(undefined, "__sanitizer_set_death_callback"))) set(callback);
        dlclose(undefined);
    }
}
#endif

// The main thread's call stack, printed on the main thread itself from the
// signal the watchdog sends it: the frames of the tick that has not come
// back. The unwinder of the C library steps over the signal's frame into the
// interrupted code; the sanitizer's symbolizer names file and line.
constexpr int kStackSignal = SIGUSR2;
std::atomic<bool> g_stackPrinted{false};

extern "C" void PrintStackOfThisThread(int, siginfo_t*, void* context) {
    void* frames[100];
    const int count = backtrace(frames, 100);
    // The frames of the handler and the signal's return come first: the
    // interrupted code starts where its own address is.
#if defined(__x86_64__)
    void* const interrupted = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
    void* const interrupted = nullptr;
    (void)context;
#endif
    int from = 0;
    while (from < count && frames[from] != interrupted) ++from;
    if (from == count) from = 0;
#if defined(__SANITIZE_ADDRESS__)
    char line[1024];
    for (int i = from; i < count; ++i) {
        // A return address points past its call.
        __sanitizer_symbolize_pc(static_cast<char*>(frames[i]) - (i > from ? 1 : 0), "%p %F %L", line, sizeof line);
        std::fprintf(stderr, "    #%d %s\n", i - from, line);
    }
#else
    backtrace_symbols_fd(frames + from, count - from, 2);
#endif
    std::fflush(stderr);
    g_stackPrinted = true;
}

// Watches the ticks from a thread of its own: one that has not come back
// within the limit ends the process, naming the seed, the key event and the
// scene stack, which the main thread can no longer tell, and printing the
// main thread's call stack. The limit counts the processor time the process
// spent since the watch first saw the tick (a loaded machine stretches a
// tick, not its work). A tick that waits is told sooner: the thread it runs
// on used next to no processor (test::kStillShare of a core) for
// kStillTickSeconds, before the case's own stillness (support/CaseLimit.h)
// ends the process without the seed. The driver's drawing threads give a
// frame back far sooner. The clock stays a far net: test::kWallFactor times
// the limit. Made on the main thread.
class TickWatchdog {
public:
    TickWatchdog() : m_main(pthread_self()) {
        if (pthread_getcpuclockid(m_main, &m_mainClock) != 0) m_mainClock = CLOCK_PROCESS_CPUTIME_ID;
        // The first use of the unwinder loads its library: not in a handler.
        void* frames[4];
        backtrace(frames, 4);
        struct sigaction action {};
        action.sa_sigaction = PrintStackOfThisThread;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(kStackSignal, &action, &m_previous);
        m_thread = std::thread([this] { Run(); });
    }
    ~TickWatchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        sigaction(kStackSignal, &m_previous, nullptr);
    }
    // Called every frame: a count, no reading of any clock.
    void TickStarts() {
        const unsigned long tick = m_tick.load(std::memory_order_relaxed);
        m_tick.store(tick + (tick % 2 ? 2 : 1), std::memory_order_relaxed);
    }
    void TickEnds() {
        const unsigned long tick = m_tick.load(std::memory_order_relaxed);
        if (tick % 2) m_tick.store(tick + 1, std::memory_order_relaxed);
    }

private:
    static double Seconds(clockid_t clock) {
        timespec now{};
        clock_gettime(clock, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }
    static double ProcessSeconds() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The tick seen at the last look (odd: running), and the work and
        // the clock when it was first seen.
        // And the main thread's processor time when it last grew by
        // its share of the stretch (test::kStillShare), and when.
        unsigned long seen = 0;
        double workAt = 0, mainAt = 0;
        auto wallAt = std::chrono::steady_clock::now(), stillSince = wallAt;
        while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; })) {
            const unsigned long tick = m_tick.load(std::memory_order_relaxed);
            const auto now = std::chrono::steady_clock::now();
            if (tick != seen) {
                seen = tick;
                workAt = ProcessSeconds();
                mainAt = Seconds(m_mainClock);
                wallAt = stillSince = now;
                continue;
            }
            if (tick % 2 == 0) continue;
            if (const double main = Seconds(m_mainClock); main - mainAt >= test::kStillShare * kStillTickSeconds) {
                mainAt = main;
                stillSince = now;
            }
            const double worked = ProcessSeconds() - workAt;
            const double waited = std::chrono::duration<double>(now - wallAt).count();
            const double still = std::chrono::duration<double>(now - stillSince).count();
            if (worked < kWatchdogSeconds && waited < test::kWallFactor * kWatchdogSeconds &&
                still < kStillTickSeconds)
                continue;
            std::string stack;
            {
                std::lock_guard<std::mutex> stackLock(g_stackMutex);
                stack = g_stackText;
            }
            std::fprintf(stderr,
                         "\nrandom play: a tick has not come back after %.0f s of processor time and %.0f s on the "
                         "clock, its thread idle for the last %.0f s (limits %d s, %d s and %.0f s idle); scene "
                         "stack: %s\n"
                         "  the main thread is here:\n",
                         worked, waited, still, kWatchdogSeconds, test::kWallFactor * kWatchdogSeconds,
                         kStillTickSeconds, stack.c_str());
            std::fflush(stderr);
            // A main thread stuck where it cannot take the signal, or in the
            // symbolizer's own lock, still lets the process end.
            pthread_kill(m_main, kStackSignal);
            for (int wait = 0; wait < 200 && !g_stackPrinted; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!g_stackPrinted) std::fprintf(stderr, "    (its stack could not be printed within 10 s)\n");
            SayWhatWasPlayed();
            std::fflush(stderr);
            std::fflush(stdout);
            std::_Exit(3);
        }
    }
    pthread_t m_main;
    clockid_t m_mainClock;
    struct sigaction m_previous {};
    // Odd while a tick runs.
    std::atomic<unsigned long> m_tick{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// The name a scene is counted under; dungeon levels by their number.
std::string SceneName(SceneManager* scene) {
    if (!scene) return "none";
    if (auto* level = dynamic_cast<SceneManagerDungeon*>(scene)) return "dungeon level " + std::to_string(level->GetLevel());
    if (dynamic_cast<SceneManagerVillage*>(scene)) return "village";
    if (dynamic_cast<SceneManagerBattle*>(scene)) return "battle";
    if (dynamic_cast<SceneManagerMainMenu*>(scene)) return "main menu";
    if (dynamic_cast<SceneManagerChooseHero*>(scene)) return "hero choice";
    if (dynamic_cast<SceneManagerGameMenu*>(scene)) return "game menu";
    if (dynamic_cast<SceneManagerEquipment*>(scene)) return "equipment";
    if (dynamic_cast<SceneManagerStatus*>(scene)) return "status";
    if (dynamic_cast<SceneManagerOptions*>(scene)) return "options";
    if (dynamic_cast<SceneManagerGameOver*>(scene)) return "game over";
    if (dynamic_cast<SceneManagerMessage*>(scene)) return "message";
    return "other";
}

// One key event: a key down for `hold` frames, then `after` frames up.
struct KeyEvent {
    Key key = Key::Unknown;
    int hold = 1;
    int after = 1;
};

// What one seed's run did, to compare two runs of it and to count.
struct PlayedRun {
    std::uint32_t seed = 0;
    std::size_t keys = 0;
    long long ticks = 0;
    // Each change of the top scene: "key event: name".
    std::vector<std::string> scenes;
    std::string party;
    std::vector<std::uint64_t> saves;
    std::vector<std::string> failures;
    std::map<std::string, int> reached;
    int saveCount = 0;
    int loads = 0;
    int laterLoads = 0;
    int restarts = 0;
    bool returning = false;
    // Continues whose restored state was held against the saved one.
    int compared = 0;
    int longestStillBattle = 0;
    std::size_t deepestStack = 0;
    bool fallenInSave = false;
    bool heroFell = false;
    // Continues whose save again has other bytes, read back to compare.
    int savedOtherBytes = 0;
    // Dungeon clears whose lasting progress was held against their message.
    int clears = 0;
    // Where it stood after its first kCheckpointKeys key events.
    std::string checkpoint;
};

// The line a seed's run prints, the same whenever the seed is played.
std::string SummaryLine(const PlayedRun& run) {
    std::ostringstream out;
    out << "seed " << run.seed << (run.returning ? " (returning player)" : "") << ": " << run.ticks << " frames, "
        << run.scenes.size() << " scene changes, " << run.saveCount << " saves (" << run.loads << " continued in play, "
        << run.laterLoads << " later, " << run.compared << " compared" << (run.fallenInSave ? ", a fallen hero in one" : "")
        << ")" << (run.heroFell ? ", a hero fell and the party went on" : "");
    if (run.clears > 0) out << ", " << run.clears << (run.clears == 1 ? " dungeon" : " dungeons") << " cleared";
    out << ", " << run.restarts << " quits; party: " << run.party;
    return out.str();
}

// The lasting progress as plain values: a copy of the game's own would write
// the progress file at its first change.
struct Lasting {
    int startMoney = 0;
    int startMember = 0;
    int shopLevel = 0;
    int shopNrItems = 0;
    int cleared = 0;
    std::set<CharacterClass::CharacterClassEnum> classes;

    static Lasting Of(const PersistentProgress& progress) {
        return {progress.GetStartMoney(), progress.GetStartMember(), progress.GetShopLevel(),
                progress.GetShopNrItems(), progress.GetNrDungeonsCleared(), progress.GetUnlockedClasses()};
    }
    bool operator==(const Lasting& other) const {
        return startMoney == other.startMoney && startMember == other.startMember && shopLevel == other.shopLevel &&
               shopNrItems == other.shopNrItems && cleared == other.cleared && classes == other.classes;
    }
    std::string Text() const {
        std::ostringstream out;
        out << "start money " << startMoney << ", start heroes " << startMember << ", shop level " << shopLevel
            << ", shop items " << shopNrItems << ", dungeons cleared " << cleared << ", classes";
        for (const auto each : classes) out << " " << static_cast<int>(each);
        return out.str();
    }
};

// What a dungeon's clear may change, taken before each key event.
struct BeforeKey {
    Lasting lasting;
    int money = 0;
    std::size_t heroes = 0;
};

class RandomPlayer : public test::BattleScreen {
protected:
    void SetUp() override {
        BattleScreen::SetUp();
        if (IsSkipped()) return;
        m_controller->SetFixedTickTime(kTick);
        m_progress = *m_controller->GetPersistentProgress();
        m_config = test::ReadFile("data/config.txt");
#if defined(__SANITIZE_ADDRESS__)
        SetDeathCallbacks(SayWhatWasPlayed);
#endif
        m_watchdog = std::make_unique<TickWatchdog>();
    }
    void TearDown() override {
        m_watchdog.reset();
#if defined(__SANITIZE_ADDRESS__)
        SetDeathCallbacks(nullptr);
#endif
        if (m_controller) {
            m_controller->SetDrawing(true);
            m_controller->ResetToProgramStart();
            *m_controller->GetPersistentProgress() = m_progress;
        }
        if (!m_config.empty()) {
            test::WriteFile("data/config.txt", m_config);
            Configuration::GetInstance()->Reload();
        }
        BattleScreen::TearDown();
    }

    // ------------------------------------------------------------ a run

    // Every second seed is a returning player's: the progress file holds
    // what some clears of dungeons gave, made by the calls a clear makes.
    static int ReturningProfile(std::uint32_t seed) { return seed % 2 == 0 ? static_cast<int>(seed / 2 % 3) + 1 : 0; }

    void EarnProgress(int profile) {
        PersistentProgress* progress = m_controller->GetPersistentProgress();
        // The first dungeon cleared once: a class, the start money.
        progress->UnlockClass(CharacterClass::Mage);
        progress->AddStartMoney(100);
        progress->ClearedDungeon(1);
        if (profile >= 2) {
            // Deeper dungeons: a second starting hero, a bigger shop.
            progress->UnlockClass(CharacterClass::Cleric);
            progress->AddStartMember(1);
            progress->AddShopNrItems(1);
            progress->AddStartMoney(20);
            progress->ClearedDungeon(2);
        }
        if (profile >= 3) {
            // A long-time player: three heroes to start with, more classes.
            for (int number = 3; number < PersistentProgress::NumberClasses; ++number)
                progress->UnlockClass(static_cast<CharacterClass::CharacterClassEnum>(number));
            progress->AddStartMember(1);
            progress->AddShopLevel(1);
            progress->AddStartMoney(20);
            progress->ClearedDungeon(4);
        }
    }

    // The game as a start finds it with no save, with no progress or a
    // returning player's, every generator seeded from the seed.
    void Begin(std::uint32_t seed, std::size_t keys) {
        m_run = PlayedRun();
        m_run.seed = seed;
        m_run.keys = keys;
        g_seed = seed;
        g_keysPerSeed = keys;
        g_keyAt = 0;
        g_clock = 1700000000LL + static_cast<long long>(seed) * 86400LL;
        m_clockTicks = 0;
        m_drawn = 0;
        m_engine.seed(seed);
        // A start with no save and no progress: nothing of the last seed's
        // files, nor of what it left pending in the controller.
        std::error_code ignored;
        for (const auto& file : fs::directory_iterator("saves", ignored)) fs::remove_all(file.path(), ignored);
        m_controller->ResetToProgramStart();
        test::WriteFile("data/config.txt", m_config);
        Configuration::GetInstance()->Reload();
        Configuration::GetInstance()->ResetLastKey();
        if (const int profile = ReturningProfile(seed)) {
            m_run.returning = true;
            EarnProgress(profile);
            // Read back from the file, as the program's start reads it.
            *m_controller->GetPersistentProgress() = PersistentProgress();
            m_controller->LoadProgress();
        }
        CRandom::Srand(seed);
        m_controller->GetRandomGenerator()->seed(seed % 2147483646u + 1u);
        m_keys.ReleaseAll();
        m_controller->SetKeySource(&m_keys);
        m_controller->SetWindowFocus(true);
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
        m_saveStamp = {-1, -1};
        m_kept.clear();
        m_lastTop = nullptr;
        m_lastStack = 0;
        m_lastPicture = 0;
        m_stillTicks = 0;
        m_stillAccepts = m_stillCancels = m_stillFree = 0;
        m_goal = Goal();
        m_menuRow = -1;
        m_battleRow = -1;
        m_listRow = -1;
        m_rowSteps = 0;
        m_wantSave = false;
        m_lastBox = sf::FloatRect();
        m_stuck = 0;
        m_battle = nullptr;
        m_stopped = false;
        m_fallenSeen = 0;
        m_fallPending = false;
        m_mapDepths.clear();
        m_clearMessage = nullptr;
        Watch();
    }

    // A new start of the program after a quit: the scenes and the party go,
    // the progress and the settings are read again from their files.
    void Restart() {
        ++m_run.restarts;
        m_controller->ResetToProgramStart();
        Configuration::GetInstance()->Reload();
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
        m_goal = Goal();
    }

    void Fail(const std::string& what) {
        std::ostringstream out;
        out << what << "\n  at key event " << g_keyAt.load() << " of seed " << m_run.seed
            << "; the same again: RPG_RANDOM_PLAY_SEED=" << m_run.seed << " RPG_RANDOM_PLAY_KEYS=" << m_run.keys;
        m_run.failures.push_back(out.str());
        ADD_FAILURE() << out.str();
    }

    // One frame as the main loop runs it, drawn or not. False after an
    // exception.
    bool Frame(bool draw) {
        m_controller->SetDrawing(draw || m_drawEveryFrame);
        TellStack();
        if (m_watchdog) m_watchdog->TickStarts();
        try {
            m_controller->Tick();
        } catch (const std::exception& error) {
            if (m_watchdog) m_watchdog->TickEnds();
            Fail(std::string("an exception reached the loop: ") + error.what());
            return false;
        }
        if (m_watchdog) m_watchdog->TickEnds();
        if (draw || m_drawEveryFrame) m_target.display();
        ++m_run.ticks;
        if (++m_clockTicks == kTicksPerSecond) {
            m_clockTicks = 0;
            ++g_clock;
        }
        if (draw && ++m_drawn % kPictureEvery == 0) LookAtPicture();
        return true;
    }

    // The stack as the watchdog will tell it, should the next tick not end.
    void TellStack() {
        const std::uint64_t print = StackPrint();
        if (print == m_toldStack) return;
        m_toldStack = print;
        std::string text;
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            text += (i ? ", " : "") + SceneName(m_controller->GetSceneAt(i));
        std::lock_guard<std::mutex> lock(g_stackMutex);
        g_stackText = text;
    }

    std::string StackText() {
        std::lock_guard<std::mutex> lock(g_stackMutex);
        return g_stackText;
    }

    void LookAtPicture() {
        const sf::Image picture = m_target.getTexture().copyToImage();
        const std::uint64_t print =
            Fingerprint(picture.getPixelsPtr(), static_cast<std::size_t>(picture.getSize().x) * picture.getSize().y * 4);
        if (print != m_lastPicture) {
            m_lastPicture = print;
            Moved();
        }
    }

    void Moved() {
        m_stillTicks = 0;
        m_stillAccepts = m_stillCancels = m_stillFree = 0;
    }

    std::uint64_t StackPrint() const {
        std::uint64_t hash = 1469598103934665603ull;
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i) {
            const SceneManager* scene = m_controller->GetSceneAt(i);
            hash = Fingerprint(&scene, sizeof scene, hash);
        }
        return hash;
    }

    // After every key event: the scene on top, a save written, a save
    // refused, a stack and picture that stand still.
    void Watch() {
        SceneManager* top = m_controller->GetActiveSceneManager();
        if (top != m_lastTop) {
            // In the village only a door opens a box over the map. The last
            // top may be gone: looked at only while it is on the stack.
            std::string name = SceneName(top);
            if (name == "message" && IsOnStack(m_lastTop) && dynamic_cast<SceneManagerVillage*>(m_lastTop))
                name = "shop or inn";
            m_lastTop = top;
            m_run.scenes.push_back(std::to_string(g_keyAt.load()) + ": " + name);
            if (m_trace) std::cout << "  " << m_run.scenes.back() << std::endl;
            ++m_run.reached[name];
        }
        const std::uint64_t stack = StackPrint();
        if (stack != m_lastStack) {
            m_lastStack = stack;
            Moved();
        }
        struct stat info {};
        if (stat("saves/save.data", &info) == 0) {
            const std::pair<long long, long long> stamp(
                static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec,
                static_cast<long long>(info.st_size));
            if (stamp != m_saveStamp) {
                m_saveStamp = stamp;
                const std::string bytes = test::ReadFile("saves/save.data");
                const std::uint64_t print = Fingerprint(bytes);
                if (m_kept.count(print) == 0) {
                    // The save was made in this key event, from the game
                    // menu, where nothing of the journey moves.
                    m_kept[print] = {bytes, false, DescribeNow()};
                    m_run.saves.push_back(print);
                    ++m_run.saveCount;
                    if (!party()->GetDeadPartyMembers()->empty()) m_run.fallenInSave = true;
                }
            }
        } else {
            m_saveStamp = {-1, -1};
        }
        if (fs::exists("saves/save.data.bad")) {
            const std::string bytes = test::ReadFile("saves/save.data.bad");
            fs::remove("saves/save.data.bad");
            const fs::path kept =
                test::ScreenshotFolder() / ("random-play-" + std::to_string(m_run.seed) + "-refused.data");
            test::WriteFile(kept, bytes);
            Fail("the game refused a save" + std::string(m_kept.count(Fingerprint(bytes)) ? " it wrote" : "") +
                 " (kept as " + kept.string() + ")");
        }
        WatchBattle();
        // A hero fell and the others go on: a player saves after such a
        // battle, and the pieces that knew the fallen go into that save.
        const std::size_t fallen = party()->GetDeadPartyMembers()->size();
        if (fallen > m_fallenSeen) {
            if (m_trace) std::cout << "  " << g_keyAt.load() << ": a hero fell" << std::endl;
            m_wantSave = true;
            m_fallPending = true;
        }
        // All fell, or a new journey began: no one went on, nothing to keep.
        if (fallen < m_fallenSeen || party()->GetAllPartyMembers()->empty()) {
            m_wantSave = m_wantSave && !m_fallPending;
            m_fallPending = false;
        }
        m_fallenSeen = fallen;
        if (m_fallPending && dynamic_cast<SceneManagerMoveable*>(top)) {
            m_fallPending = false;
            m_run.heroFell = true;
        }
        WatchStack();
        WatchMaps(top);
        if (m_stillTicks >= kFrozenTicks && m_stillAccepts >= 2 && m_stillCancels >= 2 && m_stillFree >= 2) {
            const fs::path shot =
                test::ScreenshotFolder() / ("random-play-" + std::to_string(m_run.seed) + "-still.png");
            m_target.getTexture().copyToImage().saveToFile(shot.string());
            Fail("the scene stack (top: " + SceneName(top) + ") and the picture stood still for " +
                 std::to_string(m_stillTicks / kTicksPerSecond) + " s of play while keys were pressed (" +
                 shot.string() + ")");
            Moved();
        }
    }

    // Deeper than play builds, the stack grows without bound: the seed stops.
    void WatchStack() {
        const std::size_t depth = m_controller->GetSceneCount();
        m_run.deepestStack = std::max(m_run.deepestStack, depth);
        std::size_t boxes = 0;
        for (std::size_t i = 0; i < depth; ++i)
            if (dynamic_cast<SceneManagerMessage*>(m_controller->GetSceneAt(i))) ++boxes;
        std::size_t levelsGained = 0;
        for (const auto& hero : *party()->GetAllPartyMembers()) levelsGained += static_cast<std::size_t>(hero->GetLevel() - 1);
        for (const auto& stack : *party()->GetItems())
            if (auto* piece = dynamic_cast<Equipment*>(stack.second.get()))
                for (const auto& entry : piece->GetLevelByWearer())
                    levelsGained += static_cast<std::size_t>(std::max(0, entry.second - 1));
        if (depth - boxes > kDeepestScreens || boxes > levelsGained + kOtherBoxes) {
            TellStack();
            Fail("the scene stack is " + std::to_string(depth) + " scenes deep (" + std::to_string(boxes) +
                 " of them boxes), deeper than play builds: " + StackText());
            m_stopped = true;
        }
    }

    // A map on top with nothing over it stands as deep in the stack as when
    // it was entered: every screen opened over it has closed, and nothing was
    // left under it. Maps off the stack are forgotten: one that comes back
    // (a level left upwards) is entered again.
    void WatchMaps(SceneManager* top) {
        for (auto it = m_mapDepths.begin(); it != m_mapDepths.end();)
            it = IsOnStack(it->first) ? std::next(it) : m_mapDepths.erase(it);
        auto* map = dynamic_cast<SceneManagerMoveable*>(top);
        if (!map) return;
        const std::size_t depth = m_controller->GetSceneCount();
        const auto [entry, entered] = m_mapDepths.emplace(map, depth);
        if (entered || entry->second == depth) return;
        TellStack();
        Fail("the " + SceneName(map) + " is on top with nothing over it " + std::to_string(depth) +
             " scenes deep; it was entered " + std::to_string(entry->second) + " deep: " + StackText());
        m_stopped = true;
    }

    BeforeKey TakeBeforeKey() {
        return {Lasting::Of(*m_controller->GetPersistentProgress()), party()->GetMoney(),
                party()->GetAllPartyMembers()->size()};
    }

    // The dungeon's clear message on the stack, or null.
    SceneManagerMessage* ClearMessage() {
        const std::string cleared = Localization::GetInstance()->GetLocalization("dungeon.finished");
        for (std::size_t i = m_controller->GetSceneCount(); i-- > 0;)
            if (auto* box = dynamic_cast<SceneManagerMessage*>(m_controller->GetSceneAt(i)))
                if (box->GetTextNode() && box->GetTextNode()->GetText().rfind(cleared, 0) == 0) return box;
        return nullptr;
    }

    // Whitespace runs as one space, none at the ends: the box wraps its
    // lines where they are too long for it.
    static std::string Spaced(const std::string& text) {
        std::string out;
        bool space = false;
        for (const char c : text) {
            if (c == ' ' || c == '\n' || c == '\t') {
                space = !out.empty();
                continue;
            }
            if (space) out += ' ';
            space = false;
            out += c;
        }
        return out;
    }

    // The key's text at `at` of the spaced text, with the word put in for
    // its %0: the place after it, or npos.
    static std::size_t Match(const std::string& text, std::size_t at, const char* key, std::string& word) {
        const std::string pattern = Spaced(Localization::GetInstance()->GetLocalization(key));
        const std::size_t hole = pattern.find("%0");
        word.clear();
        if (hole == std::string::npos)
            return text.compare(at, pattern.size(), pattern) == 0 ? at + pattern.size() : std::string::npos;
        const std::string head = pattern.substr(0, hole);
        const std::string tail = pattern.substr(hole + 2);
        if (text.compare(at, head.size(), head) != 0) return std::string::npos;
        const std::size_t end = tail.empty() ? text.size() : text.find(tail, at + head.size());
        if (end == std::string::npos) return std::string::npos;
        word = text.substr(at + head.size(), end - at - head.size());
        return end + tail.size();
    }

    // After the key event in which a dungeon was cleared: the lasting
    // progress changed as its message says, and so did the file.
    void WatchClear(const BeforeKey& before) {
        SceneManagerMessage* box = ClearMessage();
        if (m_clearMessage && !IsOnStack(m_clearMessage)) m_clearMessage = nullptr;
        if (!box || box == m_clearMessage) return;
        m_clearMessage = box;
        ++m_run.clears;
        const DungeonConfiguration* dungeon = m_controller->GetDungeonConfiguration();
        if (!dungeon) {
            Fail("a dungeon was cleared with no dungeon configuration left");
            return;
        }
        Lasting expected = before.lasting;
        expected.cleared = std::max(expected.cleared, dungeon->GetDungeonId());
        int money = before.money;
        std::size_t heroes = before.heroes;
        const std::string text = Spaced(box->GetTextNode()->GetText());
        const auto number = [](const std::string& word) {
            return !word.empty() && word.size() < 9 && word.find_first_not_of("0123456789") == std::string::npos
                       ? std::stoi(word)
                       : -1;
        };
        std::string word;
        std::size_t at = Spaced(Localization::GetInstance()->GetLocalization("dungeon.finished")).size();
        while (at < text.size()) {
            if (text[at] == ' ') ++at;
            std::size_t next = std::string::npos;
            if ((next = Match(text, at, "dungeon.finished.unlocked_class", word)) != std::string::npos) {
                bool known = false;
                for (int each = 0; each < PersistentProgress::NumberClasses; ++each) {
                    const auto kind = static_cast<CharacterClass::CharacterClassEnum>(each);
                    if (Localization::GetInstance()->GetLocalization(CharacterClass::GetCharacterClass(kind)->GetName()) !=
                        word)
                        continue;
                    known = true;
                    if (before.lasting.classes.count(kind)) Fail("a clear unlocked the class " + word + " a second time");
                    expected.classes.insert(kind);
                }
                if (!known) Fail("a clear unlocked a class of no known name: " + word);
            } else if ((next = Match(text, at, "dungeon.finished.start_money", word)) != std::string::npos &&
                       number(word) > 0) {
                expected.startMoney += number(word);
            } else if ((next = Match(text, at, "dungeon.finished.start_member", word)) != std::string::npos) {
                expected.startMember += 1;
            } else if ((next = Match(text, at, "dungeon.finished.shop_number", word)) != std::string::npos) {
                expected.shopNrItems += 1;
            } else if ((next = Match(text, at, "dungeon.finished.shop_level", word)) != std::string::npos) {
                expected.shopLevel += 1;
            } else if ((next = Match(text, at, "dungeon.finished.member", word)) != std::string::npos) {
                heroes += 1;
            } else if ((next = Match(text, at, "dungeon.finished.money", word)) != std::string::npos && number(word) > 0) {
                money += number(word);
            } else {
                Fail("a clear's message names a reward the player does not know: \"" + text.substr(at) + "\"");
                break;
            }
            at = next;
        }
        const std::string when = "the clear of dungeon " + std::to_string(dungeon->GetDungeonId());
        const Lasting now = Lasting::Of(*m_controller->GetPersistentProgress());
        if (!(now == expected))
            Fail(when + " left another lasting progress than its message says:\n  before " + before.lasting.Text() +
                 "\n  message \"" + text + "\"\n  expected " + expected.Text() + "\n  found    " +
                 now.Text());
        if (party()->GetMoney() != money)
            Fail(when + ": the party has " + std::to_string(party()->GetMoney()) + " gold, " + std::to_string(money) +
                 " expected from its message");
        if (party()->GetAllPartyMembers()->size() != heroes)
            Fail(when + ": the party has " + std::to_string(party()->GetAllPartyMembers()->size()) + " heroes, " +
                 std::to_string(heroes) + " expected from its message");
        // What a start of the program would read.
        PersistentProgress file;
        const SaveArchive::FileOutcome read = file.ReadFile(Configuration::GetInstance()->GetProgressFilePath());
        if (!read.IsDone())
            Fail(when + ": the progress file does not read back: " + read.Detail());
        else if (!(Lasting::Of(file) == now))
            Fail(when + ": the progress file holds another progress than the game's:\n  file " + Lasting::Of(file).Text() +
                 "\n  game " + now.Text());
    }

    // The hit points of both sides of a battle on the stack, that much key
    // events long: a battle where no blow tells ends nowhere, with no seed
    // counted at the end, so its seed fails here, replayed or not.
    void WatchBattle() {
        SceneManagerBattle* battle = nullptr;
        for (std::size_t i = m_controller->GetSceneCount(); i-- > 0 && !battle;)
            battle = dynamic_cast<SceneManagerBattle*>(m_controller->GetSceneAt(i));
        if (!battle) {
            m_battle = nullptr;
            return;
        }
        std::uint64_t points = 1469598103934665603ull;
        for (const auto& hero : *party()->GetAllPartyMembers()) {
            const int hp = hero->GetHp();
            points = Fingerprint(&hp, sizeof hp, points);
        }
        if (std::vector<Entity*>* enemies = battle->GetEnemies())
            for (Entity* enemy : *enemies) {
                const int hp = enemy ? enemy->GetHp() : -1;
                points = Fingerprint(&hp, sizeof hp, points);
            }
        if (battle != m_battle || points != m_battlePoints) {
            m_battle = battle;
            m_battlePoints = points;
            m_battleStill = 0;
            return;
        }
        ++m_battleStill;
        m_run.longestStillBattle = std::max(m_run.longestStillBattle, m_battleStill);
        if (m_battleStill == kStillBattleKeys) {
            Fail("a battle went on for " + std::to_string(kStillBattleKeys) +
                 " key events with no hit point changed on either side; scene stack: " + StackText());
            m_stopped = true;
        }
    }

    // The journey as the game would save it now.
    std::vector<std::string> DescribeNow() {
        std::vector<SceneManager*> stack;
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i) stack.push_back(m_controller->GetSceneAt(i));
        return test::DescribeSavedState(*party(), stack, m_controller->GetDungeonConfiguration());
    }

    // After a Continue of `bytes`: what came back is what was saved, the
    // dead stay behind, and saving again keeps the same journey.
    void CheckRestored(const std::string& bytes, const std::string& when) {
        const auto found = m_kept.find(Fingerprint(bytes));
        if (found == m_kept.end()) return;
        ++m_run.compared;
        const std::vector<std::string>& saved = found->second.state;
        const std::vector<std::string> back = DescribeNow();
        if (back != saved) Fail(when + " restored another journey than the one saved:" + test::SavedStateDifference(saved, back));
        if (!party()->GetDeadPartyMembers()->empty()) Fail(when + " brought fallen heroes back into the party");
        const std::string again = "saves/resaved.data";
        std::vector<std::shared_ptr<SceneManager>> stack;
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            stack.emplace_back(m_controller->GetSceneAt(i), [](SceneManager*) {});
        try {
            SaveGame::WriteFile(again, *party(), stack);
        } catch (const std::exception& error) {
            Fail(when + ": saving the restored journey again failed: " + error.what());
            return;
        }
        const std::string second = test::ReadFile(again);
        if (second == bytes) return;
        ++m_run.savedOtherBytes;
        // Pieces list their wearers by address, and the fallen are let go
        // after a load: the bytes may differ, the journey may not. Read the
        // second save aside, with the draws of the run kept as they are.
        const std::uint32_t draws = CRandom::GetState();
        const RandomEngine engine = *m_controller->GetRandomGenerator();
        Party aside;
        SaveGame::Loaded loaded;
        const bool read = SaveGame::ReadFile(again, aside, loaded).IsDone();
        CRandom::Srand(draws);
        *m_controller->GetRandomGenerator() = engine;
        if (!read) {
            const fs::path kept =
                test::ScreenshotFolder() / ("random-play-" + std::to_string(m_run.seed) + "-saved-again.data");
            test::WriteFile(kept, second);
            Fail(when + ": the save of the restored journey does not load (kept as " + kept.string() + ")");
            return;
        }
        std::vector<SceneManager*> scenes;
        for (const auto& scene : loaded.scenes) scenes.push_back(scene.get());
        const std::vector<std::string> third = test::DescribeSavedState(
            aside, scenes, loaded.configuration ? loaded.configuration.get() : m_controller->GetDungeonConfiguration());
        if (back != third)
            Fail(when + ": save, Continue, save gave another journey:" + test::SavedStateDifference(back, third));
    }

    // One key event as the window delivers it: the key's press reaches the
    // configuration before the frame, as the main loop's events do.
    bool Play(const KeyEvent& event) {
        const bool accept = event.key == Configuration::GetInstance()->GetDefaultKey(K::Accept);
        const bool cancel = event.key == Configuration::GetInstance()->GetDefaultKey(K::Cancel);
        auto* menu = dynamic_cast<SceneManagerMainMenu*>(m_controller->GetActiveSceneManager());
        const int row = menu ? menu->GetMenu()->GetSelected() : -1;
        const std::string loading = menu && row == 0 && accept ? test::ReadFile("saves/save.data") : std::string();
        const BeforeKey before = TakeBeforeKey();
        m_keys.Press(event.key);
        Configuration::GetInstance()->SetLastKeyPressed(event.key);
        // Only the last frame of the key event is drawn: the one the player
        // looks at before the next key.
        bool good = true;
        for (int i = 0; i < event.hold && good; ++i) good = Frame(event.after == 0 && i + 1 == event.hold);
        m_keys.ReleaseAll();
        Configuration::GetInstance()->SetKeyReleased(event.key);
        for (int i = 0; i < event.after && good; ++i) good = Frame(i + 1 == event.after);
        m_stillTicks += event.hold + event.after;
        if (accept) ++m_stillAccepts;
        else if (cancel) ++m_stillCancels;
        else if (IsFreeKey(event.key)) ++m_stillFree;
        if (!good) return false;
        if (menu && accept && !loading.empty() && m_controller->GetActiveSceneManager() != menu &&
            m_controller->IsLoadedFromSave() && HasMap()) {
            ++m_run.loads;
            auto found = m_kept.find(Fingerprint(loading));
            if (found != m_kept.end()) found->second.continued = true;
            CheckRestored(loading, "Continue");
        }
        WatchClear(before);
        // The real program ends on a quit; here it starts again.
        if (menu && accept && row == 3 && m_controller->GetActiveSceneManager() == menu) Restart();
        Watch();
        return true;
    }

    bool IsOnStack(const SceneManager* scene) const {
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            if (m_controller->GetSceneAt(i) == scene) return true;
        return false;
    }

    bool HasMap() const {
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            if (dynamic_cast<SceneManagerMoveable*>(m_controller->GetSceneAt(i))) return true;
        return false;
    }

    // The saves of the run not continued in play, each continued now, as a
    // later start of the program would: the load succeeds and its scenes run.
    void ContinueTheRest() {
        for (auto& [print, save] : m_kept) {
            if (save.continued) continue;
            test::ClearScenesAndParty(m_controller);
            m_controller->SetDungeonConfiguration(nullptr);
            m_controller->LoadSceneManager(new SceneManagerMainMenu());
            fs::remove("saves/save.data.tmp");
            test::WriteFile("saves/save.data", save.bytes);
            m_keys.ReleaseAll();
            if (!Frame(true)) return;
            if (!m_controller->LoadFromFile()) {
                const fs::path kept = test::ScreenshotFolder() /
                                      ("random-play-" + std::to_string(m_run.seed) + "-refused-later.data");
                test::WriteFile(kept, save.bytes);
                Fail("a save the game wrote does not load in a later start (kept as " + kept.string() + ")");
                continue;
            }
            if (!HasMap()) Fail("a save the game wrote loads without a map");
            CheckRestored(save.bytes, "a later Continue");
            ++m_run.laterLoads;
            for (int i = 0; i < 10; ++i)
                if (!Frame(true)) return;
            save.continued = true;
        }
    }

    std::string PartyText() {
        std::ostringstream out;
        Party* heroes = party();
        out << "money " << heroes->GetMoney() << ", items " << heroes->GetItems()->size() << ";";
        for (const auto& member : *heroes->GetAllPartyMembers())
            if (member)
                out << " " << member->GetName() << " level " << member->GetLevel() << " exp " << member->GetExp()
                    << " hp " << member->GetHp() << ";";
        return out.str();
    }

    // The seed's run of `keys` key events; with `toCheckpoint`, only as far
    // as its checkpoint, no further.
    PlayedRun PlaySeed(std::uint32_t seed, std::size_t keys, bool toCheckpoint = false) {
        Begin(seed, keys);
        for (g_keyAt = 0; g_keyAt < keys && !m_stopped; ++g_keyAt) {
            if (g_keyAt == kCheckpointKeys) {
                m_run.checkpoint = std::to_string(m_run.ticks) + " frames, " + std::to_string(m_run.scenes.size()) +
                                   " scene changes (the last " + m_run.scenes.back() + "), " +
                                   std::to_string(m_run.saveCount) + " saves; party: " + PartyText();
                if (toCheckpoint) return m_run;
            }
            if (!Play(Choose())) break;
        }
        m_run.party = PartyText();
        if (m_run.failures.empty()) ContinueTheRest();
        return m_run;
    }

    void Count(const PlayedRun& run) {
        for (const auto& [name, count] : run.reached) {
            m_seedsReaching[name] += 1;
            m_timesReached[name] += count;
        }
    }

    // After a seed, once the game has let go of it: a block it lost fails
    // that seed. True when nothing leaked. A check reports every block lost
    // so far, so the run goes no further after a leak.
    bool NothingLeaked(std::uint32_t seed, std::size_t keys) {
        m_controller->ResetToProgramStart();
#if defined(__SANITIZE_ADDRESS__)
        g_leakChecking = true;
        const int leaked = __lsan_do_recoverable_leak_check();
        g_leakChecking = false;
        if (leaked != 0) {
            ADD_FAILURE() << "seed " << seed << " leaked: LeakSanitizer's report is above; the same again: "
                          << "RPG_RANDOM_PLAY_SEED=" << seed << " RPG_RANDOM_PLAY_KEYS=" << keys;
            return false;
        }
#else
        (void)seed;
        (void)keys;
#endif
        return true;
    }

    // ------------------------------------------------------------ the keys

    static Key Default(K action) { return Configuration::GetInstance()->GetDefaultKey(action); }
    static bool IsFreeKey(Key key) {
        return (key >= Key::A && key <= Key::Z && key != Key::M && key != Key::E) ||
               (key >= Key::Num0 && key <= Key::Num9) || key == Key::Space || key == Key::Tab;
    }

    int Pick(int n) { return static_cast<int>(m_engine() % static_cast<std::uint32_t>(n)); }
    int Range(int low, int high) { return low + Pick(high - low + 1); }
    bool Chance(int percent) { return Pick(100) < percent; }
    KeyEvent Tap(Key key) { return {key, Range(1, 2), Range(1, 2)}; }
    KeyEvent Tap(K action) { return Tap(Default(action)); }

    // Any key a player's fingers may hit.
    KeyEvent AnyKey() {
        static const Key keys[] = {Key::Up, Key::Down, Key::Left, Key::Right, Key::Return, Key::Escape, Key::M,
                                   Key::E,  Key::A,    Key::S,    Key::D,     Key::Q,      Key::Z,      Key::X,
                                   Key::Num1, Key::Space, Key::Tab};
        const Key key = keys[Pick(static_cast<int>(std::size(keys)))];
        if (key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right)
            return {key, Range(1, 20), Range(1, 4)};
        return Tap(key);
    }

    // The next key event: a share at random, else what the scene on top
    // asks for.
    KeyEvent Choose() {
        if (Chance(8)) return AnyKey();
        SceneManager* top = m_controller->GetActiveSceneManager();
        if (auto* menu = dynamic_cast<SceneManagerMainMenu*>(top)) return OnMainMenu(menu);
        if (dynamic_cast<SceneManagerChooseHero*>(top)) {
            if (Chance(55)) return Tap(K::Accept);
            if (Chance(10)) return Tap(K::Cancel);
            return Tap(Chance(50) ? K::MoveLeft : K::MoveRight);
        }
        if (auto* map = dynamic_cast<SceneManagerMoveable*>(top)) return OnMap(map);
        if (auto* battle = dynamic_cast<SceneManagerBattle*>(top)) return OnBattle(battle);
        if (auto* menu = dynamic_cast<SceneManagerGameMenu*>(top)) return OnGameMenu(menu);
        if (dynamic_cast<SceneManagerGameOver*>(top)) return Tap(K::Accept);
        if (dynamic_cast<SceneManagerMessage*>(top)) {
            // Shops and inns are boxes with a menu: a few rows, a buy.
            const int roll = Pick(100);
            if (roll < 60) return Tap(K::Accept);
            if (roll < 80) return Tap(K::MoveDown);
            if (roll < 85) return Tap(K::MoveUp);
            return Tap(K::Cancel);
        }
        if (dynamic_cast<SceneManagerOptions*>(top)) {
            const int roll = Pick(100);
            if (roll < 25) return Tap(K::Accept);
            if (roll < 50) return Tap(K::MoveDown);
            if (roll < 60) return Tap(K::MoveUp);
            if (roll < 70) return Tap(Chance(50) ? K::MoveLeft : K::MoveRight);
            if (roll < 85) return AnyKey();
            return Tap(K::Cancel);
        }
        // Equipment, status and whatever else: browse, try on, leave.
        const int roll = Pick(100);
        if (roll < 30) return Tap(K::Accept);
        if (roll < 50) return Tap(K::MoveDown);
        if (roll < 60) return Tap(K::MoveUp);
        if (roll < 72) return Tap(Chance(50) ? K::MoveLeft : K::MoveRight);
        if (roll < 76) return Tap(K::Action);
        return Tap(K::Cancel);
    }

    // Moves the menu's highlight to the row, then accepts; a row the
    // highlight skips (not available) is given up after a few steps.
    KeyEvent ToRow(MenuNode* menu, int row) {
        const int at = menu->GetSelected();
        if (at != row && ++m_rowSteps <= menu->GetNrOptions() + 2) return Tap(at < row ? K::MoveDown : K::MoveUp);
        m_rowSteps = 0;
        return Tap(K::Accept);
    }

    KeyEvent OnMainMenu(SceneManagerMainMenu* scene) {
        if (m_menuRow < 0) {
            const bool offered = m_controller->LoadAvailable();
            const int roll = Pick(100);
            if (offered && roll < 60) m_menuRow = 0;
            else if (roll < 88) m_menuRow = 1;
            else if (roll < 96) m_menuRow = 2;
            else m_menuRow = 3;
        }
        const KeyEvent key = ToRow(scene->GetMenu(), m_menuRow);
        if (key.key == Default(K::Accept)) m_menuRow = -1;
        return key;
    }

    // Mostly attacks; now and then a skill, the equipment or the status.
    KeyEvent OnBattle(SceneManagerBattle* battle) {
        MenuNode* menu = battle->GetMenu();
        if (menu && menu->IsVisible() && !battle->IsWaitingForTarget()) {
            // An open skill list takes the keys, so the rows to steer by are
            // its own; the battle menu's highlight does not move under it.
            if (MenuNode* list = OpenList(menu)) return OnSkillList(list);
            if (m_battleRow < 0) {
                const int roll = Pick(100);
                m_battleRow = roll < 72 ? 0 : roll < 88 ? 1 : roll < 94 ? 2 : 3;
            }
            const KeyEvent key = ToRow(menu, m_battleRow);
            if (key.key == Default(K::Accept)) m_battleRow = -1;
            return key;
        }
        const int roll = Pick(100);
        if (roll < 75) return Tap(K::Accept);
        if (roll < 85) return Tap(K::MoveDown);
        if (roll < 93) return Tap(K::MoveUp);
        return Tap(K::Cancel);
    }

    static MenuNode* OpenList(MenuNode* menu) {
        for (auto it = menu->GetChildren().rbegin(); it != menu->GetChildren().rend(); ++it)
            if ((*it)->IsVisible())
                if (auto* list = dynamic_cast<MenuNode*>(*it)) return list;
        return nullptr;
    }

    // A skill that can be cast now and then; back to the battle menu when
    // none can, as a player short of mana would.
    KeyEvent OnSkillList(MenuNode* list) {
        std::vector<int> castable;
        for (int row = 0; row < list->GetNrOptions(); ++row)
            if (list->GetOption(row)->IsAvailable()) castable.push_back(row);
        const bool known = m_listRow >= 0 && m_listRow < list->GetNrOptions() && list->GetOption(m_listRow)->IsAvailable();
        if (!known) m_listRow = -1;
        if (m_listRow < 0) {
            if (castable.empty() || Chance(20)) {
                m_rowSteps = 0;
                m_battleRow = -1;
                return Tap(K::Cancel);
            }
            m_listRow = castable[static_cast<std::size_t>(Pick(static_cast<int>(castable.size())))];
        }
        const KeyEvent key = ToRow(list, m_listRow);
        if (key.key == Default(K::Accept)) m_listRow = -1;
        return key;
    }

    KeyEvent OnGameMenu(SceneManagerGameMenu* scene) {
        if (m_menuRow < 0) {
            const int roll = Pick(100);
            if (m_wantSave || roll < 12) m_menuRow = 3;
            else if (roll < 55) m_menuRow = 0;
            else if (roll < 75) m_menuRow = 1;
            else if (roll < 85) m_menuRow = 2;
            else m_menuRow = 9;  // back to the map
            m_wantSave = false;
        }
        if (m_menuRow == 9) {
            m_menuRow = -1;
            return Tap(K::Cancel);
        }
        const KeyEvent key = ToRow(scene->GetMenu(), m_menuRow);
        if (key.key == Default(K::Accept)) m_menuRow = -1;
        return key;
    }

    // ------------------------------------------------------------ walking

    struct Tile {
        int x = -1;
        int y = -1;
        bool operator==(const Tile& other) const { return x == other.x && y == other.y; }
        bool operator!=(const Tile& other) const { return !(*this == other); }
    };
    // Where the player is heading on the current map: a tile to stand on, or
    // one to face (walkOn false), and why.
    struct Goal {
        const SceneManager* map = nullptr;
        Tile tile;
        bool walkOn = true;
        const MapEvent* event = nullptr;
        int keysLeft = 0;
    };

    static Tile TileOf(float x, float y) {
        const float size = static_cast<float>(TileMap::GetTileWidth());
        return {static_cast<int>(std::floor(x / size)), static_cast<int>(std::floor(y / size))};
    }

    static bool HasEvent(SceneManagerMoveable* map, const MapEvent* event) {
        for (const auto& each : map->GetEvents())
            if (each.get() == event && !each->IsFinished()) return true;
        return false;
    }

    // A new goal on this map, drawn as a player's wish: in the village a
    // shop or the way down, in a dungeon enemies, the chest, a hero, the
    // stairs; now and then a save first.
    void NewGoal(SceneManagerMoveable* map) {
        m_goal = Goal();
        m_goal.map = map;
        m_goal.keysLeft = 80;
        std::vector<std::pair<int, std::shared_ptr<MapEvent>>> choices;
        const bool village = dynamic_cast<SceneManagerVillage*>(map) != nullptr;
        const Tile hero = HeroTile(map);
        for (const auto& event : map->GetEvents()) {
            if (event->IsFinished()) continue;
            int weight = 0;
            if (dynamic_cast<MapEventShop*>(event.get())) weight = 8;
            else if (dynamic_cast<MapEventDungeonEntrance*>(event.get())) weight = 40;
            else if (auto* stairs = dynamic_cast<MapEventStairs*>(event.get()))
                // Down once a battle or two have made the heroes stronger.
                weight = !stairs->IsDown() ? 3 : StrongestLevel() >= 2 ? 35 : 10;
            else if (dynamic_cast<MapEventChest*>(event.get())) weight = 15;
            else if (dynamic_cast<MapEventHero*>(event.get())) weight = 15;
            else if (auto* enemy = dynamic_cast<MapEventEnemy*>(event.get())) {
                // The near ones rather.
                const sf::Vector2f at = enemy->GetSpritePosition();
                const Tile tile = TileOf(at.x + 16.f, at.y + 24.f);
                weight = std::abs(tile.x - hero.x) + std::abs(tile.y - hero.y) < 15 ? 12 : 3;
            }
            if (weight > 0) choices.emplace_back(weight, event);
        }
        if (Chance(village ? 10 : 6)) m_wantSave = true;
        int total = 0;
        for (const auto& choice : choices) total += choice.first;
        if (total == 0) return;
        int roll = Pick(total);
        for (const auto& [weight, event] : choices) {
            if ((roll -= weight) >= 0) continue;
            m_goal.event = event.get();
            AimAt(event.get());
            return;
        }
    }

    int StrongestLevel() {
        int level = 0;
        for (const auto& member : *party()->GetAllPartyMembers())
            if (member && !member->IsDead()) level = std::max(level, member->GetLevel());
        return level;
    }

    void AimAt(const MapEvent* event) {
        if (auto* enemy = dynamic_cast<const MapEventEnemy*>(event)) {
            const sf::Vector2f at = enemy->GetSpritePosition();
            m_goal.tile = TileOf(at.x + 16.f, at.y + 24.f);
            m_goal.walkOn = true;
        } else if (auto* tile = dynamic_cast<const MapEventTile*>(event)) {
            m_goal.tile = {tile->GetTileX(), tile->GetTileY()};
            m_goal.walkOn = tile->IsWalkOn();
        }
    }

    static sf::FloatRect HeroBox(SceneManagerMoveable* map) { return map->GetHero()->getGlobalBoundingBox(); }
    static Tile HeroTile(SceneManagerMoveable* map) {
        const sf::FloatRect box = HeroBox(map);
        return TileOf(box.left + box.width / 2.f, box.top + box.height / 2.f);
    }

    // The first step of a shortest walk over free tiles to one of the goal
    // tiles, or nothing.
    static std::vector<Tile> Path(const Map& map, Tile from, const std::vector<Tile>& goals) {
        const int width = static_cast<int>(map.GetWidth());
        const int height = static_cast<int>(map.GetHeight());
        if (from.x < 0 || from.y < 0 || from.x >= width || from.y >= height) return {};
        std::vector<int> previous(static_cast<std::size_t>(width * height), -2);
        std::vector<char> goal(previous.size(), 0);
        for (const Tile& tile : goals)
            if (tile.x >= 0 && tile.y >= 0 && tile.x < width && tile.y < height)
                goal[static_cast<std::size_t>(tile.x * height + tile.y)] = 1;
        std::deque<int> queue{from.x * height + from.y};
        previous[static_cast<std::size_t>(queue.front())] = -1;
        static const int dx[] = {1, -1, 0, 0};
        static const int dy[] = {0, 0, 1, -1};
        while (!queue.empty()) {
            const int at = queue.front();
            queue.pop_front();
            if (goal[static_cast<std::size_t>(at)]) {
                std::vector<Tile> path;
                for (int step = at; step != -1; step = previous[static_cast<std::size_t>(step)])
                    path.push_back({step / height, step % height});
                std::reverse(path.begin(), path.end());
                return path;
            }
            for (int d = 0; d < 4; ++d) {
                const int x = at / height + dx[d];
                const int y = at % height + dy[d];
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const int next = x * height + y;
                if (previous[static_cast<std::size_t>(next)] != -2) continue;
                if (map.DoesCollide(static_cast<unsigned>(x), static_cast<unsigned>(y)) && !goal[static_cast<std::size_t>(next)])
                    continue;
                previous[static_cast<std::size_t>(next)] = at;
                queue.push_back(next);
            }
        }
        return {};
    }

    KeyEvent Walk(K direction, float pixels, float step) {
        const int frames = std::clamp(static_cast<int>(std::ceil(pixels / step)), 1, 24);
        return {Default(direction), frames, Range(0, 2)};
    }

    KeyEvent OnMap(SceneManagerMoveable* map) {
        if (m_wantSave) return Tap(K::Cancel);
        if (m_goal.map != map || !m_goal.event || !HasEvent(map, m_goal.event) || --m_goal.keysLeft <= 0) NewGoal(map);
        if (!m_goal.event) return AnyKey();
        AimAt(m_goal.event);
        const Map& grid = map->GetMap();
        const Tile hero = HeroTile(map);
        const sf::FloatRect box = HeroBox(map);
        const float size = static_cast<float>(TileMap::GetTileWidth());
        const float step = std::max(1.f, party()->GetMovementSpeed(256.f) * kTick);

        if (box.left == m_lastBox.left && box.top == m_lastBox.top) {
            if (++m_stuck >= 4) {
                m_stuck = 0;
                m_goal.keysLeft = 0;
                return AnyKey();
            }
        } else {
            m_stuck = 0;
        }
        m_lastBox = box;

        std::vector<Tile> goals;
        if (m_goal.walkOn) {
            goals.push_back(m_goal.tile);
        } else {
            for (const Tile& side : {Tile{m_goal.tile.x - 1, m_goal.tile.y}, Tile{m_goal.tile.x + 1, m_goal.tile.y},
                                     Tile{m_goal.tile.x, m_goal.tile.y - 1}, Tile{m_goal.tile.x, m_goal.tile.y + 1}})
                if (!grid.DoesCollide(static_cast<unsigned>(side.x), static_cast<unsigned>(side.y))) goals.push_back(side);
        }
        const std::vector<Tile> path = Path(grid, hero, goals);
        if (path.empty()) {
            m_goal.keysLeft = std::min(m_goal.keysLeft, 3);
            return AnyKey();
        }
        const auto inside = [&](float from, float tile) { return from >= tile * size && from + 16.f <= (tile + 1) * size; };
        if (path.size() == 1) {
            // There: on the stairs, or before the door, chest or hero.
            if (m_goal.walkOn) return Tap(K::Accept);
            const Tile target = m_goal.tile;
            const K facing = target.x < hero.x ? K::MoveLeft
                             : target.x > hero.x ? K::MoveRight
                             : target.y < hero.y ? K::MoveUp
                                                 : K::MoveDown;
            static const Enums::Direction directions[] = {Enums::Up, Enums::Down, Enums::Right, Enums::Left};
            if (map->GetDirection() != directions[facing]) return {Default(facing), 1, 1};
            if (target.x != hero.x && !inside(box.top, static_cast<float>(hero.y)))
                return Walk(box.top < hero.y * size ? K::MoveDown : K::MoveUp, 4.f, step);
            if (target.y != hero.y && !inside(box.left, static_cast<float>(hero.x)))
                return Walk(box.left < hero.x * size ? K::MoveRight : K::MoveLeft, 4.f, step);
            return Tap(K::Accept);
        }
        const Tile next = path[1];
        // Straight runs in one key; lined up with the row or column first.
        std::size_t run = 1;
        while (run + 1 < path.size() && (path[run + 1].x - path[run].x == next.x - hero.x) &&
               (path[run + 1].y - path[run].y == next.y - hero.y))
            ++run;
        if (next.x != hero.x) {
            if (!inside(box.top, static_cast<float>(hero.y))) {
                const float centre = hero.y * size + 8.f;
                return Walk(box.top < centre ? K::MoveDown : K::MoveUp, std::fabs(box.top - centre), step);
            }
            const float left = box.left + 8.f;
            const float to = path[run].x * size + 16.f;
            return Walk(next.x > hero.x ? K::MoveRight : K::MoveLeft, std::fabs(to - left), step);
        }
        if (!inside(box.left, static_cast<float>(hero.x))) {
            const float centre = hero.x * size + 8.f;
            return Walk(box.left < centre ? K::MoveRight : K::MoveLeft, std::fabs(box.left - centre), step);
        }
        const float top = box.top + 8.f;
        const float to = path[run].y * size + 16.f;
        return Walk(next.y > hero.y ? K::MoveDown : K::MoveUp, std::fabs(to - top), step);
    }

    // ------------------------------------------------------------ counts

    void Report(double seconds, std::size_t keys, std::uint32_t first, std::uint32_t seeds) {
        std::cout << "random play: seeds " << first << " to " << first + seeds - 1 << ", " << keys << " key events in "
                  << std::fixed << std::setprecision(1) << seconds << " s (" << std::setprecision(0)
                  << static_cast<double>(keys) / std::max(seconds, 1e-6) << " per second)\n";
        std::cout << "  " << m_returning << " seeds from a returning player's progress, " << m_compared
                  << " Continues compared with their saves (" << m_savedOtherBytes
                  << " saved again with other bytes, read back); in " << m_fellSeeds
                  << " seeds a hero fell and the party went on, " << m_fallenSaves
                  << " saved after that; deepest scene stack " << m_deepestStack
                  << ", longest battle stretch with no hit point changed " << m_longestStillBattle
                  << " key events\n";
        std::cout << "  scene: times on top, seeds that reached it\n";
        for (const auto& [name, times] : m_timesReached)
            std::cout << "  " << std::left << std::setw(16) << name << std::right << std::setw(8) << times
                      << std::setw(6) << m_seedsReaching[name] << "\n";
        std::cout << std::flush;
    }

    PersistentProgress m_progress;
    std::string m_config;
    std::mt19937 m_engine;
    PlayedRun m_run;
    int m_clockTicks = 0;
    long long m_drawn = 0;
    bool m_drawEveryFrame = false;
    bool m_trace = std::getenv("RPG_RANDOM_PLAY_TRACE") != nullptr;
    struct Kept {
        std::string bytes;
        bool continued = false;
        // The journey when the game wrote it.
        std::vector<std::string> state;
    };
    std::map<std::uint64_t, Kept> m_kept;
    std::pair<long long, long long> m_saveStamp{-1, -1};
    SceneManager* m_lastTop = nullptr;
    std::uint64_t m_lastStack = 0;
    std::uint64_t m_lastPicture = 0;
    int m_stillTicks = 0;
    int m_stillAccepts = 0;
    int m_stillCancels = 0;
    int m_stillFree = 0;
    int m_menuRow = -1;
    int m_battleRow = -1;
    int m_listRow = -1;
    int m_rowSteps = 0;
    bool m_wantSave = false;
    Goal m_goal;
    sf::FloatRect m_lastBox;
    int m_stuck = 0;
    std::map<std::string, int> m_timesReached;
    std::map<std::string, int> m_seedsReaching;
    int m_returning = 0;
    int m_compared = 0;
    int m_fallenSaves = 0;
    int m_fellSeeds = 0;
    int m_savedOtherBytes = 0;
    int m_longestStillBattle = 0;
    std::size_t m_deepestStack = 0;
    std::unique_ptr<TickWatchdog> m_watchdog;
    std::uint64_t m_toldStack = 0;
    const SceneManager* m_battle = nullptr;
    std::uint64_t m_battlePoints = 0;
    int m_battleStill = 0;
    std::size_t m_fallenSeen = 0;
    bool m_fallPending = false;
    // A failure after which the seed's run goes no further.
    bool m_stopped = false;
    // The maps on the stack and how deep it was when each was entered.
    std::map<const SceneManager*, std::size_t> m_mapDepths;
    // The clear message last held against the progress.
    const SceneManager* m_clearMessage = nullptr;
};

TEST_F(RandomPlayer, ASeedPlaysTheSameRunEveryTime) {
    const std::size_t keys = 400;
    const PlayedRun first = PlaySeed(5, keys);
    PlaySeed(6, 150);  // what one run leaves must not reach the next
    // Drawing changes nothing of the game: the run that draws every frame
    // is the same.
    m_drawEveryFrame = true;
    const PlayedRun second = PlaySeed(5, keys);
    m_drawEveryFrame = false;
    ASSERT_TRUE(first.failures.empty());
    EXPECT_EQ(first.ticks, second.ticks);
    EXPECT_EQ(first.scenes, second.scenes);
    EXPECT_EQ(first.party, second.party);
    EXPECT_EQ(first.saves, second.saves);
    EXPECT_GT(first.scenes.size(), 10u) << "the run went nowhere";
    EXPECT_GT(first.reached.count("battle"), 0u) << "the run fought no battle";
}

// More mana than any hero here has.
class DearSkill : public Skill {
public:
    DearSkill() : Skill(BattleEnums::TargetEnemy) {}
    std::string GetName() override { return "Dear skill"; }
    int GetManaUse() override { return 50; }
};

// A hero whose only skill he cannot pay, with its list open: the player goes
// back to the battle menu and acts, whatever the seed. Steering by the battle
// menu's highlight under the list kept it there for good.
TEST_F(RandomPlayer, LeavesASkillListWhereNothingCanBeCast) {
    for (std::uint32_t seed : {5052u, 1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        Begin(seed, 60);
        auto* hero = new PartyMember();
        hero->SetName("Hero");
        hero->SetTeamId(0);
        hero->SetBattleSprite(TextureList::Barbarian);
        hero->InitAllAttributes(500, 20, 10, 5, 4, 4, 10);
        hero->AddSkill(new DearSkill());
        party()->AddPartyMember(hero);
        Entity* enemy = test::MakeHeroAttacker("Rock", 4, 5000, 0, 1, 5, 4, 4, 1);
        auto* battle = new SceneManagerBattle();
        battle->AddEnemy(enemy);
        hero->SetTurnTimer(0.f);
        enemy->SetTurnTimer(1.f);
        m_controller->LoadSceneManager(battle);
        for (int i = 0; i < 5 && battle->GetActor() != hero; ++i) Tick();
        ASSERT_EQ(battle->GetActor(), hero);
        Press(K::MoveDown);
        Press(K::Accept);
        ASSERT_NE(OpenList(battle->GetMenu()), nullptr) << "the skill list is open";
        ASSERT_FALSE(OpenList(battle->GetMenu())->GetOption(0)->IsAvailable());

        std::size_t keys = 0;
        for (; keys < 60 && !battle->IsTurnFinished() && IsOnStack(battle); ++keys) ASSERT_TRUE(Play(Choose()));
        EXPECT_TRUE(battle->IsTurnFinished()) << "the hero never acted in " << keys << " key events";
        EXPECT_LT(enemy->GetHp(), 5000) << "the hero attacked";
    }
}

// Each seed starts as a start of the program does, whatever the last one
// left: played alone, it plays as in the run. Every seed of the run plays
// again after another seed's end than in the run (most end in the middle of
// something, half of them with a battle on the stack); all of them whole
// would play the run twice, so whole, printing its line of the run, only the
// first seed, which the run played first in its process, as alone as a seed
// is; the others as far as their checkpoint, where what a start leaves has
// long acted (the same frame, scene changes, saves and party there).
TEST_F(RandomPlayer, PlaysManySeedsWithoutFault) {
    const double minutes = static_cast<double>(EnvironmentNumber("RPG_RANDOM_PLAY_MINUTES", 0));
    const std::size_t keysPerSeed = std::max<std::size_t>(1, EnvironmentNumber("RPG_RANDOM_PLAY_KEYS", kDefaultKeysPerSeed));
    const auto first = static_cast<std::uint32_t>(EnvironmentNumber("RPG_RANDOM_PLAY_SEED", 1));
    const bool oneSeed = std::getenv("RPG_RANDOM_PLAY_SEED") && minutes == 0;
    const std::uint32_t seeds = oneSeed ? 1 : kDefaultSeeds;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::size_t keys = 0;
    int failures = 0;
    std::uint32_t played = 0;
    bool leaked = false;
    int clears = 0;
    std::vector<PlayedRun> runs;
    for (std::uint32_t seed = first;; ++seed) {
        if (minutes > 0 ? elapsed() >= minutes * 60.0 : played >= seeds) break;
        const PlayedRun run = PlaySeed(seed, keysPerSeed);
        ++played;
        Count(run);
        keys += std::min(run.keys, g_keyAt.load());
        failures += static_cast<int>(run.failures.size());
        std::cout << SummaryLine(run) << std::endl;
        runs.push_back(run);
        m_returning += run.returning ? 1 : 0;
        m_compared += run.compared;
        m_fallenSaves += run.fallenInSave ? 1 : 0;
        m_fellSeeds += run.heroFell ? 1 : 0;
        m_savedOtherBytes += run.savedOtherBytes;
        m_longestStillBattle = std::max(m_longestStillBattle, run.longestStillBattle);
        m_deepestStack = std::max(m_deepestStack, run.deepestStack);
        clears += run.clears;
        if (!NothingLeaked(seed, keysPerSeed)) {
            leaked = true;
            break;
        }
        if (failures >= 10) break;
    }
    const double runSeconds = elapsed();
    int whole = 0;
    int toCheckpoint = 0;
    if (!oneSeed && !leaked && failures == 0) {
        // Backwards: each after the seed that came after it in the run.
        for (std::size_t i = runs.size(); i-- > 0;) {
            const PlayedRun& inRun = runs[i];
            const bool full = i == 0 || inRun.checkpoint.empty();
            const PlayedRun run = PlaySeed(inRun.seed, keysPerSeed, !full);
            const std::string was = full ? SummaryLine(inRun) : inRun.checkpoint;
            const std::string now = full ? SummaryLine(run) : run.checkpoint;
            ++(full ? whole : toCheckpoint);
            if (now != was)
                ADD_FAILURE() << "seed " << inRun.seed << " played again after another seed than in the run ("
                              << (full ? "whole" : "to its checkpoint") << ") plays otherwise:\n  in the run: " << was
                              << "\n  again:      " << now << "\n  alone: RPG_RANDOM_PLAY_SEED=" << inRun.seed
                              << " RPG_RANDOM_PLAY_KEYS=" << keysPerSeed;
            if (!NothingLeaked(inRun.seed, keysPerSeed)) break;
        }
    }
    Report(runSeconds, keys, first, played);
    std::cout << "  " << clears << " dungeon clears held against their messages and the progress file; played again "
              << "after another seed: " << whole << " seeds whole, " << toCheckpoint << " to their checkpoint at key event "
              << kCheckpointKeys << " (" << std::fixed << std::setprecision(1) << elapsed() - runSeconds
              << " s), each as in the run" << std::endl;
    // The default run plays the whole game, not only its menus: unless it
    // ended early on a failure.
    if (minutes == 0 && !oneSeed && played == seeds) {
        for (const char* scene : {"village", "shop or inn", "dungeon level 1", "battle", "dungeon level 2", "game over"})
            EXPECT_GT(m_seedsReaching[scene], 0) << "no seed reached the " << scene;
    }
    // Nothing of the runs may be left once the game lets go of it.
    test::ClearScenesAndParty(m_controller);
    m_controller->SetDungeonConfiguration(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    if (!leaked) {
        g_leakChecking = true;
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer's report is above";
        g_leakChecking = false;
    }
#endif
}

}  // namespace
