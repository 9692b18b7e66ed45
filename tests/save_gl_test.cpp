// Whole save games with real scenes: the stack written and read back in
// order, levels and villages regenerated tile for tile with their events,
// the dungeon bookkeeping after a load, continue and game over. Damaged and
// half-written saves are in damaged_save_gl_test.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <filesystem>
#include <memory>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "battle/EnemyFactory.h"
#include "core/ArchiveFile.h"
#include "core/FileOutcome.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/MusicController.h"
#include "core/RegularFile.h"
#include "core/SaveArchive.h"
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
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/BattleFakes.h"
#include "tests/ControllerReset.h"
#include "tests/GameProcess.h"
#include "tests/KeyFrames.h"
#include "tests/MapTestLevel.h"
#include "tests/MessageStack.h"
#include "tests/PlainScene.h"
#include "tests/Pixels.h"
#include "tests/ScreenFixture.h"
#include "tests/TestSupport.h"
#include "tests/support/FailingRead.h"
#include "tests/support/FailingWrite.h"
#include "tests/support/SavedGame.h"
#include "tests/played/MenuDrive.h"

namespace {

namespace fs = std::filesystem;
using DC = DungeonConfiguration;
const char* const kSave = test::kSaveFile;

using test::SceneState;
using test::StateOf;

class SaveGlTest : public test::SaveFixture {
protected:
    // A new main menu over a party given up, its Continue chosen.
    SceneManagerMainMenu* ChooseContinue() {
        test::ClearScenesAndParty(m_controller);
        auto* menu = new SceneManagerMainMenu();
        m_controller->LoadSceneManager(menu);
        m_keys.Frames();
        EXPECT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "Continue not offered";
        m_keys.PressAction(Configuration::Accept);
        return menu;
    }
    // The journey the real program is given: two heroes, the village, and
    // dungeon 1 of seed 777 entered.
    void StartProgramJourney() {
        MakeParty(2);
        PushVillage(2024u);
        StartDungeon(2, 1, 777u);
    }
};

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
    SceneManagerMainMenu* menu = ChooseContinue();
    ASSERT_FALSE(HasFailure());
    m_keys.Frames();
    ASSERT_EQ(m_controller->GetSceneCount(), 3u);
    EXPECT_NE(m_controller->GetSceneAt(0), menu) << "the saved main menu came with the file";
    EXPECT_TRUE(m_controller->IsLoadedFromSave());
    ASSERT_EQ(m_controller->getParty()->GetAllPartyMembers()->size(), 1u);
    for (auto& hero : *m_controller->getParty()->GetAllPartyMembers()) hero->SetHp(0);
    m_controller->GameOverCheck();
    EXPECT_FALSE(fs::exists(kSave));
    // In play the battle that ends shows the game over; here no scene ends,
    // and a game over left pending would end the next case's journey at
    // its first closed box.
    for (auto& hero : *m_controller->getParty()->GetAllPartyMembers()) hero->SetHp(1);
    m_controller->GameOverCheck();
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

// --- Where the hero stands ---------------------------------------------------

// The hero's collision box is his feet, (8, 20) inside his sprite, and walking
// keeps only that box inside the map: his sprite reaches 8 px past the left
// edge and 20 px past the top. Every such place saves and continues.
struct EdgeCase {
    const char* name;
    // -1 the left or top edge, 0 the middle, 1 the right or bottom edge.
    int across;
    int down;
};

struct MapCase {
    const char* name;
    int dungeonId;  // 0: the village
};

void PrintTo(const MapCase& c, std::ostream* out) { *out << c.name; }

class SaveAtTheEdgeTest : public SaveGlTest, public ::testing::WithParamInterface<MapCase> {
protected:
    // The map scene on the stack: the village, or level 1 of a new dungeon.
    SceneManagerMoveable* OpenMap(const MapCase& c) {
        MakeParty(1);
        SceneManagerVillage* village = PushVillage(4711u);
        if (c.dungeonId == 0) return village;
        StartDungeon(2, c.dungeonId, 6006u);
        Down();
        return LevelAt(2);
    }
};

TEST_P(SaveAtTheEdgeTest, EveryEdgeAndCornerContinues) {
    const EdgeCase edges[] = {{"left", -1, 0},     {"right", 1, 0},       {"top", 0, -1},
                              {"bottom", 0, 1},    {"top left", -1, -1},  {"top right", 1, -1},
                              {"bottom left", -1, 1}, {"bottom right", 1, 1}};
    const float tile = 32.f;
    for (const EdgeCase& edge : edges) {
        SCOPED_TRACE(edge.name);
        test::ClearScenesAndParty(m_controller);
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
        SceneManagerMoveable* map = OpenMap(GetParam());
        ASSERT_NE(map, nullptr);
        const std::size_t index = m_controller->GetSceneCount() - 1;
        const float width = static_cast<float>(map->GetMap().GetWidth()) * tile;
        const float height = static_cast<float>(map->GetMap().GetHeight()) * tile;
        // The farthest places the feet box (16 by 16) reaches; the box never
        // touches the right or bottom border itself.
        const float xs[] = {-8.f, width / 2.f, width - 24.f - 0.25f};
        const float ys[] = {-20.f, height / 2.f, height - 36.f - 0.25f};
        const sf::Vector2f place(xs[edge.across + 1], ys[edge.down + 1]);
        map->GetHero()->setPosition(place.x, place.y);
        OpenMenu();
        const std::string bytes = SaveBytes();
        ASSERT_TRUE(m_controller->LoadFromFile());
        auto* loaded = dynamic_cast<SceneManagerMoveable*>(m_controller->GetSceneAt(index));
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded, map);
        EXPECT_EQ(loaded->GetHeroPosition(), place);
        EXPECT_EQ(SaveBytes(), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, SaveAtTheEdgeTest,
                         ::testing::Values(MapCase{"Village30x20", 0}, MapCase{"Level40x30", 1},
                                           MapCase{"Level100x70", 2}),
                         [](const ::testing::TestParamInfo<MapCase>& info) { return info.param.name; });

// Places no walk reaches are still refused: a box beyond an edge, a place
// that is no number.
TEST_F(SaveGlTest, UnreachablePlacesAreRefused) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float x, y;
    } cases[] = {{"left", -9.f, 100.f},       {"top", 100.f, -21.f},     {"right", 30 * 32.f - 23.f, 100.f},
                 {"bottom", 100.f, 20 * 32.f - 35.f}, {"far away", 1e9f, 1e9f}, {"not a number", nan, 100.f},
                 {"infinite", 100.f, -inf}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SceneManagerMoveable::IsReachableHeroPosition(30, 20, c.x, c.y));
    }
    MakeParty(1);
    PushVillage(31u)->GetHero()->setPosition(-9.f, 100.f);
    OpenMenu();
    SaveBytes();
    const std::vector<SceneManager*> before = StackPointers();
    EXPECT_FALSE(m_controller->LoadFromFile());
    EXPECT_EQ(StackPointers(), before);
}

