#pragma once
// Drives the game controller frame by frame with a fake keyboard: an action
// pressed for one frame, then released. A press right after another first
// lets a frame pass with every key up, so the controller sees a new press.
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
    void PressAction(Configuration::Keys action) {
        GameController* controller = GameController::getInstance();
        if (!m_keysUp) controller->Tick();
        Press(Configuration::GetInstance()->GetDefaultKey(action));
        controller->Tick();
        ReleaseAll();
        m_keysUp = false;
    }

private:
    bool m_keysUp = true;
};

}  // namespace test
