// The options screen under the test run's X server: rebinding with its
// refusal rules (a key another action has bound or as default, the cancel key
// as a mere candidate, the completing key not acting until released), the
// volumes in steps of 10 with their bars, every change in "data/config.txt",
// and the real program rebinding a key and using it after a restart.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Configuration.h"
#include "core/FileConfig.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/MusicController.h"
#include "core/SoundController.h"
#include "presentation/MenuNode.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerOptions.h"
#include "tests/ControllerReset.h"
#include "tests/GameProcess.h"
#include "tests/KeyFrames.h"
#include "tests/OptionsScreen.h"
#include "tests/PlainScene.h"
#include "tests/Pixels.h"
#include "tests/played/MenuDrive.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using K = Configuration::Keys;
using Key = sf::Keyboard::Key;

class OptionsTest : public test::OptionsScreen {
protected:
    void Press(K action) { m_keys.PressAction(action); }
    // A key as the main loop sees it: down with its press event, then up
    // with its release event.
    void PressKey(Key key) {
        m_keys.Frames();
        m_keys.Press(key);
        test::KeyFrames::Event(sf::Event::KeyPressed, key);
        m_keys.Frames();
        m_keys.ReleaseAll();
        test::KeyFrames::Event(sf::Event::KeyReleased, key);
        m_keys.Frames();
    }
    // Opens the key bindings and waits for a key for the action.
    void StartRebinding(K action) {
        Press(K::Accept);
        ASSERT_NE(m_options->GetKeyBindingsMenu(), nullptr);
        for (int i = 0; i < static_cast<int>(action); ++i) Press(K::MoveDown);
        Press(K::Accept);
        ASSERT_TRUE(m_options->IsWaitingForKey());
        ASSERT_EQ(Row(action), "_");
    }
    std::string Row(K action) const { return m_options->GetKeyBindingsMenu()->GetOption(action)->GetValue(); }
    void Shoot(const std::string& name) {
        m_target.display();
        m_target.getTexture().copyToImage().saveToFile((test::ScreenshotFolder() / name).string());
    }
};

TEST_F(OptionsTest, KeyRowsShowTheBoundKeysAndAUsedKeyIsRefusedUntilAFreeOne) {
    Press(K::Accept);
    MenuNode* keys = m_options->GetKeyBindingsMenu();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetNrOptions(), 8);
    Localization* texts = Localization::GetInstance();
    EXPECT_EQ(keys->GetOption(K::MoveUp)->GetName(), texts->GetLocalization("menu.keyBindings.move_up"));
    EXPECT_EQ(keys->GetOption(K::MoveUp)->GetValue(), texts->GetLocalization("menu.keyBindings.73"));
    EXPECT_EQ(keys->GetOption(K::Action)->GetValue(), "E");
    Shoot("options-keys.png");
    Press(K::Cancel);

    // Accept gets K bound; its default Return stays its own as well.
    StartRebinding(K::Accept);
    PressKey(Key::K);
    EXPECT_FALSE(m_options->IsWaitingForKey());
    Press(K::Cancel);
    m_keys.Frames(2);

    StartRebinding(K::MoveUp);
    struct Refused {
        Key key;
        const char* why;
    };
    const Refused refused[] = {{Key::K, "accept's bound key"},
                               {Key::Return, "accept's default key"},
                               {Key::E, "action's bound and default key"},
                               {Key::Down, "move_down's key"}};
    for (const Refused& r : refused) {
        PressKey(r.key);
        EXPECT_TRUE(m_options->IsWaitingForKey()) << r.why;
        EXPECT_EQ(Row(K::MoveUp), "_") << r.why;
        EXPECT_EQ(Configuration::GetInstance()->GetKey(K::MoveUp), Key::Up) << r.why;
    }
    PressKey(Key::W);
    EXPECT_FALSE(m_options->IsWaitingForKey());
    EXPECT_EQ(Row(K::MoveUp), "W");
    EXPECT_EQ(Configuration::GetInstance()->GetKey(K::MoveUp), Key::W);
    test::StoredConfig stored;
    EXPECT_EQ(stored.GetString("move_up"), std::to_string(static_cast<int>(Key::W)));
    EXPECT_EQ(stored.GetString("accept"), std::to_string(static_cast<int>(Key::K)));
}

