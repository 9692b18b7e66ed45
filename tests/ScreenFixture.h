#pragma once
// A fixture for the screens drawn under the test run's X server: the game
// controller draws into an off-screen target and reads a fake keyboard, the
// party starts empty and a main menu stand-in and a map stand-in lie below
// the screen under test. Pictures go to build*/screenshots/.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GameController.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "tests/KeyFrames.h"
#include "tests/PlainScene.h"

namespace test {

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        m_controller = GameController::getInstance();
        ASSERT_TRUE(m_target.create(640, 480));
        m_controller->SetRenderTarget(&m_target);
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(1.f / 60.f);
        m_controller->setParty(Party());
    }
    void TearDown() override {
        if (!m_controller) return;
        while (m_controller->GetSceneCount() > 0) m_controller->CloseActiveSceneManger();
        m_controller->setParty(Party());
        m_controller->SetKeySource(nullptr);
        m_controller->SetRenderTarget(nullptr);
    }
    // The two scenes below the screens: the bottom and a map.
    void PushStandIns() {
        m_controller->LoadSceneManager(new PlainScene(SceneManager::MainMenu));
        m_controller->LoadSceneManager(new PlainScene(SceneManager::Village));
    }

    Party* party() { return m_controller->getParty(); }
    PartyMember* AddHero(const std::string& name, int speed = 5, TextureList::TextureFiles sprite = TextureList::Paladin) {
        auto* hero = new PartyMember();
        hero->SetName(name);
        hero->SetTeamId(0);
        hero->SetBattleSprite(sprite);
        hero->InitAllAttributes(30, 20, 5, 5, 5, 5, speed);
        party()->AddPartyMember(hero);
        return hero;
    }
    void Press(Configuration::Keys action) { m_keys.PressAction(action); }
    bool OnStack(SceneManager* scene) const {
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            if (m_controller->GetSceneAt(i) == scene) return true;
        return false;
    }
    // One more frame drawn, saved under the name.
    void Shoot(const std::string& name) {
        m_keys.Frames();
        m_target.display();
        const std::filesystem::path folder = std::filesystem::path(RPG_TESTRUN_DIR).parent_path() / "screenshots";
        std::filesystem::create_directories(folder);
        m_target.getTexture().copyToImage().saveToFile((folder / name).string());
    }

    GameController* m_controller = nullptr;
    sf::RenderTexture m_target;
    KeyFrames m_keys;
};

}  // namespace test
