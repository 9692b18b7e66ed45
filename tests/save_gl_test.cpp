// Whole save games with real scenes: the stack written and read back in
// order, levels and villages regenerated tile for tile with their events,
// the dungeon bookkeeping after a load, continue and game over. Damaged and
// half-written saves are in damaged_save_gl_test.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/EnemyFactory.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/MusicController.h"
#include "game/SaveGame.h"
#include "map/DungeonConfiguration.h"
#include "map/MapEventChest.h"
#include "map/MapEventDungeonEntrance.h"
#include "map/MapEventEnemy.h"
#include "map/MapEventHero.h"
#include "map/MapEventShop.h"
#include "map/MapEventStairs.h"
#include "map/MapFillVillage.h"
#include "party/CharacterClass.h"
#include "party/ItemFactory.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "presentation/MenuNode.h"
#include "presentation/MenuNodeOption.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/KeyFrames.h"
#include "tests/MapTestLevel.h"
#include "tests/PlainScene.h"
#include "tests/ScreenFixture.h"
#include "tests/TestSupport.h"
#include "tests/support/SavedGame.h"

namespace {

namespace fs = std::filesystem;
using DC = DungeonConfiguration;
const char* const kSave = test::kSaveFile;

using test::SceneState;
using test::StateOf;

class SaveGlTest : public test::SaveFixture {};

TEST_F(SaveGlTest, SavingInTheVillageKeepsTheDungeonAndLevelZero) {
    MakeParty(2);
    StartDungeon(2, 1, 4242u);
    DC* before = m_controller->GetDungeonConfiguration();
    m_controller->SetCurrentLevel(0);
    PushVillage(777u);
    OpenMenu();
    const std::vector<SceneState> saved = Stack();
    const std::string bytes = SaveBytes();
    ASSERT_TRUE(m_controller->LoadFromFile());
    const std::vector<SceneState> loaded = Stack();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded, saved);
    EXPECT_NE(dynamic_cast<SceneManagerVillage*>(m_controller->GetSceneAt(1)), nullptr);
    EXPECT_EQ(m_controller->GetCurrentLevel(), 0);
    EXPECT_EQ(m_controller->GetDungeonConfiguration(), before);
    EXPECT_TRUE(m_controller->IsLoadedFromSave());
    EXPECT_EQ(m_controller->getParty()->GetMoney(), 321);
    // Save, load, save: the same bytes.
    EXPECT_EQ(SaveBytes(), bytes);
}

struct DungeonCase {
    const char* name;
    int id;
    bool ice;
    bool secondStyle;
    Enums::GenerationType generation;
};

class SaveDungeonTest : public SaveGlTest, public ::testing::WithParamInterface<DungeonCase> {};

// Level 2 after going down from level 1: five scenes in order, one
// configuration for both levels, the levels tile for tile with their events,
// and the stairs going on from there.
TEST_P(SaveDungeonTest, LevelTwoComesBackWithItsLevelAbove) {
    const DungeonCase& c = GetParam();
    MakeParty(3);
    PushVillage(99u);
    StartDungeon(c.id == 1 ? 2 : 3, c.id, 5150u);
    if (c.id != 1) m_controller->GetDungeonConfiguration()->SetVariant(c.ice, c.secondStyle, c.generation);
    Down();
    Down();
    // The hero somewhere else than the start, an opened chest would stay opened.
    SceneManagerDungeon* level2 = LevelAt(3);
    ASSERT_NE(level2, nullptr);
    level2->GetHero()->setPosition(level2->GetHeroPosition().x + 3.5f, level2->GetHeroPosition().y);
    OpenMenu();
    const std::vector<SceneState> saved = Stack();
    const unsigned int seed = m_controller->GetDungeonConfiguration()->GetBaseSeed();
    const std::string bytes = SaveBytes();

    ASSERT_TRUE(m_controller->LoadFromFile());
    ASSERT_EQ(m_controller->GetSceneCount(), 5u);
    EXPECT_EQ(Stack(), saved);
    DC* configuration = m_controller->GetDungeonConfiguration();
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(LevelAt(2)->GetConfiguration(), configuration);
    EXPECT_EQ(LevelAt(3)->GetConfiguration(), configuration);
    EXPECT_EQ(configuration->GetBaseSeed(), seed);
    EXPECT_EQ(configuration->GetDungeonId(), c.id);
    EXPECT_EQ(configuration->IsIce(), c.ice);
    EXPECT_EQ(configuration->IsSecondStyle(), c.secondStyle);
    EXPECT_EQ(configuration->GetGenerationType(), c.generation);
    EXPECT_EQ(m_controller->GetCurrentLevel(), 2);
    EXPECT_EQ(m_controller->GetLeftLevelCount(), 0u);
    // Every enemy has a new group and a sprite; every hero who may join his sprite.
    for (std::size_t i : {2u, 3u})
        for (const auto& event : LevelAt(i)->GetEvents()) {
            if (auto* enemy = dynamic_cast<MapEventEnemy*>(event.get())) {
                EXPECT_NE(enemy->GetSprite(), nullptr);
                ASSERT_NE(enemy->GetGroup(), nullptr);
                EXPECT_FALSE(enemy->GetGroup()->empty());
            }
            if (auto* hero = dynamic_cast<MapEventHero*>(event.get())) {
                EXPECT_NE(hero->GetNode(), nullptr);
            }
        }
    EXPECT_EQ(SaveBytes(), bytes) << "save, load, save";

    // Up from level 2 is the loaded level 1.
    m_controller->CloseActiveSceneManger();
    SceneManager* loadedLevel1 = m_controller->GetSceneAt(2);
    Up();
    EXPECT_EQ(m_controller->GetActiveSceneManager(), loadedLevel1);
    EXPECT_EQ(m_controller->GetCurrentLevel(), 1);
}