// The hero walked by the walking code round every edge of a map whose tiles
// all let him pass, each leg until the border stops him; every few steps and at every
// corner the game is saved and continued, and the walk goes on in the
// continued game.
TEST_F(SaveGlTest, WalkRoundEveryEdgeSavesAndContinuesAtEveryStop) {
    MakeParty(1);
    PushVillage(2718u);
    OpenMenu();
    auto village = [this] { return dynamic_cast<SceneManagerMoveable*>(m_controller->GetSceneAt(1)); };
    auto clearMap = [](SceneManagerMoveable& scene) {
        Map& map = scene.GetMap();
        for (unsigned int x = 0; x < map.GetWidth(); ++x)
            for (unsigned int y = 0; y < map.GetHeight(); ++y) map.SetTileToType(x, y, 0);
    };
    clearMap(*village());
    const float step = m_controller->getParty()->GetMovementSpeed(256.f) / 60.f;
    // Left to the border, then round the map: up, right, down, left, up.
    const sf::Vector2f legs[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    int stops = 0;
    sf::Vector2f lowest(0, 0), highest(0, 0);
    auto saveAndContinue = [&] {
        const sf::Vector2f place = village()->GetHeroPosition();
        lowest = {std::min(lowest.x, place.x), std::min(lowest.y, place.y)};
        highest = {std::max(highest.x, place.x), std::max(highest.y, place.y)};
        m_controller->SaveToFile();
        ASSERT_TRUE(m_controller->LoadFromFile()) << "stop " << stops << " at " << place.x << "," << place.y;
        ASSERT_EQ(village()->GetHeroPosition(), place);
        clearMap(*village());
        ++stops;
    };
    for (const sf::Vector2f& leg : legs) {
        for (int frame = 0; frame < 2000; ++frame) {
            SceneManagerMoveable* scene = village();
            const sf::Vector2f move = SceneManagerMoveable::MoveWithCollision(
                scene->GetMap(), scene->GetHero()->getGlobalBoundingBox(), leg.x * step, leg.y * step);
            scene->GetHero()->moveNode(move.x, move.y);
            const bool blocked = move.x == 0.f && move.y == 0.f;
            if (blocked || frame % 8 == 7) saveAndContinue();
            ASSERT_FALSE(HasFatalFailure());
            if (blocked) break;
        }
    }
    const float width = 30 * 32.f, height = 20 * 32.f;
    // The walk came within a step of every border, the sprite past the left
    // and top edges.
    EXPECT_LE(lowest.x, -8.f + step);
    EXPECT_LE(lowest.y, -20.f + step);
    EXPECT_GE(highest.x, width - 24.f - step);
    EXPECT_GE(highest.y, height - 36.f - step);
    std::cerr << "walk round the village: saved and continued at " << stops << " stops" << std::endl;
}

// --- When saving or continuing fails -------------------------------------------

using test::MessageText;

std::string TopMessage(GameController* controller) { return MessageText(controller->GetActiveSceneManager()); }

std::string Text(const std::string& key, std::vector<std::string> words = {}) {
    return Localization::GetInstance()->GetLocalizationWithStrings(key, &words);
}

// A file size limit below the file: the bytes fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit tiny = m_previous;
        tiny.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }

private:
    rlimit m_previous{};
};

// A battle won with one hero fallen, then Save and Continue, all by keys: the
// fallen hero, written inside the piece he fell wearing, is read there, and
// the journey goes on with the survivor.
TEST_F(SaveGlTest, ABattleWonWithAHeroFallenSavesAndContinuesByKeys) {
    MakeParty(2);
    PushVillage(41u);
    m_keys.Frames();
    Party* party = m_controller->getParty();
    const std::shared_ptr<PartyMember> fallen = party->GetAllPartyMembers()->at(0);
    const std::string survivor = party->GetAllPartyMembers()->at(1)->GetName();
    const std::shared_ptr<Equipment> piece = fallen->GetEquipment(Equipment::Position0);
    ASSERT_NE(piece, nullptr);
    for (Entity* foe : {test::MakeFoe(3), test::MakeFoe(0, fallen.get())}) {
        foe->SetBattleSprite(TextureList::Bat);
        SceneManagerBattle* battle = PushBattle({foe});
        FightByAccept(battle, 3000);
        ASSERT_FALSE(OnStack(battle));
    }
    ASSERT_TRUE(fallen->IsDead());
    ASSERT_EQ(party->GetAllPartyMembers()->size(), 1u) << "the battle was won";
    ASSERT_EQ(party->GetDeadPartyMembers()->size(), 1u);
    ASSERT_EQ(piece->GetEquipTarget(), fallen) << "he fell wearing it";
    ASSERT_EQ(piece->GetExpByWearer().count(fallen), 1u) << "and had earned on it";
    ASSERT_NE(dynamic_cast<SceneManagerVillage*>(m_controller->GetActiveSceneManager()), nullptr);

    m_keys.PressAction(Configuration::Cancel);
    ASSERT_NE(dynamic_cast<SceneManagerGameMenu*>(m_controller->GetActiveSceneManager()), nullptr);
    for (int i = 0; i < 3; ++i) m_keys.PressAction(Configuration::MoveDown);
    m_keys.PressAction(Configuration::Accept);
    EXPECT_EQ(TopMessage(m_controller).find(Text("menu.save.finished")), 0u);
    m_keys.Frames(40);
    m_keys.PressAction(Configuration::Cancel);
    m_keys.Frames();
    auto* menu = dynamic_cast<SceneManagerMainMenu*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(menu, nullptr) << "closing the message goes to the main menu";
    ASSERT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "Continue offered";
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames();
    EXPECT_TRUE(m_controller->IsLoadedFromSave()) << "Continue refused the file";
    EXPECT_FALSE(fs::exists(std::string(kSave) + ".bad"));
    ASSERT_EQ(m_controller->GetSceneCount(), 3u);
    EXPECT_NE(dynamic_cast<SceneManagerVillage*>(m_controller->GetSceneAt(1)), nullptr);
    ASSERT_EQ(m_controller->getParty()->GetAllPartyMembers()->size(), 1u);
    EXPECT_EQ(m_controller->getParty()->GetAllPartyMembers()->front()->GetName(), survivor);
    EXPECT_TRUE(m_controller->getParty()->GetDeadPartyMembers()->empty());
}

