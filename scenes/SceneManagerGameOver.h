#pragma once
// The full-window game-over picture, pushed by the game controller when every
// hero has died. It closes on accept only.
#include "scenes/SceneManager.h"

class SceneManagerGameOver : public SceneManager {
public:
    SceneManagerGameOver();
    ~SceneManagerGameOver() override = default;

    void Tick() override;
    bool IsFinished() override { return m_finished; }
    bool IsTransparent() override { return false; }
    bool PausesSceneManagerBelow() override { return true; }
    SceneManagerType GetType() override { return Other; }

private:
    bool m_finished = false;
};
