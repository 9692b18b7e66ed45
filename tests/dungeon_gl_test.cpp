// Dungeon levels with real textures: what a new level holds and in what
// order, the same level rebuilt from its seed, the stairs and the levels
// left upwards, the end of a dungeon with its rewards and progress, enemies
// starting battles on contact (one activation a tick), and a whole run from
// a village entrance to the end of dungeon 1, fought with keys, with pictures.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "battle/AIBase.h"
#include "battle/Entity.h"
#include "core/CRandom.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/MusicController.h"
#include "map/DungeonConfiguration.h"
#include "map/MapEventChest.h"
#include "map/MapEventDungeonEntrance.h"
#include "map/MapEventEnemy.h"
#include "map/MapEventHero.h"
#include "map/MapEventStairs.h"
#include "map/TileMap.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerMessage.h"
#include "tests/BattleFakes.h"
#include "tests/BattleScreen.h"
#include "tests/KeyFrames.h"
#include "tests/MapTestLevel.h"
#include "tests/PlainScene.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using DC = DungeonConfiguration;

using test::FirstHeroAttacker;

// Enemies of the tests: weak, named after their kind and enemy level, and
// remembered so a test can tell bosses from the rest.
struct MadeEnemy {
    int kind;
    int level;
};
std::vector<MadeEnemy> g_made;

Entity* MakeTestEnemy(int kind, int level) {
    g_made.push_back({kind, level});
    auto* enemy = new Entity(4);
    enemy->SetName(std::to_string(kind) + ":" + std::to_string(level));
    enemy->SetBattleSprite(TextureList::Bat);
    enemy->InitAllAttributes(5, 0, 3, 1, 1, 1, 2);
    enemy->SetBehaviour(std::make_unique<FirstHeroAttacker>(enemy));
    return enemy;
}

int KindOf(Entity* enemy) { return std::stoi(enemy->GetName()); }
int LevelOf(Entity* enemy) { return std::stoi(enemy->GetName().substr(enemy->GetName().find(':') + 1)); }

// A village stand-in: an open walkable map of the village's kind with the
// dungeon entrance on tile (5, 5).
class TestVillage : public SceneManagerMoveable {
public:
    TestVillage() : SceneManagerMoveable(20, 15) {
        m_map.AddCollidingType(0);
        for (unsigned int x = 0; x < 20; ++x)
            for (unsigned int y = 0; y < 15; ++y)
                m_map.SetTileToType(x, y, x == 0 || y == 0 || x == 19 || y == 14 ? 0 : 1);
        SetTileColors({sf::Color::White, sf::Color::Black});
        AddEvent(std::make_shared<MapEventDungeonEntrance>(5, 5));
        GetHero()->setPosition(5 * 32.f - 8.f, 5 * 32.f - 20.f + 8.f);  // box (160, 168): on the entrance
        UpdateCamPosition();
    }
    SceneManagerType GetType() override { return Village; }
};

// Over a main menu only: the tests build the rest of the stack.
class DungeonGlTest : public test::BattleScreen {
protected:
    void SetUp() override {
        BattleScreen::SetUp();
        if (IsSkipped() || !m_controller) return;
        CloseAll();
        *m_controller->GetPersistentProgress() = PersistentProgress();
        m_controller->InitValues();
        g_made.clear();
        DC::SetEnemyMaker(MakeTestEnemy);
        DC::SetMemberJoiner([this] { ++m_joined; });
        m_controller->LoadSceneManager(new test::PlainScene(SceneManager::MainMenu));
    }
    void TearDown() override {
        if (!m_controller) return;
        CloseAll();
        m_controller->SetDungeonConfiguration(nullptr);
        DC::SetEnemyMaker(nullptr);
        DC::SetMemberJoiner(nullptr);
        // The entrance starts the music; a stream left running aborts at exit.
        MusicController::StopIfPlaying();
        BattleScreen::TearDown();
    }
    PartyMember* AddHero(int hp, int attack) {
        auto* hero = new PartyMember();
        hero->SetName("Aldo");
        hero->SetTeamId(0);
        hero->SetBattleSprite(TextureList::Barbarian);
        hero->InitAllAttributes(hp, 20, attack, 5, 40, 40, 9);
        m_controller->getParty()->AddPartyMember(hero);
        return hero;
    }
    SceneManager* Top() { return m_controller->GetActiveSceneManager(); }
    SceneManagerDungeon* TopLevel() { return dynamic_cast<SceneManagerDungeon*>(Top()); }
    template <typename T>
    static std::vector<T*> EventsOf(SceneManagerMoveable& scene) {
        std::vector<T*> found;
        for (const auto& event : scene.GetEvents())
            if (auto* typed = dynamic_cast<T*>(event.get())) found.push_back(typed);
        return found;
    }
    // Puts the hero's collision box (8, 20, 16, 16 in its node) at a pixel.
    static void PlaceHeroBox(SceneManagerMoveable& scene, float left, float top) {
        scene.GetHero()->setPosition(left - 8.f, top - 20.f);
        scene.UpdateCamPosition();
    }
    // Plays the battle on top with the accept key (attack, first target)
    // until it leaves the stack.
    void FightBattle() {
        auto* battle = dynamic_cast<SceneManagerBattle*>(Top());
        ASSERT_NE(battle, nullptr) << "no battle on top";
        FightByAccept(battle, 6000);
        ASSERT_FALSE(OnStack(battle)) << "the battle did not end";
    }
    // Back to `level`: wandering groups keep moving while messages wait, so
    // one may have reached the hero meanwhile; its battle is fought too.
    void SettleOn(SceneManager* level) {
        for (int round = 0; round < 8 && Top() != level; ++round) {
            if (dynamic_cast<SceneManagerBattle*>(Top())) FightBattle();
            if (HasFatalFailure()) return;
            CloseMessages();
        }
        ASSERT_EQ(Top(), level);
    }
    // Closes message boxes on top with accept once they can be closed.
    int CloseMessages() {
        int closed = 0;
        while (auto* message = dynamic_cast<SceneManagerMessage*>(Top())) {
            m_keys.Frames(40);
            m_keys.PressAction(K::Accept);
            m_keys.Frames();
            if (Top() == message) return closed;
            ++closed;
        }
        return closed;
    }
    sf::Image Shot(const std::string& name) {
        Tick();
        return Screenshot(name);
    }