TEST_F(OptionsTest, TheCancelKeyIsOnlyACandidateWhileAKeyIsAwaited) {
    StartRebinding(K::Minimap);
    PressKey(Key::Escape);
    EXPECT_FALSE(m_options->IsFinished());
    EXPECT_TRUE(m_options->GetKeyBindingsMenu()->IsVisible()) << "the submenu stays open";
    EXPECT_TRUE(m_options->IsWaitingForKey()) << "cancel's own key is refused";
    EXPECT_EQ(m_controller->GetActiveSceneManager(), m_options);

    // The cancel action itself may take Escape back, or a free key.
    PressKey(Key::M);  // minimap's own key: no other action uses it
    EXPECT_FALSE(m_options->IsWaitingForKey());
    m_keys.Frames(2);
    Press(K::MoveUp);  // to "cancel"
    Press(K::Accept);
    ASSERT_TRUE(m_options->IsWaitingForKey());
    PressKey(Key::Q);
    EXPECT_EQ(Configuration::GetInstance()->GetKey(K::Cancel), Key::Q);
    Press(K::Cancel);  // Escape, the default, still cancels
    EXPECT_FALSE(m_options->GetKeyBindingsMenu()->IsVisible());
}

TEST_F(OptionsTest, TheCompletingKeyDoesNotActUntilReleased) {
    StartRebinding(K::MoveDown);
    MenuNode* keys = m_options->GetKeyBindingsMenu();
    const int row = keys->GetSelected();
    // S completes the binding and stays held for many frames.
    m_keys.Press(Key::S);
    Configuration::GetInstance()->SetLastKeyPressed(Key::S);
    m_keys.Frames(10);
    EXPECT_FALSE(m_options->IsWaitingForKey());
    EXPECT_EQ(Row(K::MoveDown), "S");
    EXPECT_EQ(keys->GetSelected(), row) << "the held key moved the selection";
    m_keys.ReleaseAll();
    m_keys.Frames();
    m_keys.Press(Key::S);
    m_keys.Frames();
    m_keys.ReleaseAll();
    EXPECT_EQ(keys->GetSelected(), row + 1) << "a new press of S is move_down";
}

TEST_F(OptionsTest, VolumesStepByTenWithinTheirRangeAndTheirBarsFollow) {
    struct Case {
        bool music;
        float start;
        K key;
        int presses;
        float expected;
    };
    const Case cases[] = {{true, 100.f, K::MoveRight, 1, 100.f}, {true, 0.f, K::MoveLeft, 1, 0.f},
                          {true, 50.f, K::MoveLeft, 3, 20.f},    {true, 95.f, K::MoveRight, 1, 100.f},
                          {false, 100.f, K::MoveRight, 2, 100.f}, {false, 0.f, K::MoveLeft, 1, 0.f},
                          {false, 50.f, K::MoveLeft, 3, 20.f},    {false, 30.f, K::MoveRight, 2, 50.f}};
    Press(K::MoveDown);
    for (const Case& c : cases) {
        MusicController::GetInstance()->SetVolume(c.start);
        SoundController::GetInstance()->SetVolume(c.start);
        Press(K::Accept);  // opens the sound submenu anew, bars from the volumes
        MenuNode* sound = m_options->GetSoundMenu();
        ASSERT_NE(sound, nullptr);
        if (!c.music) Press(K::MoveDown);
        Press(K::Accept);
        ASSERT_TRUE(c.music ? m_options->IsAdjustingMusic() : m_options->IsAdjustingSound());
        for (int i = 0; i < c.presses; ++i) Press(c.key);
        const float volume =
            c.music ? MusicController::GetInstance()->GetVolume() : SoundController::GetInstance()->GetVolume();
        sf::RectangleShape* bar = c.music ? m_options->GetMusicBar() : m_options->GetSfxBar();
        EXPECT_FLOAT_EQ(volume, c.expected) << c.music << " from " << c.start;
        EXPECT_FLOAT_EQ(bar->getSize().x, c.expected) << "a full bar is 100 wide";
        EXPECT_FLOAT_EQ(bar->getSize().y, 20.f);
        if (c.expected != c.start) {
            test::StoredConfig stored;
            float written = -1.f;
            ASSERT_TRUE(ParseFloat(stored.GetString(c.music ? "music_volume" : "sfx_volume"), written));
            EXPECT_FLOAT_EQ(written, c.expected);
        }
        if (c.music && c.start == 50.f) Shoot("options-sound.png");
        Press(c.music ? K::Accept : K::Cancel);  // ends adjusting only
        EXPECT_FALSE(m_options->IsAdjustingMusic() || m_options->IsAdjustingSound());
        EXPECT_TRUE(sound->IsVisible()) << "the sound submenu stays open";
        EXPECT_FALSE(m_options->IsFinished());
        Press(K::Cancel);
        EXPECT_FALSE(sound->IsVisible());
    }
    Press(K::Cancel);
    EXPECT_EQ(m_controller->GetSceneCount(), 1u) << "cancel on the options menu closes the screen";
}

