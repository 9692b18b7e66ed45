// The pilot that walks the real program's hero: first on pictures the game's
// own code draws here (the hero put anywhere, the camera free or at an edge,
// figures about), then on the real program under an X server of its own,
// walked by real keys through the village of a fixed clock and into its
// dungeon.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/FileConfig.h"
#include "game/GameController.h"
#include "map/DungeonConfiguration.h"
#include "map/MapFillVillage.h"
#include "party/Party.h"
#include "presentation/AnimatedNode.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/played/DirectDisplay.h"
#include "tests/played/Pilot.h"
#include "tests/played/PlayedGame.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test::Pilot;
using test::PlayedGame;

constexpr long kFixedTime = 1700000000;
const milliseconds kStart(30000);
const milliseconds kScreen(10000);

// The game's own pictures of its maps, drawn into an off-screen window.
class PilotPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(m_target.create(640, 480));
        m_controller = GameController::getInstance();
        m_controller->SetRenderTarget(&m_target);
        m_controller->setParty(Party());
    }
    void TearDown() override {
        if (m_controller) m_controller->SetRenderTarget(nullptr);
    }

    // The scene as the window shows it with the hero at `hero`, facing
    // `facing`, `seconds` into its walk cycle.
    sf::Image Picture(SceneManagerMoveable& scene, sf::Vector2f hero, Enums::Direction facing, float seconds) {
        scene.GetHero()->setPosition(hero.x, hero.y);
        scene.GetHero()->SetDirection(facing);
        scene.GetHero()->Tick(seconds);
        scene.UpdateCamPosition();
        m_target.clear(sf::Color::Black);
        scene.Draw();
        m_target.display();
        return m_target.getTexture().copyToImage();
    }

    // Whether most of the hero shows there (walls and roofs drawn over the
    // figures may hide it: then no picture can tell where it is).
    bool ShowsHero(SceneManagerMoveable& scene, sf::Vector2f hero) {
        const sf::Image with = Picture(scene, hero, Enums::Down, 0.f);
        scene.GetHero()->setVisibility(false);
        const sf::Image without = Picture(scene, hero, Enums::Down, 0.f);
        scene.GetHero()->setVisibility(true);
        const int left = static_cast<int>(hero.x) - static_cast<int>(std::floor(scene.GetCameraX())) + 320;
        const int top = static_cast<int>(hero.y) - static_cast<int>(std::floor(scene.GetCameraY())) + 240;
        int shown = 0;
        for (int y = std::max(top, 0); y < std::min(top + 36, 480); ++y)
            for (int x = std::max(left, 0); x < std::min(left + 32, 640); ++x)
                if (with.getPixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y)) !=
                    without.getPixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y)))
                    ++shown;
        return shown >= 200;
    }

    // The hero's place on a tile as the game puts it on a map's start.
    static sf::Vector2f OnTile(sf::Vector2i tile) {
        return {static_cast<float>(tile.x * 32), static_cast<float>(tile.y * 32 - 14)};
    }

    // A tile the hero can walk to from `from` and be seen on, nearest to (x, y).
    sf::Vector2i FreeTileNear(SceneManagerMoveable& scene, sf::Vector2i from, int x, int y) {
        const Map& map = scene.GetMap();
        const int width = static_cast<int>(map.GetWidth()), height = static_cast<int>(map.GetHeight());
        // Every tile the hero can reach, by one flood from `from`.
        std::vector<char> reached(static_cast<std::size_t>(width * height), 0);
        std::vector<sf::Vector2i> open{from};
        reached[static_cast<std::size_t>(from.y * width + from.x)] = 1;
        while (!open.empty()) {
            const sf::Vector2i t = open.back();
            open.pop_back();
            for (const sf::Vector2i step : {sf::Vector2i(1, 0), sf::Vector2i(-1, 0), sf::Vector2i(0, 1), sf::Vector2i(0, -1)}) {
                const sf::Vector2i n = t + step;
                if (n.x < 0 || n.y < 0 || n.x >= width || n.y >= height ||
                    map.DoesCollide(static_cast<unsigned int>(n.x), static_cast<unsigned int>(n.y)) ||
                    reached[static_cast<std::size_t>(n.y * width + n.x)])
                    continue;
                reached[static_cast<std::size_t>(n.y * width + n.x)] = 1;
                open.push_back(n);
            }
        }
        std::vector<std::pair<int, sf::Vector2i>> tiles;
        for (int ty = 0; ty < height; ++ty)
            for (int tx = 0; tx < width; ++tx)
                if (reached[static_cast<std::size_t>(ty * width + tx)])
                    tiles.push_back({std::abs(tx - x) + std::abs(ty - y), {tx, ty}});
        std::stable_sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [distance, tile] : tiles)
            if (ShowsHero(scene, OnTile(tile))) return tile;
        return {-1, -1};
    }

    // Puts the hero on tiles all over the map (the camera free, at each edge
    // and in corners; odd sub-pixel places; every facing and frame) and
    // expects the pilot to read it back within a pixel each time.
    void ExpectLocatedEverywhere(SceneManagerMoveable& scene, const std::string& name) {
        Map& map = scene.GetMap();
        const int w = static_cast<int>(map.GetWidth()), h = static_cast<int>(map.GetHeight());
        Pilot pilot(scene);
        const sf::Vector2i start = Pilot::TileOf(scene.GetHeroPosition());
        const sf::Vector2i spots[] = {{w / 2, h / 2}, {0, h / 2},     {w - 1, h / 2}, {w / 2, 0},
                                      {w / 2, h - 1}, {0, 0},         {w - 1, h - 1}, {w - 1, 0},
                                      {0, h - 1},     {w / 3, h / 3}, {2 * w / 3, 2 * h / 3}};
        int index = 0;
        for (const sf::Vector2i& spot : spots) {
            const sf::Vector2i tile = FreeTileNear(scene, start, spot.x, spot.y);
            const float fraction = 0.37f * static_cast<float>(index % 3);
            const sf::Vector2f hero = OnTile(tile) + sf::Vector2f(fraction + static_cast<float>(index % 5), fraction);
            const auto facing = static_cast<Enums::Direction>(index % 4);
            const sf::Image picture = Picture(scene, hero, facing, 0.27f * static_cast<float>(index));
            ++index;
            const std::optional<sf::Vector2f> found = pilot.Locate(picture);
            ASSERT_TRUE(found) << name << ": no hero found at tile " << tile.x << "," << tile.y;
            EXPECT_NEAR(found->x, hero.x, 2.5f) << name << " at tile " << tile.x << "," << tile.y;
            EXPECT_NEAR(found->y, hero.y, 2.5f) << name << " at tile " << tile.x << "," << tile.y;
            EXPECT_EQ(Pilot::TileOf(*found), Pilot::TileOf(hero)) << name;
            if (pilot.LastFacing()) {
                EXPECT_EQ(*pilot.LastFacing(), facing) << name << " at tile " << tile.x << "," << tile.y;
            }
        }
        std::cout << name << ": " << pilot.Locates() << " locates, " << pilot.MeanLocateMs() << " ms on average, "
                  << pilot.MaxLocateMs() << " ms at most" << std::endl;
    }

    sf::RenderTexture m_target;
    GameController* m_controller = nullptr;
};

