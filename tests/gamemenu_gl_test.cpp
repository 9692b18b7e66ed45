// The game menu over a walkable map under the test run's X server: cancel on
// the map opens it (and the same press never closes it), the money line, the
// screens its entries open, and saving, which confirms and then quits down
// to the main menu with continue enabled; with pictures of every screen
// opened from the map in build*/screenshots/.
#include <gtest/gtest.h>

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerEquipment.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerMoveable.h"
#include "scenes/SceneManagerOptions.h"
#include "scenes/SceneManagerStatus.h"
#include "tests/ScreenFixture.h"
#include "tests/TestSupport.h"

// The save file's own code; until it is in the build, saving only confirms.
#if __has_include("game/SaveGame.h")
#define RPG_TEST_SAVING 1
#else
// At 0 the checks on the save file and on the continue entry are left out, and the rest of the
// saving test runs unchanged.
#define RPG_TEST_SAVING 0
#endif

namespace {

namespace fs = std::filesystem;
using K = Configuration::Keys;

// Scenes are stacked in order: the main menu, then the map, with the game menu on top once it
// opens, which makes three scenes.
class GameMenuTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Without a controller from the base fixture there is nothing to build, so the setup stops
        // here.
        if (!m_controller) return;
        CloseAll();  // a real main menu and map instead of the stand-ins
        // Removing the save file first means that a file found after saving was written by this
        // test; TearDown removes it again.
        fs::remove(Configuration::GetInstance()->GetSaveFilePath());
        AddHero("Ann", 5, TextureList::Mage);
        AddHero("Bob", 5, TextureList::Mage);
        // The 1234 is the amount that the money line test looks for.
        party()->AddMoney(1234);

        // The main menu is loaded before the map, so quitting down from the map must end on this
        // main menu.
        m_mainMenu = new SceneManagerMainMenu();
        m_controller->LoadSceneManager(m_mainMenu);
        // A small walled room, the hero in its middle.
        const int width = 20, height = 15;
        m_map = std::make_shared<SceneManagerMoveable>(width, height);
        Map& map = m_map->GetMap();
        // Tile type 0 collides and lines the border; type 1 fills the inside of the 20 by 15 room.
        map.AddCollidingType(0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                map.SetTileToType(x, y, x == 0 || y == 0 || x == width - 1 || y == height - 1 ? 0 : 1);
        m_map->SetTileColors({sf::Color::White, sf::Color::Black});
        // 320, 240 is the middle of the room, away from every wall.
        m_map->GetHero()->setPosition(320.f, 240.f);
        m_controller->LoadSceneManager(m_map);
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        fs::remove(Configuration::GetInstance()->GetSaveFilePath());
    }
    // A single cancel press on the map; the result is the top scene if it is a game menu and
    // nullptr otherwise.
    SceneManagerGameMenu* OpenFromMap() {
        m_keys.PressAction(K::Cancel);
        return dynamic_cast<SceneManagerGameMenu*>(m_controller->GetActiveSceneManager());
    }

    // Made before SetUp, so every singleton made there reads and writes it.
    test::ScratchDir m_scratch;
    SceneManagerMainMenu* m_mainMenu = nullptr;
    std::shared_ptr<SceneManagerMoveable> m_map;
};

TEST_F(GameMenuTest, CancelOnTheMapOpensItAndOnlyANewPressClosesIt) {
    m_keys.Press(Configuration::GetInstance()->GetDefaultKey(K::Cancel));
    // The key stays down for 20 frames, and the menu must neither close nor open a second time
    // while it is held.
    m_keys.Frames(20);  // held: the press that opened it is used up
    auto* menu = dynamic_cast<SceneManagerGameMenu*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(menu, nullptr);
    // The main menu, the map and one game menu make three scenes.
    EXPECT_EQ(m_controller->GetSceneCount(), 3u) << "one menu only";
    EXPECT_TRUE(menu->IsTransparent());
    EXPECT_EQ(menu->GetType(), SceneManager::Menu);
    // Releasing the key does not close the menu; only the separate press below does, which brings
    // the map back on top.
    m_keys.ReleaseAll();
    m_keys.Frames();
    EXPECT_EQ(m_controller->GetActiveSceneManager(), menu);
    m_keys.PressAction(K::Cancel);
    EXPECT_EQ(m_controller->GetActiveSceneManager(), m_map.get());
}