// States that play makes at the edges of what the loaders accept: fallen
// heroes, a reserve stepping in, no mana, no money, levels and pieces at
// their top, heroes who joined, a cleared dungeon and the next one entered.
// Each is saved and continued; what comes back is what was saved, and a
// second save and continue gives it again.
class PlayedStatesTest : public SaveGlTest {
protected:
    // The party as a save keeps it: money, each living hero's values, class,
    // skills and worn pieces with his level and experience on them, the item
    // stacks and the active group.
    static std::string Summary(Party& party) {
        std::ostringstream out;
        out << "money " << party.GetMoney() << ";";
        for (const auto& hero : *party.GetAllPartyMembers()) {
            out << hero->GetName() << " hp " << hero->GetHp() << " mp " << hero->GetMp() << " level "
                << hero->GetLevel() << " exp " << hero->GetExp() << " class " << hero->GetClass()->GetClassType()
                << " skills " << hero->GetSkillList()->size() << " hp-pay " << hero->GetUseHpInsteadOfMp();
            for (int p = 0; p < Equipment::PositionCount; ++p) {
                auto piece = hero->GetEquipment(static_cast<Equipment::EquipmentPosition>(p));
                out << " " << (piece ? piece->GetItemId() : 0);
                if (!piece) continue;
                const auto level = piece->GetLevelByWearer().find(hero);
                const auto exp = piece->GetExpByWearer().find(hero);
                if (level != piece->GetLevelByWearer().end() && exp != piece->GetExpByWearer().end())
                    out << "@" << level->second << "/" << exp->second;
            }
            out << ";";
        }
        for (const auto& stack : *party.GetItems()) {
            auto piece = std::dynamic_pointer_cast<Equipment>(stack.second);
            // Worn by a living hero: one who fell is not saved as a wearer.
            const auto wearer = piece ? piece->GetEquipTarget() : nullptr;
            out << stack.first << "x" << stack.second->GetItemId() << (wearer && !wearer->IsDead() ? "w" : "") << ",";
        }
        out << " active";
        for (const auto& hero : *party.GetActivePartyMembers()) out << " " << hero->GetName();
        return out.str();
    }
    std::string Summary() { return Summary(*m_controller->getParty()); }

    void Fight(std::vector<Entity*> foes) {
        for (Entity* foe : foes) foe->SetBattleSprite(TextureList::Bat);
        SceneManagerBattle* battle = PushBattle(foes);
        FightByAccept(battle, 6000);
        ASSERT_FALSE(OnStack(battle));
        ASSERT_FALSE(m_controller->getParty()->GetAllPartyMembers()->empty()) << "the battle was won";
    }
    // Closes message boxes by their key until the scene on top is a map.
    void CloseMessages() {
        for (int i = 0; i < 300 && dynamic_cast<SceneManagerMessage*>(m_controller->GetActiveSceneManager()); ++i) {
            m_keys.Frames(35);
            m_keys.PressAction(Configuration::Accept);
        }
        m_keys.Frames();
    }
    std::shared_ptr<PartyMember> Hero(std::size_t i) { return m_controller->getParty()->GetAllPartyMembers()->at(i); }
    template <class Event>
    Event* FindEvent(SceneManager* scene) {
        auto* map = dynamic_cast<SceneManagerMoveable*>(scene);
        if (!map) return nullptr;
        for (const auto& event : map->GetEvents())
            if (auto* found = dynamic_cast<Event*>(event.get())) return found;
        return nullptr;
    }
};

