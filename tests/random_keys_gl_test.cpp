// The real program (the sanitizer build) played by random keys on an X server
// of its own: walking keys held 50 to 600 ms, taps of accept, cancel, the
// minimap and the action key, letters, and short runs a player would type in
// the main menu (continue, a new journey, the options' key bindings with a
// random key, quit) and over a map (the game menu's save, then continue).
// The keys are a function of the seed alone; what they meet on the screen
// varies with the timing, which is the point.
//
// It fails on: a sanitizer report or any other abnormal end, a "crash.log",
// an exit that did not follow accept on the main menu's "quit", a window
// that shows the same picture for 20 s while keys go on, or a save the game
// wrote that it then refuses to load. Every save written is continued once:
// when the keys meet "continue" on the main menu, or else in a start of its
// own at the end; it counts as continued once the window shows the map that
// the same bytes bring back when loaded here by the game's own code. A
// failure prints the seed and where its key log lies first, before any
// look at the window; the log played again (RPG_RANDOM_KEYS_REPLAY=file)
// presses the same keys.
//
// RPG_RANDOM_KEYS_SEED picks the seed, RPG_RANDOM_KEYS the number of key
// events, RPG_RANDOM_KEYS_MINUTES that number by minutes of play;
// RPG_RANDOM_KEYS_SHOTS=1 keeps a picture of the window after every key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "core/FileConfig.h"
#include "game/GameController.h"
#include "game/KeySource.h"
#include "tests/ControllerReset.h"
#include "tests/FakeKeySource.h"
#include "tests/Pixels.h"
#include "game/PersistentProgress.h"
#include "party/Party.h"
#include "presentation/MenuNode.h"
#include "scenes/SceneManagerMainMenu.h"
#include "tests/played/DirectDisplay.h"
#include "tests/played/PlayedGame.h"
#include "tests/played/RandomPlayer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using test::Fingerprint;
using test::PlayedGame;

// ------------------------------------------------------------ the keys

// One key event: an X key name held `holdMs`, then `afterMs` with it up.
struct KeyEvent {
    std::string key;
    int holdMs = 0;
    int afterMs = 0;
    bool operator==(const KeyEvent& other) const {
        return key == other.key && holdMs == other.holdMs && afterMs == other.afterMs;
    }
};

// About this many key events go by in a minute of play.
constexpr int kKeysPerMinute = 100;
// The default run: some 80 seconds, the smoke test of the real window (the
// long runs are asked for by the environment).
constexpr std::size_t kDefaultKeys = 130;

// Keys a rebinding may take: none of them is an action's default key (the
// arrows, Return, Escape, M and E), so of any nine of them one is free.
const std::vector<std::string>& FreeKeys() {
    static const std::vector<std::string> keys = {"a", "b", "c", "d", "f", "g", "h", "i", "j", "k", "l", "n",
                                                  "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
                                                  "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "space", "Tab"};
    return keys;
}

// `count` key events drawn from the seed alone (the same on every machine:
// the engine's raw output is fixed by the standard, its distributions are
// not).
std::vector<KeyEvent> MakeKeys(std::uint32_t seed, std::size_t count) {
    std::mt19937 engine(seed);
    const auto pick = [&](int n) { return static_cast<int>(engine() % static_cast<std::uint32_t>(n)); };
    const auto range = [&](int low, int high) { return low + pick(high - low + 1); };
    std::vector<KeyEvent> keys;
    const auto tap = [&](const std::string& key) { keys.push_back({key, range(100, 170), range(110, 200)}); };
    const auto taps = [&](const std::string& key, int times) {
        for (int i = 0; i < times; ++i) tap(key);
    };
    static const char* const walking[] = {"Up", "Down", "Left", "Right"};
    while (keys.size() < count) {
        const int roll = pick(1000);
        if (roll < 420) {
            keys.push_back({walking[pick(4)], range(50, 600), range(20, 150)});
        } else if (roll < 540) {
            tap("Return");
        } else if (roll < 600) {
            tap("Escape");
        } else if (roll < 630) {
            tap("m");
        } else if (roll < 660) {
            tap("e");
        } else if (roll < 710) {
            // Ends a rebinding that waits for a key (the defaults are all
            // refused there), whichever way the keys got into it.
            tap(FreeKeys()[static_cast<std::size_t>(pick(static_cast<int>(FreeKeys().size())))]);
        } else if (roll < 770) {
            // Continue, on the main menu.
            taps("Up", 3);
            tap("Return");
        } else if (roll < 830) {
            // A new journey and its first hero.
            taps("Up", 3);
            tap("Down");
            taps("Return", 2);
        } else if (roll < 920) {
            // Over a map: the game menu's save, its message; then continue.
            tap("Escape");
            taps("Down", 3);
            taps("Return", 2);
            taps("Up", 3);
            tap("Return");
        } else if (roll < 985) {
            // The options' key bindings: a row, any key (one another action
            // holds is refused), then nine free keys, one of which the row
            // takes if it still waits, and out.
            taps("Up", 3);
            taps("Down", 2);
            taps("Return", 2);
            taps("Down", pick(8));
            tap("Return");
            static const char* const any[] = {"Up", "Down", "Left", "Right", "Return", "Escape", "m", "e"};
            if (pick(4) == 0) tap(any[pick(8)]);
            else tap(FreeKeys()[static_cast<std::size_t>(pick(static_cast<int>(FreeKeys().size())))]);
            std::vector<std::string> free = FreeKeys();
            for (int i = 0; i < 9; ++i) {
                const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(free.size())));
                tap(free[at]);
                free.erase(free.begin() + static_cast<std::ptrdiff_t>(at));
            }
            taps("Escape", 3);
        } else {
            // Quit, on the main menu.
            taps("Up", 3);
            taps("Down", 3);
            tap("Return");
        }
    }
    keys.resize(count);
    return keys;
}