TEST_F(PilotPictures, FindsTheHeroAnywhereOnTheVillageAndADungeonLevel) {
    {
        SceneManagerVillage village(30, 20, static_cast<unsigned int>(kFixedTime), new MapFillVillage());
        ExpectLocatedEverywhere(village, "village");
    }
    // The first level of the first dungeon, with its wandering groups and
    // the party's bars drawn.
    {
        DungeonConfiguration dungeon(2, static_cast<unsigned int>(kFixedTime), 1);
        std::unique_ptr<SceneManager> level(dungeon.GetLevel(1));
        ExpectLocatedEverywhere(*dynamic_cast<SceneManagerMoveable*>(level.get()), "dungeon");
    }
    // A later dungeon's level of 100 by 70 tiles, the largest map.
    DungeonConfiguration deeper(3, static_cast<unsigned int>(kFixedTime), 2);
    std::unique_ptr<SceneManager> level(deeper.GetLevel(2));
    ExpectLocatedEverywhere(*dynamic_cast<SceneManagerMoveable*>(level.get()), "large dungeon");
}

TEST_F(PilotPictures, AnswersNothingForAnotherScreenOrAnotherMap) {
    SceneManagerVillage village(30, 20, static_cast<unsigned int>(kFixedTime), new MapFillVillage());
    Pilot pilot(village);
    SceneManagerMainMenu menu;
    m_target.clear(sf::Color::Black);
    menu.Draw();
    m_target.display();
    EXPECT_FALSE(pilot.Locate(m_target.getTexture().copyToImage())) << "the main menu";
    sf::Image black;
    black.create(640, 480, sf::Color::Black);
    EXPECT_FALSE(pilot.Locate(black));
    sf::Image small;
    small.create(320, 240, sf::Color::Black);
    EXPECT_FALSE(pilot.Locate(small));
    // Another village: same tiles, other streets.
    SceneManagerVillage other(30, 20, static_cast<unsigned int>(kFixedTime) + 7, new MapFillVillage());
    EXPECT_FALSE(pilot.Locate(Picture(other, other.GetHeroPosition(), Enums::Up, 0.f))) << "another village";
    // Still the same village after all that.
    EXPECT_TRUE(pilot.Locate(Picture(village, village.GetHeroPosition(), Enums::Down, 0.f)));
}