TEST_F(PlayedStatesTest, EveryStatePlayMakesSavesAndContinues) {
    struct Case {
        const char* name;
        std::function<void()> play;
    };
    const auto fell = [this](std::size_t victim) {
        Fight({test::MakeFoe(3)});
        Fight({test::MakeFoe(0, Hero(victim).get())});
    };
    const Case cases[] = {
        {"a hero fell wearing a piece he earned on",
         [&] {
             MakeParty(2);
             PushVillage(61u);
             fell(0);
             ASSERT_EQ(m_controller->getParty()->GetDeadPartyMembers()->size(), 1u);
         }},
        {"the survivor put on the piece the fallen hero wore",
         [&] {
             MakeParty(2);
             PushVillage(62u);
             auto piece = Hero(0)->GetEquipment(Equipment::Position0);
             fell(0);
             auto survivor = Hero(0);
             survivor->SaveBeforeEquipping();
             survivor->SetEquipment(Equipment::Position1, piece);
             survivor->ResetAfterEquipping();
             ASSERT_EQ(piece->GetEquipTarget(), survivor);
             Fight({test::MakeFoe(3)});
             ASSERT_EQ(piece->GetExpByWearer().size(), 2u) << "both earned on it";
         }},
        {"a reserve stepped in for the fallen",
         [&] {
             MakeParty(4);
             PushVillage(63u);
             fell(1);
             ASSERT_EQ(m_controller->getParty()->GetActivePartyMembers()->size(), 3u);
             ASSERT_EQ(m_controller->getParty()->GetAllPartyMembers()->size(), 3u);
         }},
        {"a wizard without mana spent all the money in a shop",
         [&] {
             Party* party = m_controller->getParty();
             PartyMember* wizard = CharacterClass::GetCharacterClass(CharacterClass::Wizard)->GetNewPartyMember();
             wizard->SetTeamId(0);
             party->AddPartyMember(wizard);
             party->AddMoney(30);
             PushVillage(64u);
             MapEventShop shop(0, 0, MapEventShop::Weapons);
             ASSERT_FALSE(shop.GetOffer().empty());
             ASSERT_EQ(shop.GetOffer().begin()->first, 30);
             shop.BuyItem(shop.GetOffer().begin()->second.get());
             ASSERT_EQ(party->GetMoney(), 0);
             ASSERT_EQ(wizard->GetMp(), 0);
             ASSERT_EQ(wizard->GetAttribute(BattleEnums::MaxMp), 0);
         }},
        {"levels won in battle and a skill the piece taught",
         [&] {
             MakeParty(1);
             PushVillage(65u);
             auto piece = Hero(0)->GetEquipment(Equipment::Position0);
             const std::size_t skills = Hero(0)->GetSkillList()->size();
             Fight({test::MakeFoe(60)});
             CloseMessages();
             ASSERT_GT(Hero(0)->GetLevel(), 1);
             ASSERT_GE(piece->GetLevel(Hero(0)), 2);
             ASSERT_GT(Hero(0)->GetSkillList()->size(), skills) << "the piece taught its skill";
         }},
        {"a piece at its top level and a hero far up",
         [&] {
             MakeParty(1);
             PushVillage(66u);
             auto piece = Hero(0)->GetEquipment(Equipment::Position0);
             Fight({test::MakeFoe(2000)});
             CloseMessages();
             ASSERT_FALSE(piece->CanLearnSomething(Hero(0))) << "nothing left to learn";
             ASSERT_GT(Hero(0)->GetLevel(), 10);
         }},
        {"a hero joined on a dungeon level",
         [&] {
             MakeParty(1);
             PushVillage(67u);
             StartDungeon(2, 1, 5151u);
             Down();
             MapEventHero joining(3, 3);
             joining.Activate();
             CloseMessages();
             ASSERT_EQ(m_controller->getParty()->GetAllPartyMembers()->size(), 2u);
         }},
        {"the first dungeon cleared and the next one entered from the village",
         [&] {
             MakeParty(1);
             SceneManagerVillage* village = PushVillage(68u);
             auto* entrance = FindEvent<MapEventDungeonEntrance>(village);
             ASSERT_NE(entrance, nullptr);
             entrance->Activate();
             Down();
             Down();
             CloseMessages();
             ASSERT_EQ(m_controller->GetActiveSceneManager(), village);
             ASSERT_EQ(m_controller->GetLastDungeonBeated(), 1);
             ASSERT_EQ(m_controller->getParty()->GetAllPartyMembers()->size(), 2u) << "the reward's hero";
             entrance->Activate();
             Down();
             ASSERT_EQ(m_controller->GetCurrentLevel(), 2);
             ASSERT_EQ(m_controller->GetDungeonConfiguration()->GetDungeonId(), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAll();
        m_controller->InitValues();
        m_controller->SetDungeonConfiguration(nullptr);
        m_controller->setParty(Party());
        fs::remove(kSave);
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
        c.play();
        if (HasFatalFailure()) return;
        OpenMenu();
        const std::string party = Summary();
        const std::vector<SceneState> stack = Stack();
        const int level = m_controller->GetCurrentLevel();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "continued" : "saved and continued again");
            SaveBytes();
            const bool continued = m_controller->LoadFromFile();
            EXPECT_TRUE(continued);
            if (!continued) break;
            m_keys.Frames();
            EXPECT_EQ(Summary(), party);
            EXPECT_EQ(Stack(), stack);
            EXPECT_EQ(m_controller->GetCurrentLevel(), level);
            EXPECT_TRUE(m_controller->getParty()->GetDeadPartyMembers()->empty());
        }
    }
}

// A save that cannot be written ends nothing: a message box names the path
// that failed and why (the save itself where its temporary file failed,
// which is never left on the disk; the temporary name only where something
// stands in its way), says the last save is kept only where there is one,
// the old file stays as it was, and once the box is closed the game menu is
// still there over the map. (Tests run as root, whom file modes do not stop:
// the folder is made unusable instead, the file size limited, or a system
// call made to fail.)
TEST_F(SaveGlTest, ASaveThatCannotBeWrittenSaysWhereAndWhyAndKeepsTheJourney) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* reason;
        const char* path;
        bool earlierSave;
    };
    const std::string temp = std::string(kSave) + ".tmp";
    std::unique_ptr<FileSizeLimit> limit;
    std::unique_ptr<test::FailingWrite> failing;
    const Case cases[] = {
        {"folder at the temporary name", [&] { fs::create_directories(temp + "/blocker"); },
         "file.write_error.folder_in_way", "saves/save.data.tmp", true},
        {"folder at the temporary name, no save yet", [&] { fs::create_directories(temp + "/blocker"); },
         "file.write_error.folder_in_way", "saves/save.data.tmp", false},
        {"saves is a file", [&] { fs::remove_all("saves"); test::WriteFile("saves", "a file"); },
         "file.write_error.not_folder", "saves", false},
        {"no space", [&] { failing = std::make_unique<test::FailingWrite>("write " + temp, ENOSPC); },
         "file.write_error.disk_full", "saves/save.data", true},
        {"file-size limit", [&] { limit = std::make_unique<FileSizeLimit>(100); }, "file.write_error.too_large",
         "saves/save.data", true},
        {"file-size limit, no save yet", [&] { limit = std::make_unique<FileSizeLimit>(100); },
         "file.write_error.too_large", "saves/save.data", false},
        {"flush refused", [&] { failing = std::make_unique<test::FailingWrite>("sync " + temp, EIO); },
         "file.write_error.disk_error", "saves/save.data", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClearScenesAndParty(m_controller);
        fs::remove_all("saves");
        fs::create_directories("saves");
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
        MakeParty(1);
        PushVillage(77u);
        auto* menu = new SceneManagerGameMenu();
        m_controller->LoadSceneManager(menu);
        const std::string old = SaveBytes();
        if (!c.earlierSave) fs::remove(kSave);
        m_controller->getParty()->AddMoney(1000);
        c.damage();
        const std::size_t scenes = m_controller->GetSceneCount();
        EXPECT_NO_THROW(MenuFunctions::Save(menu));
        limit.reset();
        failing.reset();
        std::string expected = Text("menu.save.failed", {Text(c.reason) + " (" + c.path + ")"});
        if (c.earlierSave) expected += " " + Text("menu.save.failed.kept");
        EXPECT_EQ(TopMessage(m_controller), expected);
        if (&c == &cases[0]) Shoot("save_failed");
        if (&c == &cases[2]) Shoot("save_failed_no_folder");
        EXPECT_EQ(m_controller->GetSceneCount(), scenes + 1);
        if (c.earlierSave) {
            EXPECT_EQ(test::ReadFile(kSave), old);
        } else {
            EXPECT_FALSE(fs::exists(kSave));
        }
        EXPECT_FALSE(fs::is_regular_file(temp)) << "a temporary file left";
        m_keys.Frames(40);
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(2);
        EXPECT_EQ(m_controller->GetActiveSceneManager(), menu) << "play goes on in the game menu";
        EXPECT_EQ(m_controller->GetSceneCount(), scenes);
        EXPECT_EQ(m_controller->getParty()->GetMoney(), 1321);
    }
}

