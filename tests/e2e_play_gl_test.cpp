// The real program played from its main menu by real key events on an X
// server of its own, with its clock fixed so every layout is the same on
// every run. Each screen it reaches is checked against the same screen drawn
// here by the game's own code from the same seed (the test links the game),
// and the program's output lines; no "crash.log" may appear.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "core/FileConfig.h"
#include "core/GameController.h"
#include "party/Party.h"
#include "scenes/SceneManagerMainMenu.h"
#include "tests/support/PlayedGame.h"
#if __has_include("scenes/SceneManagerChooseHero.h")
#include "scenes/SceneManagerChooseHero.h"
#define RPG_E2E_HERO_CHOICE 1
#endif
#if __has_include("scenes/SceneManagerVillage.h")
#include "map/MapFillVillage.h"
#include "scenes/SceneManagerVillage.h"
#define RPG_E2E_VILLAGE 1
#endif

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test::PlayedGame;

// The clock every run of the play-through sees (a Tuesday in 2023).
constexpr long kFixedTime = 1700000000;
// A start under the sanitizers on a busy machine takes some seconds.
const milliseconds kStart(30000);
const milliseconds kScreen(10000);

class Texts : public FileConfig {};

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

class PlayThrough : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null"))
            GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display for the reference pictures";
        m_display = std::make_unique<test::PrivateDisplay>();
        ASSERT_FALSE(m_display->Name().empty()) << "no X server of its own";
        char pattern[] = "/tmp/rpg-play-XXXXXX";
        m_dir = mkdtemp(pattern);
        PlayedGame::PrepareFolder(m_dir);
        Texts texts;
        texts.LoadFromFile((m_dir / "data" / "localization_en.txt").string());
        m_title = texts.GetString("main.window.title");
        // The reference pictures: drawn here by the game's code into an
        // off-screen target, over a fresh party as the program has it.
        ASSERT_TRUE(m_reference.create(640, 480));
        m_controller = GameController::getInstance();
        m_controller->SetRenderTarget(&m_reference);
    }
    void TearDown() override {
        if (m_controller) m_controller->SetRenderTarget(nullptr);
        m_game.reset();
        if (!HasFailure()) {
            std::error_code ec;
            fs::remove_all(m_dir, ec);
        } else if (!m_dir.empty()) {
            std::cout << "the played folder stays for a look: " << m_dir << std::endl;
        }
    }

    // A scene drawn alone into the reference target.
    sf::Image Reference(SceneManager& scene) {
        m_reference.clear(sf::Color::Black);
        scene.Draw();
        m_reference.display();
        return m_reference.getTexture().copyToImage();
    }

    // Waits until the screen is like the reference (the same renderer draws
    // both, so a screen that came matches all but a few edge pixels, and a
    // changed word fails it); saves both pictures
    // under `name` and fails the step when it does not come.
    bool ExpectScreen(const std::string& name, const sf::Image& reference, double likeness = 0.995) {
        double best = 0.0;
        sf::Image last;
        const bool came = PlayedGame::WaitFor(
            [&] {
                last = m_game->Screenshot();
                best = std::max(best, test::Likeness(last, reference));
                return test::Likeness(last, reference) >= likeness;
            },
            kScreen);
        fs::create_directories(PlayedGame::kShots());
        last.saveToFile((PlayedGame::kShots() / ("play-" + name + ".png")).string());
        reference.saveToFile((PlayedGame::kShots() / ("play-" + name + "-expected.png")).string());
        std::cout << "screen " << name << ": " << best * 100 << "% of the pixels as expected" << std::endl;
        EXPECT_TRUE(came) << "the screen \"" << name << "\" did not come: at best " << best * 100
                          << "% of its pixels matched; see screenshots/play-" << name << ".png\n"
                          << m_game->Output();
        return came;
    }

    void Start() {
        m_game = std::make_unique<PlayedGame>(m_dir, m_display->Name(), kFixedTime);
        ASSERT_TRUE(PlayedGame::WaitFor([&] { return m_game->FindWindow(m_title); }, kStart))
            << "no window within " << kStart.count() / 1000 << " s\n"
            << m_game->Output();
    }

    std::unique_ptr<test::PrivateDisplay> m_display;
    fs::path m_dir;
    std::string m_title;
    sf::RenderTexture m_reference;
    GameController* m_controller = nullptr;
    std::unique_ptr<PlayedGame> m_game;
};

TEST_F(PlayThrough, NewJourneyFromTheMainMenu) {
    // What the program shows first: the main menu without a save to continue.
    m_controller->setParty(Party());
    SceneManagerMainMenu menu;
    const sf::Image mainMenu = Reference(menu);
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ExpectScreen("main-menu", mainMenu));

    // Down to "start", accept: the hero choice with the paladin selected.
    m_game->Press("Down");
    m_game->Press("Return");
#ifdef RPG_E2E_HERO_CHOICE
    m_controller->setParty(Party());
    SceneManagerChooseHero choice;
    ASSERT_TRUE(ExpectScreen("hero-choice", Reference(choice)));

    // Accept the paladin: the village of the fixed seed, the hero on its start.
    m_game->Press("Return");
#ifdef RPG_E2E_VILLAGE
    ASSERT_TRUE(PlayedGame::WaitFor(
        [&] { return m_game->Output().find("Finished Generation of village") != std::string::npos; }, kScreen))
        << m_game->Output();
    {
        SceneManagerVillage village(30, 20, static_cast<unsigned int>(kFixedTime), new MapFillVillage());
        // The party's bars differ (the hero is the program's own), the rest not.
        ASSERT_TRUE(ExpectScreen("village", Reference(village), 0.9));
    }
#endif
#else
    GTEST_SKIP() << "the hero choice is not in the game yet: the play-through ends at the main menu";
#endif

    EXPECT_TRUE(m_game->Running()) << m_game->Output();
    EXPECT_FALSE(fs::exists(m_dir / "crash.log")) << test::ReadFile(m_dir / "crash.log");
}

}  // namespace