TEST(PilotPath, ShortestOverWalkableTilesOrNone) {
    Map map(6, 4);
    map.AddCollidingType(1);
    // A wall down column 2 with one gap at the bottom:
    //   . . # . . .
    //   . . # . . .
    //   . . # . . .
    //   . . . . . .
    for (int y = 0; y < 3; ++y) map.SetTileToType(2, static_cast<unsigned int>(y), 1);
    std::vector<sf::Vector2i> path = Pilot::FindPath(map, {0, 0}, {4, 0}, false);
    ASSERT_EQ(path.size(), 11u);
    EXPECT_EQ(path.front(), sf::Vector2i(0, 0));
    EXPECT_EQ(path.back(), sf::Vector2i(4, 0));
    for (std::size_t i = 1; i < path.size(); ++i) {
        EXPECT_EQ(std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y), 1);
        EXPECT_FALSE(map.DoesCollide(static_cast<unsigned int>(path[i].x), static_cast<unsigned int>(path[i].y)));
    }
    // Next to a wall tile: ends on a free neighbour.
    path = Pilot::FindPath(map, {0, 0}, {2, 1}, true);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path.back(), sf::Vector2i(1, 1));
    EXPECT_EQ(Pilot::FindPath(map, {1, 1}, {1, 1}, false).size(), 1u);
    // Walled in: no path.
    map.SetTileToType(2, 3, 1);
    EXPECT_TRUE(Pilot::FindPath(map, {0, 0}, {4, 0}, false).empty());
    EXPECT_TRUE(Pilot::FindPath(map, {0, 0}, {9, 9}, false).empty());
    EXPECT_TRUE(Pilot::FindPath(map, {-1, 0}, {1, 0}, false).empty());
}

// Xlib ends the process on an error by default: a window gone between two
// pictures must only give an empty picture.
TEST(PilotDisplay, AWindowThatIsGoneGivesAnEmptyPictureAndNoEnd) {
    if (std::system("command -v Xvfb >/dev/null")) GTEST_SKIP() << "needs Xvfb";
    test::PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty());
    test::DirectDisplay direct(display.Name(), "4242");
    if (!direct.Usable()) GTEST_SKIP() << "the X server cannot be reached or has no XTEST";
    EXPECT_EQ(direct.Screenshot().getSize().x, 0u);
    EXPECT_TRUE(direct.Key("Up", true));
    EXPECT_TRUE(direct.Key("Up", false));
    EXPECT_FALSE(direct.Key("NoSuchKeyName", true));
    EXPECT_EQ(direct.Screenshot().getSize().x, 0u) << "a second try after the first error";
}

// ------------------------------------------------------------ the real program

class PilotPlays : public PilotPictures {
protected:
    void SetUp() override {
        if (const std::string missing = PlayedGame::MissingTools(); !missing.empty()) GTEST_SKIP() << missing;
        PilotPictures::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_display = std::make_unique<test::PrivateDisplay>();
        ASSERT_FALSE(m_display->Name().empty()) << "no X server of its own";
        m_dir = PlayedGame::MakeFolder("/tmp/rpg-pilot-XXXXXX", m_title);
    }
    void TearDown() override {
        PilotPictures::TearDown();
        if (m_game && m_game->Running()) {
            // Its own way out, as its window's close button asks it, so its
            // leak check runs.
            EXPECT_TRUE(test::CloseWindowTitled(m_game->DisplayName(), m_title)) << "no window to close";
            EXPECT_EQ(m_game->Process().WaitExit(kStart), 0) << "on its way out\n" << m_game->Output();
        }
        m_game.reset();
        PlayedGame::LeaveFolder(m_dir, HasFailure());
    }