    int m_joined = 0;
    maptest::QuietOutput m_quiet;
};

TEST_F(DungeonGlTest, ANewLevelHoldsItsEventsInOrderAndRebuildsFromItsSeed) {
    struct Case {
        const char* name;
        int dungeon;
        bool ice, secondStyle;
        Enums::GenerationType generation;
        unsigned int seed;
        std::size_t wanderers;
    };
    for (const Case& c : {Case{"first caves", 1, false, false, Enums::CellularAutomata, 1000u, 4},
                          Case{"plain rooms", 2, false, true, Enums::ConnectedRooms, 2000u, 23},
                          Case{"ice caves", 3, true, false, Enums::CellularAutomata, 3000u, 23}}) {
        SCOPED_TRACE(c.name);
        DungeonConfiguration dungeon(3, c.seed, c.dungeon);
        dungeon.SetVariant(c.ice, c.secondStyle, c.generation);
        g_made.clear();
        std::unique_ptr<SceneManagerDungeon> level(static_cast<SceneManagerDungeon*>(dungeon.GetLevel(2)));
        Map& map = level->GetMap();
        ASSERT_EQ(static_cast<int>(map.GetWidth()), dungeon.GetMapWidth());
        EXPECT_EQ(level->GetSeed(), c.seed + 2);
        EXPECT_EQ(level->GetLevel(), 2);
        EXPECT_EQ(level->HasWallsAbove(), !c.ice);

        // Chest, its guards, stairs up and down, perhaps a hero, the boss, the wanderers.
        const auto& events = level->GetEvents();
        auto* chest = dynamic_cast<MapEventChest*>(events.at(0).get());
        ASSERT_NE(chest, nullptr);
        auto* guards = dynamic_cast<MapEventEnemy*>(events.at(1).get());
        ASSERT_NE(guards, nullptr);
        EXPECT_EQ(guards->GetKind(), Enums::ChestGuard);
        auto* up = dynamic_cast<MapEventStairs*>(events.at(2).get());
        auto* down = dynamic_cast<MapEventStairs*>(events.at(3).get());
        ASSERT_TRUE(up && down);
        EXPECT_FALSE(up->IsDown());
        EXPECT_TRUE(down->IsDown());
        EXPECT_EQ(up->GetTileX(), map.GetStartX());
        EXPECT_EQ(up->GetTileY(), map.GetStartY());
        EXPECT_EQ(down->GetTileX(), map.GetEndX());
        EXPECT_EQ(down->GetTileY(), map.GetEndY());
        std::size_t next = 4;
        if (dynamic_cast<MapEventHero*>(events.at(next).get())) ++next;
        auto* boss = dynamic_cast<MapEventEnemy*>(events.at(next).get());
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->GetKind(), Enums::Boss);
        EXPECT_EQ(boss->GetSpritePosition(), sf::Vector2f(map.GetEndX() * 32.f, map.GetEndY() * 32.f));
        EXPECT_EQ(boss->GetSprite()->getGlobalBoundingBox(), sf::FloatRect(map.GetEndX() * 32.f, map.GetEndY() * 32.f, 32, 32));
        EXPECT_EQ(events.size() - next - 1, c.wanderers);
        for (std::size_t i = next + 1; i < events.size(); ++i) {
            auto* wanderer = dynamic_cast<MapEventEnemy*>(events[i].get());
            ASSERT_NE(wanderer, nullptr);
            EXPECT_EQ(wanderer->GetKind(), Enums::Wanderer);
            EXPECT_EQ(wanderer->GetSpeed(), 110.f);
            EXPECT_EQ(wanderer->GetChaseRangeSquared(), 16.f * 1024.f);
            EXPECT_EQ(wanderer->GetChaseSpeed(), 220.f);
            ASSERT_EQ(wanderer->GetGroup()->size(), static_cast<std::size_t>(dungeon.GetNrEnemies()));
            for (Entity* enemy : *wanderer->GetGroup()) {
                EXPECT_EQ(LevelOf(enemy), dungeon.GetEnemyLevel(2));
                EXPECT_EQ(enemy->GetTeamId(), 1);
            }
        }

        // Guards: on the first free tile right, left, below, above the chest,
        // one more than a wandering group and two levels higher.
        const int cx = chest->GetTileX(), cy = chest->GetTileY();
        int gx = cx, gy = cy;
        for (auto [x, y] : {std::pair{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}})
            if (!map.DoesCollide(static_cast<unsigned>(x), static_cast<unsigned>(y))) {
                gx = x, gy = y;
                break;
            }
        EXPECT_EQ(guards->GetSpritePosition(), sf::Vector2f(gx * 32.f, gy * 32.f));
        EXPECT_EQ(guards->GetSprite()->getGlobalBoundingBox(), sf::FloatRect(gx * 32.f + 4, gy * 32.f + 16, 20, 16));
        EXPECT_EQ(guards->GetSpeed(), 0.f);
        EXPECT_EQ(guards->GetChaseRangeSquared(), 4.f * 1024.f);
        EXPECT_EQ(guards->GetChaseSpeed(), 256.f);
        ASSERT_EQ(guards->GetGroup()->size(), static_cast<std::size_t>(dungeon.GetNrEnemies() + 1));
        for (Entity* enemy : *guards->GetGroup()) EXPECT_EQ(LevelOf(enemy), dungeon.GetEnemyLevel(4));

        // The boss alone in dungeon 1, between two companions later.
        const auto& group = *boss->GetGroup();
        const auto& bosses = dungeon.GetBossTable();
        const auto& normal = dungeon.GetEnemyTable();
        if (c.dungeon == 1) {
            ASSERT_EQ(group.size(), 1u);
            EXPECT_EQ(bosses.count(KindOf(group[0])), 1u);
        } else {
            ASSERT_EQ(group.size(), 3u);
            EXPECT_EQ(normal.count(KindOf(group[0])), 1u);
            EXPECT_EQ(bosses.count(KindOf(group[1])), 1u);
            EXPECT_EQ(normal.count(KindOf(group[2])), 1u);
        }
        for (Entity* enemy : group) EXPECT_EQ(LevelOf(enemy), dungeon.GetEnemyLevel(2));

        // The hero stands on the start tile; the wall layer over it is tinted
        // by the wall transparency (80 percent: alpha 204), and ice walls lie
        // under everything.
        EXPECT_EQ(level->GetHero()->getTransform().transformPoint(0, 0),
                  sf::Vector2f(map.GetStartX() * 32.f, map.GetStartY() * 32.f - 14.f));
        const TileMap* overWalls = level->GetTileMap(c.ice ? 5 : 3);
        ASSERT_GT(overWalls->GetVertices().getVertexCount(), 0u);
        EXPECT_EQ(overWalls->GetVertices()[0].color.a, c.ice ? 255 : 204);
        EXPECT_EQ(level->GetTileMap(c.ice ? 3 : 5)->GetVertices().getVertexCount(), 0u);

        // The same level from its seed, as loading rebuilds it: the same
        // tiles, decorations and chest item, the saved hero position, and no
        // events of its own.
        SceneManagerDungeon loaded;
        MapFillDungeon* fill = dungeon.MakeFill();
        loaded.SetValues(level->GetSeed(), 2, level->GetWidth(), level->GetHeight(), level->HasWallsAbove(),
                         level->GetGenerationType(), &dungeon, fill);
        loaded.GetMap().InitSize(level->GetWidth(), level->GetHeight());
        loaded.SetLoadedHeroPosition(100.f, 120.f);
        loaded.Init();
        loaded.GetGenerator().Init(&loaded.GetMap(), loaded.GetSeed());
        fill->SetMap(&loaded.GetMap());
        loaded.Generate(loaded.GetWidth(), loaded.GetHeight(), loaded.GetGenerationType(), true);
        EXPECT_EQ(maptest::Checksum(loaded.GetMap()), maptest::Checksum(map));
        EXPECT_TRUE(loaded.GetEvents().empty());
        EXPECT_EQ(loaded.GetHero()->getTransform().transformPoint(0, 0), sf::Vector2f(100.f, 120.f));
        EXPECT_EQ(loaded.GetSpawnTimer(), SceneManagerDungeon::LoadedSpawnTime);

        // And a second new level from the same seed places every event alike.
        std::unique_ptr<SceneManagerDungeon> again(static_cast<SceneManagerDungeon*>(dungeon.GetLevel(2)));
        ASSERT_EQ(again->GetEvents().size(), events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            auto* a = dynamic_cast<MapEventTile*>(events[i].get());
            auto* b = dynamic_cast<MapEventTile*>(again->GetEvents()[i].get());
            if (a) {
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(a->GetPosition(), b->GetPosition());
            } else {
                EXPECT_EQ(static_cast<MapEventEnemy*>(events[i].get())->GetSpritePosition(),
                          static_cast<MapEventEnemy*>(again->GetEvents()[i].get())->GetSpritePosition());
            }
        }
    }
}