// The log: "seed N" on the first line, then "key:hold:after" words.
std::string FormatLog(std::uint32_t seed, const std::vector<KeyEvent>& keys) {
    std::ostringstream out;
    out << "seed " << seed << "\n";
    for (std::size_t i = 0; i < keys.size(); ++i)
        out << keys[i].key << ':' << keys[i].holdMs << ':' << keys[i].afterMs << ((i + 1) % 10 == 0 ? "\n" : " ");
    out << "\n";
    return out.str();
}

struct KeyLog {
    std::uint32_t seed = 0;
    std::vector<KeyEvent> keys;
};

// Nullopt for anything but a log as FormatLog writes it (key names of
// letters, digits and underscores; times up to 10 s).
std::optional<KeyLog> ParseLog(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    KeyLog log;
    long seed = -1;
    if (!(in >> word) || word != "seed" || !(in >> seed) || seed < 0 || seed > 0xffffffffL) return std::nullopt;
    log.seed = static_cast<std::uint32_t>(seed);
    while (in >> word) {
        const std::size_t first = word.find(':');
        const std::size_t second = first == std::string::npos ? first : word.find(':', first + 1);
        if (second == std::string::npos || first == 0 || first > 20) return std::nullopt;
        KeyEvent key;
        key.key = word.substr(0, first);
        for (char c : key.key)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return std::nullopt;
        const auto number = [](const std::string& digits, int& out) {
            if (digits.empty() || digits.size() > 5) return false;
            for (char c : digits)
                if (c < '0' || c > '9') return false;
            out = std::stoi(digits);
            return out <= 10000;
        };
        if (!number(word.substr(first + 1, second - first - 1), key.holdMs) ||
            !number(word.substr(second + 1), key.afterMs))
            return std::nullopt;
        log.keys.push_back(key);
    }
    return log;
}

TEST(RandomKeySequence, IsTheSameForASeedAndItsLogReplaysIt) {
    const std::vector<KeyEvent> keys = MakeKeys(7, 2000);
    ASSERT_EQ(keys.size(), 2000u);
    EXPECT_EQ(MakeKeys(7, 2000), keys);
    EXPECT_NE(MakeKeys(8, 2000), keys);
    // A shorter run is the start of a longer one.
    const std::vector<KeyEvent> start = MakeKeys(7, 100);
    EXPECT_TRUE(std::equal(start.begin(), start.end(), keys.begin()));

    const std::optional<KeyLog> log = ParseLog(FormatLog(7, keys));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->seed, 7u);
    EXPECT_EQ(log->keys, keys);
}

