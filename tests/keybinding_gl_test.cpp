// The wait for a new key on the options screen takes a press once. The key
// test reads the keyboard as it is at the tick, while the window's events of
// that press come when the main loop polls them: before the tick of the same
// frame, in the next frame, or later still. The press that chose the row must
// never come back as the new key, whichever way that falls, and the next
// press, of any key, is the binding.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "core/FileConfig.h"
#include "game/GameController.h"
#include "presentation/MenuNode.h"
#include "scenes/SceneManagerOptions.h"
#include "tests/ControllerReset.h"
#include "tests/KeyFrames.h"
#include "tests/OptionsScreen.h"
#include "tests/PlainScene.h"
#include "tests/TestSupport.h"

namespace {

using K = Configuration::Keys;
using Key = sf::Keyboard::Key;

// One step of the window around a key: the key going down or up on the
// keyboard, the window's event of it reaching the main loop, or a tick.
enum class Step { Down, Up, PressEvent, ReleaseEvent, Tick, FocusLost, FocusGained };

class KeyBindingWait : public test::OptionsScreen {
protected:
    void Run(Key key, const std::vector<Step>& steps) {
        for (Step step : steps) {
            switch (step) {
                case Step::Down: m_keys.Press(key); break;
                case Step::Up: m_keys.Release(key); break;
                case Step::PressEvent: test::KeyFrames::Event(sf::Event::KeyPressed, key); break;
                case Step::ReleaseEvent: test::KeyFrames::Event(sf::Event::KeyReleased, key); break;
                case Step::Tick: m_controller->Tick(); break;
                case Step::FocusLost: test::KeyFrames::Event(sf::Event::LostFocus, key); break;
                case Step::FocusGained: test::KeyFrames::Event(sf::Event::GainedFocus, key); break;
            }
        }
    }
    // A press whose events come before the tick that sees it, and a frame
    // with the key up after it.
    void Hit(Key key) {
        Run(key, {Step::Down, Step::PressEvent, Step::Tick, Step::Up, Step::ReleaseEvent, Step::Tick});
    }
    std::string AcceptRow() const { return m_options->GetKeyBindingsMenu()->GetOption(K::Accept)->GetValue(); }
};

TEST_F(KeyBindingWait, ThePressThatOpensTheAcceptRowIsNotTakenAsItsNewKey) {
    using S = Step;
    struct Case {
        const char* order;
        std::vector<Step> opening;  // Return, from the row selected to the wait open
        Key next;                   // the key pressed after it
    };
    const std::vector<Case> cases = {
        {"its event before the tick", {S::Down, S::PressEvent, S::Tick, S::Up, S::ReleaseEvent, S::Tick}, Key::K},
        {"down between the events and the tick, its event next frame while held",
         {S::Down, S::Tick, S::PressEvent, S::Tick, S::Up, S::ReleaseEvent, S::Tick},
         Key::K},
        {"down between the events and the tick, up before its events in the next frame",
         {S::Down, S::Tick, S::Up, S::PressEvent, S::ReleaseEvent, S::Tick},
         Key::K},
        {"its events two frames late",
         {S::Down, S::Tick, S::Tick, S::PressEvent, S::Tick, S::Up, S::Tick, S::ReleaseEvent, S::Tick},
         Key::K},
        {"held with the window's repeats",
         {S::Down, S::PressEvent, S::Tick, S::PressEvent, S::Tick, S::PressEvent, S::Tick, S::Up, S::ReleaseEvent,
          S::Tick},
         Key::K},
        // A second press of the very key is a new press: the wait takes it.
        {"its event next frame, then Return again",
         {S::Down, S::Tick, S::PressEvent, S::Tick, S::Up, S::ReleaseEvent, S::Tick},
         Key::Return},
        {"up before its events, then Return again", {S::Down, S::Tick, S::Up, S::PressEvent, S::ReleaseEvent, S::Tick},
         Key::Return},
        // Released while another window had the keyboard: no release event.
        {"up while the window had no focus, then Return again",
         {S::Down, S::PressEvent, S::Tick, S::FocusLost, S::Up, S::Tick, S::FocusGained, S::Tick},
         Key::Return},
    };
    Configuration* config = Configuration::GetInstance();
    Hit(Key::Return);  // key bindings
    ASSERT_NE(m_options->GetKeyBindingsMenu(), nullptr);
    for (int i = 0; i < static_cast<int>(K::Accept); ++i) Hit(Key::Down);
    ASSERT_EQ(m_options->GetKeyBindingsMenu()->GetSelected(), static_cast<int>(K::Accept));
    for (const Case& c : cases) {
        const std::string before = test::ReadFile("data/config.txt");
        Run(Key::Return, c.opening);
        EXPECT_TRUE(m_options->IsWaitingForKey()) << c.order;
        EXPECT_EQ(AcceptRow(), "_") << c.order;
        EXPECT_EQ(test::ReadFile("data/config.txt"), before) << c.order << ": a binding was written";

        Hit(c.next);
        EXPECT_FALSE(m_options->IsWaitingForKey()) << c.order << ": the next press was not taken";
        EXPECT_EQ(AcceptRow(), config->KeyToString(c.next)) << c.order;
        EXPECT_EQ(config->GetKey(K::Accept), c.next) << c.order;
        EXPECT_EQ(test::StoredConfig().GetString("accept"), std::to_string(static_cast<int>(c.next))) << c.order;
        EXPECT_EQ(m_options->GetKeyBindingsMenu()->GetSelected(), static_cast<int>(K::Accept))
            << c.order << ": the row stays chosen";
        // Back to Return for the next case, by the row again.
        if (c.next != Key::Return) {
            Hit(Key::Return);
            ASSERT_TRUE(m_options->IsWaitingForKey()) << c.order;
            Hit(Key::Return);
            ASSERT_EQ(config->GetKey(K::Accept), Key::Return) << c.order;
        }
    }
}

}  // namespace
