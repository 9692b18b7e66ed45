// The walkable map scene with real textures: walking, collision, the box the
// events see, camera limits and the minimap, driven through the game
// controller with a fake keyboard; and screenshots of generated levels of
// each style and of a village with the hero walking across them.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "game/GameController.h"
#include "map/MapFillVillage.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"
#include "scenes/SceneManagerMoveable.h"
#include "tests/ControllerReset.h"
#include "tests/FakeKeySource.h"
#include "tests/MapTestLevel.h"
#include "tests/TestSupport.h"

namespace {

// One tick is a sixtieth of a second, so at the 256 px a second these tests expect, a held key
// moves the hero kFrame * 256, about 4.27 px, per tick.
constexpr float kFrame = 1.f / 60.f;

// Keeps every box the scene offers it and answers false each time, so it never activates and only
// shows what the scene passed in and when.
class RecordingEvent : public MapEvent {
public:
    RecordingEvent() : MapEvent(false) {}
    bool ActivateAt(sf::Rect<float> box, Enums::Direction, float) override {
        boxes.push_back(box);
        return false;
    }
    std::vector<sf::FloatRect> boxes;
};

// The controller is a singleton that outlives each test. TearDown closes the scenes and detaches
// m_keys and the target, because both die with the fixture and the next test would otherwise start
// with the controller pointing at them.
class WalkScene : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(kFrame);
        // No render target by default. The screenshot tests set their own before making a scene,
        // since a scene takes the target when it is made.
        m_controller->SetRenderTarget(nullptr);
    }
    void TearDown() override {
        test::CloseAllScenes(m_controller);
        m_controller->SetKeySource(nullptr);
        m_controller->SetRenderTarget(nullptr);
    }

    // A scene over a hand-drawn dungeon grid ('#' wall, '.' floor), the hero
    // node put at pixel (x, y).
    std::shared_ptr<SceneManagerMoveable> MakeScene(const std::vector<std::string>& rows, float x, float y) {
        // Width comes from the first row, so every row must be as long as it.
        auto scene = std::make_shared<SceneManagerMoveable>(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        Map& map = scene->GetMap();
        // Only types 0 and 3 collide; the grid writes just 0 and 1, so each '#' blocks and each
        // '.' is free.
        map.AddCollidingType(0);
        map.AddCollidingType(3);
        for (unsigned int ty = 0; ty < rows.size(); ++ty)
            for (unsigned int tx = 0; tx < rows[ty].size(); ++tx) map.SetTileToType(tx, ty, rows[ty][tx] == '#' ? 0 : 1);
        // Colours are indexed by tile type, so floor (type 1) paints black on the minimap, as
        // TheMinimapRevealsAroundTheHeroAndToggles checks.
        scene->SetTileColors({sf::Color::White, sf::Color::Black, sf::Color::White, sf::Color::Black, sf::Color::Black,
                              sf::Color::Red});
        scene->GetHero()->setPosition(x, y);
        m_controller->LoadSceneManager(scene);
        return scene;
    }
    // The hero node's global box: the rectangle that collision, events and the camera work from.
    sf::FloatRect HeroBox(SceneManagerMoveable& scene) { return scene.GetHero()->getGlobalBoundingBox(); }
    void Hold(sf::Keyboard::Key key) { m_keys.Press(key); }
    void ReleaseAll() { m_keys.ReleaseAll(); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) m_controller->Tick();
    }

    GameController* m_controller = nullptr;
    FakeKeySource m_keys;
};

// A room of '#' walls round '.' floor. OpenRoom(30, 20) gives 20 rows: the first and last are 30
// '#', each other is '#', 28 '.', '#'. Width must be at least 2.
std::vector<std::string> OpenRoom(int width, int height) {
    std::vector<std::string> rows(height, "#" + std::string(width - 2, '.') + "#");
    rows.front() = rows.back() = std::string(width, '#');
    return rows;
}

}  // namespace

