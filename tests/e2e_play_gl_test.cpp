// The real program played from its main menu to a game over and on, by real
// key events on an X server of its own. Its clock is fixed by a preloaded
// time() (tests/support/FixedTime.c): the game takes every seed from time(),
// so the village, the dungeon levels and the first hero are the same on every
// run while the program itself is exactly what a player gets. Each screen is
// checked against the same screen drawn here by the game's own code from the
// same seed (the test links the game), or the program's output lines; the
// hero is walked with the pilot over replicas of the same maps. No
// "crash.log" may appear, and the program never dies.
//
// Two routes, each in a test of its own, in the order the game allows:
//  1. A new player (no progress file): main menu, new journey, the paladin
//     alone and without money, the village of the fixed seed, the entrance:
//     dungeon 1, level 1. The game menu saves there, its message leads to
//     the main menu, which quits; started again, "continue" brings back the
//     level with the hero where he stood. Every battle goes through the
//     battle menu (the hero's skill once). The lone hero walks to the chest
//     past its guards, then to the stairs, level 2, its boss and the
//     dungeon's end, as far as he comes (mostly not past level 2); past the
//     end, dungeon 2's groups win. Every way ends in a lost battle: the
//     game-over screen, the main menu without the loaded run's save, quit.
//  2. A returning player (a progress file with dungeon 1 cleared, start
//     money and a party of three): a new journey, a purchase in the armour
//     shop, a night at the inn, the money in the game menu after each; the
//     dungeon again: the chest opened past its guards, the boss on the
//     stairs down, level 2 and its boss, the dungeon's end. The progress file
//     holds what a repeat clear's reward says; the village comes back.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/CRandom.h"
#include "core/FileConfig.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "game/PersistentProgress.h"
#include "core/ArchiveFile.h"
#include "map/DungeonConfiguration.h"
#include "map/MapEventChest.h"
#include "map/MapEventShop.h"
#include "map/MapFillVillage.h"
#include "party/CharacterClass.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/TextNode.h"
#include "presentation/MenuNode.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerGameOver.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/played/DirectDisplay.h"
#include "tests/played/Pilot.h"
#include "tests/played/PlayedGame.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test::FrameBudget;
using test::Pilot;
using test::PlayedGame;

// The clock every run of the play-through sees (a Tuesday in 2023). Its
// first hero has a skill, and both bosses of its first dungeon are stone
// golems, which a lone hero can beat (a dead wizard cannot be).
constexpr long kFixedTime = 1700000002;
// A start under the sanitizers on a busy machine takes some seconds. Every
// wait ends as soon as what it waits for shows; these bounds are for a
// machine loaded three times over, where frames come a second apart.
const milliseconds kStart(60000);
const milliseconds kScreen(30000);
// What a key pressed on a map shows soon after, if it took (a level made, a
// box opened): the key is held until the game has read it.
const milliseconds kOutcome(10000);

// Parts of the window some checks look at alone.
const sf::IntRect kWhole(0, 0, 640, 480);
// The battle menu's four rows along the top.
const sf::IntRect kBattleMenu(0, 0, 640, 97);
// Its first row: the skill list shows there alone.
const sf::IntRect kFirstRow(0, 0, 640, 25);

// Printed once for each dungeon level generated (whichever generator made
// it; not for a level loaded from a save).
const std::string kLevelMade = "Chest at ";

// The share of pixels, 0 to 1, alike in a part of two pictures.
double LikenessIn(const sf::Image& a, const sf::Image& b, const sf::IntRect& part) {
    if (a.getSize() != b.getSize() || part.width <= 0 || part.height <= 0) return 0.0;
    sf::Image partA, partB;
    partA.create(static_cast<unsigned>(part.width), static_cast<unsigned>(part.height));
    partB.create(static_cast<unsigned>(part.width), static_cast<unsigned>(part.height));
    partA.copy(a, 0, 0, part);
    partB.copy(b, 0, 0, part);
    return test::Likeness(partA, partB);
}

// The share of the reference's drawn (not black) pixels that the shot shows
// alike: a box over a map, whatever the map shows around it.
double DrawnLikeness(const sf::Image& shot, const sf::Image& reference) {
    if (shot.getSize() != reference.getSize()) return 0.0;
    long drawn = 0, same = 0;
    for (unsigned y = 0; y < reference.getSize().y; ++y)
        for (unsigned x = 0; x < reference.getSize().x; ++x) {
            const sf::Color q = reference.getPixel(x, y);
            if (q.r + q.g + q.b == 0) continue;
            ++drawn;
            const sf::Color p = shot.getPixel(x, y);
            if (std::abs(p.r - q.r) <= 8 && std::abs(p.g - q.g) <= 8 && std::abs(p.b - q.b) <= 8) ++same;
        }
    return drawn ? static_cast<double>(same) / static_cast<double>(drawn) : 0.0;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// The progress file of the played folder, read by the game's own loader.
std::optional<PersistentProgress> ReadProgress(const fs::path& file) {
    std::string bytes;
    if (!SaveArchive::ReadWholeFile(file.string(), bytes, PersistentProgress::MaxFileSize)) return std::nullopt;
    PersistentProgress progress;
    SaveArchive::InputFile input(std::move(bytes));
    input.Archive()(progress);
    return progress;
}

// ------------------------------------------------------------ the clock

// Run again with the clock preloaded, this test prints what time() says.
TEST(FixedClock, PreloadedTimeAnswersTheFixedSecondsInAnotherProgram) {
    if (std::getenv("RPG_PRINT_TIME")) {
        std::cout << "time " << std::time(nullptr) << std::endl;
        return;
    }
    const std::string command = "RPG_PRINT_TIME=1 RPG_FIXED_TIME=1234567 ASAN_OPTIONS=verify_asan_link_order=0 "
                                "LD_PRELOAD='" RPG_FIXED_TIME_LIB "' /proc/" +
                                std::to_string(getpid()) +
                                "/exe --gtest_filter=FixedClock.* 2>/dev/null | grep '^time '";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read) << "the preloaded run printed nothing";
    EXPECT_EQ(std::string(line), "time 1234567\n");
    EXPECT_NE(std::time(nullptr), 1234567) << "this process keeps the real clock";
}

// ------------------------------------------------------------ the play

class PlayedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = PlayedGame::MissingTools(); !missing.empty()) GTEST_SKIP() << missing;
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display for the reference pictures";
        m_display = std::make_unique<test::PrivateDisplay>();
        ASSERT_FALSE(m_display->Name().empty()) << "no X server of its own";
        m_dir = PlayedGame::MakeFolder("/tmp/rpg-play-XXXXXX", m_title);
        // The reference pictures: drawn here by the game's code into an
        // off-screen target.
        ASSERT_TRUE(m_reference.create(640, 480));
        m_controller = GameController::getInstance();
        m_controller->SetRenderTarget(&m_reference);
        m_progress = *m_controller->GetPersistentProgress();
    }
    void TearDown() override {
        if (m_controller) {
            m_controller->SetRenderTarget(nullptr);
            // Set without saving, so this process's progress file stays.
            *m_controller->GetPersistentProgress() = m_progress;
        }
        m_direct.reset();
        m_game.reset();
        PlayedGame::LeaveFolder(m_dir, HasFailure());
    }

    // Where a picture of this test is kept: build*/screenshots, named after
    // the test's player, so tests side by side keep theirs apart.
    std::filesystem::path ShotFile(const std::string& name) const {
        return PlayedGame::kShots() / (m_player + "-" + name + ".png");
    }

    // A scene drawn alone into the reference target.
    sf::Image Reference(SceneManager& scene) {
        m_reference.clear(sf::Color::Black);
        scene.Draw();
        m_reference.display();
        return m_reference.getTexture().copyToImage();
    }

    // The window now, read through a connection of our own where it works;
    // kept under build*/screenshots as play-<keep>.png when named.
    sf::Image Shot(const std::string& keep = "") {
        sf::Image shot;
        if (m_direct && m_direct->Usable()) shot = m_direct->Screenshot();
        if (shot.getSize().x == 0) shot = m_game->Screenshot();
        if (!keep.empty()) {
            fs::create_directories(PlayedGame::kShots());
            shot.saveToFile(ShotFile(keep).string());
        }
        return shot;
    }

    // A key held as long as a player's quick press, and until the game has
    // read it down and then up (see DirectDisplay::Hold): once it returns,
    // the window shows what the press did, and a press lost to the load is
    // no longer possible. Pressed again only where a scene may not yet take
    // keys (PressUntil).
    void Press(const std::string& key) { Hold(key, 120); }
    void Hold(const std::string& key, int ms) {
        if (m_direct && m_direct->Usable()) {
            // The last press of a run may rightly close the window: the
            // hold then stops waiting without failing.
            if (const std::string failed = m_direct->Hold(key, ms, 60); !failed.empty())
                ADD_FAILURE() << failed << "\n" << Tail();
        } else {
            m_game->Hold(key, ms);
        }
    }

    // Presses a key until the screen shows what it should. A scene that
    // has just come may not take keys yet: the key is pressed again only
    // while the window still shows the picture from before the press, since
    // a press that took changes it and a second would act twice (a second
    // Down in a menu moves two rows).
    bool PressUntil(const std::string& key, const std::function<bool(const sf::Image&)>& shown, int presses = 3) {
        for (int attempt = 0; attempt < presses; ++attempt) {
            const sf::Image before = Shot();
            Press(key);
            bool changed = false;
            if (PlayedGame::WaitFor(
                    [&] {
                        const sf::Image now = Shot();
                        if (shown(now)) return true;
                        changed = changed || test::Likeness(now, before, 0) < 1.0;
                        return false;
                    },
                    milliseconds(3000)))
                return true;
            if (changed) break;
            std::cout << "the press of " << key << " did not take; pressed again" << std::endl;
        }
        return false;
    }

    // Waits until the screen (or a part of it) is like the reference (the
    // same renderer draws both, so a screen that came matches all but a few
    // edge pixels, and a changed word fails it); saves both pictures under
    // `name` and fails the step when it does not come.
    bool ExpectScreen(const std::string& name, const sf::Image& reference, double likeness = 0.995,
                      const sf::IntRect& part = kWhole) {
        double best = 0.0;
        sf::Image last;
        const bool came = PlayedGame::WaitFor(
            [&] {
                last = Shot();
                const double now = LikenessIn(last, reference, part);
                best = std::max(best, now);
                return now >= likeness;
            },
            kScreen);
        fs::create_directories(PlayedGame::kShots());
        last.saveToFile(ShotFile(name).string());
        reference.saveToFile(ShotFile(name + "-expected").string());
        std::cout << "screen " << name << ": " << best * 100 << "% of the pixels as expected" << std::endl;
        EXPECT_TRUE(came) << "the screen \"" << name << "\" did not come: at best " << best * 100
                          << "% of its pixels matched; see " << ShotFile(name).string() << "\n"
                          << Tail();
        return came;
    }

    // Waits until the program has printed `line` `count` times in all.
    bool ExpectOutput(const std::string& line, std::size_t count, milliseconds limit = kScreen) {
        const bool came = PlayedGame::WaitFor([&] { return Occurrences(m_game->Output(), line) >= count; }, limit);
        EXPECT_TRUE(came) << "the program did not print \"" << line << "\" (" << count << " times)\n" << Tail();
        return came;
    }

    // Levels made (or loaded) by this run of the program.
    std::size_t Made() const { return Occurrences(m_game->Output(), kLevelMade); }

    // For a failure's message: the window as it shows now, kept.
    std::string Seen(const std::string& name) {
        if (!m_game || !m_game->Running()) return "the window is gone, the program has ended\n";
        Shot(name);
        return "the window then: " + ShotFile(name).string() + "\n";
    }

    std::string Tail() const {
        const std::string out = m_game ? m_game->Output() : std::string();
        return out.size() > 3000 ? "..." + out.substr(out.size() - 3000) : out;
    }

    void Start() {
        m_game = std::make_unique<PlayedGame>(m_dir, m_display->Name(), kFixedTime);
        ASSERT_TRUE(PlayedGame::WaitFor([&] { return m_game->FindWindow(m_title); }, kStart))
            << "no window within " << kStart.count() / 1000 << " s\n"
            << Tail();
        m_direct =
            std::make_unique<test::DirectDisplay>(m_game->DisplayName(), m_game->WindowId(), m_game->FramesFile());
    }

    void ExpectAlive(const std::string& where) {
        EXPECT_TRUE(m_game->Running()) << "the program died " << where << "\n" << Tail();
        EXPECT_FALSE(fs::exists(m_dir / "crash.log")) << where << ": " << test::ReadFile(m_dir / "crash.log");
    }

    // ---------------------------------------------------------- battles

    // The battle as drawn here: its ground alone and the hero's menu.
    void LearnBattle() {
        SceneManagerBattle battle;
        m_battleGround = Reference(battle);
        battle.CalculateNext();
        m_battleMenu = Reference(battle);
    }

    bool IsBattle(const sf::Image& shot) const { return test::Likeness(shot, m_battleGround) >= 0.6; }
    // The share of a row's pixels in a colour (within 8 on each channel).
    static double RowShare(const sf::Image& shot, unsigned y, sf::Color color, unsigned x0 = 0, unsigned x1 = 640) {
        if (shot.getSize().x < x1 || shot.getSize().y <= y) return 0.0;
        unsigned same = 0;
        for (unsigned x = x0; x < x1; ++x) {
            const sf::Color c = shot.getPixel(x, y);
            if (std::abs(c.r - color.r) <= 8 && std::abs(c.g - color.g) <= 8 && std::abs(c.b - color.b) <= 8) ++same;
        }
        return static_cast<double>(same) / static_cast<double>(x1 - x0);
    }
    // A menu's rows along the top of the battle: black but for their words.
    static bool MenuRowsBelow(const sf::Image& shot) {
        return RowShare(shot, 60, sf::Color::Black, 200, 640) >= 0.9 && RowShare(shot, 84, sf::Color::Black, 200, 640) >= 0.9;
    }
    // The hero's menu, "attack" chosen (its skill choice may be greyed).
    bool MenuShown(const sf::Image& shot) const {
        return LikenessIn(shot, m_battleMenu, kFirstRow) >= 0.98 && MenuRowsBelow(shot);
    }
    // The skill list: one chosen row along the top, the battle below it.
    static bool ListOpen(const sf::Image& shot) {
        return RowShare(shot, 3, sf::Color::Blue) >= 0.9 && !MenuRowsBelow(shot);
    }

    // The hero's first skill, through the menu: "skill", the list, the
    // skill, its target. True when the list came and the turn then ended.
    bool UseSkill() {
        Press("Down");
        Press("Return");
        const sf::Image list = Shot();
        // Its first skill may want more mana than the hero has: the list
        // then takes no press.
        const bool castable = RowShare(list, 12, sf::Color::White, 0, 120) > 0.0;
        if (!ListOpen(list) || !castable) {
            std::cout << "no skill to use (" << (ListOpen(list) ? "too little mana" : "no list") << ")" << std::endl;
            // Back to "attack" in the menu.
            if (ListOpen(list)) Press("Escape");
            Press("Up");
            return false;
        }
        list.saveToFile(ShotFile("battle-skill-list").string());
        Press("Return");
        Press("Return");
        const sf::Image after = Shot();
        const bool listed = ListOpen(after);
        const bool ended = !MenuShown(after) && !listed;
        // Too little mana: the list stays and takes no press.
        if (listed) {
            Press("Escape");
            Press("Up");
        }
        std::cout << "skill used from the list, turn ended: " << ended << std::endl;
        return ended;
    }

    // Fights the battle on screen through the menu: a hero's first skill once
    // in the play-through, otherwise attacks on the first enemy standing. True
    // when the battle was won, false when lost (or it did not end).
    bool Fight(const std::string& name) {
        ++m_battles;
        const std::size_t lostBefore = Occurrences(m_game->Output(), "Game Over!");
        const FrameBudget budget(*m_game, 300 * FrameBudget::kPerSecond);
        int turns = 0;
        bool shown = false;
        // The hero's skill in the first battles until it has been used once
        // (it only hastens him), then attacks, which win more.
        bool trySkill = m_skillsUsed == 0;
        while (budget.Left()) {
            const sf::Image shot = Shot();
            if (!IsBattle(shot)) break;
            if (!shown) {
                shown = true;
                shot.saveToFile(ShotFile("battle-" + name).string());
            }
            if (ListOpen(shot)) {
                // The skill list left open (its skill greyed out): back.
                Press("Escape");
                Press("Up");
                trySkill = false;
                continue;
            }
            if (!MenuShown(shot) && MenuRowsBelow(shot)) {
                // The menu with another choice (a walking key still held
                // when it came): up to "attack", the first.
                for (int i = 0; i < 3; ++i) Press("Up");
                continue;
            }
            if (!MenuShown(shot)) {
                std::this_thread::sleep_for(milliseconds(100));
                continue;
            }
            ++turns;
            if (turns == 1 && m_battles == 1) {
                shot.saveToFile(ShotFile("battle-menu").string());
                m_battleMenu.saveToFile(ShotFile("battle-menu-expected").string());
                std::cout << "screen battle-menu: " << LikenessIn(shot, m_battleMenu, kBattleMenu) * 100
                          << "% of its pixels as expected" << std::endl;
            }
            if (trySkill && UseSkill()) {
                ++m_skillsUsed;
                continue;
            }
            trySkill = false;
            // Attack, on the first enemy standing.
            Press("Return");
            Press("Return");
        }
        const bool lost = Occurrences(m_game->Output(), "Game Over!") > lostBefore;
        m_lostBattle = m_lostBattle || lost;
        std::cout << "battle " << m_battles << " (" << name << "): " << turns << " turns of the heroes, "
                  << (lost ? "lost" : "won") << std::endl;
        return !lost && budget.Left();
    }

    // ---------------------------------------------------------- walking

    // Walks to a tile through whatever comes on the way: a battle is fought
    // to a win, a message (a hero's level) is closed. False on a lost battle.
    // The hero may stand on the goal's event before he arrives (a boss on
    // the stairs is fought there), so an accept meant for a battle's end or
    // a box can reach the event: once `done` says its outcome has come, the
    // walk ends there, and no further press goes to the map it led to.
    bool WalkTo(Pilot& pilot, const std::string& what, int x, int y, bool adjacent,
                const std::function<bool()>& done = nullptr) {
        const auto start = std::chrono::steady_clock::now();
        const FrameBudget budget(*m_game, 300 * FrameBudget::kPerSecond);
        int unknown = 0;
        while (budget.Left()) {
            if (done && done()) {
                std::cout << "walk to " << what << ": its outcome came on the way (a press on the hero's tile)"
                          << std::endl;
                return true;
            }
            const Pilot::Walk walk = pilot.WalkTo(x, y, adjacent, 40 * Pilot::kFramesPerSecond);
            if (walk == Pilot::Walk::Arrived) {
                std::cout << "walked to " << what << " (" << x << ", " << y << ") in "
                          << std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count()
                          << " ms" << std::endl;
                return true;
            }
            const sf::Image shot = Shot();
            if (IsBattle(shot)) {
                if (!Fight(what)) return false;
                continue;
            }
            if (!m_game->Running()) return false;
            if (IsMessage(shot)) {
                Press("Return");
                continue;
            }
            const std::optional<sf::Vector2f> at = pilot.Locate(shot);
            if (walk == Pilot::Walk::Stuck) shot.saveToFile(ShotFile("stuck").string());
            std::cout << "walk to " << what << ": " << (walk == Pilot::Walk::Stuck ? "stuck" : "interrupted") << " at "
                      << (at ? std::to_string(at->x) + ", " + std::to_string(at->y) : std::string("no place"))
                      << std::endl;
            // Another screen than the map, a message or a battle: a torn
            // capture, a box this test does not know (accept closes any the
            // game shows over a map), or not this walk's.
            if (!at) {
                if (unknown == 0) shot.saveToFile(ShotFile("unknown").string());
                if (++unknown > 12) break;
                if (unknown % 4 == 0) Press("Return");
                std::this_thread::sleep_for(milliseconds(300));
            }
        }
        ADD_FAILURE() << "could not walk to " << what << " (" << x << ", " << y << "); " << Seen("no-walk") << Tail();
        return false;
    }

    // Closes the message boxes on screen: a battle's level-ups come several
    // at once, each taking accept only after its half second.
    void CloseMessages() {
        for (int i = 0; i < 12 && IsMessage(Shot()); ++i) {
            std::this_thread::sleep_for(milliseconds(600));
            Press("Return");
        }
    }

    static bool IsMessage(const sf::Image& shot) { return PlayedGame::IsMessage(shot); }

    // The entrance lies on the village's last row, where the camera stops:
    // the hero walks next to it, steps onto it and presses accept.
    bool EnterDungeon(Pilot& village, sf::Vector2i entrance) {
        const std::size_t made = Made();
        const auto entered = [&] { return Made() > made; };
        if (!WalkTo(village, "the dungeon entrance", entrance.x, entrance.y - 1, false, entered)) return false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            // A press that took late: the level is there, another press
            // would act on it.
            if (entered()) return true;
            // Messages that came on the way (a hero's level) would take the
            // press first.
            CloseMessages();
            if (entered()) return true;
            Hold("Down", 200);
            Accept();
            if (PlayedGame::WaitFor(entered, kOutcome)) return true;
        }
        ADD_FAILURE() << "the entrance did not lead into the dungeon; " << Seen("no-dungeon") << Tail();
        return false;
    }

    // Closes the messages of a dungeon's end (a hero who joins, levels)
    // until the village is there again: each message as it shows, after the
    // half second it takes before it takes accept.
    bool BackInVillage(Pilot& village) {
        const FrameBudget budget(*m_game, 90 * FrameBudget::kPerSecond);
        int messages = 0;
        sf::Image shot;
        while (budget.Left()) {
            shot = Shot();
            // Between the last stairs and the village nothing makes a
            // level: only an accept pressed in the village, on the entrance
            // the hero left by, does (a press too many after the end).
            if (Made() > m_madeBeforeTheEnd) {
                shot.saveToFile(ShotFile("no-village").string());
                ADD_FAILURE() << "a new dungeon was entered before the village was seen: a press reached the "
                                 "village's entrance; "
                              << ShotFile("no-village").string() << "\n"
                              << Tail();
                return false;
            }
            if (IsMessage(shot)) {
                ++messages;
                std::this_thread::sleep_for(milliseconds(600));
                Press("Return");
                continue;
            }
            if (village.Locate(shot)) return true;
            std::this_thread::sleep_for(milliseconds(300));
        }
        shot.saveToFile(ShotFile("no-village").string());
        ADD_FAILURE() << "the village did not come after the dungeon's end within " << budget.Frames()
                      << " frames (" << messages
                      << " messages closed); the window last showed "
                      << (IsMessage(shot) ? "a message" : "neither a message nor the village") << ": "
                      << ShotFile("no-village").string() << "\n"
                      << Tail();
        return false;
    }

    // Waits for a box drawn over the map like the reference; saves both.
    bool ExpectBox(const std::string& name, const sf::Image& expected, double likeness = 0.98) {
        double best = 0.0;
        const bool came = PlayedGame::WaitFor(
            [&] { return (best = std::max(best, DrawnLikeness(Shot(), expected))) >= likeness; }, kScreen);
        Shot(name);
        expected.saveToFile(ShotFile(name + "-expected").string());
        std::cout << "screen " << name << ": " << best * 100 << "% of its drawn pixels as expected" << std::endl;
        EXPECT_TRUE(came) << "the screen \"" << name << "\" did not come: at best " << best * 100 << "%\n" << Tail();
        return came;
    }

    // What a door of the replica village shows over a party with `money`.
    sf::Image DoorBox(MapEventShop& shop, int money) {
        m_controller->getParty()->SetMoney(money);
        const std::size_t scenes = m_controller->GetSceneCount();
        shop.Activate();
        EXPECT_EQ(m_controller->GetSceneCount(), scenes + 1);
        const sf::Image box = Reference(*m_controller->GetActiveSceneManager());
        m_controller->CloseActiveSceneManger();
        return box;
    }

    // The game menu over the map, its money box showing `money`.
    bool ExpectMoney(const std::string& name, int money) {
        m_controller->getParty()->SetMoney(money);
        SceneManagerGameMenu menu;
        const sf::Image expected = Reference(menu);
        PressUntil("Escape", [&](const sf::Image& shot) { return DrawnLikeness(shot, expected) >= 0.98; });
        const bool shown = ExpectBox(name, expected);
        // The money's digits are a small share of the menu's pixels: its own
        // box must match to the pixel.
        const sf::FloatRect box = menu.GetMoneyText()->getGlobalBoundingBox();
        const sf::IntRect part(static_cast<int>(box.left) - 2, static_cast<int>(box.top) - 2,
                               static_cast<int>(box.width) + 4, static_cast<int>(box.height) + 8);
        EXPECT_GT(part.width * part.height, 200) << "no money box in the reference";
        double best = 0.0;
        const bool told = PlayedGame::WaitFor(
            [&] { return (best = std::max(best, LikenessIn(Shot(), expected, part))) >= 0.999; }, kOutcome);
        std::cout << "money box " << name << ": " << best * 100 << "% of its pixels as expected" << std::endl;
        EXPECT_TRUE(told) << "the game menu does not tell " << money << " gold: see " << ShotFile(name).string();
        Press("Escape");
        return shown && told;
    }

    // The armour shop and the inn of the village with `money` in hand: with
    // enough, the piece is bought (the shop has nothing more then) and the
    // night paid, the game menu telling the money after each; else neither
    // takes a press of accept.
    void VisitShops(SceneManagerVillage& village, int money, bool pay) {
        Pilot pilot(*m_game, village);
        MapEventShop* armour = nullptr;
        MapEventShop* inn = nullptr;
        for (const auto& event : village.GetEvents())
            if (auto* shop = dynamic_cast<MapEventShop*>(event.get())) {
                if (shop->GetShopType() == MapEventShop::Armor) armour = shop;
                if (shop->GetShopType() == MapEventShop::Inn) inn = shop;
            }
        ASSERT_TRUE(armour && inn) << "the village of the fixed seed has no armour shop or inn";
        if (pay) {
            ASSERT_TRUE(ExpectMoney("game-menu-start-money", money));
        }
        for (MapEventShop* shop : {armour, inn}) {
            const bool isInn = shop == inn;
            const std::string name = isInn ? "inn" : "armour-shop";
            ASSERT_TRUE(WalkTo(pilot, "the door of the " + name, shop->GetTileX(), shop->GetTileY(), true));
            const int price = isInn ? shop->GetInnPrice() : shop->GetOfferIds().front().first;
            const sf::Image box = DoorBox(*shop, money);
            Accept();
            ASSERT_TRUE(ExpectBox(name, box));
            if (!pay) {
                // Nothing can be bought or paid: accept changes nothing, cancel closes.
                Accept();
                EXPECT_GE(DrawnLikeness(Shot(), box), 0.98) << "the " << name << " took a press it cannot pay";
                Press("Escape");
                continue;
            }
            ASSERT_GE(money, price);
            // The first choice: the piece, or "yes" at the inn.
            Accept();
            money -= price;
            if (!isInn) {
                // Sold: the piece has left the shop.
                SceneManagerMessage empty(Localization::GetInstance()->GetLocalization("menu.shop.buy.nothing"), 0.5f);
                Accept();
                ASSERT_TRUE(ExpectBox("armour-shop-sold-out", Reference(empty)));
                // It takes accept only after its half second.
                CloseMessages();
            }
            ASSERT_TRUE(ExpectMoney("game-menu-after-" + name, money));
        }
    }

    // Presses accept on the tile the hero stands on or faces.
    void Accept() { Press("Return"); }

    std::string m_player = "play";
    std::unique_ptr<test::PrivateDisplay> m_display;
    fs::path m_dir;
    std::string m_title;
    sf::RenderTexture m_reference;
    GameController* m_controller = nullptr;
    PersistentProgress m_progress;
    std::unique_ptr<PlayedGame> m_game;
    std::unique_ptr<test::DirectDisplay> m_direct;
    sf::Image m_battleGround;
    sf::Image m_battleMenu;
    int m_battles = 0;
    int m_skillsUsed = 0;
    bool m_lostBattle = false;
    // The levels made when the walk to the dungeon's last stairs began.
    std::size_t m_madeBeforeTheEnd = 0;
};