TEST_F(OptionsTest, TheCloseOptionEndsTheScreenAndTheMainMenuOpensIt) {
    Press(K::MoveDown);
    Press(K::MoveDown);
    Shoot("options.png");
    Press(K::Accept);
    EXPECT_EQ(m_controller->GetSceneCount(), 1u) << "closed and removed in the same frame";
    MenuFunctions::Options();
    EXPECT_NE(dynamic_cast<SceneManagerOptions*>(m_controller->GetActiveSceneManager()), nullptr);
}

// ------------------------------------------------------- the real program

// Rebinds move_down to S in the options of the main menu, starts the
// program again and reaches the quit option with S alone. The program runs
// on an X server of its own, so the keys reach no other test's window; each
// key is held until the game's frames have seen it down and then up, and
// each run ends by the main menu's quit, with the program's leak check.
TEST(OptionsProgram, AKeyBoundInTheOptionsWorksAfterARestart) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    if (!test::PlayedGame::MissingTools().empty()) GTEST_SKIP() << test::PlayedGame::MissingTools();
    std::string title;
    const fs::path dir = test::PlayedGame::MakeFolder("/tmp/rpg-rebind-XXXXXX", title);
    test::MenuDrive drive(dir);
    // Options, key bindings, move_down, then S: the binding is written at
    // once, before anything else is done.
    ASSERT_TRUE(drive.Start(title));
    for (const char* key : {"Down", "Down", "Return", "Return", "Down", "Return", "s"}) drive.Press(key);
    const auto bound = [&] {
        return test::ReadFile(dir / "data/config.txt").find("move_down = 18\n") != std::string::npos;
    };
    EXPECT_TRUE(test::PlayedGame::WaitFor(bound, test::MenuDrive::kWait))
        << test::ReadFile(dir / "data/config.txt");
    // Back out of the bindings and the options to the main menu, and down
    // to its last row, quit, by the Down key.
    drive.Press("Escape");
    drive.Press("Escape");
    sf::Image menu, quitRow;
    ASSERT_TRUE(drive.Settled([](const sf::Image&) { return true; }, menu));
    for (int i = 0; i < 5; ++i) drive.Press("Down");
    ASSERT_TRUE(drive.SettledOtherThan(menu, quitRow)) << "Down moved nothing in the main menu";
    drive.Press("Return");
    ASSERT_EQ(drive.Game().Process().WaitExit(test::MenuDrive::kWait), 0) << drive.Tail();
    EXPECT_NE(test::ReadFile(dir / "data/config.txt").find("move_down = 18\n"), std::string::npos)
        << test::ReadFile(dir / "data/config.txt");

    // Restarted: S moves down as well as Down (the menu stops at its last
    // option, quit), so the menu shows the quit row chosen as Down left it,
    // and Return ends the program, only if S works.
    sf::Image start, moved;
    ASSERT_TRUE(drive.Start(title, &start));
    for (int i = 0; i < 6; ++i) drive.Press("s");
    EXPECT_TRUE(drive.SettledOtherThan(start, moved)) << "S moved nothing after the restart";
    EXPECT_EQ(test::Differences(moved, quitRow), 0) << "S did not reach the quit row as Down did";
    moved.saveToFile((test::ScreenshotFolder() / "options_program_quit_row_by_s.png").string());
    drive.Press("Return");
    EXPECT_EQ(drive.Game().Process().WaitExit(test::MenuDrive::kWait), 0) << drive.Tail();
    EXPECT_FALSE(fs::exists(dir / "crash.log")) << test::ReadFile(dir / "crash.log");
}

}  // namespace