// 30 ticks of kFrame at 256 px a second give 0.5 s, so 128 px to the right and none up or down.
TEST_F(WalkScene, HeldKeysMoveTheHeroByFrameTimeAndSpeedAndTurnIt) {
    auto scene = MakeScene(OpenRoom(30, 20), 320, 306);
    const sf::FloatRect before = HeroBox(*scene);
    Hold(sf::Keyboard::Right);
    Ticks(30);
    const sf::FloatRect after = HeroBox(*scene);
    EXPECT_NEAR(after.left - before.left, 30 * kFrame * 256.f, 0.01f);
    EXPECT_FLOAT_EQ(after.top, before.top);
    EXPECT_EQ(scene->GetDirection(), Enums::Right);
    EXPECT_EQ(scene->GetHero()->GetSprite().getTextureRect().top, 36);  // row 1 of the sheet

    // Left and right held together cancel out. The facing stays right because a held key still
    // agrees with it.
    Hold(sf::Keyboard::Left);  // both: no move, the facing stays right
    Ticks(5);
    EXPECT_FLOAT_EQ(HeroBox(*scene).left, after.left);
    EXPECT_EQ(scene->GetDirection(), Enums::Right);
    ReleaseAll();
    // Facing right with up and left held, no held key agrees. Left comes first in the order left,
    // right, up, down, so the hero turns left.
    Hold(sf::Keyboard::Up);
    Hold(sf::Keyboard::Left);
    Ticks(1);
    EXPECT_EQ(scene->GetDirection(), Enums::Left);
}

// The hero starts four tiles left of the wall. Sixty ticks (256 px) would take it past the wall,
// so the test checks it stops short, within one step.
TEST_F(WalkScene, WallsStopTheHeroAndALongFrameDoesNotPassThem) {
    // A wall column at x = 5 (pixels 160..191).
    std::vector<std::string> rows = OpenRoom(12, 8);
    for (int y = 1; y < 7; ++y) rows[y][5] = '#';
    auto scene = MakeScene(rows, 64, 50);
    Hold(sf::Keyboard::Right);
    Ticks(60);
    EXPECT_LT(HeroBox(*scene).left + HeroBox(*scene).width, 160.f);
    EXPECT_GT(HeroBox(*scene).left + HeroBox(*scene).width, 160.f - kFrame * 256.f);  // stopped within a step
    // A 3 s tick asks for 768 px in one move. The hero must still end left of the wall's first
    // pixel and not jump across it.
    m_controller->SetFixedTickTime(3.f);  // a stalled frame: 768 px at once
    Ticks(1);
    EXPECT_LT(HeroBox(*scene).left, 160.f);
}

// Each tick offers the events the box before that tick's move. The second offered box is one step
// below the first, and the hero is already a further step down.
TEST_F(WalkScene, EventsSeeTheBoxFromBeforeTheMove) {
    auto scene = MakeScene(OpenRoom(30, 20), 320, 306);
    auto event = std::make_shared<RecordingEvent>();
    scene->AddEvent(event);
    const sf::FloatRect before = HeroBox(*scene);
    Hold(sf::Keyboard::Down);
    Ticks(2);
    ASSERT_EQ(event->boxes.size(), 2u);
    EXPECT_EQ(event->boxes[0], before);
    EXPECT_NEAR(event->boxes[1].top, before.top + kFrame * 256.f, 1e-3f);
    EXPECT_GT(HeroBox(*scene).top, event->boxes[1].top);
}

// The map is 1920 x 1280 px and the view 640 x 480, so the camera centre is held between 320 and
// 1600 across and between 240 and 1040 down. Inside those limits it sits on the box's top left
// corner, not its middle.
TEST_F(WalkScene, TheCameraFollowsTheBoxCornerWithinTheMap) {
    auto scene = MakeScene(OpenRoom(60, 40), 64, 50);
    Hold(sf::Keyboard::Right);
    Ticks(1);
    EXPECT_FLOAT_EQ(scene->GetCameraX(), 320.f);  // near the left edge
    EXPECT_FLOAT_EQ(scene->GetCameraY(), 240.f);
    scene->GetHero()->setPosition(900, 600);
    Ticks(1);
    EXPECT_FLOAT_EQ(scene->GetCameraX(), HeroBox(*scene).left);
    EXPECT_FLOAT_EQ(scene->GetCameraY(), HeroBox(*scene).top);
    scene->GetHero()->setPosition(1800, 1200);  // still free to the right
    Ticks(1);
    EXPECT_FLOAT_EQ(scene->GetCameraX(), 60 * 32 - 320.f);
    EXPECT_FLOAT_EQ(scene->GetCameraY(), 40 * 32 - 240.f);
}