TEST_F(DungeonGlTest, GenerationWritesItsProgressLines) {
    std::stringstream out;
    std::streambuf* quiet = std::cout.rdbuf(out.rdbuf());
    DungeonConfiguration dungeon(2, 4321u, 1);
    std::unique_ptr<SceneManagerDungeon> level(static_cast<SceneManagerDungeon*>(dungeon.GetLevel(1)));
    std::cout.rdbuf(quiet);
    const std::string lines = out.str();
    EXPECT_EQ(lines.find("Starting Generation\n"), 0u) << lines;
    auto* chest = EventsOf<MapEventChest>(*level).at(0);
    const std::string chestLine = "Chest at " + std::to_string(chest->GetTileX()) + " " + std::to_string(chest->GetTileY()) + " nr tries:";
    const std::size_t at = lines.find(chestLine);
    ASSERT_NE(at, std::string::npos) << lines;
    EXPECT_NE(lines.find(" placeable: ", at), std::string::npos);
    std::size_t spawns = 0;
    for (std::size_t pos = lines.find("Spawn Enemy\n"); pos != std::string::npos; pos = lines.find("Spawn Enemy\n", pos + 1)) {
        EXPECT_GT(pos, at) << "groups come after the chest";
        ++spawns;
    }
    EXPECT_EQ(spawns, 4u);
}

