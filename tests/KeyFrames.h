#pragma once
// Drives the game controller frame by frame with a fake keyboard: an action
// pressed for one frame, then released. A press right after another first
// lets a frame pass with every key up, so the controller sees a new press.
#include <SFML/Window/Event.hpp>

#include "core/Configuration.h"
#include "game/GameController.h"
#include "tests/FakeKeySource.h"

namespace test {

class KeyFrames : public FakeKeySource {
public:
    void Frames(int frames = 1) {
        for (int i = 0; i < frames; ++i) GameController::getInstance()->Tick();
        m_keysUp = true;
    }
    // The key's events reach the controller as the main loop hands them on:
    // the press before the tick that sees the key down, the release after.
    void PressAction(Configuration::Keys action) {
        GameController* controller = GameController::getInstance();
        if (!m_keysUp) controller->Tick();
        const sf::Keyboard::Key key = Configuration::GetInstance()->GetDefaultKey(action);
        Press(key);
        Event(sf::Event::KeyPressed, key);
        controller->Tick();
        ReleaseAll();
        Event(sf::Event::KeyReleased, key);
        m_keysUp = false;
    }
    static void Event(sf::Event::EventType type, sf::Keyboard::Key key) {
        sf::Event event;
        event.type = type;
        event.key = sf::Event::KeyEvent{key, false, false, false, false};
        GameController::getInstance()->HandleWindowEvent(event);
    }

private:
    bool m_keysUp = true;
};

}  // namespace test
