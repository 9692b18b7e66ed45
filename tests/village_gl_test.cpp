// The village scene with real textures: where the hero starts, what the
// scene builds on its map, the load path that regenerates from the seed, the
// entrance into the first dungeon, and a picture of a new village.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <filesystem>
#include <memory>

#include "core/Exceptions.h"
#include "game/GameController.h"
#include "core/MusicController.h"
#include "map/MapEventDungeonEntrance.h"
#include "map/MapEventShop.h"
#include "map/MapFillVillage.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"
#include "presentation/Node.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/ControllerReset.h"
#include "tests/KeyFrames.h"
#include "tests/MapTestLevel.h"
#include "tests/TestSupport.h"

namespace {

// The seed every test here builds its village from unless it passes another; the first test checks
// that the scene reports it back.
constexpr unsigned int kSeed = 1234;

// Each test drives the shared controller through m_keys at a fixed tick of a sixtieth of a second,
// so a given number of frames is the same game time on every machine.
class VillageScene : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(1.f / 60.f);
    }
    // The order matters: the frame with every key released runs while this test's scenes and key
    // source are still attached, then the scenes close, and only then are the key source and
    // target detached, as the controller outlives this fixture and would otherwise keep pointers
    // to its destroyed members.
    void TearDown() override {
        // A frame with every key up, so the next test's first press is new.
        m_keys.ReleaseAll();
        m_keys.Frames(1);
        test::CloseAllScenes(m_controller);
        m_controller->SetKeySource(nullptr);
        m_controller->SetRenderTarget(nullptr);
    }
    // The constructor lays the map out at once (the next test compares it with LayOut), so output
    // stays quieted for the whole construction of the 30 by 20 tile village.
    std::shared_ptr<SceneManagerVillage> NewVillage(unsigned int seed = kSeed) {
        maptest::QuietOutput quiet;
        return std::make_shared<SceneManagerVillage>(30, 20, seed, new MapFillVillage());
    }

    // Outlives TearDown's last frame: scenes keep the target they were made with.
    sf::RenderTexture m_target;
    // Not owned: the singleton is shared by every test in the process.
    GameController* m_controller = nullptr;
    test::KeyFrames m_keys;
};

}  // namespace

TEST_F(VillageScene, ANewVillageStartsTheHeroOnTheWestEdgeWithItsFeetInTheStartTile) {
    auto village = NewVillage();
    Map& map = village->GetMap();
    EXPECT_EQ(village->GetType(), SceneManager::Village);
    EXPECT_EQ(map.GetStartX(), 0);
    const sf::FloatRect feet = village->GetHero()->getGlobalBoundingBox();
    // The node at (0, start y x 32 - 14); its feet box is (8, 20) inside it.
    EXPECT_FLOAT_EQ(feet.left - 8.f, 0.f);
    // The node at (0, start y x 32 - 14) plus the feet offset of 20 puts the feet's top at start y
    // x 32 + 6: for start y 5, 146 + 20 = 166, inside row 5's 160 to 192.
    EXPECT_FLOAT_EQ(feet.top - 20.f, map.GetStartY() * 32.f - 14.f);
    EXPECT_TRUE(sf::FloatRect(0.f, map.GetStartY() * 32.f, 32.f, 32.f).intersects(feet));
    // The feet must lie wholly within the start row, not merely overlap it, and on no colliding
    // tile.
    EXPECT_GE(feet.top, map.GetStartY() * 32.f);
    EXPECT_LE(feet.top + feet.height, (map.GetStartY() + 1) * 32.f);
    EXPECT_FALSE(map.DoesCollide(feet));
    EXPECT_TRUE(village->GetMemberStats()->GetChildren().empty()) << "no hero bars in the village";
    EXPECT_EQ(village->GetSeed(), kSeed);
}

TEST_F(VillageScene, TheSceneBuildsTheMapTheLayoutDrawsAndTheEntranceOnTheBottomRow) {
    auto village = NewVillage();
    Map reference(30, 20);
    MapGeneratorVillage generator;
    MapFillVillage fill;
    // A reference laid out with the same size and seed but a fresh generator and fill must give
    // the same checksum, so the constructor's tiles are exactly LayOut's.
    const auto doors = SceneManagerVillage::LayOut(reference, generator, fill, kSeed);
    EXPECT_EQ(maptest::Checksum(village->GetMap()), maptest::Checksum(reference));
    ASSERT_EQ(village->GetShopDoors().size(), doors.size());
    for (std::size_t i = 0; i < doors.size(); ++i) EXPECT_EQ(village->GetShopDoors()[i].kind, static_cast<int>(i));

    const Map& map = village->GetMap();
    ASSERT_FALSE(village->GetEvents().empty());
    // The entrance is the first event, on the end tile in row 19, the bottom one of 20 rows.
    auto* entrance = dynamic_cast<MapEventDungeonEntrance*>(village->GetEvents().front().get());
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->GetTileX(), map.GetEndX());
    EXPECT_EQ(entrance->GetTileY(), 19);
    // After the entrance, one shop per noted door, on the door tile, kinds
    // by door order: the third is the inn.
    ASSERT_EQ(village->GetEvents().size(), 1 + doors.size());
    for (std::size_t i = 0; i < doors.size(); ++i) {
        auto* shop = dynamic_cast<MapEventShop*>(village->GetEvents()[1 + i].get());
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->GetShopType(), static_cast<MapEventShop::ShopTypes>(i));
        EXPECT_EQ(shop->GetTileX(), doors[i].x);
        // Each shop stands one tile above its noted door tile, on the door itself, which carries
        // tile id 560 on layer 1.
        EXPECT_EQ(shop->GetTileY(), doors[i].y - 1);
        EXPECT_EQ(map.GetTileId(doors[i].x, doors[i].y - 1, 1), 560) << "a door";
    }
    // With two doors or fewer there is no third shop; index 3 holds the third shop because index 0
    // is the entrance.
    if (doors.size() > 2) {
        EXPECT_EQ(dynamic_cast<MapEventShop*>(village->GetEvents()[3].get())->GetShopType(), MapEventShop::Inn);
    }
    // Ground, doors and windows, house fronts and roofs, signs went to their tile maps.
    for (int layer : {0, 1, 3, 4}) EXPECT_GT(village->GetTileMap(layer)->GetVertices().getVertexCount(), 0u) << layer;
    EXPECT_EQ(village->GetTileMap(0)->GetVertices()[0].color, sf::Color::White);
}