TEST_F(DungeonGlTest, AChestGivesOnceAndStaysOnTheMap) {
    m_controller->SetDungeonConfiguration(new DC(2, 8u, 1));
    MapEventChest chest(3, 1);
    // A draw that gives gold (r mod 3 is not 0).
    for (std::uint32_t seed = 1;; ++seed) {
        CRandom::Srand(seed);
        if (CRandom::Rand() % 3 != 0) {
            CRandom::Srand(seed);
            break;
        }
    }
    chest.Activate();
    const int gold = m_controller->getParty()->GetMoney();
    EXPECT_GE(gold, 50);
    EXPECT_LE(gold, 150);
    auto* message = dynamic_cast<SceneManagerMessage*>(Top());
    ASSERT_NE(message, nullptr);
    std::vector<std::string> values{std::to_string(gold)};
    EXPECT_EQ(message->GetTextNode()->GetText(),
              Localization::GetInstance()->GetLocalizationWithStrings("chest.receive_gold", &values));
    const std::size_t scenes = m_controller->GetSceneCount();
    const auto draws = CRandom::GetDrawCount();
    chest.Activate();
    EXPECT_EQ(m_controller->getParty()->GetMoney(), gold);
    EXPECT_EQ(m_controller->GetSceneCount(), scenes) << "no second message";
    EXPECT_EQ(CRandom::GetDrawCount(), draws);
    EXPECT_TRUE(chest.IsOpened());
    EXPECT_FALSE(chest.IsFinished());
    EXPECT_TRUE(chest.ActivateAt({100, 70, 20, 16}, Enums::Up, 0.f)) << "it still answers";
}

TEST_F(DungeonGlTest, AHeroWhoJoinsGetsTheLeadersExperienceTwiceAndLeavesTheMap) {
    PartyMember* leader = AddHero(100, 10);
    leader->AddExp(50);
    m_controller->SetDungeonConfiguration(new DC(2, 31u, 1));
    m_controller->GotoNextLevel();
    SceneManagerDungeon* level = TopLevel();
    auto event = std::make_shared<MapEventHero>(4, 3);
    level->PlaceHeroSprite(event.get());
    ASSERT_NE(event->GetNode(), nullptr);
    EXPECT_EQ(event->GetNode()->GetParent(), level->GetMiddleNode());
    EXPECT_EQ(event->GetNode()->getGlobalBoundingBox().left, 4 * 32.f);
    const std::size_t children = level->GetMiddleNode()->GetChildren().size();
    level->AddEvent(event);
    // Facing it from the tile on its left, with the accept key.
    PlaceHeroBox(*level, 3 * 32.f + 8, 3 * 32.f + 8);
    for (const auto& other : level->GetEvents())
        if (auto* enemy = dynamic_cast<MapEventEnemy*>(other.get())) enemy->GetSprite()->setPosition(-9000, -9000);
    m_keys.Press(Configuration::GetInstance()->GetDefaultKey(K::MoveRight));
    m_keys.Frames(1);
    m_keys.ReleaseAll();
    PlaceHeroBox(*level, 3 * 32.f + 8, 3 * 32.f + 8);
    m_keys.PressAction(K::Accept);

    auto* members = m_controller->getParty()->GetAllPartyMembers();
    ASSERT_EQ(members->size(), 2u);
    PartyMember* newcomer = (*members)[1].get();
    EXPECT_EQ(newcomer->GetExp(), 2 * leader->GetExp()) << "once from the event, once from the party";
    EXPECT_EQ(newcomer->GetTeamId(), 0);
    EXPECT_TRUE(event->IsFinished());
    EXPECT_EQ(event->GetNode(), nullptr);
    EXPECT_EQ(level->GetMiddleNode()->GetChildren().size(), children - 1);
    EXPECT_TRUE(EventsOf<MapEventHero>(*level).empty());
    // Its level-ups show at once, on top of the level.
    ASSERT_GT(newcomer->GetLevel(), 1);
    EXPECT_NE(dynamic_cast<SceneManagerMessage*>(Top()), nullptr);
}