INSTANTIATE_TEST_SUITE_P(Variants, SaveDungeonTest,
                         ::testing::Values(DungeonCase{"FirstCaves40x30", 1, false, false, Enums::CellularAutomata},
                                           DungeonCase{"Rooms100x70", 2, false, false, Enums::ConnectedRooms},
                                           DungeonCase{"SecondStyleRooms", 2, false, true, Enums::ConnectedRooms},
                                           DungeonCase{"IceCaves100x70", 3, true, false, Enums::CellularAutomata}),
                         [](const ::testing::TestParamInfo<DungeonCase>& info) { return info.param.name; });

// Levels left upwards are not saved; going down after the load makes level
// 2 again from its seed.
TEST_F(SaveGlTest, LevelsLeftUpwardsAreNotSaved) {
    MakeParty(1);
    PushVillage(3u);
    StartDungeon(3, 2, 8080u);
    Down();
    Down();
    const SceneState level2 = StateOf(LevelAt(3));
    Down();
    Up();
    Up();
    ASSERT_EQ(m_controller->GetCurrentLevel(), 1);
    ASSERT_EQ(m_controller->GetLeftLevelCount(), 2u);
    OpenMenu();
    SaveBytes();
    ASSERT_TRUE(m_controller->LoadFromFile());
    EXPECT_EQ(m_controller->GetSceneCount(), 4u);
    EXPECT_EQ(m_controller->GetLeftLevelCount(), 0u);
    EXPECT_EQ(m_controller->GetCurrentLevel(), 1);
    m_controller->CloseActiveSceneManger();
    Down();
    ASSERT_NE(LevelAt(3), nullptr);
    EXPECT_EQ(LevelAt(3)->GetLevel(), 2);
    const SceneState again = StateOf(LevelAt(3));
    EXPECT_EQ(again.tiles, level2.tiles) << "the same level from its seed";
}

// A dungeon-level record of class version 0 has no walls-above flag: the
// level loads with walls above.
TEST_F(SaveGlTest, DungeonLevelOfVersionZeroHasWallsAbove) {
    MakeParty(1);
    PushVillage(5u);
    StartDungeon(3, 2, 1234u);
    m_controller->GetDungeonConfiguration()->SetVariant(true, false, Enums::CellularAutomata);
    Down();
    ASSERT_FALSE(LevelAt(2)->HasWallsAbove());
    OpenMenu();
    std::string bytes = SaveBytes();
    // The version follows the class name; the flag is the level's last byte,
    // just before the game menu's class mark and name.
    const std::string name = "SceneManagerDungeon";
    // After the name comes the object number, then the class version.
    const std::size_t version = bytes.find(name) + name.size() + 4;
    ASSERT_EQ(bytes.substr(version, 4), std::string("\x01\0\0\0", 4));
    bytes.replace(version, 4, std::string(4, '\0'));
    const std::size_t flag = bytes.find("SceneManagerGameMenu") - 8 - 4 - 1;
    ASSERT_EQ(bytes[flag], '\0');
    bytes.erase(flag, 1);
    test::WriteFile(kSave, bytes);
    ASSERT_TRUE(m_controller->LoadFromFile());
    EXPECT_TRUE(LevelAt(2)->HasWallsAbove());
}

// Continue on the main menu loads; a game over of the loaded run removes the
// file and the next main menu offers continue no more. A new run's game over
// keeps the file.
TEST_F(SaveGlTest, ContinueAndGameOver) {
    MakeParty(1);
    PushVillage(11u);
    OpenMenu();
    SaveBytes();
    // Game over of a run that was not loaded keeps the file.
    for (auto& hero : *m_controller->getParty()->GetAllPartyMembers()) hero->SetHp(0);
    m_controller->GameOverCheck();
    EXPECT_TRUE(fs::exists(kSave));
    for (auto& hero : *m_controller->getParty()->GetAllPartyMembers()) hero->SetHp(1);
    m_controller->GameOverCheck();
    CloseAll();
    m_controller->setParty(Party());
    auto* menu = new SceneManagerMainMenu();
    m_controller->LoadSceneManager(menu);
    m_keys.Frames();
    ASSERT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable());
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames();
    ASSERT_EQ(m_controller->GetSceneCount(), 3u);
    EXPECT_NE(m_controller->GetSceneAt(0), menu) << "the saved main menu came with the file";
    EXPECT_TRUE(m_controller->IsLoadedFromSave());
    ASSERT_EQ(m_controller->getParty()->GetAllPartyMembers()->size(), 1u);
    for (auto& hero : *m_controller->getParty()->GetAllPartyMembers()) hero->SetHp(0);
    m_controller->GameOverCheck();
    EXPECT_FALSE(fs::exists(kSave));
    CloseAll();
    auto* next = new SceneManagerMainMenu();
    m_controller->LoadSceneManager(next);
    m_keys.Frames();
    EXPECT_FALSE(next->GetMenu()->GetOption(0)->IsAvailable());
}