// A saved village is rebuilt step by step instead of through the seeded constructor: size, hero
// position, Init, the saved seed and a fill, then Generate(true); its tiles must match, while this
// path adds no events and notes no shop doors.
TEST_F(VillageScene, ALoadedVillageIsTheSameMapWithTheSavedHeroAndNoEventsOfItsOwn) {
    auto saved = NewVillage(98765);
    auto loaded = std::make_shared<SceneManagerVillage>();
    loaded->GetMap().InitSize(30, 20);
    loaded->SetLoadedHeroPosition(200.f, 100.f);
    loaded->Init();
    loaded->SetSeed(saved->GetSeed());
    loaded->SetFill(std::make_unique<MapFillVillage>());
    {
        maptest::QuietOutput quiet;
        loaded->Generate(true);
    }
    EXPECT_EQ(maptest::Checksum(loaded->GetMap()), maptest::Checksum(saved->GetMap()));
    EXPECT_TRUE(loaded->GetEvents().empty());
    EXPECT_TRUE(loaded->GetShopDoors().empty());
    const sf::FloatRect box = loaded->GetHero()->getGlobalBoundingBox();
    // The box is the hero node at the loaded position plus the feet offset (8, 20): 200 + 8 = 208
    // and 100 + 20 = 120.
    EXPECT_FLOAT_EQ(box.left, 208.f);
    EXPECT_FLOAT_EQ(box.top, 120.f);
}

TEST_F(VillageScene, AVillageWithoutItsFillIsRefusedNotCrashed) {
    SceneManagerVillage village;
    village.GetMap().InitSize(30, 20);
    village.Init();
    maptest::QuietOutput quiet;
    // Without SetFill, Generate must throw InvalidArgumentException instead of running with no
    // fill.
    EXPECT_THROW(village.Generate(true), InvalidArgumentException);
}

TEST_F(VillageScene, StandingOnTheEntranceWithAcceptGoesDownIntoDungeonOne) {
    auto village = NewVillage();
    m_controller->LoadSceneManager(village);
    const Map& map = village->GetMap();
    // Placed as the start is: the node at the tile's x and 14 above its top, so the feet, offset
    // (8, 20), fall inside the end tile.
    village->GetHero()->setPosition(map.GetEndX() * 32.f, map.GetEndY() * 32.f - 14.f);
    {
        maptest::QuietOutput quiet;
        m_keys.PressAction(Configuration::Accept);
        // Two frames, so accept is handled and the dungeon scene becomes the active one.
        m_keys.Frames(2);
    }
    auto* level = dynamic_cast<SceneManagerDungeon*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLevel(), 1);
    EXPECT_EQ(m_controller->GetCurrentLevel(), 1);
    // The village stays on the scene stack just beneath the dungeon.
    EXPECT_EQ(m_controller->GetSceneAt(m_controller->GetSceneCount() - 2), village.get());
    // Stops the music the dungeon started so it does not play on into later tests.
    MusicController::GetInstance()->StopMusic();
}

TEST_F(VillageScene, FacingAShopDoorWithAcceptOpensItsBox) {
    auto village = NewVillage();
    m_controller->LoadSceneManager(village);
    ASSERT_FALSE(village->GetShopDoors().empty());
    const auto door = village->GetShopDoors().front();
    // The hero stands on the door's noted tile, one below the door; it faces the door only after
    // the Up frames.
    village->GetHero()->setPosition(door.x * 32.f, door.y * 32.f - 14.f);
    m_keys.Press(sf::Keyboard::Up);  // turn to the door; the house stops the hero
    m_keys.Frames(10);
    m_keys.ReleaseAll();
    m_keys.PressAction(Configuration::Accept);
    EXPECT_NE(m_controller->GetActiveSceneManager(), village.get()) << "a shop box on top";
    // Two scenes: the village and the shop box over it.
    EXPECT_EQ(m_controller->GetSceneCount(), 2u);
}

TEST_F(VillageScene, Picture) {
    sf::RenderTexture& target = m_target;
    ASSERT_TRUE(target.create(640, 480));
    // The target is set before the village is loaded, as scenes keep the target they were made
    // with.
    m_controller->SetRenderTarget(&target);
    auto village = NewVillage();
    m_controller->LoadSceneManager(village);
    m_keys.Frames(2);
    // display finishes the drawing into the texture before it is copied out.
    target.display();
    ASSERT_TRUE(target.getTexture().copyToImage().saveToFile((test::ScreenshotFolder() / "village_new.png").string()));
}