// The party the program makes for the paladin: the same seed, the same draws.
void FirstParty(GameController* controller) {
    controller->setParty(Party());
    CRandom::Srand(static_cast<std::uint32_t>(kFixedTime));
    SceneManagerChooseHero choice;
    const std::size_t before = controller->GetSceneCount();
    choice.StartDungeon();
    // It also pushes a village of this process's clock: not wanted here.
    while (controller->GetSceneCount() > before) controller->CloseActiveSceneManger();
}

// The lasting progress of a player who has played before: dungeon 1
// cleared once (the mage unlocked), start money, and two more heroes at the
// start of every journey. The game's controller writes it, into the played
// folder since the working directory is there meanwhile; the controller
// keeps it too, for the pictures drawn here.
PersistentProgress ReturningPlayer(GameController* controller, const fs::path& folder) {
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    PersistentProgress* progress = controller->GetPersistentProgress();
    *progress = PersistentProgress();
    progress->SetStartMoney(100);
    progress->SetStartMember(3);
    progress->UnlockClass(CharacterClass::Mage);
    progress->ClearedDungeon(1);
    fs::current_path(here);
    return *progress;
}

// Two players, each in a test of its own, side by side. A new player's lone
// hero falls to the chest's guards (two enemies of a deeper level) or on
// level 2 mostly, and past the dungeon's end dungeon 2's groups win, so his
// journey ends in a game over wherever its battles go. A returning player's party of three wins
// dungeon 1 all but always, so the shops, the chest and the dungeon's end
// come on every run. Battles still go by chance (they share the generator
// with the wandering groups, whose moves follow the frame timing), which no
// step of either route relies on.
class PlayThrough : public PlayedProgram {
protected:
    // The main menu as the program shows it first, without a save.
    void StartAtTheMainMenu(const std::string& name) {
        m_controller->setParty(Party());
        SceneManagerMainMenu menu;
        const sf::Image mainMenu = Reference(menu);
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ExpectScreen(name, mainMenu));
    }

    // The replicas of the fixed seed's village and dungeon 1, the village
    // drawn with the controller's party.
    void LearnRoute() {
        m_village = std::make_unique<SceneManagerVillage>(SceneManagerVillage::kWidth, SceneManagerVillage::kHeight,
                                                          static_cast<unsigned int>(kFixedTime), new MapFillVillage());
        m_villageStart = Reference(*m_village);
        m_entrance = sf::Vector2i(m_village->GetMap().GetEndX(), m_village->GetMap().GetEndY());
        m_dungeon = std::make_unique<DungeonConfiguration>(2, static_cast<unsigned int>(kFixedTime), 1);
        m_level1Scene.reset(m_dungeon->GetLevel(1));
        m_level1 = &dynamic_cast<SceneManagerDungeon&>(*m_level1Scene);
        m_level2Scene.reset(m_dungeon->GetLevel(2));
        m_level2 = &dynamic_cast<SceneManagerDungeon&>(*m_level2Scene);
    }

    // The boss waits on the stairs down: the walk there fights it first.
    // Going down shows as a new level made, or past the last level as the
    // progress file written; a press lost to a message box is pressed again.
    bool ToStairs(Pilot& pilot, SceneManagerDungeon& level, const std::string& name) {
        Map& map = level.GetMap();
        const std::size_t made = Made();
        const bool last = level.GetLevel() == 2;
        const auto progressWritten = [&] {
            std::error_code ec;
            return fs::last_write_time(m_dir / "saves" / "progress.data", ec);
        };
        const auto before = progressWritten();
        if (last) m_madeBeforeTheEnd = made;
        const auto down = [&] { return last ? progressWritten() != before : Made() > made; };
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!WalkTo(pilot, "the stairs down of " + name, map.GetEndX(), map.GetEndY(), false, down))
                return false;
            // Gone down already (by a press on the way, or the last try's
            // that took late): past the last level, another accept would
            // close the dungeon's end and enter the next dungeon from the
            // village's entrance.
            if (down()) return true;
            // The boss's level-ups would take the press first.
            CloseMessages();
            if (down()) return true;
            Accept();
            if (PlayedGame::WaitFor(down, kOutcome)) return true;
            Shot("stairs-" + name + "-try-" + std::to_string(attempt));
        }
        ADD_FAILURE() << "the stairs down of " << name << " led nowhere; " << Seen("no-stairs") << Tail();
        return false;
    }

    // Down the stairs of `from` until the hero shows on `to`, fighting or
    // closing what comes first. A press into a battle's last moments can
    // reach the map once the battle closes: on the boss's tile it takes the
    // stairs down, and one more the stairs up the hero arrives on. Seen back
    // on `from`, he takes the stairs again.
    bool DownTo(Pilot& pilot, SceneManagerDungeon& from, SceneManagerDungeon& to, const std::string& name) {
        if (!ToStairs(pilot, from, name)) return false;
        Pilot below(to);
        const auto arrived = [&] { return below.Locate(Shot()).has_value(); };
        for (int again = 0;; ++again) {
            bool back = false;
            const bool settled = SettleOnTheLevel(
                [&](const sf::Image& shot) {
                    if (below.Locate(shot)) return true;
                    back = !IsMessage(shot) && pilot.Locate(shot).has_value();
                    return back;
                },
                "below " + name);
            if (settled && !back) return true;
            if (!settled && m_lostBattle) return false;
            if (!back || again == 2) break;
            std::cout << "the hero is back on " << name << ": down its stairs again" << std::endl;
            const Map& map = from.GetMap();
            if (!WalkTo(pilot, "the stairs down of " + name, map.GetEndX(), map.GetEndY(), false, arrived))
                return false;
            if (!arrived()) Accept();
        }
        ADD_FAILURE() << "the level below " << name << " did not come; " << Seen("no-level-below-" + name) << Tail();
        return false;
    }

    // The chest of a level: its guards stand in the way; faced from a tile
    // beside it, accept opens it with a message (gold or a piece).
    bool OpenChest(Pilot& pilot, SceneManagerDungeon& level, const std::string& name) {
        MapEventChest* chest = nullptr;
        for (const auto& event : level.GetEvents())
            if (auto* found = dynamic_cast<MapEventChest*>(event.get())) chest = found;
        if (!chest) {
            ADD_FAILURE() << "the level of the fixed seed has no chest";
            return false;
        }
        if (!WalkTo(pilot, "the chest of " + name, chest->GetTileX(), chest->GetTileY(), true)) return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            CloseMessages();
            Accept();
            if (PlayedGame::WaitFor([&] { return IsMessage(Shot()); }, kOutcome)) {
                Shot("chest-" + name);
                CloseMessages();
                std::cout << "the chest of " << name << " was opened" << std::endl;
                return true;
            }
        }
        ADD_FAILURE() << "the chest of " << name << " did not open; " << Seen("no-chest") << Tail();
        return false;
    }
    // A wanderer may reach the hero while he stands (the slower the frames,
    // the more of the game's time a step takes): its battle is fought, and
    // its messages closed, before and after whatever the step waits for.
    // False when the battle was lost or the screen stayed another.
    bool SettleOnTheLevel(const std::function<bool(const sf::Image&)>& wanted, const std::string& what) {
        const FrameBudget budget(*m_game, 120 * FrameBudget::kPerSecond);
        sf::Image shot;
        while (budget.Left()) {
            shot = Shot();
            if (wanted(shot)) return true;
            if (IsBattle(shot)) {
                if (!Fight(what)) return false;
                continue;
            }
            if (IsMessage(shot)) {
                CloseMessages();
                continue;
            }
            if (!m_game->Running()) return false;
            std::this_thread::sleep_for(milliseconds(100));
        }
        return wanted(Shot());
    }
    // The hero on a level, a battle on the way fought.
    std::optional<sf::Vector2f> LocateOnTheLevel(Pilot& pilot) {
        std::optional<sf::Vector2f> found;
        SettleOnTheLevel([&](const sf::Image& shot) { return !IsMessage(shot) && (found = pilot.Locate(shot)).has_value(); },
                         "the level's start");
        return found;
    }
    // The game menu over the level: cancel pressed once the level shows
    // without a battle or a message over it, again only while the level
    // still shows.
    bool MenuOverTheLevel(const sf::Image& menu, const sf::IntRect& part) {
        Pilot pilot(*m_game, *m_level1);
        const auto menuShown = [&](const sf::Image& shot) { return LikenessIn(shot, menu, part) >= 0.99; };
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!SettleOnTheLevel(
                    [&](const sf::Image& shot) { return menuShown(shot) || (!IsMessage(shot) && pilot.Locate(shot).has_value()); },
                    "the save's place"))
                break;
            if (menuShown(Shot())) return true;
            Press("Escape");
            if (PlayedGame::WaitFor(
                    [&] {
                        const sf::Image shot = Shot();
                        return menuShown(shot) || IsBattle(shot) || IsMessage(shot);
                    },
                    kOutcome) &&
                menuShown(Shot()))
                return true;
        }
        ADD_FAILURE() << "the game menu did not open over level 1" << (m_lostBattle ? " (a battle was lost)" : "")
                      << "; " << Seen("no-game-menu") << Tail();
        return false;
    }
    // A lost battle: the game-over screen, then the main menu.
    bool GameOver(const std::string& where) {
        std::cout << "the battle " << where << " was lost" << std::endl;
        SceneManagerGameOver over;
        if (!ExpectScreen("game-over", Reference(over))) return false;
        // A loaded run loses its save with the game over: no "continue".
        SceneManagerMainMenu menu;
        menu.GetMenu()->SetAvailableForOption(0, false);
        sf::Image first = Reference(menu);
        menu.GetMenu()->MoveDown();
        sf::Image second = Reference(menu);
        PressUntil("Return", [&](const sf::Image& shot) {
            return test::Likeness(shot, first) >= 0.995 || test::Likeness(shot, second) >= 0.995;
        });
        const bool a = PlayedGame::WaitFor(
            [&] {
                const sf::Image shot = Shot();
                return test::Likeness(shot, first) >= 0.995 || test::Likeness(shot, second) >= 0.995;
            },
            kScreen);
        const sf::Image shot = Shot("main-menu-after-game-over");
        std::cout << "screen main-menu-after-game-over: "
                  << std::max(test::Likeness(shot, first), test::Likeness(shot, second)) * 100
                  << "% of the pixels as expected" << std::endl;
        EXPECT_TRUE(a) << "no main menu after the game over; " << Seen("no-main-menu");
        EXPECT_FALSE(fs::exists(m_dir / "saves" / "save.data")) << "the loaded run kept its save";
        return a;
    }
    // A new journey from the main menu, wherever its choice stands.
    bool NewJourney(int number) {
        for (int i = 0; i < 3; ++i) Press("Up");
        Press("Down");
        SceneManagerChooseHero choice;
        const sf::Image expected = Reference(choice);
        PressUntil("Return", [&](const sf::Image& shot) { return test::Likeness(shot, expected) >= 0.995; });
        if (!ExpectScreen("hero-choice-" + std::to_string(number), expected)) return false;
        const std::size_t villages = Occurrences(m_game->Output(), "Finished Generation of village");
        Press("Return");
        if (!ExpectOutput("Finished Generation of village", villages + 1)) return false;
        // The party's bars differ with its heroes.
        return ExpectScreen("village-" + std::to_string(number), m_villageStart, number == 1 ? 0.99 : 0.95);
    }
    // Quits from the main menu ("quit", the last choice): status 0.
    int Quit() {
        for (int i = 0; i < 5; ++i) Press("Down");
        Press("Return");
        const int status = m_game->Process().WaitExit(kScreen);
        EXPECT_FALSE(fs::exists(m_dir / "crash.log")) << test::ReadFile(m_dir / "crash.log");
        m_direct.reset();
        return status;
    }


    std::unique_ptr<SceneManagerVillage> m_village;
    sf::Image m_villageStart;
    sf::Vector2i m_entrance;
    // Before its levels, which refer to it.
    std::unique_ptr<DungeonConfiguration> m_dungeon;
    std::unique_ptr<SceneManager> m_level1Scene;
    std::unique_ptr<SceneManager> m_level2Scene;
    SceneManagerDungeon* m_level1 = nullptr;
    SceneManagerDungeon* m_level2 = nullptr;
};

