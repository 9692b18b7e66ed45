#pragma once
// A fixture for battles on screen under a virtual display: the game
// controller draws into a 640 x 480 off-screen target, reads a fake keyboard
// frame by frame at a fixed frame time, and starts above a main menu and a
// map; battles pushed in one call, and whether a scene is still on the
// stack; pictures go to build*/screenshots/, with pixel counts to check them.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "game/GameController.h"
#include "party/Party.h"
#include "presentation/MenuNode.h"
#include "scenes/SceneManagerBattle.h"
#include "tests/ControllerReset.h"
#include "tests/KeyFrames.h"
#include "tests/PlainScene.h"
#include "tests/Pixels.h"
#include "tests/TestSupport.h"

namespace test {

// How many pixels of the rectangle have exactly that colour.
inline int PixelsOfColour(const sf::Image& image, sf::IntRect area, sf::Color colour) {
    int count = 0;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            if (image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) == colour) ++count;
    return count;
}

class BattleScreen : public ::testing::Test {
protected:
    using K = Configuration::Keys;

    static std::filesystem::path ScreenshotDir() { return ScreenshotFolder(); }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        m_controller = GameController::getInstance();
        ASSERT_TRUE(m_target.create(640, 480));
        m_controller->SetRenderTarget(&m_target);
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(1.f / 60.f);
        test::ClearScenesAndParty(m_controller);
        m_controller->LoadSceneManager(new PlainScene(SceneManager::MainMenu));
        m_controller->LoadSceneManager(new PlainScene(SceneManager::Other));
        std::filesystem::create_directories(ScreenshotDir());
    }
    void TearDown() override {
        if (!m_controller) return;
        test::ClearScenesAndParty(m_controller);
        m_controller->SetKeySource(nullptr);
        m_controller->SetRenderTarget(nullptr);
    }
    void CloseAll() {
        test::CloseAllScenes(m_controller);
    }
    Party* party() { return m_controller->getParty(); }
    // Frames drawn into the off-screen target.
    void Tick(int frames = 1) { m_keys.Frames(frames); }
    void Press(K action) { m_keys.PressAction(action); }
    // Pushes a battle against the enemies; the controller owns it from now on.
    SceneManagerBattle* PushBattle(const std::vector<Entity*>& enemies) {
        auto* battle = new SceneManagerBattle();
        for (Entity* enemy : enemies) battle->AddEnemy(enemy);
        m_controller->LoadSceneManager(battle);
        return battle;
    }
    bool OnStack(SceneManager* scene) const {
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            if (m_controller->GetSceneAt(i) == scene) return true;
        return false;
    }
    // Plays the battle with the accept key (attack, the first target) until
    // it leaves the stack, for at most that many frames.
    void FightByAccept(SceneManagerBattle* battle, int frames) {
        for (int frame = 0; frame < frames && OnStack(battle); ++frame) {
            Entity* actor = battle->GetActor();
            const bool heroTurn = actor && actor->GetControllType() == 1 && !battle->IsTurnFinished();
            if (battle->IsWaitingForTarget() || (heroTurn && battle->GetMenu()->IsVisible()))
                Press(K::Accept);
            else
                Tick();
        }
    }
    sf::Image Screenshot(const std::string& name) {
        m_target.display();
        sf::Image image = m_target.getTexture().copyToImage();
        image.saveToFile((ScreenshotDir() / (name + ".png")).string());
        return image;
    }

    GameController* m_controller = nullptr;
    sf::RenderTexture m_target;
    KeyFrames m_keys;
};

}  // namespace test