// A continue that fails says why in a message box and moves the file aside,
// whole: Continue is no longer offered for it, and nothing is deleted. Every
// refused file keeps a name of its own, a few at most: a later refusal never
// takes the name an earlier message gave while another is free, and with all
// of them taken only the oldest goes. Where nothing can be moved (a folder at
// every name), the file stays and the message says Continue stays offered.
TEST_F(SaveGlTest, ARefusedContinueSaysWhyAndKeepsTheFileAside) {
    const std::string bad = std::string(kSave) + ".bad";
    std::vector<std::string> names{bad};
    for (int number = 2; number <= SaveArchive::MaxKeptAside; ++number)
        names.push_back(bad + "." + std::to_string(number));
    // A journey saved and then damaged, as the one before it was.
    auto refusedSave = [&](int journey) {
        CloseAll();
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
        MakeParty(1);
        PushVillage(13u + static_cast<unsigned>(journey));
        OpenMenu();
        const std::string damaged = SaveBytes() + std::string(static_cast<std::size_t>(journey) + 1, '!');
        test::WriteFile(kSave, damaged);
        return damaged;
    };
    auto closeMessage = [&] {
        m_keys.Frames(40);
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(2);
    };
    fs::remove_all("saves");
    fs::create_directories("saves");
    std::map<std::string, std::string> kept;
    // One more refusal than there are names: the last takes the oldest's.
    for (int journey = 0; journey <= SaveArchive::MaxKeptAside; ++journey) {
        SCOPED_TRACE("refusal " + std::to_string(journey + 1));
        const std::string damaged = refusedSave(journey);
        SceneManagerMainMenu* menu = ChooseContinue();
        ASSERT_FALSE(HasFailure());
        const std::string& name = names[static_cast<std::size_t>(journey) % names.size()];
        EXPECT_EQ(TopMessage(m_controller), Text("menu.continue.failed", {Text("file.read_error.damaged"), name}));
        if (journey == 1) Shoot("continue_failed");
        kept[name] = damaged;
        EXPECT_FALSE(fs::exists(kSave));
        for (const auto& [keptName, bytes] : kept)
            EXPECT_TRUE(test::ReadFile(keptName) == bytes) << keptName << " lost";
        closeMessage();
        ASSERT_EQ(m_controller->GetActiveSceneManager(), menu);
        EXPECT_FALSE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "Continue offered for a file moved aside";
        EXPECT_FALSE(m_controller->IsLoadedFromSave());
    }
    int aside = 0;
    for (const auto& entry : fs::directory_iterator("saves"))
        aside += entry.path().filename().string().rfind("save.data.bad", 0) == 0;
    EXPECT_EQ(aside, SaveArchive::MaxKeptAside) << "more files kept than a few";

    fs::remove_all("saves");
    fs::create_directories("saves");
    for (const std::string& name : names) fs::create_directories(name + "/in the way");
    const std::string damaged = refusedSave(0);
    SceneManagerMainMenu* menu = ChooseContinue();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(TopMessage(m_controller), Text("menu.continue.failed.in_place", {Text("file.read_error.damaged"), bad}));
    Shoot("continue_failed_in_place");
    EXPECT_TRUE(test::ReadFile(kSave) == damaged) << "the file stays whole";
    closeMessage();
    ASSERT_EQ(m_controller->GetActiveSceneManager(), menu);
    EXPECT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "Continue offered as the message says";
    EXPECT_FALSE(m_controller->IsLoadedFromSave());
}

// A save the system could not read at Continue, whichever call failed and
// however far the read had come, is told as not read this time: it stays
// where it is, whole, with nothing kept aside, Continue stays offered, and
// the next Continue loads it. An interruption that stops is retried and
// loads at once. A file read whole that is refused, a truncated one, is
// moved aside as before.
TEST_F(SaveGlTest, ASaveTheSystemCouldNotReadStaysInPlaceAndLoadsAtTheNextContinue) {
    const std::string open = std::string("open ") + kSave;
    const std::string read = std::string("read ") + kSave;
    const std::vector<int> retried(static_cast<std::size_t>(RegularFile::MaxInterrupts), EINTR);
    std::vector<int> pastRetries = retried;
    pastRetries.push_back(EINTR);
    const struct {
        const char* name;
        std::string call;
        std::vector<int> errors;
        int number;          // the first call that fails
        const char* reason;  // null: the first Continue loads
    } cases[] = {
        {"open, disk error", open, {EIO}, 1, "file.write_error.disk_error"},
        {"open, no memory", open, {ENOMEM}, 1, "file.write_error.out_of_memory"},
        {"open, not allowed", open, {EACCES}, 1, "file.read_error.not_allowed"},
        {"open, too many files", open, {EMFILE}, 1, "file.write_error.too_many_open"},
        {"open, busy", open, {EBUSY}, 1, "file.read_error.other"},
        {"open, a disk error at the retry after an interruption", open, {EINTR, EIO}, 1,
         "file.write_error.disk_error"},
        {"open, interrupted past its retries", open, pastRetries, 1, "file.read_error.interrupted"},
        {"open, interrupted as often as it is retried", open, retried, 1, nullptr},
        {"first read, disk error", read, {EIO}, 1, "file.write_error.disk_error"},
        {"first read, no memory", read, {ENOMEM}, 1, "file.write_error.out_of_memory"},
        {"first read, interrupted a few times", read, {EINTR, EINTR, EINTR}, 1, nullptr},
        {"later read, disk error", read, {EIO}, 2, "file.write_error.disk_error"},
        {"later read, no memory", read, {ENOMEM}, 2, "file.write_error.out_of_memory"},
        {"later read, interrupted past its retries", read, pastRetries, 2, "file.read_error.interrupted"},
        {"later read, interrupted as often as it is retried", read, retried, 2, nullptr},
    };
    // A journey of its own, not the one the last case continued, saved from
    // the village; the bytes it saved.
    const auto saveAJourney = [&] {
        test::ClearScenesAndParty(m_controller);
        m_controller->InitValues();
        fs::remove_all("saves");
        fs::create_directories("saves");
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
        MakeParty(1);
        PushVillage(41u);
        OpenMenu();
        return SaveBytes();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string good = saveAJourney();
        SceneManagerMainMenu* menu = nullptr;
        {
            test::FailingRead failing(c.call, c.errors, c.number);
            menu = ChooseContinue();
        }
        ASSERT_FALSE(HasFailure());
        if (!c.reason) {
            EXPECT_TRUE(m_controller->IsLoadedFromSave()) << "a read that went on after its retries did not load";
            EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Menu);
            continue;
        }
        std::vector<std::string> reason{Text(c.reason)};
        if (c.errors.back() == EBUSY) reason = {Text(c.reason, {std::strerror(EBUSY)})};
        EXPECT_EQ(TopMessage(m_controller), Text("menu.continue.not_read", reason));
        if (&c == &cases[0]) Shoot("continue_not_read");
        EXPECT_FALSE(m_controller->IsLoadedFromSave());
        EXPECT_TRUE(test::ReadFile(kSave) == good) << "the save is not left whole in its place";
        EXPECT_FALSE(fs::exists(std::string(kSave) + ".bad")) << "a good save kept aside";
        m_keys.Frames(40);
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(2);
        ASSERT_EQ(m_controller->GetActiveSceneManager(), menu);
        EXPECT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "Continue no longer offered";
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(2);
        EXPECT_TRUE(m_controller->IsLoadedFromSave()) << "the second Continue does not load the save";
        EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Menu);
    }

    SCOPED_TRACE("truncated");
    const std::string good = saveAJourney();
    const std::string truncated = good.substr(0, good.size() / 2);
    test::WriteFile(kSave, truncated);
    SceneManagerMainMenu* menu = ChooseContinue();
    ASSERT_FALSE(HasFailure());
    const std::string bad = std::string(kSave) + ".bad";
    EXPECT_EQ(TopMessage(m_controller), Text("menu.continue.failed", {Text("file.read_error.damaged"), bad}));
    EXPECT_FALSE(fs::exists(kSave));
    EXPECT_TRUE(test::ReadFile(bad) == truncated);
    m_keys.Frames(40);
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(2);
    ASSERT_EQ(m_controller->GetActiveSceneManager(), menu);
    EXPECT_FALSE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "Continue offered for a file moved aside";
}