TEST_F(DungeonGlTest, MoreWanderersComeEveryTenToNineteenSecondsOfPlay) {
    m_controller->SetDungeonConfiguration(new DC(2, 11u, 1));
    m_controller->GotoNextLevel();
    SceneManagerDungeon* level = TopLevel();
    ASSERT_NE(level, nullptr);
    // Keep the hero out of reach: far outside, nothing chases or touches it.
    PlaceHeroBox(*level, -4000.f, -4000.f);
    const std::size_t start = EventsOf<MapEventEnemy>(*level).size();
    const float first = level->GetSpawnTimer();
    EXPECT_GE(first, 10.f);
    EXPECT_LE(first, 19.f);
    m_controller->SetFixedTickTime(0.5f);
    int ticks = 0;
    while (EventsOf<MapEventEnemy>(*level).size() == start && ticks < 100) {
        m_keys.Frames();
        ++ticks;
    }
    EXPECT_EQ(EventsOf<MapEventEnemy>(*level).size(), start + 1);
    EXPECT_EQ(ticks, static_cast<int>(std::ceil(first / 0.5f)));
    EXPECT_GE(level->GetSpawnTimer(), 10.f - 0.5f);
    // With every tile blocked the searches for a free place still end.
    Map& map = level->GetMap();
    for (unsigned int x = 0; x < map.GetWidth(); ++x)
        for (unsigned int y = 0; y < map.GetHeight(); ++y)
            if (!map.DoesCollide(x, y)) map.SetTileToType(x, y, 3);
    level->SpawnEnemy();
    level->PlaceHero();
    EXPECT_EQ(EventsOf<MapEventEnemy>(*level).back()->GetSpritePosition(),
              sf::Vector2f(map.GetStartX() * 32.f, map.GetStartY() * 32.f));
    // A level left upwards does not tick: its timer stands still.
    m_controller->SetDungeonConfiguration(new DC(3, 11u, 1));
    m_controller->GotoNextLevel();
    m_controller->GotoNextLevel();
    SceneManagerDungeon* second = TopLevel();
    m_controller->GotoPreviousLevel();
    const float parked = second->GetSpawnTimer();
    m_keys.Frames(10);
    EXPECT_EQ(second->GetSpawnTimer(), parked);
}

TEST_F(DungeonGlTest, StairsDownAndUpKeepTheLevelsLeftAndANewDungeonStartsAfresh) {
    m_controller->LoadSceneManager(new test::PlainScene(SceneManager::Village));
    m_controller->SetDungeonConfiguration(new DC(3, 500u, 1));
    EXPECT_EQ(m_controller->GetCurrentLevel(), 0);
    std::vector<SceneManager*> levels;
    for (int n = 1; n <= 3; ++n) {
        m_controller->GotoNextLevel();
        ASSERT_NE(TopLevel(), nullptr);
        EXPECT_EQ(TopLevel()->GetLevel(), n);
        EXPECT_EQ(TopLevel()->GetSeed(), 500u + n);
        levels.push_back(Top());
    }
    EXPECT_EQ(m_controller->GetSceneCount(), 5u);  // main menu, village, levels 1 to 3

    // Up from 3 and from 2, through the stairs events inside the levels' own ticks.
    auto climb = [this] {
        MapEventStairs* up = EventsOf<MapEventStairs>(*TopLevel())[0];
        ASSERT_FALSE(up->IsDown());
        PlaceHeroBox(*TopLevel(), up->GetPosition().left + 8, up->GetPosition().top + 8);
        m_keys.PressAction(K::Accept);
    };
    climb();
    EXPECT_EQ(Top(), levels[1]);
    EXPECT_EQ(m_controller->GetCurrentLevel(), 2);
    EXPECT_EQ(m_controller->GetLeftLevelCount(), 1u);
    m_controller->GotoPreviousLevel();
    EXPECT_EQ(Top(), levels[0]);
    EXPECT_EQ(m_controller->GetLeftLevelCount(), 2u);
    // Down again: the same scenes come back, nearest first.
    m_controller->GotoNextLevel();
    EXPECT_EQ(Top(), levels[1]);
    m_controller->GotoNextLevel();
    EXPECT_EQ(Top(), levels[2]);
    EXPECT_EQ(m_controller->GetLeftLevelCount(), 0u);
    EXPECT_EQ(m_controller->GetCurrentLevel(), 3);
    m_controller->GotoPreviousLevel();
    m_controller->GotoPreviousLevel();

    // Up from level 1: back to the village at the end of the tick, level 0.
    climb();
    EXPECT_EQ(m_controller->GetSceneCount(), 2u);
    EXPECT_EQ(Top()->GetType(), SceneManager::Village);
    EXPECT_EQ(m_controller->GetCurrentLevel(), 0);
    EXPECT_EQ(m_controller->GetLeftLevelCount(), 2u) << "kept until the next dungeon starts";

    // A new dungeon: a new level 1, nothing of the old one comes back.
    MapEventDungeonEntrance entrance(5, 5);
    entrance.Activate();
    EXPECT_EQ(m_controller->GetLeftLevelCount(), 0u);
    ASSERT_NE(TopLevel(), nullptr);
    EXPECT_EQ(TopLevel()->GetLevel(), 1);
    EXPECT_EQ(TopLevel()->GetConfiguration(), m_controller->GetDungeonConfiguration());
    EXPECT_EQ(m_controller->GetDungeonConfiguration()->GetDungeonId(), 1);
    EXPECT_EQ(m_controller->GetDungeonConfiguration()->GetNrLevels(), 2);
    m_controller->GotoNextLevel();
    ASSERT_NE(TopLevel(), nullptr);
    EXPECT_EQ(TopLevel()->GetLevel(), 2);
    EXPECT_EQ(m_controller->GetSceneCount(), 4u);
}