TEST_F(WalkScene, TheMinimapRevealsAroundTheHeroAndToggles) {
    Configuration::GetInstance()->ShowMinimap(true);
    // Minus 14 puts the box's middle in tile (10, 10). The checks below then show a reveal of five
    // tiles each way: pixels 5 and 15 are painted, 4 and 16 are not.
    auto scene = MakeScene(OpenRoom(40, 30), 10 * 32, 10 * 32 - 14);  // box middle in tile (10, 10)
    Ticks(1);  // the first frame paints without a step
    const sf::Image& image = scene->GetMinimapImage();
    EXPECT_EQ(image.getPixel(5, 5), sf::Color::Black);
    EXPECT_EQ(image.getPixel(15, 15), sf::Color::Black);
    EXPECT_EQ(image.getPixel(16, 10), sf::Color::Transparent);
    EXPECT_EQ(image.getPixel(10, 4), sf::Color::Transparent);
    EXPECT_TRUE(scene->GetMinimapNode()->IsVisible());

    // M toggles on the press only. Holding it through a second tick changes nothing, and only a
    // release and a new press shows the minimap again.
    Hold(sf::Keyboard::M);
    Ticks(1);
    EXPECT_FALSE(scene->GetMinimapNode()->IsVisible());
    EXPECT_FALSE(Configuration::GetInstance()->ShowMinimap());
    Ticks(1);  // held, not pressed again
    EXPECT_FALSE(scene->GetMinimapNode()->IsVisible());
    ReleaseAll();
    Ticks(1);
    Hold(sf::Keyboard::M);
    Ticks(1);
    EXPECT_TRUE(scene->GetMinimapNode()->IsVisible());
    // Configuration is shared by all tests, so the minimap setting is put back on.
    Configuration::GetInstance()->ShowMinimap(true);
}

// ---------------------------------------------------------------- screenshots

namespace {

// Saves what the last tick drew into the window-sized target (a scene
// takes the render target when it is made, so the target is set first).
void Shoot(sf::RenderTexture& target, const std::string& name) {
    // display() comes first so that the copied texture holds the last drawn frame.
    target.display();
    ASSERT_TRUE(target.getTexture().copyToImage().saveToFile((test::ScreenshotFolder() / name).string()));
}

// The whole map, scaled down into one picture.
void ShootOverview(SceneManagerMoveable& scene, const std::string& name) {
    const Map& map = scene.GetMap();
    // Eight image pixels per 32 px tile: the view below spans the whole map, so it is drawn at a
    // quarter scale. A 100 x 70 map gives an 800 x 560 picture.
    const unsigned int w = map.GetWidth() * 8, h = map.GetHeight() * 8;
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(w, h));
    target.clear(sf::Color::Black);
    sf::View view(sf::FloatRect(0, 0, map.GetWidth() * 32.f, map.GetHeight() * 32.f));
    target.setView(view);
    // Layers 5 and 6, used when walls are not drawn above, are drawn first; layers 0 to 4 are
    // drawn over them.
    for (int index : {5, 6, 0, 1, 2, 3, 4}) target.draw(*scene.GetTileMap(index));
    target.display();
    ASSERT_TRUE(target.getTexture().copyToImage().saveToFile((test::ScreenshotFolder() / name).string()));
}

// Samples every fourth pixel each way, so a 640 x 480 image gives 160 x 120 = 19200 samples. It
// counts those whose r + g + b is over 60.
int CountLitPixels(const sf::Image& image) {
    int lit = 0;
    for (unsigned int x = 0; x < image.getSize().x; x += 4)
        for (unsigned int y = 0; y < image.getSize().y; y += 4) {
            const sf::Color c = image.getPixel(x, y);
            lit += c.r + c.g + c.b > 60;
        }
    return lit;
}

}  // namespace