TEST(RandomKeySequence, HoldsWalkingKeysWithinTheirRangeAndTapsEveryOtherKind) {
    const std::vector<KeyEvent> keys = MakeKeys(3, 5000);
    std::map<std::string, int> seen;
    for (const KeyEvent& key : keys) {
        ++seen[key.key];
        const bool walking = key.key == "Up" || key.key == "Down" || key.key == "Left" || key.key == "Right";
        EXPECT_GE(key.holdMs, walking ? 50 : 100) << key.key;
        EXPECT_LE(key.holdMs, walking ? 600 : 170) << key.key;
        EXPECT_GT(key.afterMs, 0) << key.key;
    }
    for (const char* key : {"Up", "Down", "Left", "Right", "Return", "Escape", "m", "e", "space"})
        EXPECT_GT(seen[key], 0) << key;
    // Walks as long as the longest hold come.
    int longest = 0;
    for (const KeyEvent& key : keys)
        if (key.key == "Left") longest = std::max(longest, key.holdMs);
    EXPECT_GE(longest, 550);
}

TEST(RandomKeySequence, RefusesALogItDidNotWrite) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"Up:100:100", "no seed"},
        {"seed -1\nUp:100:100", "negative seed"},
        {"seed 1\nUp:100", "a word without its pause"},
        {"seed 1\nUp:100:x", "a pause not a number"},
        {"seed 1\n:100:100", "no key"},
        {"seed 1\nUp;rm:100:100", "a key name with other signs"},
        {"seed 1\nUp:99999999:100", "a hold of days"},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseLog(c.text)) << c.why;
    const std::optional<KeyLog> log = ParseLog("seed 4\nUp:100:20 Return:150:150\n");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->keys, (std::vector<KeyEvent>{{"Up", 100, 20}, {"Return", 150, 150}}));
}

// ------------------------------------------------------------ the player

// Of the picture's pixels, no more than `share` differ from the reference
// (by over 8 on a channel); stops counting once past it.
bool Alike(const sf::Image& shot, const sf::Image& reference, double share) {
    if (shot.getSize() != reference.getSize() || shot.getSize().x == 0) return false;
    const std::size_t total = static_cast<std::size_t>(shot.getSize().x) * shot.getSize().y;
    const int allowed = static_cast<int>(share * static_cast<double>(total));
    const sf::IntRect whole(0, 0, static_cast<int>(shot.getSize().x), static_cast<int>(shot.getSize().y));
    return test::Differences(shot, reference, whole, 8, allowed) <= allowed;
}