TEST_F(GameMenuTest, TheMoneyLineShowsTheAmountInABoxAndTheEntriesAreInOrder) {
    SceneManagerGameMenu* menu = OpenFromMap();
    ASSERT_NE(menu, nullptr);
    Localization* texts = Localization::GetInstance();
    std::vector<std::string> money{"1234"};
    // The line is the "menu.money" text with the amount filled in.
    EXPECT_EQ(menu->GetMoneyText()->GetText(), texts->GetLocalizationWithStrings("menu.money", &money));
    EXPECT_NE(menu->GetMoneyText()->GetText().find("1234"), std::string::npos);
    const sf::FloatRect text = menu->GetMoneyText()->getBoundingBox();
    auto* box = dynamic_cast<sf::RectangleShape*>(menu->GetMoneyBox()->GetDrawable());
    ASSERT_NE(box, nullptr);
    // The box is 6 wider and 10 taller than the text's bounds, and sits at x 20, 5 below the top
    // of the background.
    EXPECT_EQ(box->getSize(), sf::Vector2f(text.width + 6.f, text.height + 10.f));
    const float top = menu->GetBackground()->getTransform().transformPoint(0.f, 0.f).y;
    EXPECT_EQ(menu->GetMoneyBox()->getTransform().transformPoint(0.f, 0.f), sf::Vector2f(20.f, top + 5.f));

    // The money becomes 1235 but the line still reads 1234, because the text is made once, when
    // the menu opens.
    m_controller->getParty()->AddMoney(1);
    m_keys.Frames();
    EXPECT_NE(menu->GetMoneyText()->GetText().find("1234"), std::string::npos) << "made once, when it opens";

    const char* keys[] = {"menu.equipment", "menu.status", "menu.option", "menu.save"};
    // Four entries in the order equipment, status, option and save, and all of them can be chosen.
    ASSERT_EQ(menu->GetMenu()->GetNrOptions(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu->GetMenu()->GetOption(i)->GetName(), texts->GetLocalization(keys[i]));
        EXPECT_TRUE(menu->GetMenu()->GetOption(i)->IsAvailable());
    }
    Shoot("game-menu");
}

TEST_F(GameMenuTest, EachEntryOpensItsScreenOnTopAndCancelComesBack) {
    struct Entry {
        int row;
        const char* picture;
        std::function<bool(SceneManager*)> is;
    };
    // Rows 0 to 2 each open a screen; the save entry at row 3 has its own test.
    const Entry entries[] = {
        {0, "equipment-from-map", [](SceneManager* s) { return dynamic_cast<SceneManagerEquipment*>(s) != nullptr; }},
        {1, "status-from-map",
         [](SceneManager* s) {
             auto* status = dynamic_cast<SceneManagerStatus*>(s);
             // The status screen must open on the party's first member, the first hero added in
             // SetUp.
             return status && status->GetShown() && status->GetShown()->GetName() == "Ann";
         }},
        {2, "options-from-map", [](SceneManager* s) { return dynamic_cast<SceneManagerOptions*>(s) != nullptr; }},
    };
    SceneManagerGameMenu* menu = OpenFromMap();
    ASSERT_NE(menu, nullptr);
    for (const Entry& entry : entries) {
        // Moving down row times from the top reaches the entry, and the matching moves up at the
        // end of the loop return to row 0 for the next entry.
        for (int i = 0; i < entry.row; ++i) m_keys.PressAction(K::MoveDown);
        m_keys.PressAction(K::Accept);
        SceneManager* top = m_controller->GetActiveSceneManager();
        EXPECT_TRUE(entry.is(top)) << entry.row;
        // The menu must stay just below the new screen rather than be replaced by it.
        EXPECT_EQ(m_controller->GetSceneAt(m_controller->GetSceneCount() - 2), menu);
        Shoot(entry.picture);
        m_keys.PressAction(K::Cancel);
        EXPECT_EQ(m_controller->GetActiveSceneManager(), menu) << "the screen's cancel does not close the menu too";
        for (int i = 0; i < entry.row; ++i) m_keys.PressAction(K::MoveUp);
    }
}

TEST_F(GameMenuTest, SavingConfirmsAndClosingTheMessageQuitsToTheMainMenu) {
    SceneManagerGameMenu* menu = OpenFromMap();
    ASSERT_NE(menu, nullptr);
    // Three moves down from row 0 reach the save entry at row 3.
    for (int i = 0; i < 3; ++i) m_keys.PressAction(K::MoveDown);
    m_keys.PressAction(K::Accept);
#if RPG_TEST_SAVING
    EXPECT_TRUE(fs::exists(Configuration::GetInstance()->GetSaveFilePath()));
#endif
    auto* message = dynamic_cast<SceneManagerMessage*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(message, nullptr);
    // The message must begin with the "menu.save.finished" text, checked by a match at position 0.
    EXPECT_EQ(message->GetTextNode()->GetText().find(Localization::GetInstance()->GetLocalization("menu.save.finished")),
              0u);
    Shoot("game-menu-saved");
    // Accept during the message's first half second is ignored, so the message stays on top.
    m_keys.PressAction(K::Accept);  // too early: the message stays half a second
    EXPECT_EQ(m_controller->GetActiveSceneManager(), message);
    // After 40 frames the wait has passed, and a cancel press closes the message, which takes the
    // menu and the map with it.
    m_keys.Frames(40);
    m_keys.PressAction(K::Cancel);
    ASSERT_EQ(m_controller->GetSceneCount(), 1u) << "the menu and the map went";
    EXPECT_EQ(m_controller->GetActiveSceneManager(), m_mainMenu);
    m_keys.Frames();
#if RPG_TEST_SAVING
    EXPECT_TRUE(m_mainMenu->GetMenu()->GetOption(0)->IsAvailable()) << "continue is enabled";
#endif
}

}  // namespace