// Each case is a fill style, a generation type and the file-name prefix of its screenshots.
class LevelScreenshots : public WalkScene,
                         public ::testing::WithParamInterface<std::tuple<maptest::Style, Enums::GenerationType, const char*>> {};

TEST_P(LevelScreenshots, AGeneratedLevelWithTheHeroWalkingAcrossIt) {
    const auto [style, generation, name] = GetParam();
    maptest::QuietOutput quiet;
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 480));
    m_controller->SetRenderTarget(&target);
    auto scene = std::make_shared<SceneManagerMoveable>(100, 70);
    MapGeneratorDungeon generator;
    auto fill = maptest::MakeFill(style);
    // Ice levels hand their layers 3 and 4 to scene layers 5 and 6 (see the else branch) instead
    // of 3 and 4.
    const bool wallsAbove = style != maptest::Style::Ice;
    Map& map = scene->GetMap();
    // The fixed seed 4242 gives the same level, and so the same screenshots, on every run.
    maptest::GenerateOnMap(map, generator, *fill, 4242, generation, wallsAbove);
    // The tile layers as a dungeon level hands them out.
    map.writeToTileMap(*scene->GetTileMap(0), 0, sf::Color::White);
    map.writeToTileMap(*scene->GetTileMap(1), 1, sf::Color::White);
    map.writeToTileMap(*scene->GetTileMap(2), 2, sf::Color::White);
    if (wallsAbove) {
        // The wall-top layer is drawn at alpha 204 of 255, so what lies under it shows through.
        map.writeToTileMap(*scene->GetTileMap(3), 3, sf::Color(255, 255, 255, 204));
        map.writeToTileMap(*scene->GetTileMap(4), 4, sf::Color::White);
    } else {
        map.writeToTileMap(*scene->GetTileMap(5), 3, sf::Color::White);
        map.writeToTileMap(*scene->GetTileMap(6), 4, sf::Color::White);
    }
    scene->SetTileColors({sf::Color::White, sf::Color::Black, sf::Color::White, sf::Color::Black, sf::Color::Black,
                          sf::Color::Red});
    scene->GetHero()->setPosition(map.GetStartX() * 32.f, map.GetStartY() * 32.f - 14.f);
    // Placing the camera before loading makes the first tick draw the view around the hero.
    scene->UpdateCamPosition();
    m_controller->LoadSceneManager(scene);
    Configuration::GetInstance()->ShowMinimap(true);

    Ticks(1);
    Shoot(target, std::string(name) + "_start.png");
    const sf::FloatRect start = HeroBox(*scene);
    // Walk towards the stairs down: the held keys point at the end tile,
    // and a blocked axis gives way to the other.
    const float endX = map.GetEndX() * 32.f + 8.f, endY = map.GetEndY() * 32.f + 8.f;
    float walked = 0.f;
    for (int i = 0; i < 300; ++i) {
        ReleaseAll();
        const sf::FloatRect box = HeroBox(*scene);
        // An axis is held only while the box corner is more than 4 px from the target. Both held
        // gives a diagonal step, and the collision move lets a blocked axis give way to the other.
        if (std::abs(box.left - endX) > 4.f) Hold(box.left < endX ? sf::Keyboard::Right : sf::Keyboard::Left);
        if (std::abs(box.top - endY) > 4.f) Hold(box.top < endY ? sf::Keyboard::Down : sf::Keyboard::Up);
        Ticks(1);
        const sf::FloatRect now = HeroBox(*scene);
        // Adds each tick's move across and down. At most this comes to 300 ticks of 4.27 px on
        // each axis.
        walked += std::abs(now.left - box.left) + std::abs(now.top - box.top);
        EXPECT_FALSE(map.DoesCollide(now));
        if (i == 90) Shoot(target, std::string(name) + "_walking.png");
    }
    ReleaseAll();
    Shoot(target, std::string(name) + "_end.png");
    EXPECT_GT(walked, 100.f);
    EXPECT_NE(HeroBox(*scene), start);
    EXPECT_GT(CountLitPixels(target.getTexture().copyToImage()), 500);
    ShootOverview(*scene, std::string(name) + "_overview.png");
}