TEST_F(PlayThrough, ANewPlayerSavesOnALevelContinuesThereAndLosesToAGameOver) {
    m_player = "new-player";
    *m_controller->GetPersistentProgress() = PersistentProgress();
    StartAtTheMainMenu("main-menu");
    if (HasFatalFailure()) return;
    FirstParty(m_controller);
    LearnBattle();
    LearnRoute();

    // ==== A new player: a lone paladin, no money.
    ASSERT_TRUE(NewJourney(1));
    {
        Pilot villagePilot(*m_game, *m_village);
        ASSERT_TRUE(EnterDungeon(villagePilot, m_entrance));
    }
    ASSERT_TRUE(ExpectScreen("dungeon-1-level-1", Reference(*m_level1), 0.9));
    ASSERT_FALSE(fs::exists(m_dir / "saves" / "progress.data")) << "progress written before any was made";

    // ---- Save on level 1 from the game menu, quit, start again, continue.
    {
        std::optional<sf::Vector2f> before;
        {
            Pilot pilot(*m_game, *m_level1);
            before = pilot.Locate();
            ASSERT_TRUE(before) << "level 1 not found on the screen";
        }
        SceneManagerGameMenu gameMenu;
        // The money box shows the program's gold, so only the menu picture counts.
        const sf::FloatRect box = gameMenu.GetMenu()->GetParent()->getGlobalBoundingBox();
        const sf::IntRect menuPart(static_cast<int>(box.left), static_cast<int>(box.top),
                                   static_cast<int>(box.width), static_cast<int>(box.height));
        ASSERT_TRUE(MenuOverTheLevel(Reference(gameMenu), menuPart));
        ASSERT_TRUE(ExpectScreen("game-menu", Reference(gameMenu), 0.99, menuPart));
        // "save" is the last choice: a press too many stays on it.
        for (int i = 0; i < 5; ++i) Press("Down");
        Press("Return");
        ASSERT_TRUE(PlayedGame::WaitFor([&] { return fs::exists(m_dir / "saves" / "save.data"); }, kScreen))
            << "no save file; " << Seen("no-save")
            << Tail();
        // Its message takes accept after half a second on screen.
        EXPECT_TRUE(PlayedGame::WaitFor([&] { return IsMessage(Shot()); }, kScreen)) << "no message after the save";
        std::this_thread::sleep_for(milliseconds(700));
        Shot("saved-message");
        Press("Return");
        {
            SceneManagerMainMenu menu;
            menu.GetMenu()->SetAvailableForOption(0, true);
            menu.GetMenu()->MoveDown();
            ASSERT_TRUE(ExpectScreen("main-menu-after-save", Reference(menu)));
        }
        ASSERT_EQ(Quit(), 0) << "quitting from the main menu\n" << Tail();
        Start();
        if (HasFatalFailure()) return;
        {
            SceneManagerMainMenu menu;
            menu.GetMenu()->SetAvailableForOption(0, true);
            ASSERT_TRUE(ExpectScreen("main-menu-with-save", Reference(menu)));
        }
        // The save was made in the game menu, so the game goes on in it.
        const sf::Image loadedMenu = Reference(gameMenu);
        PressUntil("Return", [&](const sf::Image& shot) { return LikenessIn(shot, loadedMenu, menuPart) >= 0.99; });
        ASSERT_TRUE(ExpectScreen("game-menu-loaded", loadedMenu, 0.99, menuPart));
        Press("Escape");
        Pilot pilot(*m_game, *m_level1);
        const std::optional<sf::Vector2f> loaded = LocateOnTheLevel(pilot);
        ASSERT_TRUE(loaded) << "level 1 did not come back; " << Seen("no-level-1");
        Shot("dungeon-1-level-1-continued");
        std::cout << "hero on level 1 at " << loaded->x << ", " << loaded->y << " after loading; saved at "
                  << before->x << ", " << before->y << std::endl;
        EXPECT_NEAR(loaded->x, before->x, 2.f);
        EXPECT_NEAR(loaded->y, before->y, 2.f);
    }

    // ---- The chest, the stairs, level 2, the boss, the end: as far as the
    // lone hero comes. Past the end, dungeon 2 (its variant is rolled on
    // entering) waits for a group, which wins.
    bool ended = false;
    {
        Pilot pilot(*m_game, *m_level1);
        bool alive = OpenChest(pilot, *m_level1, "level-1") && DownTo(pilot, *m_level1, *m_level2, "level-1");
        if (alive) {
            Pilot pilot2(*m_game, *m_level2);
            alive = ToStairs(pilot2, *m_level2, "level-2");
        }
        ASSERT_TRUE(alive || m_lostBattle) << "the lone hero's walk failed without a lost battle";
        ended = alive;
    }
    if (ended) {
        // A first clear of dungeon 1: the next class, start money, cleared.
        std::optional<PersistentProgress> after;
        ASSERT_TRUE(PlayedGame::WaitFor(
            [&] { return (after = ReadProgress(m_dir / "saves" / "progress.data")).has_value(); }, kScreen));
        EXPECT_EQ(after->GetNrDungeonsCleared(), 1);
        EXPECT_EQ(after->GetStartMoney(), 100);
        EXPECT_TRUE(after->IsClassUnlocked(CharacterClass::Mage));
        Pilot villagePilot(*m_game, *m_village);
        ASSERT_TRUE(BackInVillage(villagePilot));
        const std::size_t made = Made();
        ASSERT_TRUE(EnterDungeon(villagePilot, m_entrance));
        ASSERT_TRUE(ExpectOutput(kLevelMade, made + 1));
        Shot("dungeon-2");
        // Its variant is rolled on entering, so there is no replica to walk
        // by: the hero roams until a group finds him.
        const char* const roam[] = {"Right", "Down", "Left", "Up"};
        const FrameBudget budget(*m_game, 180 * FrameBudget::kPerSecond);
        for (int step = 0; !m_lostBattle && budget.Left(); ++step) {
            const sf::Image shot = Shot();
            if (IsBattle(shot)) Fight("dungeon-2");
            else if (IsMessage(shot)) CloseMessages();
            else Hold(roam[(step / 2) % 4], 900);
        }
        ASSERT_TRUE(m_lostBattle) << "dungeon 2 was not lost; " << Seen("dungeon-2-not-lost") << Tail();
    }
    ASSERT_TRUE(GameOver(ended ? "in dungeon 2" : "of the lone hero"));
    ExpectAlive("after the game over");
    EXPECT_GE(m_skillsUsed, 1) << "no skill was used in any battle";
    ASSERT_EQ(Quit(), 0) << "quitting after the game over\n" << Tail();
}