// Saving with a message box left below the level writes only the saved kinds.
TEST_F(SaveGlTest, ScenesWithoutASavedFormAreLeftOut) {
    MakeParty(1);
    PushVillage(12u);
    m_controller->LoadSceneManager(new test::PlainScene());
    OpenMenu();
    SaveBytes();
    ASSERT_TRUE(m_controller->LoadFromFile());
    EXPECT_EQ(m_controller->GetSceneCount(), 3u);
}

}  // namespace

namespace {

int Shell(const std::string& command) { return std::system(command.c_str()); }

// The real program with real keys, on an X server of its own: a run on
// level 2 of dungeon 1 (made here, as a new game down the stairs would make
// it) is continued from the main menu, saved from its game menu, left to the
// main menu and continued again; the level and the hero's place are the
// same on screen, and the file the program wrote is the file it read.
TEST_F(SaveGlTest, ProgramSavesQuitsAndContinuesToTheSameLevel) {
    if (Shell("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && "
              "command -v import >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xvfb-run, xdotool and import";
    MakeParty(2);
    PushVillage(2024u);
    StartDungeon(2, 1, 777u);
    Down();
    Down();
    OpenMenu();
    const std::string prepared = SaveBytes();

    char pattern[] = "/tmp/rpg-save-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    fs::copy(RPG_RUNTIME_DIR, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "saves");
    test::WriteFile(dir / "saves/save.data", prepared);
    const std::string title = Localization::GetInstance()->GetLocalization("main.window.title");
    // Keys are held a whole second, so a slow machine sees each press.
    test::WriteFile(dir / "drive.sh", R"(
cd "$1"
press() { for key in "$@"; do xdotool keydown $key; sleep 1; xdotool keyup $key; sleep 0.7; done; }
"$2" > stdout.txt 2>&1 &
game=$!
timeout 60 xdotool search --sync --name "^$3\$" > /dev/null 2>&1 || echo "no window" >> result.txt
sleep 3
# Continue: the saved game menu over level 2.
press Return
sleep 2
import -window root before.png
cp saves/save.data read.data
# The fourth entry saves; its message's accept quits to the main menu.
press Down Down Down Return
sleep 1
import -window root saved.png
press Return
sleep 2
import -window root mainmenu.png
cp saves/save.data written.data
press Return
sleep 2
import -window root after.png
kill $game; wait $game 2> /dev/null
echo done >> result.txt
)");
    Shell("xvfb-run -a -s '-screen 0 640x480x24' bash '" + (dir / "drive.sh").string() + "' '" + dir.string() +
          "' '" + RPG_GAME_EXE + "' '" + title + "'");
    EXPECT_EQ(test::ReadFile(dir / "result.txt"), "done\n") << test::ReadFile(dir / "stdout.txt");
    EXPECT_FALSE(fs::exists(dir / "crash.log")) << test::ReadFile(dir / "crash.log");
    EXPECT_EQ(test::ReadFile(dir / "read.data"), prepared);
    EXPECT_EQ(test::ReadFile(dir / "written.data"), prepared) << "the program wrote back what it read";

    const fs::path shots = test::ScreenshotFolder();
    sf::Image images[4];
    const char* names[] = {"before", "saved", "mainmenu", "after"};
    for (int i = 0; i < 4; ++i) {
        fs::copy_file(dir / (std::string(names[i]) + ".png"), shots / ("save_program_" + std::string(names[i]) + ".png"),
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(images[i].loadFromFile((dir / (std::string(names[i]) + ".png")).string())) << names[i];
    }
    auto differing = [](const sf::Image& a, const sf::Image& b) {
        int count = 0;
        for (unsigned int x = 0; x < 640; ++x)
            for (unsigned int y = 0; y < 480; ++y) count += a.getPixel(x, y) != b.getPixel(x, y);
        return count;
    };
    EXPECT_EQ(differing(images[0], images[3]), 0) << "the same level, hero and menu after continuing again";
    EXPECT_GT(differing(images[0], images[1]), 500) << "the message shows over the menu";
    EXPECT_GT(differing(images[0], images[2]), 10000) << "the main menu is a different picture";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
