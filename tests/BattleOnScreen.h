#pragma once
// Battles drawn into an off-screen target under a virtual display: a fixture
// base that hands the game controller a 640 x 480 render target, a frame by
// frame key driver and a fixed frame time, over a main menu and a map; and
// helpers for the pictures (saved in build*/screenshots/) and their pixels.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GameController.h"
#include "party/Party.h"
#include "scenes/SceneManagerGameOver.h"
#include "tests/KeyFrames.h"
#include "tests/PlainScene.h"

namespace test {

inline std::filesystem::path ScreenshotFolder() {
    return std::filesystem::path(RPG_TESTRUN_DIR).parent_path() / "screenshots";
}

// How many pixels of the rectangle differ between two pictures.
inline int Differences(const sf::Image& a, const sf::Image& b, sf::IntRect area) {
    int count = 0;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            if (a.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) !=
                b.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)))
                ++count;
    return count;
}

// How many pixels of the rectangle have exactly that colour.
inline int PixelsOfColour(const sf::Image& image, sf::IntRect area, sf::Color colour) {
    int count = 0;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            if (image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) == colour) ++count;
    return count;
}

// `Base` is ::testing::Test or a parameterised form of it.
template <typename Base>
class BattleOnScreen : public Base {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        m_controller = GameController::getInstance();
        ASSERT_TRUE(m_target.create(640, 480));
        m_controller->SetRenderTarget(&m_target);
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(1.f / 60.f);
        CloseAll();
        m_controller->setParty(Party());
        m_controller->SetGameOverSceneFactory([] { return new SceneManagerGameOver(); });
        m_controller->LoadSceneManager(new PlainScene(SceneManager::MainMenu));
        m_controller->LoadSceneManager(new PlainScene(SceneManager::Other));
        std::filesystem::create_directories(ScreenshotFolder());
    }
    void TearDown() override {
        if (!m_controller) return;
        CloseAll();
        m_controller->setParty(Party());
        m_controller->SetKeySource(nullptr);
        m_controller->SetRenderTarget(nullptr);
    }
    void CloseAll() {
        while (m_controller->GetSceneCount() > 0) m_controller->CloseActiveSceneManger();
    }
    Party* party() { return m_controller->getParty(); }
    bool OnStack(SceneManager* scene) const {
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            if (m_controller->GetSceneAt(i) == scene) return true;
        return false;
    }
    // One frame drawn into the off-screen target.
    void Tick() { m_keys.Frames(); }
    void Press(Configuration::Keys action) { m_keys.PressAction(action); }
    // The last frame drawn, also saved as <name>.png.
    sf::Image Screenshot(const std::string& name) {
        m_target.display();
        sf::Image image = m_target.getTexture().copyToImage();
        image.saveToFile((ScreenshotFolder() / (name + ".png")).string());
        return image;
    }

    GameController* m_controller = nullptr;
    sf::RenderTexture m_target;
    KeyFrames m_keys;
};

}  // namespace test