TEST_F(PlayThrough, AReturningPlayerShopsOpensTheChestAndClearsDungeonOne) {
    m_player = "returning-player";
    // The battle menu as a lone hero's turn shows it: the same for any hero.
    *m_controller->GetPersistentProgress() = PersistentProgress();
    FirstParty(m_controller);
    LearnBattle();
    // ==== A returning player: a party of three and start money.
    const PersistentProgress returning = ReturningPlayer(m_controller, m_dir);
    ASSERT_EQ(ReadProgress(m_dir / "saves" / "progress.data"), std::optional<PersistentProgress>(returning));
    StartAtTheMainMenu("main-menu-returning");
    if (HasFatalFailure()) return;
    FirstParty(m_controller);
    LearnRoute();
    ASSERT_TRUE(NewJourney(1));
    // ---- A purchase in the armour shop (which then has nothing more) and
    // a night at the inn, the money in the game menu after each.
    VisitShops(*m_village, returning.GetStartMoney(), true);
    if (HasFatalFailure()) return;
    {
        Pilot villagePilot(*m_game, *m_village);
        ASSERT_TRUE(EnterDungeon(villagePilot, m_entrance));
    }
    ASSERT_TRUE(ExpectScreen("dungeon-1-level-1-returning", Reference(*m_level1), 0.9));
    m_lostBattle = false;
    {
        Pilot pilot(*m_game, *m_level1);
        ASSERT_TRUE(OpenChest(pilot, *m_level1, "level-1-returning"));
        ASSERT_TRUE(DownTo(pilot, *m_level1, *m_level2, "level-1-returning"));
    }
    ASSERT_TRUE(ExpectScreen("dungeon-1-level-2", Reference(*m_level2), 0.9));
    {
        Pilot pilot(*m_game, *m_level2);
        ASSERT_TRUE(ToStairs(pilot, *m_level2, "level-2-returning"));
    }
    // ---- The dungeon's end: a repeat clear of dungeon 1 unlocks the next
    // class and a hero joins; the rest of the progress stays.
    std::optional<PersistentProgress> after;
    ASSERT_TRUE(PlayedGame::WaitFor(
        [&] {
            after = ReadProgress(m_dir / "saves" / "progress.data");
            return after && after->IsClassUnlocked(CharacterClass::Cleric);
        },
        kScreen))
        << "the dungeon's end wrote no progress; " << Seen("no-progress")
        << Tail();
    Shot("dungeon-end");
    EXPECT_EQ(after->GetNrDungeonsCleared(), 1);
    EXPECT_EQ(after->GetStartMoney(), 100) << "a repeat clear gives no start money";
    EXPECT_EQ(after->GetStartMember(), 3);
    EXPECT_EQ(after->GetUnlockedClasses().size(), 3u);
    EXPECT_EQ(after->GetShopLevel(), returning.GetShopLevel());
    EXPECT_EQ(after->GetShopNrItems(), returning.GetShopNrItems());
    {
        Pilot villagePilot(*m_game, *m_village);
        ASSERT_TRUE(BackInVillage(villagePilot));
        Shot("village-after-dungeon");
    }
    ExpectAlive("after the dungeon's end");
}

}  // namespace