INSTANTIATE_TEST_SUITE_P(Styles, LevelScreenshots,
                         ::testing::Values(std::make_tuple(maptest::Style::Dungeon, Enums::CellularAutomata, "dungeon_caves"),
                                           std::make_tuple(maptest::Style::Dungeon2, Enums::ConnectedRooms, "dungeon2_rooms"),
                                           std::make_tuple(maptest::Style::Ice, Enums::CellularAutomata, "ice_caves")));

TEST_F(WalkScene, AVillageFillWithTheHeroWalkingDownTheStreet) {
    // Types: 0 grass, 1 house, 2 street, 5 the entrance. Houses are 6 x 3.
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 480));
    m_controller->SetRenderTarget(&target);
    auto scene = std::make_shared<SceneManagerMoveable>(30, 20);
    Map& map = scene->GetMap();
    // Only houses (1) and type 3 collide here; grass and street do not.
    map.AddCollidingType(1);
    map.AddCollidingType(3);
    // Street rows 9 and 10 run across the map; columns 14 and 15 run down it.
    for (int x = 0; x < 30; ++x)
        for (int y = 9; y <= 10; ++y) map.SetTileToType(x, y, 2);
    for (int x = 14; x <= 15; ++x)
        for (int y = 0; y < 20; ++y) map.SetTileToType(x, y, 2);
    for (int house : {4, 20})
        for (int x = house; x < house + 6; ++x)
            for (int y = 5; y <= 7; ++y) map.SetTileToType(x, y, 1);
    for (int x = 4; x < 10; ++x)
        for (int y = 13; y <= 15; ++y) map.SetTileToType(x, y, 1);
    map.init(5);
    map.SetStart(15, 18, 0);
    map.SetEnd(26, 15, 0);
    MapFillVillage fill;
    fill.SetMap(&map);
    // A fixed seed keeps the fill's random choices, and the screenshots, the same from run to run.
    CRandom::Srand(77);
    fill.FillLayer(MapFill::Base, 0, -1, -1);
    fill.FillLayer(MapFill::WallFaces, 0, 3, -1);
    fill.FillLayer(MapFill::WallTops, 3, -1, -1);
    fill.FillLayer(MapFill::Items, 1, 2, 4);
    for (int house : {4, 20}) {
        // Doors and windows go on row 7, the bottom row of each house; signs go on row 5, its top
        // row.
        fill.PlaceItemAt(1, 2, 4, 0, house + 2, 7, false);  // door
        fill.PlaceItemAt(1, 2, 4, 1, house + 4, 7, false);  // window
        fill.PlaceItemAt(1, 2, 4, house == 4 ? 4 : 6, house + 2, 5, false);  // sign
    }
    fill.PlaceItemAt(1, 2, 4, 3, 26, 15, false);  // the dungeon entrance
    // Only layers 0 to 4 are written, as there is no ice variant here.
    for (int layer = 0; layer < 5; ++layer) map.writeToTileMap(*scene->GetTileMap(layer), layer, sf::Color::White);
    scene->SetTileColors({sf::Color::Green, sf::Color(120, 60, 20), sf::Color(200, 200, 120), sf::Color::Green,
                          sf::Color::Green, sf::Color::Red});
    scene->GetHero()->setPosition(15 * 32.f, 18 * 32.f - 14.f);
    scene->UpdateCamPosition();
    m_controller->LoadSceneManager(scene);

    Hold(sf::Keyboard::Up);
    // 45 ticks up take 192 px, six tiles, from row 18 to about row 11, along the street at columns
    // 14 and 15.
    Ticks(45);
    Shoot(target, "village_walking.png");
    ReleaseAll();
    Hold(sf::Keyboard::Right);
    Ticks(60);
    Shoot(target, "village_end.png");
    EXPECT_GT(CountLitPixels(target.getTexture().copyToImage()), 500);
    // The hero has moved up from its start row and ends on a tile that does not collide.
    EXPECT_LT(HeroBox(*scene).top, 18 * 32.f);
    EXPECT_FALSE(map.DoesCollide(HeroBox(*scene)));
    ShootOverview(*scene, "village_overview.png");
}