    bool AwaitScreen(SceneManager& scene) {
        m_target.clear(sf::Color::Black);
        scene.Draw();
        m_target.display();
        const sf::Image expected = m_target.getTexture().copyToImage();
        return PlayedGame::WaitFor([&] { return test::Likeness(m_game->Screenshot(), expected) >= 0.99; }, kScreen);
    }

    bool OutputHas(const std::string& line) { return m_game->Output().find(line) != std::string::npos; }

    // From the main menu through the hero choice into the village.
    void StartInTheVillage() {
        m_game = std::make_unique<PlayedGame>(m_dir, m_display->Name(), kFixedTime);
        ASSERT_TRUE(PlayedGame::WaitFor([&] { return m_game->FindWindow(m_title); }, kStart)) << m_game->Output();
        // Each screen takes keys once it shows.
        SceneManagerMainMenu menu;
        ASSERT_TRUE(AwaitScreen(menu)) << "no main menu\n" << m_game->Output();
        m_game->Press("Down");
        m_game->Press("Return");
        SceneManagerChooseHero choice;
        ASSERT_TRUE(AwaitScreen(choice)) << "no hero choice\n" << m_game->Output();
        m_game->Press("Return");
        ASSERT_TRUE(PlayedGame::WaitFor([&] { return OutputHas("Finished Generation of village"); }, kScreen))
            << m_game->Output();
    }

    static int Turns(const std::vector<sf::Vector2i>& path) {
        int turns = 0;
        for (std::size_t i = 2; i < path.size(); ++i)
            if (path[i] - path[i - 1] != path[i - 1] - path[i - 2]) ++turns;
        return turns;
    }

    // Whether the window shows a battle (its background over half of it).
    bool ShowsBattle() {
        sf::Image battle;
        return battle.loadFromFile((m_dir / "texture" / "battle-background.png").string()) &&
               test::Likeness(m_game->Screenshot(), battle) >= 0.5;
    }

    // A wandering group that met the hero: accept fights (the first action,
    // the first target) and closes what the win tells, until the map is
    // back with no message over it (a level-up's box leaves the hero in
    // sight but takes his keys). False when it is not back within the frames.
    bool FightThrough(Pilot& pilot) {
        const test::FrameBudget budget(*m_game, 120 * Pilot::kFramesPerSecond);
        while (budget.Left()) {
            if (pilot.Locate() && !PlayedGame::IsMessage(m_game->Screenshot())) return true;
            m_game->Press("Return");
        }
        return false;
    }