TEST_F(DungeonGlTest, TheEndOfDungeonOneGrantsItsRewardsWritesTheProgressAndQuitsToTheVillage) {
    m_controller->LoadSceneManager(new test::PlainScene(SceneManager::Village));
    // A reward hero who levels up at once shows its message before the end message.
    DC::SetMemberJoiner([this] {
        ++m_joined;
        PartyMember::ShowMessage("level up!");
    });
    MapEventDungeonEntrance entrance(5, 5);
    entrance.Activate();
    m_controller->GotoNextLevel();
    ASSERT_EQ(TopLevel()->GetLevel(), 2);
    SceneManager* last = Top();
    m_controller->GotoNextLevel();

    EXPECT_EQ(m_controller->GetLastDungeonBeated(), 1);
    EXPECT_EQ(m_controller->GetPersistentProgress()->GetNrDungeonsCleared(), 1);
    EXPECT_EQ(m_joined, 1);
    ASSERT_EQ(m_controller->GetSceneCount(), 6u);
    EXPECT_EQ(m_controller->GetSceneAt(3), last);
    auto* end = dynamic_cast<SceneManagerMessage*>(m_controller->GetSceneAt(4));
    auto* levelUp = dynamic_cast<SceneManagerMessage*>(m_controller->GetSceneAt(5));
    ASSERT_TRUE(end && levelUp);
    EXPECT_EQ(levelUp->GetTextNode()->GetText(), "level up!");
    std::string text = end->GetTextNode()->GetText();
    std::replace(text.begin(), text.end(), '\n', ' ');
    Localization* texts = Localization::GetInstance();
    for (const std::string& part : {texts->GetLocalization("dungeon.finished"), texts->GetLocalization("dungeon.finished.member")})
        EXPECT_NE(text.find(part.substr(0, 12)), std::string::npos) << part;

    // The progress file holds the clear.
    PersistentProgress stored = *m_controller->GetPersistentProgress();
    *m_controller->GetPersistentProgress() = PersistentProgress();
    m_controller->LoadProgress();
    EXPECT_EQ(*m_controller->GetPersistentProgress(), stored);
    EXPECT_EQ(stored.GetStartMoney(), 100);
    EXPECT_TRUE(stored.IsClassUnlocked(CharacterClass::Mage));

    // Closing both messages returns to the village.
    EXPECT_EQ(CloseMessages(), 2);
    EXPECT_EQ(m_controller->GetSceneCount(), 2u);
    EXPECT_EQ(Top()->GetType(), SceneManager::Village);
}

TEST_F(DungeonGlTest, ARepeatedClearLeavesTheProgressAndItsFileAlone) {
    m_controller->LoadSceneManager(new test::PlainScene(SceneManager::Village));
    m_controller->GetPersistentProgress()->ClearedDungeon(4);
    fs::remove("saves/progress.data");
    m_controller->SetDungeonConfiguration(new DC(1, 9u, 3));
    // A first draw at or above one in ten: no reward at all.
    for (std::uint32_t seed = 1;; ++seed) {
        CRandom::Srand(seed);
        if (CRandom::RandFraction() >= 0.1f) {
            CRandom::Srand(seed);
            break;
        }
    }
    // Straight to the end: a one-level dungeon, its level skipped.
    m_controller->SetCurrentLevel(1);
    m_controller->GotoNextLevel();
    EXPECT_EQ(m_controller->GetLastDungeonBeated(), 3);
    EXPECT_EQ(m_controller->GetPersistentProgress()->GetNrDungeonsCleared(), 4);
    EXPECT_FALSE(fs::exists("saves/progress.data"));
    auto* end = dynamic_cast<SceneManagerMessage*>(Top());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetTextNode()->GetText(), Localization::GetInstance()->GetLocalization("dungeon.finished"));
}