std::uint64_t PictureFingerprint(const sf::Image& picture) {
    std::uint64_t hash = 1469598103934665603ull;
    const sf::Uint8* pixels = picture.getPixelsPtr();
    const std::size_t bytes = static_cast<std::size_t>(picture.getSize().x) * picture.getSize().y * 4;
    for (std::size_t i = 0; i < bytes; i += 4)
        hash = (hash ^ (static_cast<std::uint64_t>(pixels[i]) | pixels[i + 1] << 8 | pixels[i + 2] << 16)) *
               1099511628211ull;
    return hash;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// Zero or eight digits is a mistake here.
std::size_t Setting(const char* name, std::size_t fallback) {
    return test::EnvironmentNumber(name, fallback, 1, 10000000);
}

// What a refused load prints.
const std::string kRefused = "Could not load the save file";
const milliseconds kStart(30000);
// A window that shows the same picture through this many frames of the game
// (20 s of its 60 Hz) while keys go on hangs, once accept, cancel and a free
// key have each been pressed twice in that time: a screen may rightly take
// no walking key (a lone hero's status), and a rebinding takes nothing but
// a free key, but every screen answers one of those three. Counted in
// frames, a loaded machine that draws fewer of them makes no screen look
// frozen; where no frame is counted, the clock's 20 s.
constexpr long long kFrozenFrames = 20 * 60;
const milliseconds kFrozen(20000);

// What one run of the keys has and finds: a run played again starts from
// none of it, a field added later included.
struct KeyRun {
    // A save file the game wrote, kept until it has been continued.
    struct Save {
        std::uint64_t fingerprint;
        std::string bytes;
        bool continued;
    };

    std::unique_ptr<PlayedGame> m_game;
    std::unique_ptr<test::DirectDisplay> m_direct;

    std::uint32_t m_seed = 0;
    std::vector<KeyEvent> m_keys;
    fs::path m_logFile;
    std::size_t m_at = 0;
    bool m_everyShot = false;
    std::size_t m_lastQuitPress = static_cast<std::size_t>(-10);
    // What the save file held when "continue" was last pressed.
    std::string m_loading;
    std::size_t m_outputSeen = 0;
    std::pair<long long, long long> m_saveStamp{-1, -1};
    std::vector<Save> m_saves;
    std::uint64_t m_lastPicture = 0;
    Clock::time_point m_lastChange;
    long long m_lastChangeFrame = -1;
    int m_stillAccepts = 0;
    int m_stillCancels = 0;
    int m_stillFree = 0;
    int m_failures = 0;
    std::size_t m_pressed = 0;
    int m_starts = 0;
    int m_quits = 0;
    int m_continued = 0;
    int m_secondStarts = 0;
    std::size_t m_refused = 0;
    std::vector<std::uint64_t> m_refusedFiles;
    std::size_t m_alLines = 0;
    // The run ended on a crash of the leak check's own tracer at a
    // program's exit: the check gave no answer.
    bool m_tracerCrashed = false;
};

class RandomKeyPlayer : public ::testing::Test, protected KeyRun {
protected:
    void SetUp() override {
        if (const std::string missing = PlayedGame::MissingTools(); !missing.empty()) GTEST_SKIP() << missing;
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display for the reference pictures";
        m_display = std::make_unique<test::PrivateDisplay>();
        ASSERT_FALSE(m_display->Name().empty()) << "no X server of its own";
        m_dir = PlayedGame::MakeFolder("/tmp/rpg-keys-XXXXXX", m_title);

        // The main menu drawn here by the game's code: with and without
        // "continue", its choice on each row.
        sf::RenderTexture& target = m_reference;
        ASSERT_TRUE(target.create(640, 480));
        m_controller = GameController::getInstance();
        m_controller->SetRenderTarget(&target);
        m_progress = *m_controller->GetPersistentProgress();
        m_controller->setParty(Party());
        for (int available = 0; available < 2; ++available) {
            SceneManagerMainMenu menu;
            menu.GetMenu()->SetAvailableForOption(0, available == 1);
            for (int row = 0; row < 4; ++row) {
                target.clear(sf::Color::Black);
                menu.Draw();
                target.display();
                m_menus[static_cast<std::size_t>(available * 4 + row)] = target.getTexture().copyToImage();
                menu.GetMenu()->MoveDown();
            }
        }
        m_controller->SetRenderTarget(nullptr);
    }
    void TearDown() override {
        if (m_controller) {
            // The scenes of a save loaded here go with their textures.
            test::ClearScenesAndParty(m_controller);
            m_controller->SetKeySource(nullptr);
            m_controller->SetRenderTarget(nullptr);
            // Set without saving, so this process's progress file stays.
            *m_controller->GetPersistentProgress() = m_progress;
        }
        m_direct.reset();
        m_game.reset();
        PlayedGame::LeaveFolder(m_dir, HasFailure());
    }

    struct MenuState {
        bool continueOffered;
        int row;
    };
    // The main menu's state when the picture is the main menu.
    std::optional<MenuState> MainMenu(const sf::Image& shot) const {
        for (std::size_t i = 0; i < m_menus.size(); ++i)
            if (Alike(shot, m_menus[i], 0.005)) return MenuState{i >= 4, static_cast<int>(i % 4)};
        return std::nullopt;
    }

    sf::Image Shot() {
        sf::Image shot;
        if (m_direct && m_direct->Usable()) shot = m_direct->Screenshot();
        if (shot.getSize().x == 0 && m_game) shot = m_game->Screenshot();
        return shot;
    }
    // False when the game drew no frames with the key, which fails the
    // run: each further hold would wait as long.
    bool Hold(const KeyEvent& key) {
        if (!m_direct || !m_direct->Usable()) {
            // Fails the test itself.
            m_game->Hold(key.key, key.holdMs, key.afterMs);
            return !m_game->HoldFailed();
        }
        const std::string failed = m_direct->Hold(key.key, key.holdMs, key.afterMs);
        if (failed.empty()) return true;
        Fail(failed);
        return false;
    }
    fs::path Kept(const std::string& name) const {
        return PlayedGame::kShots() / ("random-keys-" + std::to_string(m_seed) + "-" + name);
    }

    // A failure, with what replays it. Said first, so that the seed is
    // known whatever a look at the window then does; a window whose program
    // has ended is not looked at.
    void Fail(const std::string& what) {
        ++m_failures;
        const std::string where =
            m_at < m_keys.size() ? "at key event " + std::to_string(m_at) + " of " + std::to_string(m_keys.size())
                                 : "after all " + std::to_string(m_keys.size()) + " key events, in a start of its own";
        std::cout << "random keys failed " << where << ", seed " << m_seed << ": "
                  << what.substr(0, what.find('\n')) << "\n  replay: RPG_RANDOM_KEYS_REPLAY=" << m_logFile.string()
                  << std::endl;
        std::string shot = "not looked at, the program has ended";
        if (m_game && m_game->Running()) {
            shot = Kept("failure-" + std::to_string(m_failures) + ".png").string();
            Shot().saveToFile(shot);
        }
        const std::string out = m_game ? m_game->Output() : std::string();
        ADD_FAILURE() << what << "\n  " << where << ", seed " << m_seed
                      << "; the window then: " << shot << "\n  replay: RPG_RANDOM_KEYS_REPLAY=" << m_logFile.string()
                      << "\n  the program's last output:\n"
                      << (out.size() > 2000 ? "..." + out.substr(out.size() - 2000) : out);
    }

    bool Start() {
        m_direct.reset();
        m_game = std::make_unique<PlayedGame>(m_dir, m_display->Name(), kFixedTimeBase + m_seed, true);
        m_outputSeen = 0;
        ++m_starts;
        if (!PlayedGame::WaitFor([&] { return m_game->FindWindow(m_title); }, kStart)) {
            Fail("no window within " + std::to_string(kStart.count() / 1000) + " s of work");
            return false;
        }
        m_direct =
            std::make_unique<test::DirectDisplay>(m_game->DisplayName(), m_game->WindowId(), m_game->FramesFile());
        // Keys before the main menu shows would be lost, which a replay
        // could not repeat.
        if (!PlayedGame::WaitFor([&] { return !m_game->Running() || MainMenu(Shot()).has_value(); }, kStart)) {
            Fail("no main menu within " + std::to_string(kStart.count() / 1000) + " s of work from the start");
            return false;
        }
        if (!m_game->Running()) {
            Ended(m_game->Process().WaitExit(milliseconds(0)), false);
            return false;
        }
        Moved();
        m_lastPicture = 0;
        return true;
    }

    // Looks at the ended program: an exit of 0 right after accept on the
    // main menu's "quit" is a quit; a crash of the leak check's own tracer at
    // the exit ends the run without an answer (it is played again);
    // anything else fails. True for a quit.
    bool Ended(int status, bool quitting) {
        m_alLines += Occurrences(m_game->Errors(), "AL lib: (EE)");
        const std::string errors = m_game->Errors();
        bool good = true;
        if (status != 0 && test::LeakTracerCrashed(errors) && !fs::exists(m_dir / "crash.log")) {
            const fs::path kept = Kept("tracer-crash-" + std::to_string(m_runNumber) + ".txt");
            std::ofstream(kept) << errors;
            std::cout << "the leak check's tracer crashed at the program's exit (status " << status << ", start "
                      << m_starts << " of seed " << m_seed << ", " << m_at << " of " << m_keys.size()
                      << " key events played): the check gave no answer, not a fault of the seed; its error "
                      << "output is kept as " << kept.string() << std::endl;
            m_tracerCrashed = true;
            m_direct.reset();
            return false;
        }
        if (errors.find("Sanitizer") != std::string::npos || errors.find("runtime error") != std::string::npos) {
            Fail("a sanitizer report:\n" + errors.substr(0, 6000));
            good = false;
        }
        if (fs::exists(m_dir / "crash.log")) {
            Fail("a crash.log: " + test::ReadFile(m_dir / "crash.log"));
            fs::remove(m_dir / "crash.log");
            good = false;
        }
        if (good && (status != 0 || !quitting)) {
            Fail("the program ended with status " + std::to_string(status) +
                 (quitting ? " when quit" : " without a quit") + "\n" + errors.substr(0, 3000));
            good = false;
        }
        if (good) ++m_quits;
        m_direct.reset();
        return good;
    }

    // New output of the program since the last look: a refused load fails.
    void ReadOutput() {
        const std::string out = m_game->Output();
        if (out.size() <= m_outputSeen) return;
        const std::string fresh = out.substr(m_outputSeen);
        m_outputSeen = out.size();
        for (std::size_t at = fresh.find(kRefused); at != std::string::npos; at = fresh.find(kRefused, at + 1)) {
            ++m_refused;
            // Each refused file fails once: a Continue that stays offered
            // may be pressed again and again.
            const std::string bytes = RefusedBytes();
            const std::uint64_t print = Fingerprint(bytes);
            if (std::find(m_refusedFiles.begin(), m_refusedFiles.end(), print) != m_refusedFiles.end()) continue;
            m_refusedFiles.push_back(print);
            const fs::path kept = Kept("refused-" + std::to_string(m_refusedFiles.size()) + ".data");
            std::ofstream(kept, std::ios::binary) << bytes;
            const std::size_t end = fresh.find('\n', at);
            Fail("the game refused its own save (kept as " + kept.string() + "): " + fresh.substr(at, end - at));
        }
    }

    // The bytes of the file just refused: the game moves it aside to
    // save.data.bad right after it says so; the bytes save.data held when
    // "continue" was pressed, should it fail to.
    std::string RefusedBytes() {
        const fs::path moved = m_dir / "saves" / "save.data.bad";
        PlayedGame::WaitFor([&] { return fs::exists(moved); }, milliseconds(2000));
        std::string bytes = test::ReadFile(moved);
        std::error_code ec;
        fs::remove(moved, ec);
        return bytes.empty() ? m_loading : bytes;
    }

    // The window that continuing these bytes brings, drawn here by the
    // game's own code: the save loaded by this process's controller, one
    // frame drawn with no time passing. Nullopt when it does not load here.
    std::optional<sf::Image> Continued(const std::string& bytes) {
        test::WriteFile(Configuration::GetInstance()->GetSaveFilePath(), bytes);
        m_controller->SetRenderTarget(&m_reference);
        m_controller->SetKeySource(&m_noKeys);
        m_controller->SetFixedTickTime(0.f);
        std::optional<sf::Image> screen;
        if (m_controller->LoadFromFile()) {
            m_controller->Tick();
            m_reference.display();
            screen = m_reference.getTexture().copyToImage();
        }
        test::ClearScenesAndParty(m_controller);
        m_controller->SetRenderTarget(nullptr);
        return screen;
    }

    // A save written since the last look is kept until it has been
    // continued.
    void WatchSave() {
        struct stat info {};
        const fs::path file = m_dir / "saves" / "save.data";
        if (stat(file.c_str(), &info) != 0) return;
        const std::pair<long long, long long> stamp(static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                                                        info.st_mtim.tv_nsec,
                                                    static_cast<long long>(info.st_size));
        if (stamp == m_saveStamp) return;
        m_saveStamp = stamp;
        const std::string bytes = test::ReadFile(file);
        const std::uint64_t print = Fingerprint(bytes);
        for (const Save& save : m_saves)
            if (save.fingerprint == print) return;
        m_saves.push_back({print, bytes, false});
    }

    Save* Find(std::uint64_t print) {
        for (Save& save : m_saves)
            if (save.fingerprint == print) return &save;
        return nullptr;
    }

    // After "continue" was pressed on the main menu with these bytes in the
    // save file: the map they hold comes, or the load is refused.
    void CheckContinue(const std::string& bytes) {
        const std::size_t refusedBefore = m_refused;
        const bool left = PlayedGame::WaitFor(
            [&] {
                ReadOutput();
                return m_refused > refusedBefore || !m_game->Running() || !MainMenu(Shot());
            },
            milliseconds(20000));
        // What the load prints comes with the frames after the one that
        // showed its end: 18 more (at least 0.3 s of the game's clock at its
        // 60 a second, and as many frames however loaded the machine is).
        const test::FrameCount frames(m_game->FramesFile());
        frames.WaitUntil(std::max(frames.Read(), 0LL) + 18, test::FrameWait(), [this] { return m_game->Running(); });
        ReadOutput();
        Moved();
        if (m_refused > refusedBefore || !m_game->Running()) return;
        if (!fs::exists(m_dir / "saves" / "save.data")) {
            Fail("the save was moved away when continued");
            return;
        }
        // Waiting, the window may rightly have stood still.
        Moved();
        if (!left) return;  // the press did not reach the menu
        const std::optional<sf::Image> expected = Continued(bytes);
        if (!expected) {
            Fail("the game continued a save that its own code refuses here");
            return;
        }
        // Wandering enemies and the hero's steps may differ from the first
        // frame drawn here, and a few pixels at the edges of shapes.
        double best = 0.0;
        sf::Image shot;
        const bool shown = PlayedGame::WaitFor(
            [&] {
                shot = Shot();
                best = std::max(best, test::Likeness(shot, *expected));
                return best >= kMapLikeness;
            },
            milliseconds(10000));
        Moved();
        if (!shown) {
            const std::string name = "continue-" + std::to_string(m_continued + m_failures + 1);
            shot.saveToFile(Kept(name + ".png").string());
            expected->saveToFile(Kept(name + "-expected.png").string());
            Fail("\"continue\" left the main menu, but the saved map did not show: at best " +
                 std::to_string(best * 100) + "% of its pixels; see " + Kept(name + ".png").string());
            return;
        }
        ++m_continued;
        if (Save* save = Find(Fingerprint(bytes))) save->continued = true;
    }

    // The window changed, or may rightly not have.
    void Moved() {
        m_lastChange = Clock::now();
        m_lastChangeFrame = m_game ? m_game->Frames() : -1;
        m_stillAccepts = m_stillCancels = m_stillFree = 0;
    }

    // One key event, and a look at what followed it. False once the run
    // cannot go on.
    bool Play(const KeyEvent& key) {
        std::optional<MenuState> menu;
        if (key.key == "Return") {
            menu = MainMenu(Shot());
            if (menu && menu->row == 0 && menu->continueOffered) {
                WatchSave();
                m_loading = test::ReadFile(m_dir / "saves" / "save.data");
            }
            if (menu && menu->row == 3) m_lastQuitPress = m_at;
        }
        if (!Hold(key)) return false;
        ++m_pressed;
        if (menu && menu->row == 0 && menu->continueOffered) CheckContinue(m_loading);
        if (menu && menu->row == 3) {
            m_game->Process().WaitExit(milliseconds(20000));
            Moved();
        }
        ReadOutput();
        WatchSave();
        const int status = m_game->Process().WaitExit(milliseconds(0));
        if (status != -1) {
            // The press on "quit" may have been the one before.
            if (!Ended(status, m_lastQuitPress + 2 >= m_at) && (m_failures >= kMaxFailures || m_tracerCrashed))
                return false;
            return Start();
        }
        const sf::Image shot = Shot();
        if (m_everyShot) shot.saveToFile(Kept("key-" + std::to_string(m_at) + ".png").string());
        const std::uint64_t picture = PictureFingerprint(shot);
        const auto now = Clock::now();
        if (key.key == "Return") ++m_stillAccepts;
        else if (key.key == "Escape") ++m_stillCancels;
        else if (std::find(FreeKeys().begin(), FreeKeys().end(), key.key) != FreeKeys().end()) ++m_stillFree;
        if (picture != m_lastPicture) {
            m_lastPicture = picture;
            Moved();
        } else if (m_stillAccepts >= 2 && m_stillCancels >= 2 && m_stillFree >= 2) {
            const long long frame = m_game->Frames();
            const bool counted = frame >= 0 && m_lastChangeFrame >= 0;
            if (counted ? frame - m_lastChangeFrame > kFrozenFrames : now - m_lastChange > kFrozen) {
                Fail("the window showed the same picture for " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now - m_lastChange).count()) +
                     " s" + (counted ? " (" + std::to_string(frame - m_lastChangeFrame) + " frames)" : "") +
                     " while keys were pressed");
                return false;
            }
        }
        return m_failures < kMaxFailures;
    }

    // The saves not yet continued, each in a start of its own: "continue"
    // (the main menu's first choice), the map, then the window closed.
    void ContinueTheRest() {
        for (Save& save : m_saves) {
            const bool refused =
                std::find(m_refusedFiles.begin(), m_refusedFiles.end(), save.fingerprint) != m_refusedFiles.end();
            if (save.continued || refused || m_failures >= kMaxFailures) continue;
            fs::remove(m_dir / "saves" / "save.data.tmp");
            std::ofstream(m_dir / "saves" / "save.data", std::ios::binary | std::ios::trunc) << save.bytes;
            if (!Start()) return;
            std::optional<MenuState> menu;
            PlayedGame::WaitFor(
                [&] {
                    menu = MainMenu(Shot());
                    return menu && menu->continueOffered;
                },
                kStart);
            if (!menu || !menu->continueOffered || menu->row != 0) {
                Fail("a second start showed no main menu with \"continue\" chosen");
                return;
            }
            if (!Hold({"Return", 150, 150})) return;
            const std::size_t refusedBefore = m_refused;
            m_loading = save.bytes;
            CheckContinue(save.bytes);
            if (!save.continued && m_refused == refusedBefore) Fail("a saved journey did not come back in a start of its own");
            ++m_secondStarts;
            if (!Close()) return;
        }
    }

    // Closes the window as a player does; the program ends with 0.
    bool Close() {
        if (!m_game->Running()) return Ended(m_game->Process().WaitExit(milliseconds(0)), false);
        m_direct->Close();
        const int status = m_game->Process().WaitExit(milliseconds(30000));
        if (status == -1) {
            Fail("the program did not end within 30 s of its window's closing");
            return false;
        }
        return Ended(status, true);
    }

    void Run(std::uint32_t seed, std::vector<KeyEvent> keys) {
        m_everyShot = std::getenv("RPG_RANDOM_KEYS_SHOTS") != nullptr;
        m_seed = seed;
        m_keys = std::move(keys);
        m_logFile = Kept("keys.log");
        std::ofstream(m_logFile) << FormatLog(m_seed, m_keys);
        std::cout << "seed " << m_seed << ", " << m_keys.size() << " key events; their log: " << m_logFile.string()
                  << std::endl;
        const auto start = Clock::now();
        if (!Start()) return;
        for (m_at = 0; m_at < m_keys.size(); ++m_at)
            if (!Play(m_keys[m_at])) break;
        const bool finished = m_at == m_keys.size();
        const double minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
        if (finished && Close()) ContinueTheRest();
        std::size_t continuedLater = 0;
        for (const Save& save : m_saves) continuedLater += save.continued ? 1 : 0;
        std::cout << "random keys, seed " << m_seed << ": " << minutes << " min played, " << m_pressed
                  << " key events, " << m_starts << " starts, " << m_quits << " clean ends, " << m_saves.size()
                  << " saves written, " << continuedLater << " of them continued (" << m_continued
                  << " loads in play, " << m_secondStarts << " in starts of their own), " << m_refused
                  << " refused, " << m_alLines << " audio error lines" << std::endl;
    }

    // The run, and once more when the leak check's tracer crashed at a
    // program's exit in it and nothing else failed, as every test program
    // runs once more then (support/leak_tracer_retry.sh): the same keys from
    // a fresh folder. A crash in the second run fails.
    void RunChecked(std::uint32_t seed, const std::vector<KeyEvent>& keys) {
        Run(seed, keys);
        if (!m_tracerCrashed || m_failures > 0) return;
        std::cout << "seed " << seed << " plays once more, from a fresh folder" << std::endl;
        m_direct.reset();
        m_game.reset();
        static_cast<KeyRun&>(*this) = KeyRun();
        PlayedGame::LeaveFolder(m_dir, false);
        m_dir = PlayedGame::MakeFolder("/tmp/rpg-keys-XXXXXX", m_title);
        ++m_runNumber;
        Run(seed, keys);
        if (m_tracerCrashed)
            Fail("the leak check's tracer crashed at the program's exit in this second run too (the first's "
                 "error output: " +
                 Kept("tracer-crash-1.txt").string() + ", this one's: " + Kept("tracer-crash-2.txt").string() + ")");
    }

    static constexpr long kFixedTimeBase = 1700000000;
    static constexpr int kMaxFailures = 10;
    // The share of the continued map's pixels the window shows alike.
    static constexpr double kMapLikeness = 0.9;

    std::unique_ptr<test::PrivateDisplay> m_display;
    fs::path m_dir;
    // 1 for the run, 2 for the run played again after a tracer crash.
    int m_runNumber = 1;
    std::string m_title;
    GameController* m_controller = nullptr;
    PersistentProgress m_progress;
    std::array<sf::Image, 8> m_menus;
    // Where this process draws what the program should show.
    sf::RenderTexture m_reference;
    FakeKeySource m_noKeys;
};

TEST_F(RandomKeyPlayer, PlaysWithoutFaultAndEverySaveItWritesLoads) {
    if (const char* replay = std::getenv("RPG_RANDOM_KEYS_REPLAY")) {
        const std::optional<KeyLog> log = ParseLog(test::ReadFile(replay));
        ASSERT_TRUE(log) << "not a key log: " << replay;
        RunChecked(log->seed, log->keys);
        return;
    }
    const std::size_t minutes = Setting("RPG_RANDOM_KEYS_MINUTES", 0);
    const std::size_t count = Setting("RPG_RANDOM_KEYS", minutes ? minutes * kKeysPerMinute : kDefaultKeys);
    const auto seed = static_cast<std::uint32_t>(Setting("RPG_RANDOM_KEYS_SEED", 1));
    RunChecked(seed, MakeKeys(seed, count));
}

}  // namespace