    // Walks there and checks where the hero stands. With `battles` a
    // wandering group may meet the hero on the way (a loaded machine's walk
    // takes the groups more of the game's time): it is fought and the walk
    // goes on.
    void ExpectWalk(Pilot& pilot, sf::Vector2i tile, const std::string& name, bool battles = false) {
        const auto start = std::chrono::steady_clock::now();
        const long long framesBefore = m_game->Frames();
        Pilot::Walk walk = pilot.WalkTo(tile.x, tile.y, false, 40 * Pilot::kFramesPerSecond);
        for (int fought = 0; battles && walk == Pilot::Walk::Interrupted && fought < 3 && ShowsBattle(); ++fought) {
            std::cout << name << ": a battle on the way" << std::endl;
            ASSERT_TRUE(FightThrough(pilot)) << name << ": the battle on the way did not end in a win";
            walk = pilot.WalkTo(tile.x, tile.y, false, 40 * Pilot::kFramesPerSecond);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long long frames = m_game->Frames() - framesBefore;
        m_game->Screenshot("pilot-" + name);
        std::cout << name << ": walked to " << tile.x << "," << tile.y << " in " << seconds << " s, " << frames
                  << " frames" << std::endl;
        ASSERT_EQ(walk, Pilot::Walk::Arrived) << name << ", last seen at " << pilot.LastPosition().x << ","
                                              << pilot.LastPosition().y << "\n"
                                              << pilot.Trace();
        const std::optional<sf::Vector2f> at = pilot.Locate();
        ASSERT_TRUE(at);
        EXPECT_EQ(Pilot::TileOf(*at), tile) << name;
        const sf::Vector2f off = Pilot::BoxCentre(*at) - Pilot::TileCentre(tile);
        EXPECT_LE(std::fabs(off.x), 7.f) << name;
        EXPECT_LE(std::fabs(off.y), 7.f) << name;
    }

    std::unique_ptr<test::PrivateDisplay> m_display;
    fs::path m_dir;
    std::string m_title;
    std::unique_ptr<PlayedGame> m_game;
};

TEST_F(PilotPlays, WalksTheVillageToACornerThenFacesAShopDoorAndEntersIt) {
    SceneManagerVillage village(30, 20, static_cast<unsigned int>(kFixedTime), new MapFillVillage());
    StartInTheVillage();
    if (HasFatalFailure()) return;
    Pilot pilot(*m_game, village);
    // The village's first frame comes a little after its making.
    ASSERT_TRUE(PlayedGame::WaitFor([&] { return pilot.Locate().has_value(); }, kScreen))
        << "the village is not on the screen";
    // Its own reading of the window is the picture ImageMagick takes.
    EXPECT_GE(test::Likeness(pilot.Screenshot(), m_game->Screenshot()), 0.999);
    const std::optional<sf::Vector2f> start = pilot.Locate();
    ASSERT_TRUE(start) << "the village is not on the screen";
    EXPECT_NEAR(start->x, village.GetHeroPosition().x, 1.5f);
    EXPECT_NEAR(start->y, village.GetHeroPosition().y, 1.5f);

    Map& map = village.GetMap();
    const int w = static_cast<int>(map.GetWidth()), h = static_cast<int>(map.GetHeight());
    // The free tile nearest the top right corner: the camera stands at two
    // edges there and the hero is off the window's centre.
    sf::Vector2i corner(-1, -1);
    for (int d = 0; d < w + h && corner.x < 0; ++d)
        for (int x = w - 1; x >= 0 && corner.x < 0; --x) {
            const int y = d - (w - 1 - x);
            if (y >= 0 && y < h && !map.DoesCollide(static_cast<unsigned int>(x), static_cast<unsigned int>(y)) &&
                !Pilot::FindPath(map, Pilot::TileOf(*start), {x, y}, false).empty())
                corner = {x, y};
        }
    ASSERT_GE(corner.x, 0);
    int turns = Turns(Pilot::FindPath(map, Pilot::TileOf(*start), corner, false));
    ExpectWalk(pilot, corner, "village-corner");
    if (HasFatalFailure()) return;

    // The shop door farthest from there, by a path round houses; the shop
    // opens to a door faced with the accept key.
    ASSERT_FALSE(village.GetShopDoors().empty());
    sf::Vector2i door(-1, -1);
    std::size_t longest = 0;
    for (const SceneManagerVillage::ShopDoor& shop : village.GetShopDoors()) {
        const std::vector<sf::Vector2i> way = Pilot::FindPath(map, corner, {shop.x, shop.y - 1}, true);
        if (way.size() > longest) longest = way.size(), door = {shop.x, shop.y - 1};
    }
    ASSERT_GE(door.x, 0) << "no shop door to walk to";
    turns += Turns(Pilot::FindPath(map, corner, door, true));
    std::cout << "the route turns " << turns << " times" << std::endl;
    EXPECT_GE(turns, 3) << "no walk round a house";
    const long long framesBefore = m_game->Frames();
    const Pilot::Walk walk = pilot.WalkTo(door.x, door.y, true, 30 * Pilot::kFramesPerSecond);
    std::cout << "walked to the shop door in " << m_game->Frames() - framesBefore << " frames" << std::endl;
    m_game->Screenshot("pilot-village-door");
    ASSERT_EQ(walk, Pilot::Walk::Arrived) << pilot.Trace();
    const std::optional<sf::Vector2f> at = pilot.Locate();
    ASSERT_TRUE(at);
    const sf::Vector2i stand = Pilot::TileOf(*at);
    EXPECT_EQ(std::abs(stand.x - door.x) + std::abs(stand.y - door.y), 1) << "not next to the door";
    ASSERT_TRUE(pilot.LastFacing());
    EXPECT_EQ(*pilot.LastFacing(), Pilot::DirectionTo(stand, door));
    const sf::Image before = pilot.Screenshot();
    m_game->Press("Return");
    EXPECT_TRUE(PlayedGame::WaitFor([&] { return test::Likeness(pilot.Screenshot(), before) < 0.97; }, kScreen))
        << "no shop opened";
    m_game->Screenshot("pilot-village-shop");
    std::cout << "village locates: " << pilot.Locates() << ", " << pilot.MeanLocateMs() << " ms on average, "
              << pilot.MaxLocateMs() << " ms at most" << std::endl;
    EXPECT_TRUE(m_game->Running()) << m_game->Output();
    EXPECT_FALSE(fs::exists(m_dir / "crash.log")) << test::ReadFile(m_dir / "crash.log");
}

TEST_F(PilotPlays, EntersTheDungeonAndWalksItIntoABattle) {
    SceneManagerVillage village(30, 20, static_cast<unsigned int>(kFixedTime), new MapFillVillage());
    StartInTheVillage();
    if (HasFatalFailure()) return;
    Pilot pilot(*m_game, village);
    Map& map = village.GetMap();
    // The entrance on the bottom row, a walk-on event: standing on it, the
    // accept key takes the party down, so the hero really is on that tile.
    ExpectWalk(pilot, {map.GetEndX(), map.GetEndY()}, "village-entrance");
    if (HasFatalFailure()) return;
    m_game->Press("Return");
    ASSERT_TRUE(PlayedGame::WaitFor([&] { return !pilot.Locate(); }, kScreen)) << "still in the village";

    // The first level of the first dungeon, its seed from the fixed clock.
    DungeonConfiguration dungeon(2, static_cast<unsigned int>(kFixedTime), 1);
    std::unique_ptr<SceneManager> level(dungeon.GetLevel(1));
    auto& replica = dynamic_cast<SceneManagerMoveable&>(*level);
    Pilot below(*m_game, replica);
    std::optional<sf::Vector2f> arrived;
    ASSERT_TRUE(PlayedGame::WaitFor([&] { return (arrived = below.Locate()).has_value(); }, kScreen))
        << "no dungeon level of that seed on the screen";
    EXPECT_NEAR(arrived->x, replica.GetHeroPosition().x, 1.5f);
    EXPECT_NEAR(arrived->y, replica.GetHeroPosition().y, 1.5f);

    // A few tiles off in the first room, before the wandering groups come.
    Map& cave = replica.GetMap();
    const sf::Vector2i first = Pilot::TileOf(*arrived);
    sf::Vector2i nearby(-1, -1);
    for (int y = 0; y < static_cast<int>(cave.GetHeight()) && nearby.x < 0; ++y)
        for (int x = 0; x < static_cast<int>(cave.GetWidth()) && nearby.x < 0; ++x) {
            const std::vector<sf::Vector2i> way = Pilot::FindPath(cave, first, {x, y}, false);
            if (way.size() == 7 && Turns(way) >= 1) nearby = {x, y};
        }
    ASSERT_GE(nearby.x, 0);
    ExpectWalk(below, nearby, "dungeon-room", true);
    if (HasFatalFailure()) return;

    // The boss stands on the stairs down: walking there ends in a battle
    // (or a wandering group meets the hero first), and the walk says so. At
    // a few frames a second the hero can be seen on the boss's tile in the
    // frame before the battle's, so an arrival there counts once the battle
    // shows.
    const Pilot::Walk walk =
        below.WalkTo(cave.GetEndX(), cave.GetEndY(), false, 40 * Pilot::kFramesPerSecond);
    sf::Image battle;
    ASSERT_TRUE(battle.loadFromFile((m_dir / "texture" / "battle-background.png").string()));
    EXPECT_NE(walk, Pilot::Walk::Stuck) << below.Trace();
    sf::Image shown;
    PlayedGame::WaitFor(
        [&] {
            shown = m_game->Screenshot();
            return test::Likeness(shown, battle) >= 0.5;
        },
        kScreen);
    m_game->Screenshot("pilot-dungeon-battle");
    EXPECT_GE(test::Likeness(shown, battle), 0.5) << "no battle on the screen\n" << below.Trace();
    std::cout << "dungeon locates: " << below.Locates() << ", " << below.MeanLocateMs() << " ms on average, "
              << below.MaxLocateMs() << " ms at most" << std::endl;
    EXPECT_TRUE(m_game->Running()) << m_game->Output();
    EXPECT_FALSE(fs::exists(m_dir / "crash.log")) << test::ReadFile(m_dir / "crash.log");
}

}  // namespace
