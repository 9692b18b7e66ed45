// Tile grid, tile layer, generator, room numbering and fills: hand-made
// fixtures for the rules, pinned checksums for the draw order, and seed
// sweeps for the properties every generated level must have.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "map/Map.h"
#include "map/MapFillDungeon.h"
#include "map/MapFillVillage.h"
#include "map/MapGeneratorDungeon.h"
#include "map/TileMap.h"
#include "tests/MapTestLevel.h"

namespace {

// A map drawn as text, one string per row: '#' wall (type 0), '.' floor
// (type 1), other digits their type. Walls 0 and 3 collide, as in a dungeon.
Map MakeMap(const std::vector<std::string>& rows) {
    Map map(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    map.AddCollidingType(0);
    map.AddCollidingType(3);
    for (unsigned int y = 0; y < rows.size(); ++y)
        for (unsigned int x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            map.SetTileToType(x, y, c == '#' ? 0 : c == '.' ? 1 : c - '0');
        }
    return map;
}

// Tiles reachable from (x, y) over non-colliding tiles, 4-connected.
int CountReachable(const Map& map, int sx, int sy) {
    int count = 0;
    for (char seen : maptest::Reachable(map, sx, sy)) count += seen;
    return count;
}

int CountFree(const Map& map) {
    int n = 0;
    for (unsigned int x = 0; x < map.GetWidth(); ++x)
        for (unsigned int y = 0; y < map.GetHeight(); ++y) n += !map.DoesCollide(x, y);
    return n;
}

// The four quarters of a tile in a layer: TL, TR, BL, BR.
std::vector<int> Quarters(const Map& map, int x, int y, int layer) {
    return {map.GetQuarterId(2 * x, 2 * y, layer), map.GetQuarterId(2 * x + 1, 2 * y, layer),
            map.GetQuarterId(2 * x, 2 * y + 1, layer), map.GetQuarterId(2 * x + 1, 2 * y + 1, layer)};
}

// A seed whose first draw r gives r % modulus == wanted.
unsigned int SeedForFirstDraw(int modulus, int wanted) {
    for (unsigned int seed = 1;; ++seed) {
        CRandom::Srand(seed);
        if (CRandom::Rand() % modulus == wanted) return seed;
    }
}

}  // namespace

// ---------------------------------------------------------------- grid

TEST(MapGrid, OutsideTheMapEverythingCollidesAndReadsAsZero) {
    Map map = MakeMap({"...", "...", "..."});
    EXPECT_EQ(map.GetTileType(static_cast<unsigned int>(-1), 0), 0);
    EXPECT_TRUE(map.DoesCollide(static_cast<unsigned int>(-1), 0));
    EXPECT_TRUE(map.DoesCollide(3, 0));
    EXPECT_TRUE(map.DoesCollide(0, 3));
    EXPECT_FALSE(map.DoesCollide(2, 2));
    map.SetTileToType(3, 0, 1);  // ignored, no write past the grid
    map.SetTileId(5, 5, 7, 0);
    map.SetRoomNr(9, 9, 1);
    EXPECT_EQ(map.GetTileId(5, 5, 0), 0);
    EXPECT_TRUE(map.GetAllRooms().empty());
    EXPECT_EQ(map.GetRoomNr(static_cast<unsigned int>(-1), 0), 0);
}

TEST(MapGrid, RectangleTestsEveryTileItTouchesEdgesIncluded) {
    struct Case {
        sf::FloatRect rect;
        int wallX, wallY;
        bool collides;
    };
    const Case cases[] = {
        {{8, 8, 24, 24}, 1, 1, true},       // tiles 0..1 x 0..1
        {{8, 8, 24, 24}, 2, 1, false},
        {{0, 0, 31.9f, 31.9f}, 1, 0, false},  // only tile (0, 0)
        {{0, 0, 31.9f, 31.9f}, 0, 1, false},
        {{0, 0, 32, 16}, 1, 0, true},        // right edge on the boundary tests the next column
        {{40, 40, 16, 16}, 3, 3, false},
    };
    for (const Case& c : cases) {
        Map map = MakeMap({"....", "....", "....", "...."});
        map.SetTileToType(c.wallX, c.wallY, 0);
        EXPECT_EQ(map.DoesCollide(c.rect), c.collides)
            << c.rect.left << "," << c.rect.top << " " << c.rect.width << "x" << c.rect.height << " wall " << c.wallX
            << "," << c.wallY;
    }
}

TEST(MapGrid, RectanglesReachingOutsideOrNotFiniteCollide) {
    Map map = MakeMap({"....", "....", "....", "...."});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(map.DoesCollide(sf::FloatRect(-1, 10, 16, 16)));
    EXPECT_TRUE(map.DoesCollide(sf::FloatRect(120, 10, 16, 16)));  // right edge in column 4, outside
    EXPECT_TRUE(map.DoesCollide(sf::FloatRect(nan, 10, 16, 16)));
    EXPECT_TRUE(map.DoesCollide(sf::FloatRect(10, inf, 16, 16)));
    EXPECT_TRUE(map.DoesCollide(sf::FloatRect(1e30f, 1e30f, 16, 16)));
    EXPECT_FALSE(map.DoesCollide(sf::FloatRect(80, 80, 16, 16)));
}

TEST(MapGrid, LineWalkTestsTheTilesOfTheSidewaysSteps) {
    // The line (0,0)-(3,1) tests (0,0) (1,0) (1,1) (2,1) (3,1); (0,0)-(2,2)
    // tests (0,0) (1,0) (1,1) (2,1) (2,2) and one beyond, (3,2).
    struct Case {
        int x0, y0, x1, y1, wallX, wallY;
        bool collides;
    };
    const Case cases[] = {
        {0, 0, 3, 1, 1, 0, true},  {0, 0, 3, 1, 1, 1, true},  {0, 0, 3, 1, 0, 1, false}, {0, 0, 3, 1, 2, 0, false},
        {3, 1, 0, 0, 1, 0, true},  {3, 1, 0, 0, 0, 1, false},  // the same tiles from either end
        {0, 0, 2, 2, 3, 2, true},  {0, 0, 2, 2, 1, 0, true},  {0, 0, 2, 2, 0, 1, false}, {0, 0, 2, 2, 2, 0, false},
        {2, 2, 2, 2, 2, 2, true},  {2, 2, 2, 2, 2, 1, false},  // a tile to itself tests only itself
    };
    for (const Case& c : cases) {
        Map map = MakeMap({".....", ".....", ".....", "....."});
        map.SetTileToType(c.wallX, c.wallY, 0);
        EXPECT_EQ(map.DoesCollide(c.x0, c.y0, c.x1, c.y1), c.collides)
            << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ") wall " << c.wallX << "," << c.wallY;
    }
    Map map = MakeMap({".....", ".....", ".....", "....."});
    EXPECT_TRUE(map.DoesCollide(static_cast<unsigned int>(-1), 0, 2, 0));  // an end left of the map
}

TEST(MapGrid, RoomsAreMadeOnFirstUseAndAdjacencyHasNoDuplicates) {
    Map map = MakeMap({"....", "...."});
    map.SetRoomNr(0, 0, 2);
    map.SetRoomNr(0, 1, 2);
    map.SetRoomNr(1, 0, 1);
    map.SetRoomNr(3, 1, 5);
    EXPECT_EQ(map.GetHighestRoomNr(), 5);
    ASSERT_EQ(map.GetAllRooms().size(), 3u);
    EXPECT_EQ(map.GetAllRooms().begin()->first, 1);
    EXPECT_EQ(map.GetAllRooms().at(2).GetPositions(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
    map.RoomsAreAdjacent(1, 2);
    map.RoomsAreAdjacent(1, 2);
    map.RoomsAreAdjacent(2, 1);
    map.RoomsAreAdjacent(1, 7);  // no such room: ignored
    EXPECT_EQ(map.GetAllRooms().at(1).GetNumberOfAdjacentRooms(), 1);
    EXPECT_EQ(map.GetAllRooms().at(2).GetNumberOfAdjacentRooms(), 1);
    EXPECT_EQ(map.GetAllRooms().at(1).GetAdjacentRooms()[0], &map.GetAllRooms().at(2));

    const auto draws = CRandom::GetDrawCount();
    CRandom::Srand(3);
    const int r = [] { CRandom::Srand(3); return CRandom::Rand(); }();
    CRandom::Srand(3);
    EXPECT_EQ(map.GetAllRooms().at(2).GetRandomPosition(), map.GetAllRooms().at(2).GetPositions()[r % 2]);
    EXPECT_EQ(CRandom::GetDrawCount() - draws, 2u);
}

TEST(MapGrid, RoomNumbersFromALabelGridAreThoseOfSetRoomNrTileByTile) {
    // Labels of a 4 x 3 map in a grid of stride 5 (one spare row per column);
    // labels below 3 are no room, 3 and up rooms 1 and up.
    const int labels[] = {3, 3, 0, -9, -9,  //
                          2, 5, 5, 99, -9,  //
                          7, 3, 1, -9, -9,  //
                          7, 7, 5, -9, -9};
    Map bulk = MakeMap({"....", "....", "...."}), single = MakeMap({"....", "....", "...."});
    // Rooms already there keep their tiles and get the new ones after them.
    bulk.SetRoomNr(2, 2, 3);
    single.SetRoomNr(2, 2, 3);
    bulk.SetRoomNumbers(labels, 5, 3);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            if (labels[x * 5 + y] >= 3) single.SetRoomNr(x, y, labels[x * 5 + y] - 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(bulk.GetRoomNr(x, y), single.GetRoomNr(x, y)) << x << "," << y;
    EXPECT_EQ(bulk.GetHighestRoomNr(), 5);
    EXPECT_EQ(bulk.GetHighestRoomNr(), single.GetHighestRoomNr());
    ASSERT_EQ(bulk.GetAllRooms().size(), single.GetAllRooms().size());
    for (const auto& [nr, room] : single.GetAllRooms()) {
        ASSERT_EQ(bulk.GetAllRooms().count(nr), 1u) << nr;
        EXPECT_EQ(bulk.GetAllRooms().at(nr).GetPositions(), room.GetPositions()) << nr;
    }
    EXPECT_EQ(bulk.GetAllRooms().at(3).GetPositions(), (std::vector<std::pair<int, int>>{{2, 2}, {1, 1}, {1, 2}, {3, 2}}));
}

// ---------------------------------------------------------------- tile layer

TEST(TileMapLayer, BuildsOneQuadPerUniformTileAndQuarterQuadsOtherwise) {
    Map map(2, 1);
    map.init(1);
    TileMap layer;
    map.writeToTileMap(layer, 0, sf::Color::White);
    EXPECT_EQ(layer.GetVertices().getVertexCount(), 0u);

    map.SetTileId(0, 0, 5, 0);
    map.SetTileId(1, 0, 1, 3, 1, 0, 0);
    map.writeToTileMap(layer, 0, sf::Color(255, 255, 255, 204));
    const sf::VertexArray& v = layer.GetVertices();
    ASSERT_EQ(v.getVertexCount(), 16u);  // one whole-tile quad, three quarters
    // Cell 5 whole, corners in the order TL, TR, BR, BL.
    EXPECT_EQ(v[0].position, sf::Vector2f(0, 0));
    EXPECT_EQ(v[2].position, sf::Vector2f(32, 32));
    EXPECT_EQ(v[0].texCoords, sf::Vector2f(160, 0));
    EXPECT_EQ(v[2].texCoords, sf::Vector2f(192, 32));
    // Then top left (cell 1), bottom left (cell 1), top right (cell 3).
    EXPECT_EQ(v[4].position, sf::Vector2f(32, 0));
    EXPECT_EQ(v[4].texCoords, sf::Vector2f(32, 0));
    EXPECT_EQ(v[8].position, sf::Vector2f(32, 16));
    EXPECT_EQ(v[8].texCoords, sf::Vector2f(32, 16));
    EXPECT_EQ(v[12].position, sf::Vector2f(48, 0));
    EXPECT_EQ(v[12].texCoords, sf::Vector2f(112, 0));
    EXPECT_EQ(v[14].texCoords, sf::Vector2f(128, 16));
    EXPECT_EQ(v[0].color.a, 204);

    map.writeToTileMap(layer, 0, sf::Color::White);
    EXPECT_EQ(layer.GetVertices().getVertexCount(), 16u);  // nothing kept from the last load
    map.SetTileId(0, 0, 33 + 64, 0);                          // row 3, column 1
    map.writeToTileMap(layer, 0, sf::Color::White);
    EXPECT_EQ(layer.GetVertices()[0].texCoords, sf::Vector2f(32, 96));
}

// ---------------------------------------------------------------- room numbering

TEST(RoomNumbering, OneOpenHallIsOneRoomWithoutNeighbours) {
    std::vector<std::string> rows(14, std::string(14, '#'));
    for (int y = 1; y < 13; ++y) rows[y] = "#" + std::string(12, '.') + "#";
    Map map = MakeMap(rows);
    MapGeneratorDungeon generator;
    generator.Init(&map, 1);
    const auto draws = CRandom::GetDrawCount();
    generator.NumberRooms();
    EXPECT_EQ(CRandom::GetDrawCount(), draws);  // numbering draws nothing
    ASSERT_EQ(map.GetAllRooms().size(), 1u);
    EXPECT_EQ(map.GetAllRooms().at(1).GetPositions().size(), 144u);
    EXPECT_EQ(map.GetAllRooms().at(1).GetNumberOfAdjacentRooms(), 0);
    EXPECT_EQ(map.GetAllRooms().at(1).GetPositions().front(), std::make_pair(1, 1));  // column order
    EXPECT_EQ(map.GetAllRooms().at(1).GetPositions()[1], std::make_pair(1, 2));
}

TEST(RoomNumbering, TwoHallsJoinedByACorridorAreTwoAdjacentRooms) {
    // Two 12 x 12 halls, a one-tile corridor of six tiles between them.
    std::vector<std::string> rows(14, std::string(32, '#'));
    for (int y = 1; y < 13; ++y) rows[y] = "#" + std::string(12, '.') + "######" + std::string(12, '.') + "##";
    rows[6] = "#" + std::string(30, '.') + "#";
    rows[6][31] = '#';
    rows[6][30] = '#';
    Map map = MakeMap(rows);
    MapGeneratorDungeon generator;
    generator.Init(&map, 1);
    generator.NumberRooms();
    ASSERT_EQ(map.GetAllRooms().size(), 2u);
    EXPECT_EQ(map.GetAllRooms().at(1).GetNumberOfAdjacentRooms(), 1);
    EXPECT_EQ(map.GetAllRooms().at(2).GetNumberOfAdjacentRooms(), 1);
    EXPECT_NE(map.GetRoomNr(1, 1), map.GetRoomNr(20, 1));
    for (int x = 13; x <= 18; ++x) EXPECT_GE(map.GetRoomNr(x, 6), 1) << x;  // the corridor is shared out
    for (unsigned int x = 0; x < map.GetWidth(); ++x)
        for (unsigned int y = 0; y < map.GetHeight(); ++y) EXPECT_EQ(map.GetRoomNr(x, y) > 0, !map.DoesCollide(x, y));
}

TEST(RoomNumbering, SmallPocketsBecomeRoomsOfTheirOwn) {
    Map map = MakeMap({"#######", "#.#####", "#####.#", "#..####", "#######"});
    MapGeneratorDungeon generator;
    generator.Init(&map, 1);
    generator.NumberRooms();
    ASSERT_EQ(map.GetAllRooms().size(), 3u);
    EXPECT_EQ(map.GetRoomNr(1, 1), 1);  // numbered in column order of their first tile
    EXPECT_EQ(map.GetRoomNr(1, 3), 2);
    EXPECT_EQ(map.GetRoomNr(2, 3), 2);
    EXPECT_EQ(map.GetRoomNr(5, 2), 3);
    for (const auto& [nr, room] : map.GetAllRooms()) EXPECT_EQ(room.GetNumberOfAdjacentRooms(), 0);
}

// ---------------------------------------------------------------- connection

TEST(Connection, JoinsSeparateRegionsIntoOne) {
    std::vector<std::string> rows(20, std::string(30, '#'));
    for (int y = 2; y < 8; ++y) rows[y].replace(2, 8, std::string(8, '.'));
    for (int y = 11; y < 18; ++y) rows[y].replace(18, 9, std::string(9, '.'));
    for (int y = 12; y < 16; ++y) rows[y].replace(3, 5, std::string(5, '.'));
    Map map = MakeMap(rows);
    MapGeneratorDungeon generator;
    maptest::QuietOutput quiet;
    generator.Init(&map, 7);
    generator.ConnectAllRooms(true, 10);
    EXPECT_EQ(CountReachable(map, 3, 3), CountFree(map));
    EXPECT_GE(CountFree(map), 48 + 63 + 20);
}

TEST(Connection, FloorLeftOnlyOnTheBorderIsWalledUpInsteadOfLoopingForever) {
    // A main hall and twelve loose floor tiles on the top border row, which
    // can never be dug from.
    std::vector<std::string> rows(20, std::string(30, '#'));
    for (int y = 5; y < 15; ++y) rows[y].replace(5, 20, std::string(20, '.'));
    for (int x = 2; x < 26; x += 2) rows[0][x] = '.';
    Map map = MakeMap(rows);
    MapGeneratorDungeon generator;
    maptest::QuietOutput quiet;
    generator.Init(&map, 11);
    generator.ConnectAllRooms(true, 10);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(map.GetTileType(x, 0), 0) << x;
    EXPECT_EQ(CountReachable(map, 10, 10), CountFree(map));
}

TEST(Connection, AMapWithoutFloorEndsAtOnceWithoutDrawing) {
    Map map = MakeMap({"#####", "#####", "#####"});
    MapGeneratorDungeon generator;
    generator.Init(&map, 5);
    const auto draws = CRandom::GetDrawCount();
    generator.ConnectAllRooms(true, 10);
    EXPECT_EQ(CRandom::GetDrawCount(), draws);
    generator.NumberRooms();
    try {
        generator.PlaceStartingAndEndPosition();
        FAIL() << "no exception";
    } catch (const GenericException& e) {
        EXPECT_STREQ(e.what(), "No rooms on this map to place starting or end position!");
    }
}

TEST(Connection, OneRegionFromTheStartMakesTheRegionDrawsAndOneMorePair) {
    std::vector<std::string> rows(10, std::string(10, '#'));
    for (int y = 1; y < 9; ++y) rows[y] = "#........#";
    Map map = MakeMap(rows);
    MapGeneratorDungeon generator;
    maptest::QuietOutput quiet;
    generator.Init(&map, 1);
    // Replay the region search: pairs of draws until a floor tile is hit.
    CRandom::Srand(1);
    int expected = 0;
    while (true) {
        const int x = CRandom::Rand() % 10, y = CRandom::Rand() % 10;
        expected += 2;
        if (x > 0 && x < 9 && y > 0 && y < 9) break;
    }
    expected += 2;
    CRandom::Srand(1);
    const auto draws = CRandom::GetDrawCount();
    generator.ConnectAllRooms(true, 10);
    EXPECT_EQ(CRandom::GetDrawCount() - draws, static_cast<std::uint64_t>(expected));
}

// ---------------------------------------------------------------- generator steps

TEST(GeneratorSteps, AutomatonDrawsOnlyOnTheBoundaryCounts) {
    Map map = MakeMap({"#....", ".....", "..#..", ".....", "....#"});
    MapGeneratorDungeon generator;
    generator.Init(&map, 9);
    Map copy = MakeMap({"#....", ".....", "..#..", ".....", "....#"});
    // Tiles whose 3 x 3 square (outside counting) holds exactly 1 or 5 walls.
    int boundary = 0;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            int n = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) n += copy.DoesCollide(x + dx, y + dy);
            boundary += n == 1 || n == 5;
        }
    auto draws = CRandom::GetDrawCount();
    generator.CellularAutomataStep(5, -1, 1.f, false);
    EXPECT_EQ(CRandom::GetDrawCount(), draws);
    Map again = MakeMap({"#....", ".....", "..#..", ".....", "....#"});
    generator.Init(&again, 9);
    draws = CRandom::GetDrawCount();
    generator.CellularAutomataStep(5, 1, 0.67f, false);
    EXPECT_EQ(CRandom::GetDrawCount() - draws, static_cast<std::uint64_t>(boundary));
    EXPECT_GT(boundary, 0);
}

TEST(GeneratorSteps, AutomatonRulesOnAFixedGrid) {
    // (5, -1, 1): wall exactly where 5 or more of the nine collide.
    Map map = MakeMap({".....", ".....", ".###.", ".....", "....."});
    MapGeneratorDungeon generator;
    generator.Init(&map, 1);
    generator.CellularAutomataStep(5, -1, 1.f, false);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            const bool corner = (x == 0 || x == 4) && (y == 0 || y == 4);
            EXPECT_EQ(map.GetTileType(x, y), corner ? 0 : 1) << x << "," << y;  // corners see 5 outside tiles
        }
    // (8, -1, 1, keepWalls) keeps every wall.
    Map walls = MakeMap({"...", ".#.", "..."});
    generator.Init(&walls, 1);
    generator.CellularAutomataStep(8, -1, 1.f, true);
    EXPECT_EQ(walls.GetTileType(1, 1), 0);
    EXPECT_EQ(walls.GetTileType(0, 1), 1);
}

TEST(GeneratorSteps, DrawsBelowIsExactlyTheDrawsTheFractionComparisonTakes) {
    // Every draw r against p > r / 32767 as the automaton compares them,
    // including values on and next to the fractions themselves.
    const float cases[] = {0.45f,
                           0.67f,
                           0.75f,
                           0.f,
                           1.f,
                           -0.5f,
                           2.f,
                           1.f / 32767.f,
                           100.f / 32767.f,
                           std::nextafter(100.f / 32767.f, 1.f),
                           std::nextafter(100.f / 32767.f, 0.f),
                           std::nextafter(1.f, 0.f),
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float p : cases) {
        const int below = DrawsBelow(p);
        int mismatches = 0;
        for (int r = 0; r <= 32767; ++r) mismatches += (r < below) != (p > static_cast<float>(r) / 32767.f);
        EXPECT_EQ(mismatches, 0) << "p " << p << " below " << below;
    }
    EXPECT_EQ(DrawsBelow(0.f), 0);
    EXPECT_EQ(DrawsBelow(2.f), 32768);
}

TEST(GeneratorSteps, AutomatonCountsOtherTypesByWhetherTheyCollide) {
    // Type 3 collides and type 5 does not: (5, -1, 1) walls a tile where 5 or
    // more of its nine collide, whatever the colliding type.
    Map map = MakeMap({"33.55", "33.55", "3..55", "....."});
    MapGeneratorDungeon generator;
    generator.Init(&map, 1);
    const auto draws = CRandom::GetDrawCount();
    generator.CellularAutomataStep(5, -1, 1.f, false);
    EXPECT_EQ(CRandom::GetDrawCount(), draws);
    const std::vector<std::string> expected = {"###.#", "##...", "#....", "#...#"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(map.GetTileType(x, y), expected[y][x] == '#' ? 0 : 1) << x << "," << y;
}

TEST(GeneratorSteps, RoomsLevelAsksForOneRoomPer160TilesAndRoomsNeverTouch) {
    Map map(100, 70);
    MapGeneratorDungeon generator;
    maptest::QuietOutput quiet;
    generator.Init(&map, 77);
    EXPECT_EQ(100 * 70 / 160, 43);
    // Rooms alone, before connection: replay the placement and check that
    // no two placed rooms touch.
    struct Placed {
        int x, y, w, h;
    };
    std::vector<Placed> placed;
    CRandom::Srand(77);
    for (int room = 0; room < 43; ++room) {
        const int w = 10 + CRandom::Rand() % 3 - 1, h = 8 + CRandom::Rand() % 3 - 1;
        bool stop = false;
        for (int attempt = 1; attempt <= 100; ++attempt) {
            const int x = CRandom::Rand() % (100 - w), y = CRandom::Rand() % (70 - h);
            if (generator.IsRoomFree(x, y, w, h)) {
                if (attempt < 100) {
                    generator.AddRoom(x, y, w, h);
                    placed.push_back({x, y, w, h});
                } else {
                    stop = true;
                }
                break;
            }
            if (attempt == 100) stop = true;
        }
        if (stop) break;
    }
    ASSERT_GT(placed.size(), 5u);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed &a = placed[i], &b = placed[j];
            const bool apart = a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    // And the generator's own run from the same seed lays the same rooms.
    Map same(100, 70);
    generator.Init(&same, 77);
    generator.ConnectedRooms(10, 8, 43);
    for (const Placed& p : placed) EXPECT_FALSE(same.DoesCollide(p.x + 1, p.y + 1));
}

// ---------------------------------------------------------------- start, end, free positions

TEST(StartAndEnd, TwoDeadEndsAmongFiveRoomsAreStartAndEnd) {
    // Rooms 1-5 on one floor row; 1 and 5 are dead ends (one neighbour each).
    Map map = MakeMap({"....."});
    for (int x = 0; x < 5; ++x) map.SetRoomNr(x, 0, x + 1);
    for (int x = 1; x < 4; ++x) map.RoomsAreAdjacent(x + 1, x + 2);
    map.RoomsAreAdjacent(2, 1);
    map.RoomsAreAdjacent(4, 5);
    map.RoomsAreAdjacent(2, 4);  // rooms 2-4 have several neighbours
    MapGeneratorDungeon generator;
    for (unsigned int seed = 1; seed <= 20; ++seed) {
        Map copy = MakeMap({"....."});
        for (int x = 0; x < 5; ++x) copy.SetRoomNr(x, 0, x + 1);
        for (int a = 1; a <= 4; ++a)
            for (const MapRoom* other : map.GetAllRooms().at(a).GetAdjacentRooms()) copy.RoomsAreAdjacent(a, other->GetNumber());
        generator.Init(&copy, seed);
        const auto draws = CRandom::GetDrawCount();
        generator.PlaceStartingAndEndPosition();
        EXPECT_EQ(CRandom::GetDrawCount() - draws, 4u);
        const std::set<int> ends{copy.GetStartRoom(), copy.GetEndRoom()};
        EXPECT_EQ(ends, (std::set<int>{1, 5})) << seed;
        EXPECT_EQ(copy.GetTileType(copy.GetStartX(), copy.GetStartY()), 4);
        EXPECT_EQ(copy.GetTileType(copy.GetEndX(), copy.GetEndY()), 4);
    }
}

TEST(StartAndEnd, OneDeadEndMeansAnyTwoDifferentRooms) {
    std::set<std::pair<int, int>> seen;
    for (unsigned int seed = 1; seed <= 60; ++seed) {
        Map map = MakeMap({"....."});
        for (int x = 0; x < 5; ++x) map.SetRoomNr(x, 0, x + 1);
        map.RoomsAreAdjacent(1, 2);
        for (int a = 2; a <= 5; ++a)
            for (int b = a + 1; b <= 5; ++b) map.RoomsAreAdjacent(a, b);
        MapGeneratorDungeon generator;
        generator.Init(&map, seed);
        generator.PlaceStartingAndEndPosition();
        EXPECT_NE(map.GetStartRoom(), map.GetEndRoom());
        seen.insert({map.GetStartRoom(), map.GetEndRoom()});
    }
    EXPECT_GT(seen.size(), 6u);  // drawn from all five rooms
}

TEST(StartAndEnd, OneRoomGetsStartAndEndOnDifferentTilesWhenItCan) {
    for (unsigned int seed = 1; seed <= 50; ++seed) {
        Map map = MakeMap({"##", ".."});
        map.SetRoomNr(0, 1, 1);
        map.SetRoomNr(1, 1, 1);
        MapGeneratorDungeon generator;
        generator.Init(&map, seed);
        generator.PlaceStartingAndEndPosition();
        EXPECT_NE(std::make_pair(map.GetStartX(), map.GetStartY()), std::make_pair(map.GetEndX(), map.GetEndY()));
    }
    Map single = MakeMap({"#."});
    single.SetRoomNr(1, 0, 1);
    MapGeneratorDungeon generator;
    generator.Init(&single, 3);
    generator.PlaceStartingAndEndPosition();
    EXPECT_EQ(single.GetStartX(), 1);
    EXPECT_EQ(single.GetEndX(), 1);
}

TEST(FreePositions, DrawARoomThenATileAndNeverHangOnABlockedRoom) {
    Map map = MakeMap({"....", "...."});
    for (int x = 0; x < 4; ++x) {
        map.SetRoomNr(x, 0, x / 2 + 1);
        map.SetRoomNr(x, 1, x / 2 + 1);
    }
    map.SetStart(0, 0, 1);
    MapGeneratorDungeon generator;
    generator.Init(&map, 1);
    // Draw k picks room k + 1.
    const unsigned int seed = SeedForFirstDraw(2, 1);
    CRandom::Srand(seed);
    auto pos = generator.GetFreePosition(false);
    EXPECT_EQ(map.GetRoomNr(pos.first, pos.second), 2);

    // Room 2 fully blocked: the same draw moves on to room 1.
    for (int x = 2; x < 4; ++x) {
        map.SetTileToType(x, 0, 3);
        map.SetTileToType(x, 1, 3);
    }
    CRandom::Srand(seed);
    pos = generator.GetFreePosition(false);
    EXPECT_EQ(map.GetRoomNr(pos.first, pos.second), 1);
    EXPECT_FALSE(map.DoesCollide(pos.first, pos.second));

    // Every tile blocked: the start tile comes back.
    for (int x = 0; x < 2; ++x) {
        map.SetTileToType(x, 0, 3);
        map.SetTileToType(x, 1, 3);
    }
    pos = generator.GetFreePosition(true);
    EXPECT_EQ(pos, std::make_pair(0, 0));
}

// ---------------------------------------------------------------- fills

TEST(FillAutotile, QuarterChoicePerNeighbourPattern) {
    struct Case {
        std::vector<std::string> rows;
        int x, y;
        std::vector<int> quarters;  // offsets from the base: TL, TR, BL, BR
    };
    const Case cases[] = {
        {{"#####", "#...#", "#...#", "#...#", "#####"}, 2, 2, {0, 0, 0, 0}},  // inside
        {{"###", "#.#", "###"}, 1, 1, {3, 3, 3, 3}},                          // lone tile
        {{"#####", "#...#", "#...#", "#...#", "#####"}, 1, 1, {3, 1, 2, 0}},  // outer corner top left
        {{"#####", "#...#", "#...#", "#...#", "#####"}, 2, 1, {1, 1, 0, 0}},  // top edge
        {{"#####", "#...#", "#...#", "#...#", "#####"}, 1, 2, {2, 0, 2, 0}},  // left edge
        {{"#...", "....", "...."}, 1, 1, {4, 0, 0, 0}},                       // inner corner up-left
        {{"....", "....", "..#."}, 1, 1, {0, 0, 0, 4}},                       // inner corner down-right
        {{"...", "...", "..."}, 0, 1, {2, 0, 2, 0}},                          // column 0: the outside is wall
    };
    for (const Case& c : cases) {
        Map map = MakeMap(c.rows);
        map.init(1);
        MapFillDungeon fill;
        fill.SetMap(&map);
        fill.FillLayer(MapFill::Base, 0, -1, -1);
        std::vector<int> expected;
        for (int q : c.quarters) expected.push_back(1 + q);
        EXPECT_EQ(Quarters(map, c.x, c.y, 0), expected) << c.rows[0] << " tile " << c.x << "," << c.y;
        EXPECT_EQ(Quarters(map, 0, 0, 0)[0] == 0, map.GetTileType(0, 0) == 0);  // walls stay empty
    }
}

TEST(FillAutotile, EachStyleUsesItsOwnCells) {
    struct Case {
        std::unique_ptr<MapFillDungeon> fill;
        bool wallsAbove;
        int floor, faceLow, faceHigh, top;
    };
    Case cases[3];
    cases[0] = {std::make_unique<MapFillDungeon>(), true, 1, 256, 258, 288};
    cases[1] = {std::make_unique<MapFillDungeon2>(), true, 11, 268, 270, 293};
    cases[2] = {std::make_unique<MapFillIceDungeon>(), false, 16, 272, 274, 0};
    // A wall block of 3 x 3 above a floor strip: rows 0-2 wall, 3-6 floor.
    const std::vector<std::string> rows = {"#######", "#######", "#######", ".......", ".......", ".......", "......."};
    for (Case& c : cases) {
        Map map = MakeMap(rows);
        map.init(5);
        c.fill->SetMap(&map);
        c.fill->FillLayer(MapFill::Base, 0, -1, -1);
        EXPECT_EQ(Quarters(map, 3, 5, 0), std::vector<int>(4, c.floor));
        if (c.wallsAbove) {
            c.fill->FillLayer(MapFill::WallFaces, 0, 3, -1);
            c.fill->FillLayer(MapFill::WallTops, 3, -1, -1);
            // Faces: the lowest wall row in layer 0, the row above in layer 3;
            // the run's ends get +1 on their outer half.
            EXPECT_EQ(Quarters(map, 3, 2, 0), std::vector<int>(4, c.faceLow));
            EXPECT_EQ(Quarters(map, 0, 2, 0), (std::vector<int>{c.faceLow + 1, c.faceLow, c.faceLow + 1, c.faceLow}));
            EXPECT_EQ(Quarters(map, 3, 1, 3), std::vector<int>(4, c.faceHigh));
            // Tops: the wall tile two rows below, written here.
            EXPECT_EQ(Quarters(map, 3, 0, 3), (std::vector<int>{c.top, c.top, c.top + 1, c.top + 1}));
        } else {
            c.fill->FillLayer(MapFill::WallsBelow, 3, -1, -1);
            // A floor edge above a wall: here the wall lies above the floor, so
            // nothing; the walls below the map's bottom row are outside.
            EXPECT_EQ(Quarters(map, 3, 6, 3), std::vector<int>(4, 0));
        }
    }
    // Ice walls below: three rows under a floor tile whose lower neighbour is wall.
    Map map = MakeMap({".....", ".....", "#####", "#####", "#####", "#####"});
    map.init(5);
    MapFillIceDungeon ice;
    ice.SetMap(&map);
    ice.FillLayer(MapFill::WallsBelow, 3, -1, -1);
    EXPECT_EQ(Quarters(map, 2, 4, 3), std::vector<int>(4, 272));
    EXPECT_EQ(Quarters(map, 2, 3, 3), std::vector<int>(4, 274));
    EXPECT_EQ(Quarters(map, 2, 2, 3), std::vector<int>(4, 274));
    EXPECT_EQ(Quarters(map, 2, 5, 3), std::vector<int>(4, 0));
    EXPECT_EQ(Quarters(map, 0, 4, 3), (std::vector<int>{273, 272, 273, 272}));
}

TEST(FillAutotile, VillageGrassStreetsHouseFrontsAndRoofs) {
    // Type 0 grass, 1 house, 2 street. A 6 x 3 house with its bottom row at y 6.
    std::vector<std::string> rows(9, std::string(10, '0'));
    for (int y = 4; y <= 6; ++y) rows[y].replace(2, 6, "111111");
    rows[8] = "2222222222";
    Map map(10, 9);
    map.AddCollidingType(1);
    map.AddCollidingType(3);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x) map.SetTileToType(x, y, rows[y][x] - '0');
    map.init(5);
    MapFillVillage fill;
    fill.SetMap(&map);
    fill.FillLayer(MapFill::Base, 0, -1, -1);
    fill.FillLayer(MapFill::WallFaces, 0, 3, -1);
    fill.FillLayer(MapFill::WallTops, 3, -1, -1);
    EXPECT_EQ(Quarters(map, 0, 0, 0), std::vector<int>(4, 6));                // grass runs on past the border
    EXPECT_EQ(Quarters(map, 5, 8, 0), (std::vector<int>{2, 2, 2, 2}));        // street: grass above, outside below
    EXPECT_EQ(Quarters(map, 4, 6, 0), std::vector<int>(4, 260));              // house bottom row
    EXPECT_EQ(Quarters(map, 2, 6, 0), (std::vector<int>{261, 260, 261, 260})); // left end of the front
    EXPECT_EQ(Quarters(map, 4, 5, 3), std::vector<int>(4, 262));
    EXPECT_EQ(Quarters(map, 4, 4, 3), std::vector<int>(4, 262));
    EXPECT_EQ(Quarters(map, 4, 3, 3), std::vector<int>(4, 264));              // roof, two rows
    EXPECT_EQ(Quarters(map, 4, 2, 3), std::vector<int>(4, 266));
    EXPECT_EQ(Quarters(map, 4, 1, 3), std::vector<int>(4, 0));
}

TEST(FillItems, BlockingItemsNeverCloseACorridor) {
    struct Case {
        std::vector<std::string> rows;
        bool allowed;
    };
    const Case cases[] = {
        {{".....", ".....", ".....", ".....", "....."}, true},  // open floor
        {{"#.#", "#.#", "#.#"}, false},                         // one-tile corridor
        {{"...", "#..", "..."}, true},                          // wall at the side only
        {{"#..", "...", "..."}, true},                          // one wall of nine
        {{"#..", "...", "..#"}, false},                         // would cut off the way round a corner
        {{"###", "...", "..."}, false},                         // a bump in a straight wall
        {{"###", "#..", "#.."}, true},                          // tucked into a corner
        {{"#.#", "...", "#.#"}, false},                         // a crossing
    };
    for (const Case& c : cases) {
        Map map = MakeMap(c.rows);
        MapFillDungeon fill;
        fill.SetMap(&map);
        const int x = c.rows[0].size() / 2, y = c.rows.size() / 2;
        EXPECT_EQ(fill.CanBlockBeFilled(x, y), c.allowed) << c.rows[0] << "/" << c.rows[1] << "/" << c.rows[2];
    }
}

TEST(FillItems, ItemsKeepOffStartAndEndAndNeedTheirType) {
    Map map = MakeMap({".....", ".....", "....."});
    map.init(5);
    map.SetStart(1, 1, 1);
    map.SetEnd(3, 1, 1);
    const FillItem item(512, 50, 1, 3, FillItem::Blocking, FillItem::SizeA, FillItem::OpenOrWalled);
    EXPECT_FALSE(item.CanInsertAt(&map, 1, 1, 1, 2, 4));
    EXPECT_FALSE(item.CanInsertAt(&map, 3, 1, 1, 2, 4));
    map.SetTileToType(2, 0, 4);
    EXPECT_FALSE(item.CanInsertAt(&map, 2, 0, 1, 2, 4));
    EXPECT_TRUE(item.CanInsertAt(&map, 2, 1, 1, 2, 4));
    item.Insert(&map, 2, 1, 1, 2, 4);
    EXPECT_EQ(map.GetTileId(2, 1, 1), 512);
    EXPECT_EQ(map.GetTileType(2, 1), 3);
    EXPECT_FALSE(item.CanInsertAt(&map, 2, 1, 1, 2, 4));  // taken

    // Two tiles tall: the upper cell (id - 32) goes on the tile above in B.
    const FillItem tall(640, 50, 1, 3, FillItem::Blocking, FillItem::SizeAB, FillItem::OpenOrWalled);
    tall.Insert(&map, 0, 2, 1, 2, 4);
    EXPECT_EQ(map.GetTileId(0, 2, 1), 640);
    EXPECT_EQ(map.GetTileId(0, 1, 2), 608);
    EXPECT_EQ(map.GetTileType(0, 1), 1);  // only its own tile changes type

    // Wall decorations: size 4 on the lowest wall row, size 5 on the top one.
    Map walls = MakeMap({"...", "###", "###", "..."});
    walls.init(5);
    const FillItem low(546, 30, 0, 0, FillItem::OnWall, FillItem::SizeAC, FillItem::OpenOrWalled);
    const FillItem high(546, 30, 0, 0, FillItem::OnWall, FillItem::SizeCC, FillItem::OpenOrWalled);
    EXPECT_TRUE(low.CanInsertAt(&walls, 1, 2, 1, 2, 4));
    EXPECT_FALSE(low.CanInsertAt(&walls, 1, 1, 1, 2, 4));
    EXPECT_TRUE(high.CanInsertAt(&walls, 1, 1, 1, 2, 4));
    EXPECT_FALSE(high.CanInsertAt(&walls, 1, 2, 1, 2, 4));
    high.Insert(&walls, 1, 1, 1, 2, 4);
    EXPECT_EQ(walls.GetTileId(1, 1, 4), 514);
    EXPECT_EQ(walls.GetTileId(1, 2, 4), 546);
}

TEST(FillItems, WeightedChoiceTakesTheFirstRowUpToItsChance) {
    struct Case {
        int r;
        int tileId;
    };
    const Case cases[] = {{0, 1}, {50, 1}, {51, 2}, {89, 2}};
    for (const Case& c : cases) {
        Map map = MakeMap({"..."});
        map.init(5);
        MapFillDungeon fill;
        fill.SetItemLists({{FillItem(1, 50, 1, 1, FillItem::Passable, FillItem::SizeA, FillItem::Anywhere),
                            FillItem(2, 40, 1, 1, FillItem::Passable, FillItem::SizeA, FillItem::Anywhere)}});
        fill.SetMap(&map);
        CRandom::Srand(SeedForFirstDraw(90, c.r));
        const auto draws = CRandom::GetDrawCount();
        EXPECT_TRUE(fill.PlaceItemAt(1, 2, 4, 0, 1, 0, false));
        EXPECT_EQ(CRandom::GetDrawCount() - draws, 1u);
        EXPECT_EQ(map.GetTileId(1, 0, 1), c.tileId) << "r " << c.r;
    }
}

TEST(FillItems, PlaceItemAtDrawsOnceEvenWhenRefused) {
    Map map = MakeMap({"###", "#.#", "###"});
    map.init(5);
    MapFillDungeon fill;
    fill.InitItemChances(true);
    fill.SetMap(&map);
    const auto draws = CRandom::GetDrawCount();
    EXPECT_FALSE(fill.PlaceItemAt(1, 2, 4, 3, 0, 0, true));  // chest on a wall
    EXPECT_EQ(CRandom::GetDrawCount() - draws, 1u);
    EXPECT_TRUE(fill.PlaceItemAt(1, 2, 4, 3, 0, 0, false));  // unchecked, as the stairs are placed
    EXPECT_EQ(map.GetTileId(0, 0, 1), 928);
    fill.SetItemLists({{}});
    EXPECT_FALSE(fill.PlaceItemAt(1, 2, 4, 0, 1, 1, false));  // an empty list places nothing
    EXPECT_FALSE(fill.PlaceItemAt(1, 2, 4, 7, 1, 1, false));  // nor a list that does not exist
}

TEST(FillItems, DecorationAttemptsScaleWithTheMapAndTryFiftySpots) {
    // No spot fits anywhere (all wall, no wall decorations in the list), so
    // every attempt makes its row draw and fifty pairs of spot draws.
    struct Case {
        int width, height, attempts;
    };
    const Case cases[] = {{30, 20, 30}, {40, 30, 60}, {100, 70, 350}};
    for (const Case& c : cases) {
        Map map(c.width, c.height);
        map.AddCollidingType(0);
        map.init(5);
        MapFillDungeon fill;
        fill.InitItemChances(true);
        auto lists = fill.GetItemLists();
        lists[2].resize(6);  // floor decorations only
        fill.SetItemLists(lists);
        fill.SetMap(&map);
        const auto draws = CRandom::GetDrawCount();
        fill.FillLayer(MapFill::Items, 1, 2, 4);
        EXPECT_EQ(CRandom::GetDrawCount() - draws, static_cast<std::uint64_t>(c.attempts * 101)) << c.width;
    }
}

TEST(FillItems, ItemListsOfEachKind) {
    MapFillDungeon one;
    one.InitItemChances(true);
    MapFillIceDungeon ice;
    ice.InitItemChances(false);
    MapFillVillage village;
    ASSERT_EQ(one.GetItemLists().size(), 4u);
    EXPECT_EQ(one.GetItemLists()[2].size(), 12u);
    EXPECT_EQ(one.GetItemLists()[2].back().GetSize(), FillItem::SizeAC);
    EXPECT_EQ(ice.GetItemLists()[2].size(), 13u);
    EXPECT_EQ(ice.GetItemLists()[2].back().GetSize(), FillItem::SizeCC);
    one.InitItemChances(true);  // again: the lists are made afresh, not doubled
    EXPECT_EQ(one.GetItemLists()[2].size(), 12u);
    ASSERT_EQ(village.GetItemLists().size(), 9u);
    EXPECT_EQ(village.GetItemLists()[2].size(), 12u);
    EXPECT_EQ(village.GetItemLists()[8][0].GetTileId(), 660);
    EXPECT_EQ(village.GetItemLists()[3][0].GetNewType(), 5);
}

// ---------------------------------------------------------------- whole levels

struct PinnedLevel {
    int width, height;
    unsigned int seed;
    Enums::GenerationType generation;
    maptest::Style style;
    std::uint64_t checksum;
    std::uint64_t draws;
};

// Any change to a draw, its order or a cell number changes these, and with
// them every saved level: they must only change on purpose.
const PinnedLevel kPinned[] = {
    {40, 30, 1, Enums::CellularAutomata, maptest::Style::Dungeon, 0x8398e90721f96e87ull, 8366},
    {40, 30, 2, Enums::ConnectedRooms, maptest::Style::Dungeon2, 0xe3e556b459e12184ull, 1460},
    {40, 30, 1234, Enums::CellularAutomata, maptest::Style::Ice, 0x55b4eb4ae2ed2f6full, 6607},
    {100, 70, 7, Enums::CellularAutomata, maptest::Style::Dungeon2, 0xafb4fe22471a035aull, 43594},
    {100, 70, 42, Enums::ConnectedRooms, maptest::Style::Dungeon, 0x8f67463cdc88d11eull, 10365},
    {100, 70, 99991, Enums::CellularAutomata, maptest::Style::Ice, 0x7680b66e87482865ull, 45806},
    {100, 70, 3, Enums::ConnectedRooms, maptest::Style::Ice, 0x738a42f8dd05aa8bull, 10828},
    {40, 30, 5, Enums::CellularAutomata, maptest::Style::Dungeon2, 0x51773d2e1544bd2aull, 8160},
    {40, 30, 6, Enums::ConnectedRooms, maptest::Style::Dungeon, 0x83d46d2407ca69e9ull, 1548},
    {40, 30, 8, Enums::ConnectedRooms, maptest::Style::Ice, 0x6031cee7e890e662ull, 1362},
    {100, 70, 11, Enums::CellularAutomata, maptest::Style::Dungeon, 0x73515061ad523687ull, 84656},
    {100, 70, 12, Enums::ConnectedRooms, maptest::Style::Dungeon2, 0xeda7a146d8116684ull, 7820},
    // Wider than 200: the faster automaton.
    {230, 40, 13, Enums::CellularAutomata, maptest::Style::Dungeon, 0xc00c6543810ad7f5ull, 37332},
    {50, 210, 14, Enums::CellularAutomata, maptest::Style::Ice, 0xcda99e4bd27b451cull, 46907},
};

TEST(LevelDeterminism, PinnedChecksumsAndDrawCounts) {
    maptest::QuietOutput quiet;
    for (const PinnedLevel& p : kPinned) {
        maptest::Level level;
        maptest::Generate(level, p.width, p.height, p.seed, p.generation, p.style);
        const std::uint64_t checksum = maptest::Checksum(level.map);
        EXPECT_EQ(checksum, p.checksum) << p.width << "x" << p.height << " seed " << p.seed << " kind " << p.generation
                                        << std::hex << " got 0x" << checksum;
        EXPECT_EQ(level.draws, p.draws) << p.width << "x" << p.height << " seed " << p.seed << " kind " << p.generation;
    }
}

// The rooms as the numbering leaves them, their tiles in order and their
// neighbours in order: the chest, the enemies, the hero and the stairs are
// drawn from these, so their order is pinned as well as the tiles.
TEST(LevelDeterminism, PinnedRoomsOfThePinnedLevels) {
    maptest::QuietOutput quiet;
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](long long v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (const PinnedLevel& p : kPinned) {
        maptest::Level level;
        maptest::Generate(level, p.width, p.height, p.seed, p.generation, p.style);
        mix(level.map.GetHighestRoomNr());
        for (const auto& [nr, room] : level.map.GetAllRooms()) {
            mix(nr);
            for (const auto& [x, y] : room.GetPositions()) mix(x * 4096LL + y);
            for (const MapRoom* other : room.GetAdjacentRooms()) mix(-other->GetNumber());
        }
    }
    EXPECT_EQ(h, 0x63a574f326f31f96ull) << std::hex << " got 0x" << h;
}

// The layout alone (automaton or rooms, connection, numbering) on sizes down
// to a single tile, where the frame around the grid and the border rules
// meet; a layout a level cannot be made from is still laid out the same way.
struct PinnedLayout {
    int width, height;
    unsigned int seed;
    enum Kind { Caves, FasterCaves, Rooms } kind;
    std::uint64_t checksum;
    std::uint64_t draws;
};

const PinnedLayout kPinnedLayouts[] = {
    {1, 1, 3, PinnedLayout::Caves, 0x789256dbc7bcf9a3ull, 1},
    {1, 9, 3, PinnedLayout::Caves, 0xaee1b222bdc7ffa3ull, 9},
    {9, 1, 3, PinnedLayout::FasterCaves, 0xaee1b222bdc7ffa3ull, 9},
    {2, 2, 4, PinnedLayout::FasterCaves, 0xfffe92532c0423e3ull, 4},
    {3, 17, 5, PinnedLayout::Caves, 0x1013960e326dad23ull, 270},
    {5, 4, 6, PinnedLayout::Caves, 0x160a515c704f2fe3ull, 35},
    {13, 7, 7, PinnedLayout::FasterCaves, 0x548b7bf38993cb23ull, 178},
    {13, 7, 7, PinnedLayout::Caves, 0xfce3d0335ed22a23ull, 493},
    {12, 10, 8, PinnedLayout::Rooms, 0xfd0a92420873e5a0ull, 360},
    {64, 64, 9, PinnedLayout::FasterCaves, 0x55eae33772952d62ull, 11570},
    {100, 70, 10, PinnedLayout::FasterCaves, 0xd4ee853c23abfbd1ull, 18536},
    {71, 3, 11, PinnedLayout::Caves, 0xc3766489429798a3ull, 9770},
    {33, 45, 12, PinnedLayout::Rooms, 0x49afd3fda75225eull, 4819},
};

TEST(LevelDeterminism, PinnedLayoutsOfEverySize) {
    maptest::QuietOutput quiet;
    for (const PinnedLayout& p : kPinnedLayouts) {
        Map map(p.width, p.height);
        MapGeneratorDungeon generator;
        const std::uint64_t before = CRandom::GetDrawCount();
        generator.Init(&map, p.seed);
        if (p.kind == PinnedLayout::Caves) generator.CellularAutomata(0.45f);
        else if (p.kind == PinnedLayout::FasterCaves) generator.FasterCellularAutomata(0.45f);
        else generator.ConnectedRooms(4, 3, p.width * p.height / 20);
        generator.NumberRooms();
        const std::uint64_t draws = CRandom::GetDrawCount() - before;
        const std::uint64_t checksum = maptest::Checksum(map);
        EXPECT_EQ(checksum, p.checksum) << p.width << "x" << p.height << " seed " << p.seed << " kind " << p.kind
                                        << std::hex << " got 0x" << checksum;
        EXPECT_EQ(draws, p.draws) << p.width << "x" << p.height << " seed " << p.seed << " kind " << p.kind;
    }
}

// Many seeds of each kind folded into one digest each, so that a branch only
// a few levels take (ties, stalls, rests on the border, a search that gives
// up) is pinned as well.
TEST(LevelDeterminism, PinnedDigestsOfSeedRanges) {
    maptest::QuietOutput quiet;
    struct Range {
        int width, height;
        Enums::GenerationType generation;
        maptest::Style style;
        unsigned int first, count;
        std::uint64_t digest;
        std::uint64_t draws;
    };
    const Range ranges[] = {
        {40, 30, Enums::CellularAutomata, maptest::Style::Dungeon, 1000, 120, 0xf87f4a311c09dd24ull, 790538},
        {40, 30, Enums::ConnectedRooms, maptest::Style::Ice, 1000, 120, 0xfda4019703eed47eull, 168014},
        {100, 70, Enums::CellularAutomata, maptest::Style::Dungeon2, 2000, 40, 0x4537911545af7cefull, 2372888},
        {100, 70, Enums::ConnectedRooms, maptest::Style::Dungeon, 2000, 40, 0x21de1828eddbb9b6ull, 404851},
    };
    for (const Range& r : ranges) {
        std::uint64_t digest = 0, draws = 0;
        for (unsigned int seed = r.first; seed < r.first + r.count; ++seed) {
            maptest::Level level;
            maptest::Generate(level, r.width, r.height, seed, r.generation, r.style);
            digest = digest * 31 + maptest::Checksum(level.map);
            draws += level.draws;
        }
        EXPECT_EQ(digest, r.digest) << r.width << "x" << r.height << " kind " << r.generation << std::hex << " got 0x"
                                    << digest;
        EXPECT_EQ(draws, r.draws) << r.width << "x" << r.height << " kind " << r.generation;
    }
}

TEST(LevelDeterminism, SameSeedSameLevelAndGeneratorState) {
    maptest::QuietOutput quiet;
    for (auto generation : {Enums::CellularAutomata, Enums::ConnectedRooms})
        for (auto size : {std::make_pair(40, 30), std::make_pair(100, 70)}) {
            maptest::Level a, b;
            maptest::Generate(a, size.first, size.second, 12345, generation, maptest::Style::Ice);
            const auto stateA = CRandom::GetState();
            CRandom::Srand(999);  // whatever ran before must not matter
            CRandom::Rand();
            maptest::Generate(b, size.first, size.second, 12345, generation, maptest::Style::Ice);
            EXPECT_EQ(maptest::Checksum(a.map), maptest::Checksum(b.map));
            EXPECT_EQ(a.draws, b.draws);
            EXPECT_EQ(CRandom::GetState(), stateA);
        }
}

// Generation ends, every floor tile is reachable from the start, start and
// end stand on free tiles in the rooms the rules pick.
void SweepSeeds(int width, int height, Enums::GenerationType generation, unsigned int first, unsigned int count) {
    maptest::QuietOutput quiet;
    maptest::Level level;
    for (unsigned int seed = first; seed < first + count; ++seed) {
        level.map = Map(width, height);
        MapGeneratorDungeon& generator = level.generator;
        generator.Init(&level.map, seed);
        level.map.init(5);
        if (generation == Enums::CellularAutomata) generator.CellularAutomata(0.45f);
        else generator.ConnectedRooms(10, 8, width * height / 160);
        generator.NumberRooms();
        const Map& map = level.map;
        int rooms = 0, deadEnds = 0;
        for (const auto& [nr, room] : map.GetAllRooms()) {
            ++rooms;
            deadEnds += room.GetNumberOfAdjacentRooms() == 1;
        }
        ASSERT_GT(rooms, 0) << "seed " << seed;
        generator.PlaceStartingAndEndPosition();
        const int sx = map.GetStartX(), sy = map.GetStartY();
        ASSERT_FALSE(map.DoesCollide(sx, sy)) << "seed " << seed;
        ASSERT_FALSE(map.DoesCollide(map.GetEndX(), map.GetEndY())) << "seed " << seed;
        ASSERT_EQ(CountReachable(map, sx, sy), CountFree(map)) << "seed " << seed;
        ASSERT_EQ(map.GetRoomNr(sx, sy), map.GetStartRoom());
        ASSERT_EQ(map.GetRoomNr(map.GetEndX(), map.GetEndY()), map.GetEndRoom());
        if (rooms > 1) {
            ASSERT_NE(map.GetStartRoom(), map.GetEndRoom()) << "seed " << seed;
        }
        if (deadEnds > 1) {
            ASSERT_EQ(map.GetAllRooms().at(map.GetStartRoom()).GetNumberOfAdjacentRooms(), 1) << "seed " << seed;
            ASSERT_EQ(map.GetAllRooms().at(map.GetEndRoom()).GetNumberOfAdjacentRooms(), 1) << "seed " << seed;
        }
        ASSERT_NE(std::make_pair(sx, sy), std::make_pair(map.GetEndX(), map.GetEndY())) << "seed " << seed;
        for (unsigned int x = 0; x < map.GetWidth(); ++x)
            for (unsigned int y = 0; y < map.GetHeight(); ++y)
                ASSERT_EQ(map.GetRoomNr(x, y) > 0, !map.DoesCollide(x, y)) << "seed " << seed;
    }
}

// Split in blocks so that ctest runs them side by side.
TEST(SeedSweep, Caves40x30_A) { SweepSeeds(40, 30, Enums::CellularAutomata, 1, 500); }
TEST(SeedSweep, Caves40x30_B) { SweepSeeds(40, 30, Enums::CellularAutomata, 501, 500); }
TEST(SeedSweep, Rooms40x30_A) { SweepSeeds(40, 30, Enums::ConnectedRooms, 1, 500); }
TEST(SeedSweep, Rooms40x30_B) { SweepSeeds(40, 30, Enums::ConnectedRooms, 501, 500); }
TEST(SeedSweep, Caves100x70_A) { SweepSeeds(100, 70, Enums::CellularAutomata, 1, 250); }
TEST(SeedSweep, Caves100x70_B) { SweepSeeds(100, 70, Enums::CellularAutomata, 251, 250); }
TEST(SeedSweep, Caves100x70_C) { SweepSeeds(100, 70, Enums::CellularAutomata, 501, 250); }
TEST(SeedSweep, Caves100x70_D) { SweepSeeds(100, 70, Enums::CellularAutomata, 751, 250); }
TEST(SeedSweep, Rooms100x70_A) { SweepSeeds(100, 70, Enums::ConnectedRooms, 1, 500); }
TEST(SeedSweep, Rooms100x70_B) { SweepSeeds(100, 70, Enums::ConnectedRooms, 501, 500); }

// The decorations and stairs of the three styles keep the level whole.
TEST(SeedSweep, DressedLevelsStayConnected) {
    maptest::QuietOutput quiet;
    const maptest::Style styles[] = {maptest::Style::Dungeon, maptest::Style::Dungeon2, maptest::Style::Ice};
    int split = 0;
    for (unsigned int seed = 1; seed <= 150; ++seed) {
        maptest::Level level;
        maptest::Generate(level, seed % 2 ? 40 : 100, seed % 2 ? 30 : 70, seed, seed % 3 ? Enums::CellularAutomata : Enums::ConnectedRooms,
                          styles[seed % 3]);
        const Map& map = level.map;
        EXPECT_EQ(map.GetTileId(map.GetStartX(), map.GetStartY(), 1), 896);
        EXPECT_EQ(map.GetTileId(map.GetEndX(), map.GetEndY(), 1), 897);
        if (CountReachable(map, map.GetStartX(), map.GetStartY()) != CountFree(map)) ++split;
    }
    EXPECT_EQ(split, 0);
}