// Whether Continue is offered is decided whenever the main menu shows: a
// good save put back after a refused one is offered again at once, and a
// save that goes while the menu waits is offered no longer.
TEST_F(SaveGlTest, ContinueFollowsTheSaveFileWhileTheMainMenuShows) {
    MakeParty(1);
    PushVillage(31u);
    OpenMenu();
    const std::string good = SaveBytes();
    test::WriteFile(kSave, good + "!");
    SceneManagerMainMenu* menu = ChooseContinue();
    ASSERT_FALSE(HasFailure());
    m_keys.Frames(40);
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(2);
    ASSERT_EQ(m_controller->GetActiveSceneManager(), menu);
    ASSERT_FALSE(menu->GetMenu()->GetOption(0)->IsAvailable());
    m_keys.Frames(10);
    test::WriteFile(kSave, good);
    m_keys.Frames(2);
    EXPECT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "the good save put back is not offered";
    fs::remove(kSave);
    m_keys.Frames(2);
    EXPECT_FALSE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "a save that went is still offered";
    test::WriteFile(kSave, good);
    m_keys.Frames(2);
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(2);
    EXPECT_TRUE(m_controller->IsLoadedFromSave()) << "Continue does not load the save put back";
    EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Menu);
}

// The lasting progress earned at a dungeon's end that cannot be written is
// kept in memory, the player is told once, the end of the dungeon plays on.
// While it still cannot be written no message says all was: a journey save
// says so beside its own words, and Quit says so once, the next Quit going
// without it. Once the folder is free, the next save writes it.
TEST_F(SaveGlTest, ProgressThatCannotBeWrittenAtADungeonsEndIsKeptAndWrittenLater) {
    MakeParty(1);
    PushVillage(17u);
    StartDungeon(1, 1, 99u);
    Down();
    const std::string progressTemp = Configuration::GetInstance()->GetProgressFilePath() + ".tmp";
    fs::create_directories(progressTemp + "/blocker");
    EXPECT_NO_THROW(Down());
    m_keys.Frames();
    EXPECT_EQ(m_controller->GetPersistentProgress()->GetNrDungeonsCleared(), 1);
    EXPECT_TRUE(m_controller->IsProgressUnsaved());
    EXPECT_EQ(TopMessage(m_controller),
              Text("progress.save_failed", {Text("file.write_error.folder_in_way") + " (" + progressTemp + ")"}));
    Shoot("progress_save_failed");
    int notices = 0;
    for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
        notices += MessageText(m_controller->GetSceneAt(i)) == TopMessage(m_controller);
    EXPECT_EQ(notices, 1) << "one message for the whole dungeon's end";
    // Every message closed: the dungeon's end takes the hero to the village.
    for (int i = 0; i < 10 && m_controller->GetSceneCount() > 2; ++i) {
        m_keys.Frames(40);
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(2);
    }
    ASSERT_EQ(m_controller->GetSceneCount(), 2u);
    EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Village);
    EXPECT_FALSE(fs::exists(Configuration::GetInstance()->GetProgressFilePath()));

    const std::string reason = Text("file.write_error.folder_in_way") + " (" + progressTemp + ")";
    auto* gameMenu = new SceneManagerGameMenu();
    m_controller->LoadSceneManager(gameMenu);
    MenuFunctions::Save(gameMenu);
    EXPECT_EQ(TopMessage(m_controller), Text("menu.save.finished") + " " + Text("progress.save_failed", {reason}));
    Shoot("save_with_progress_unsaved");
    EXPECT_TRUE(m_controller->IsProgressUnsaved());
    EXPECT_TRUE(fs::is_regular_file(kSave)) << "the journey itself is saved";
    m_keys.Frames(40);
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(2);
    ASSERT_EQ(m_controller->GetSceneCount(), 1u) << "the saved journey leaves for the main menu";
    auto* mainMenu = dynamic_cast<SceneManagerMainMenu*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(mainMenu, nullptr);
    MenuFunctions::Quit(mainMenu);
    EXPECT_EQ(TopMessage(m_controller), Text("progress.quit_unsaved", {reason}));
    Shoot("quit_with_progress_unsaved");
    m_keys.Frames(40);
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(2);
    ASSERT_EQ(m_controller->GetActiveSceneManager(), mainMenu);
    MenuFunctions::Quit(mainMenu);
    EXPECT_EQ(m_controller->GetActiveSceneManager(), mainMenu) << "the second Quit is held again";
    EXPECT_TRUE(m_controller->IsProgressUnsaved());
    fs::remove_all(progressTemp);
    OpenMenu();
    SaveBytes();
    EXPECT_FALSE(m_controller->IsProgressUnsaved());
    m_controller->LoadProgress();
    EXPECT_EQ(m_controller->GetPersistentProgress()->GetNrDungeonsCleared(), 1) << "read back from the file";
}