TEST_F(DungeonGlTest, ContactStartsOneBattleATickAndGoesBeforeTheStairs) {
    AddHero(100, 10);
    m_controller->SetDungeonConfiguration(new DC(2, 77u, 1));
    m_controller->GotoNextLevel();
    SceneManagerDungeon* level = TopLevel();
    ASSERT_NE(level, nullptr);
    // The boss stands on the stairs down; the hero steps onto them holding
    // accept: the boss fights, the stairs do nothing.
    MapEventStairs* down = EventsOf<MapEventStairs>(*level)[1];
    MapEventEnemy* boss = nullptr;
    for (MapEventEnemy* enemy : EventsOf<MapEventEnemy>(*level))
        if (enemy->GetKind() == Enums::Boss) boss = enemy;
    ASSERT_NE(boss, nullptr);
    // Every other enemy onto the stairs too, so that several answer in the
    // same tick.
    for (MapEventEnemy* enemy : EventsOf<MapEventEnemy>(*level))
        if (enemy != boss) enemy->GetSprite()->setPosition(down->GetPosition().left, down->GetPosition().top);
    const std::size_t enemies = EventsOf<MapEventEnemy>(*level).size();
    PlaceHeroBox(*level, down->GetPosition().left + 8, down->GetPosition().top + 8);
    const std::vector<Entity*> bossGroup = *boss->GetGroup();
    m_keys.PressAction(K::Accept);

    auto* battle = dynamic_cast<SceneManagerBattle*>(Top());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(m_controller->GetSceneAt(m_controller->GetSceneCount() - 2), level) << "one battle only";
    EXPECT_EQ(m_controller->GetCurrentLevel(), 1) << "the stairs did not act";
    // The first enemy of the list that touched: the chest's guards come first.
    EXPECT_EQ(EventsOf<MapEventEnemy>(*level).size(), enemies - 1);
    EXPECT_EQ(battle->GetEnemies()->size(), static_cast<std::size_t>(m_controller->GetDungeonConfiguration()->GetNrEnemies() + 1));
    // The boss is still there, with its sprite, for a later tick.
    EXPECT_NE(boss->GetSprite(), nullptr);
    EXPECT_EQ(*boss->GetGroup(), bossGroup);
}

TEST_F(DungeonGlTest, LevelUpsEarnedInABattleOnALevelShowOnTopOfTheLevel) {
    PartyMember* hero = AddHero(200, 60);
    m_controller->SetDungeonConfiguration(new DC(2, 5u, 1));
    m_controller->GotoNextLevel();
    SceneManagerDungeon* level = TopLevel();
    // Just short of level 2: the group's experience lifts the hero.
    hero->SetExp(hero->NeededExp(1));
    MapEventEnemy* wanderer = nullptr;
    for (MapEventEnemy* enemy : EventsOf<MapEventEnemy>(*level))
        if (enemy->GetKind() == Enums::Wanderer) wanderer = enemy;
    ASSERT_NE(wanderer, nullptr);
    const sf::FloatRect box = level->GetHero()->getGlobalBoundingBox();
    wanderer->GetSprite()->setPosition(box.left - 4, box.top - 16);
    Tick();
    FightBattle();
    ASSERT_GT(hero->GetLevel(), 1);
    ASSERT_GE(m_controller->GetSceneCount(), 3u);
    EXPECT_NE(dynamic_cast<SceneManagerMessage*>(Top()), nullptr) << "the message is on top";
    EXPECT_GE(CloseMessages(), 1);
    EXPECT_EQ(Top(), level) << "and the level comes back after it";
}

