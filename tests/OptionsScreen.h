// The options screen over a main menu, driven by a fake keyboard at a fixed
// frame time, with the config file it writes read back as it is stored.
#pragma once

#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdlib>

#include "core/Configuration.h"
#include "core/FileConfig.h"
#include "game/GameController.h"
#include "scenes/SceneManagerOptions.h"
#include "tests/ControllerReset.h"
#include "tests/KeyFrames.h"
#include "tests/PlainScene.h"
#include "tests/TestSupport.h"

namespace test {

class StoredConfig : public FileConfig {
public:
    StoredConfig() { LoadFromFile("data/config.txt"); }
};

class OptionsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        m_controller = GameController::getInstance();
        Configuration::GetInstance()->Reload();
        ASSERT_TRUE(m_target.create(640, 480));
        m_controller->SetRenderTarget(&m_target);
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(1.f / 60.f);
        m_controller->LoadSceneManager(new PlainScene(SceneManager::MainMenu));
        m_options = new SceneManagerOptions();
        m_controller->LoadSceneManager(m_options);
    }
    void TearDown() override {
        if (!m_controller) return;
        CloseAllScenes(m_controller);
        m_controller->SetKeySource(nullptr);
        m_controller->SetRenderTarget(nullptr);
    }

    ScratchDir m_scratch;
    GameController* m_controller = nullptr;
    sf::RenderTexture m_target;
    KeyFrames m_keys;
    SceneManagerOptions* m_options = nullptr;
};

}  // namespace test