// A dungeon's clear changes the lasting progress in up to three ways (a
// class, the start money, the cleared number): they reach the file in one
// write with all of them, so a crash never keeps some without the others.
TEST_F(SaveGlTest, ADungeonsClearWritesTheProgressOnceWithAllItsChanges) {
    const std::string path = Configuration::GetInstance()->GetProgressFilePath();
    PersistentProgress* progress = m_controller->GetPersistentProgress();
    const struct {
        const char* name;
        int dungeon;
    } cases[] = {
        {"first clear of the first dungeon: a class, start money, the number", 1},
        {"the first dungeon again: the next class", 1},
        {"a later dungeon: a reward and the number", 2},
    };
    MakeParty(1);
    PushVillage(17u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartDungeon(1, c.dungeon, 99u);
        Down();
        const PersistentProgress before = *progress;
        int written = 0;
        {
            test::FailingWrite watched;
            Down();
            written = watched.Written(path);
        }
        EXPECT_EQ(written, 1);
        EXPECT_TRUE(*progress != before) << "the clear changed no lasting progress";
        PersistentProgress onDisk;
        EXPECT_TRUE(onDisk.ReadFile(path).IsDone());
        EXPECT_TRUE(onDisk == *progress) << "the file lacks some of the clear's changes";
        m_controller->QuitTo(SceneManager::Village);
        m_keys.Frames();
        ASSERT_EQ(m_controller->GetSceneCount(), 2u);
    }
    EXPECT_EQ(progress->GetNrDungeonsCleared(), 2);
    EXPECT_GE(progress->GetStartMoney(), 100);
}

// Once the new save holds the name only the folder's flush can still fail:
// the journey is saved (Continue loads it) and the box says just that, not
// yet confirmed on the disk; accepting it leaves for the main menu as after
// any save. Progress written so is saved too, with no notice.
TEST_F(SaveGlTest, ASaveNotYetConfirmedOnDiskSaysSoAndContinues) {
    MakeParty(1);
    PushVillage(41u);
    auto* menu = new SceneManagerGameMenu();
    m_controller->LoadSceneManager(menu);
    m_controller->getParty()->AddMoney(1000);
    {
        test::FailingWrite failing("sync saves", EIO);
        MenuFunctions::Save(menu);
    }
    EXPECT_EQ(TopMessage(m_controller),
              Text("menu.save.unconfirmed", {Text("file.write_error.disk_error") + " (saves)"}));
    Shoot("save_unconfirmed");
    m_keys.Frames(40);
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(2);
    ASSERT_EQ(m_controller->GetSceneCount(), 1u) << "a saved journey leaves for the main menu";
    ChooseContinue();
    m_keys.Frames(2);
    ASSERT_TRUE(m_controller->IsLoadedFromSave());
    EXPECT_EQ(m_controller->getParty()->GetMoney(), 1321);

    m_controller->CloseActiveSceneManger();
    StartDungeon(1, 1, 99u);
    Down();
    {
        test::FailingWrite failing("sync saves", EIO);
        Down();
    }
    m_keys.Frames();
    EXPECT_FALSE(m_controller->IsProgressUnsaved());
    const std::string failed = Text("progress.save_failed", {Text("file.write_error.disk_error") + " (saves)"});
    for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
        EXPECT_NE(MessageText(m_controller->GetSceneAt(i)), failed) << "told it failed";
    PersistentProgress onDisk;
    EXPECT_TRUE(onDisk.ReadFile(Configuration::GetInstance()->GetProgressFilePath()).IsDone());
    EXPECT_EQ(onDisk.GetNrDungeonsCleared(), 1);
}

}  // namespace

namespace {

// A new folder under /tmp, named from the prefix, holding the run-time
// folder with `save` as its save game.
fs::path ProgramFolder(const std::string& prefix, const std::string& save) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("could not make a folder like " + pattern);
    const fs::path dir = made;
    fs::copy(RPG_RUNTIME_DIR, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "saves");
    test::WriteFile(dir / "saves/save.data", save);
    return dir;
}

// Pixels that differ between two pictures of the window.
int Differing(const sf::Image& a, const sf::Image& b) { return test::Differences(a, b, sf::IntRect(0, 0, 640, 480)); }

// The message box a press brought over `below`, once it shows; false when
// none came.
bool MessageOver(test::MenuDrive& drive, const sf::Image& below, sf::Image& message) {
    return drive.Settled(
        [&](const sf::Image& shot) { return Differing(shot, below) > 0 && test::PlayedGame::IsMessage(shot); },
        message);
}

// From the game menu over a level (its first row chosen): its save row,
// accept, and the save's message once it shows.
bool SaveFromTheGameMenu(test::MenuDrive& drive, const sf::Image& menu, sf::Image& message) {
    for (const char* key : {"Down", "Down", "Down", "Return"}) drive.Press(key);
    return MessageOver(drive, menu, message);
}

// Accepts a message box once its minimum time on screen has passed, by the
// frames the game drew (MenuDrive::Frames), and the screen it leaves.
bool AcceptMessage(test::MenuDrive& drive, const sf::Image& message, sf::Image& after) {
    drive.Frames(40);
    drive.Press("Return");
    return drive.SettledOtherThan(message, after);
}

// The pictures kept among the screenshots, named with the prefix.
void KeepShots(const std::string& prefix, std::initializer_list<std::pair<const char*, const sf::Image*>> shots) {
    for (const auto& [name, image] : shots)
        image->saveToFile((test::ScreenshotFolder() / (prefix + name + ".png")).string());
}