TEST_F(DungeonGlTest, AWholeRunFromTheVillageToTheEndOfDungeonOne) {
    // The game's own enemies and reward heroes.
    DC::SetEnemyMaker(nullptr);
    DC::SetMemberJoiner(nullptr);
    PartyMember* hero = AddHero(400, 60);
    Configuration::GetInstance()->ShowMinimap(true);
    auto* village = new TestVillage();
    m_controller->LoadSceneManager(village);
    m_keys.Frames();
    m_keys.PressAction(K::Accept);  // on the entrance
    SceneManagerDungeon* level = TopLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLevel(), 1);
    ASSERT_NE(m_controller->GetDungeonConfiguration(), nullptr);
    EXPECT_EQ(m_controller->GetDungeonConfiguration()->GetDungeonId(), 1);

    // A level with enemies around the hero: bring two wanderers into view.
    auto wanderers = [&] {
        std::vector<MapEventEnemy*> found;
        for (MapEventEnemy* enemy : EventsOf<MapEventEnemy>(*level))
            if (enemy->GetKind() == Enums::Wanderer) found.push_back(enemy);
        return found;
    };
    const sf::FloatRect box = level->GetHero()->getGlobalBoundingBox();
    {
        auto found = wanderers();
        ASSERT_GE(found.size(), 2u);
        found[0]->GetSprite()->setPosition(box.left + 150, box.top - 60);
        found[1]->GetSprite()->setPosition(box.left - 180, box.top + 90);
    }
    m_keys.Frames(3);
    const sf::Image shot = Shot("dungeon_level");
    // The minimap in the top left corner shows revealed floor (black) and
    // walls (white): at least the corner of the map around the hero, with
    // some wall in it (the level's layout comes from the clock).
    int white = 0, black = 0;
    for (unsigned x = 0; x < 80; ++x)
        for (unsigned y = 0; y < 60; ++y) {
            white += shot.getPixel(x, y) == sf::Color::White;
            black += shot.getPixel(x, y) == sf::Color::Black;
        }
    EXPECT_GT(white, 0);
    EXPECT_GE(white + black, 6 * 6 * 2 * 2);

    // The chest: its guards come first, then the chest is opened from below.
    MapEventChest* chest = EventsOf<MapEventChest>(*level)[0];
    MapEventEnemy* guards = EventsOf<MapEventEnemy>(*level)[0];
    ASSERT_EQ(guards->GetKind(), Enums::ChestGuard);
    PlaceHeroBox(*level, guards->GetSprite()->getGlobalBoundingBox().left, guards->GetSprite()->getGlobalBoundingBox().top);
    m_keys.Frames();
    FightBattle();
    CloseMessages();
    SettleOn(level);
    if (HasFatalFailure()) return;
    // Face the chest from a free tile beside it.
    const int cx = chest->GetTileX(), cy = chest->GetTileY();
    struct Side {
        int dx, dy;
        K facing;
    };
    bool placed = false;
    for (const Side& side : {Side{0, 1, K::MoveUp}, Side{0, -1, K::MoveDown}, Side{-1, 0, K::MoveRight}, Side{1, 0, K::MoveLeft}}) {
        if (level->GetMap().DoesCollide(static_cast<unsigned>(cx + side.dx), static_cast<unsigned>(cy + side.dy))) continue;
        PlaceHeroBox(*level, (cx + side.dx) * 32.f + 8, (cy + side.dy) * 32.f + 8);
        m_keys.Press(Configuration::GetInstance()->GetDefaultKey(side.facing));
        m_keys.Frames(1);
        m_keys.ReleaseAll();
        PlaceHeroBox(*level, (cx + side.dx) * 32.f + 8, (cy + side.dy) * 32.f + 8);
        placed = true;
        break;
    }
    ASSERT_TRUE(placed) << "the chest can be reached";
    const int money = m_controller->getParty()->GetMoney();
    const std::size_t items = m_controller->getParty()->GetItems()->size();
    m_keys.PressAction(K::Accept);
    auto* chestMessage = dynamic_cast<SceneManagerMessage*>(Top());
    ASSERT_NE(chestMessage, nullptr) << "the chest opened";
    EXPECT_TRUE(chest->IsOpened());
    EXPECT_TRUE(m_controller->getParty()->GetMoney() > money || m_controller->getParty()->GetItems()->size() > items);
    Shot("dungeon_chest_message");
    CloseMessages();
    SettleOn(level);
    if (HasFatalFailure()) return;

    // A wandering group brought onto the hero starts a battle without a key.
    {
        auto found = wanderers();
        ASSERT_FALSE(found.empty());
        const sf::FloatRect now = level->GetHero()->getGlobalBoundingBox();
        found[0]->GetSprite()->setPosition(now.left - 4, now.top - 16);
    }
    m_keys.Frames();
    FightBattle();
    CloseMessages();
    SettleOn(level);
    if (HasFatalFailure()) return;

    // Each level: the boss on the stairs down, then the stairs.
    for (int n = 1; n <= 2; ++n) {
        SceneManagerDungeon* current = TopLevel();
        ASSERT_NE(current, nullptr);
        ASSERT_EQ(current->GetLevel(), n);
        MapEventStairs* down = EventsOf<MapEventStairs>(*current)[1];
        PlaceHeroBox(*current, down->GetPosition().left + 8, down->GetPosition().top + 8);
        m_keys.Frames();
        FightBattle();  // the boss
        // Then down, after any group that came by meanwhile.
        for (int tries = 0; tries < 4 && (Top() == current || !TopLevel()); ++tries) {
            CloseMessages();
            SettleOn(current);
            if (HasFatalFailure()) return;
            PlaceHeroBox(*current, down->GetPosition().left + 8, down->GetPosition().top + 8);
            m_keys.PressAction(K::Accept);
            if (dynamic_cast<SceneManagerBattle*>(Top())) FightBattle();
            else break;
        }
    }
    auto* end = dynamic_cast<SceneManagerMessage*>(Top());
    ASSERT_NE(end, nullptr) << "the end of the dungeon";
    Shot("dungeon_end_message");
    EXPECT_EQ(m_controller->GetLastDungeonBeated(), 1);
    EXPECT_EQ(m_controller->GetPersistentProgress()->GetNrDungeonsCleared(), 1);
    EXPECT_EQ(m_controller->getParty()->GetAllPartyMembers()->size(), 2u) << "a hero joined";
    CloseMessages();
    EXPECT_EQ(Top(), village);
    EXPECT_FALSE(hero->IsDead());
    EXPECT_GT(hero->GetExp(), 0);
}

}  // namespace