// The real program with real keys, on an X server of its own: a run on
// level 2 of dungeon 1 (made here, as a new game down the stairs would make
// it) is continued from the main menu, saved from its game menu, left to the
// main menu and continued again; the level and the hero's place are the
// same on screen, and the file the program wrote is the file it read. A
// last save leads to the main menu's quit, and the program ends with its
// leak check.
TEST_F(SaveGlTest, ProgramSavesQuitsAndContinuesToTheSameLevel) {
    if (!test::PlayedGame::MissingTools().empty()) GTEST_SKIP() << test::PlayedGame::MissingTools();
    StartProgramJourney();
    Down();
    Down();
    OpenMenu();
    const std::string prepared = SaveBytes();

    const fs::path dir = ProgramFolder("rpg-save", prepared);
    const std::string title = Localization::GetInstance()->GetLocalization("main.window.title");
    test::MenuDrive drive(dir);
    sf::Image menu, before, saved, mainMenu, after, savedAgain, mainMenuAgain;
    ASSERT_TRUE(drive.Start(title, &menu));
    // Continue: the saved game menu over level 2.
    drive.Press("Return");
    ASSERT_TRUE(drive.SettledOtherThan(menu, before)) << "no journey continued\n" << drive.Tail();
    EXPECT_EQ(test::ReadFile(dir / "saves/save.data"), prepared) << "continuing changed the save";
    // The fourth entry saves; its message's accept quits to the main menu.
    ASSERT_TRUE(SaveFromTheGameMenu(drive, before, saved)) << "no message after the save\n" << drive.Tail();
    ASSERT_TRUE(AcceptMessage(drive, saved, mainMenu)) << "the message stays\n" << drive.Tail();
    const std::string written = test::ReadFile(dir / "saves/save.data");
    drive.Press("Return");
    ASSERT_TRUE(drive.SettledOtherThan(mainMenu, after)) << "no journey continued again\n" << drive.Tail();
    // Saved once more, to reach the main menu's quit.
    ASSERT_TRUE(SaveFromTheGameMenu(drive, after, savedAgain)) << drive.Tail();
    ASSERT_TRUE(AcceptMessage(drive, savedAgain, mainMenuAgain)) << drive.Tail();
    EXPECT_EQ(drive.Quit(), 0) << "the program's way out, with its leak check\n" << drive.Tail();
    EXPECT_FALSE(fs::exists(dir / "crash.log")) << test::ReadFile(dir / "crash.log");
    EXPECT_TRUE(written == prepared) << "the program wrote back other bytes than it read";
    EXPECT_TRUE(test::ReadFile(dir / "saves/save.data") == prepared)
        << "the journey continued again saved otherwise";

    KeepShots("save_program_", {{"before", &before}, {"saved", &saved}, {"mainmenu", &mainMenu}, {"after", &after}});
    EXPECT_EQ(Differing(before, after), 0) << "the same level, hero and menu after continuing again";
    EXPECT_GT(Differing(before, saved), 500) << "the message shows over the menu";
    EXPECT_GT(Differing(before, mainMenu), 10000) << "the main menu is a different picture";
    EXPECT_EQ(Differing(menu, mainMenu), 0) << "the main menu after the save is the one the program started with";
}

// The real program under a file-size limit smaller than its save: saving
// from the game menu shows the failed-save message and play goes on in the
// game menu over the level, with the old file whole and no temporary file
// left (the kernel would otherwise end the program at the write). Once the
// limit is lifted, the same journey saves whole, which leads to the main
// menu's quit and the program's leak check.
TEST_F(SaveGlTest, ProgramSavedUnderAFileSizeLimitSaysSoAndPlaysOn) {
    if (!test::PlayedGame::MissingTools().empty()) GTEST_SKIP() << test::PlayedGame::MissingTools();
    StartProgramJourney();
    Down();
    OpenMenu();
    const std::string prepared = SaveBytes();
    const rlim_t limit = prepared.size() / 2;
    ASSERT_GE(limit, 1024u) << "a save of " << prepared.size() << " bytes";

    const fs::path dir = ProgramFolder("rpg-fsize", prepared);
    fs::remove(dir / "rpg_game");
    const std::string title = Localization::GetInstance()->GetLocalization("main.window.title");
    test::MenuDrive drive(dir, true);
    sf::Image menu, level, before, failed, after, saved, mainMenu;
    ASSERT_TRUE(drive.Start(title, &menu));
    // The limit holds for the program alone, from before its first save.
    rlimit limited{limit, RLIM_INFINITY};
    ASSERT_EQ(prlimit(drive.Game().Process().Pid(), RLIMIT_FSIZE, &limited, nullptr), 0) << std::strerror(errno);
    drive.Press("Return");
    ASSERT_TRUE(drive.SettledOtherThan(menu, level)) << "no journey continued\n" << drive.Tail();
    for (int i = 0; i < 3; ++i) drive.Press("Down");
    ASSERT_TRUE(drive.SettledOtherThan(level, before)) << "no save row chosen\n" << drive.Tail();
    drive.Press("Return");
    ASSERT_TRUE(MessageOver(drive, before, failed)) << "no message after the save\n" << drive.Tail();
    ASSERT_TRUE(AcceptMessage(drive, failed, after)) << "the message stays\n" << drive.Tail();
    EXPECT_TRUE(drive.Game().Running()) << "the program ended at the write";
    EXPECT_FALSE(fs::exists(dir / "crash.log")) << test::ReadFile(dir / "crash.log");
    EXPECT_NE(drive.Output().find("Could not save the game"), std::string::npos) << drive.Tail();
    EXPECT_TRUE(test::ReadFile(dir / "saves/save.data") == prepared) << "the old save is not whole";
    EXPECT_FALSE(fs::exists(dir / "saves/save.data.tmp"));

    KeepShots("save_fsize_", {{"before", &before}, {"failed", &failed}, {"after", &after}});
    EXPECT_EQ(Differing(before, after), 0) << "the game menu over the level once the message is closed";
    EXPECT_GT(Differing(before, failed), 500) << "no message over the game menu";

    const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(drive.Game().Process().Pid(), RLIMIT_FSIZE, &lifted, nullptr), 0) << std::strerror(errno);
    drive.Press("Return");
    ASSERT_TRUE(MessageOver(drive, after, saved)) << "no message after the save without the limit\n" << drive.Tail();
    ASSERT_TRUE(AcceptMessage(drive, saved, mainMenu)) << drive.Tail();
    EXPECT_EQ(Differing(menu, mainMenu), 0) << "no main menu after the save without the limit";
    EXPECT_EQ(drive.Quit(), 0) << "the program's way out, with its leak check\n" << drive.Tail();
    EXPECT_TRUE(test::ReadFile(dir / "saves/save.data") == prepared)
        << "the journey saved otherwise after the failed save";
    EXPECT_FALSE(fs::exists(dir / "crash.log")) << test::ReadFile(dir / "crash.log");
}

}  // namespace
