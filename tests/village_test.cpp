// The village generator and the village layout: crafted maps for the street
// walk and the house placing, pinned checksums for the draw order, and a
// seed sweep for what every village must offer.
#include <gtest/gtest.h>

#include <queue>
#include <string>
#include <vector>

#include "core/CRandom.h"
#include "map/Map.h"
#include "map/MapFillVillage.h"
#include "map/MapGeneratorVillage.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/MapTestLevel.h"

namespace {

// The tile types Draw and Picture translate; type 4 and any other unnamed type reads back as '#'.
constexpr int kGrass = 0, kHouse = 1, kStreet = 2, kBlocking = 3, kEntrance = 5;

// A village drawn as text: '.' grass, 'H' house, '=' street, '#' a blocking
// decoration, 'E' the entrance, 'S' the start tile (grass).
struct Sketch {
    Map map;
    // Re-initialised by Draw on each new map, with seed 1 and no fill, so it paves types only and
    // places no tile ids.
    MapGeneratorVillage generator;
};

// The width comes from the first row, so every row must be as long; 'S' stays grass but becomes
// the start, 'E' takes the entrance type and becomes the end.
void Draw(Sketch& sketch, const std::vector<std::string>& rows) {
    sketch.map = Map(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    sketch.generator.Init(&sketch.map, 1, nullptr);
    for (unsigned int y = 0; y < rows.size(); ++y)
        for (unsigned int x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            const int type = c == 'H' ? kHouse : c == '=' ? kStreet : c == '#' ? kBlocking : c == 'E' ? kEntrance : kGrass;
            sketch.map.SetTileToType(x, y, type);
            if (c == 'S') sketch.map.SetStart(x, y, 0);
            if (c == 'E') sketch.map.SetEnd(x, y, 0);
        }
}

// The inverse of Draw except that the start reads back as '.', and every unnamed type reads as
// '#'; each '?' is overwritten.
std::vector<std::string> Picture(const Map& map) {
    std::vector<std::string> rows(map.GetHeight(), std::string(map.GetWidth(), '?'));
    for (unsigned int y = 0; y < map.GetHeight(); ++y)
        for (unsigned int x = 0; x < map.GetWidth(); ++x) {
            const int t = map.GetTileType(x, y);
            rows[y][x] = t == kGrass ? '.' : t == kHouse ? 'H' : t == kStreet ? '=' : t == kEntrance ? 'E' : '#';
        }
    return rows;
}

// Tiles reachable over non-colliding tiles, 4-connected.
bool Reachable(const Map& map, int sx, int sy, int tx, int ty) {
    // The seen grid is indexed column by column, x x height + y, the same layout FindHouses uses.
    const int w = map.GetWidth(), h = map.GetHeight();
    std::vector<char> seen(w * h, 0);
    std::queue<std::pair<int, int>> open;
    open.push({sx, sy});
    seen[sx * h + sy] = 1;
    while (!open.empty()) {
        auto [x, y] = open.front();
        open.pop();
        // Breadth first: the target counts as reached when it is taken off the queue, and a tile
        // is queued at most once since it is marked when pushed.
        if (x == tx && y == ty) return true;
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        for (int i = 0; i < 4; ++i) {
            const int nx = x + dx[i], ny = y + dy[i];
            // Anything DoesCollide reports, houses and blocking decorations alike, stops the walk;
            // street and grass do not.
            if (map.DoesCollide(nx, ny) || seen[nx * h + ny]) continue;
            seen[nx * h + ny] = 1;
            open.push({nx, ny});
        }
    }
    return false;
}

// A house's bounding rectangle, in tiles.
struct House {
    int x, y, w, h;
};

// The houses as their bounding rectangles (houses never touch).
std::vector<House> FindHouses(const Map& map) {
    const int w = map.GetWidth(), h = map.GetHeight();
    std::vector<char> seen(w * h, 0);
    std::vector<House> houses;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            // Scans column by column; each unseen house tile starts a new flood fill, so one house
            // is found once.
            if (seen[x * h + y] || map.GetTileType(x, y) != kHouse) continue;
            int x0 = x, y0 = y, x1 = x, y1 = y, count = 0;
            std::queue<std::pair<int, int>> open;
            open.push({x, y});
            seen[x * h + y] = 1;
            while (!open.empty()) {
                auto [cx, cy] = open.front();
                open.pop();
                ++count;
                x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
                const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
                for (int i = 0; i < 4; ++i) {
                    const int nx = cx + dx[i], ny = cy + dy[i];
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[nx * h + ny] || map.GetTileType(nx, ny) != kHouse)
                        continue;
                    seen[nx * h + ny] = 1;
                    open.push({nx, ny});
                }
            }
            // The fill's tile count equals its bounding area only when the house is a filled
            // rectangle; because houses never touch, one fill is exactly one house.
            EXPECT_EQ(count, (x1 - x0 + 1) * (y1 - y0 + 1)) << "a house that is no rectangle at " << x0 << "," << y0;
            houses.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
        }
    return houses;
}

// A village at the scene's own size; draws is the number of CRandom draws its layout took.
struct Village {
    Map map{SceneManagerVillage::kWidth, SceneManagerVillage::kHeight};
    MapGeneratorVillage generator;
    MapFillVillage fill;
    std::vector<SceneManagerVillage::ShopDoor> shops;
    std::uint64_t draws = 0;
};

void LayOut(Village& village, unsigned int seed) {
    maptest::QuietOutput quiet;
    const std::uint64_t before = CRandom::GetDrawCount();
    village.shops = SceneManagerVillage::LayOut(village.map, village.generator, village.fill, seed);
    // The difference of the global draw count before and after, so draws made by earlier tests do
    // not count.
    village.draws = CRandom::GetDrawCount() - before;
}

}  // namespace

// ---------------------------------------------------------------- streets

TEST(VillageStreets, WalksUntilAStreetAndAnswersTheLengthOfTheWay) {
    // answer is what StartStreet returns, the number of tiles it would pave or -1 on leaving the
    // map; after is the map once drawn.
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int x, y;
        Enums::Direction direction;
        int answer;
        std::vector<std::string> after;  // with draw
    };
    // Traced on the turning case: from (3, 3) going up, the house at (3, 2) blocks, so it paves
    // left (3, 3), (2, 3), (1, 3) and up (1, 2), (1, 1) to row 0's street: 5 tiles. In the hemmed
    // case the '#' at (1, 3) is crossed but neither paved nor counted: (2, 3), (1, 2), (1, 1) make
    // 3.
    const Case cases[] = {
        {"a door whose tile below touches a street measures 1",
         {".HHH.", ".HHH.", ".....", "..=.."}, 2, 2, Enums::Down, 1, {".HHH.", ".HHH.", "..=..", "..=.."}},
        {"the street starts on the tile below the door",
         {".HHH.", ".HHH.", ".....", ".....", "====="}, 2, 2, Enums::Down, 2, {".HHH.", ".HHH.", "..=..", "..=..", "====="}},
        {"blocked ahead, it turns to the side until it can go on",
         {"======", "..HHH.", "..HHH.", "......"}, 3, 3, Enums::Up, 5, {"======", ".=HHH.", ".=HHH.", ".===.."}},
        {"walking off the map answers -1 and paves on the way",
         {".....", "..H..", "....."}, 2, 2, Enums::Right, -1, {".....", "..H..", "..==="}},
        {"both ways blocked: it passes over the side tile uncounted and unpaved",
         {"======", "......", "..#...", ".#....", "......"}, 2, 3, Enums::Up, 3,
         {"======", ".=....", ".=#...", ".#=...", "......"}},
        {"the entrance keeps its type when the last street starts on it",
         {"=====", ".....", "..E.."}, 2, 2, Enums::Up, 2, {"=====", "..=..", "..E.."}},
    };
    for (const Case& c : cases) {
        Sketch measured, drawn;
        Draw(measured, c.rows);
        Draw(drawn, c.rows);
        // The same walk measured on one copy and drawn on another must answer the same, and
        // measuring must leave its map untouched.
        EXPECT_EQ(measured.generator.StartStreet(c.x, c.y, c.direction, false), c.answer) << c.what;
        EXPECT_EQ(Picture(measured.map), c.rows) << c.what << ": measuring paves nothing";
        EXPECT_EQ(drawn.generator.StartStreet(c.x, c.y, c.direction, true), c.answer) << c.what;
        EXPECT_EQ(Picture(drawn.map), c.after) << c.what;
    }
}

TEST(VillageStreets, AWalkHemmedInOnEverySideStillEnds) {
    // Every tile ahead and to the side is blocked all the way to the border:
    // the walk must pass over them and leave the map instead of looping.
    for (Enums::Direction direction : {Enums::Up, Enums::Right, Enums::Down, Enums::Left}) {
        Sketch sketch;
        std::vector<std::string> rows(9, std::string(9, '#'));
        rows[4][4] = '.';
        Draw(sketch, rows);
        // Every direction leaves the map and answers -1, yet the starting tile is still paved.
        EXPECT_EQ(sketch.generator.StartStreet(4, 4, direction, true), -1) << direction;
        EXPECT_EQ(sketch.map.GetTileType(4, 4), kStreet);
    }
}

TEST(VillageStreets, EachDoorTakesItsShortestWayEarliestOnTiesAndUpWhenNoneArrives) {
    // A 4 x 2 house at (2, 2); its door tile lies on row 4, column 3 or 4.
    struct Case {
        const char* what;
        // With streets off, no street exists anywhere, so no way can meet one.
        bool streets;  // a start street along row 0 and streets two tiles right of and below the door tile
        int pavedDx, pavedDy;  // the door's way: the first tile after the door tile
        int grassDx, grassDy;  // the way it did not take
    };
    const Case cases[] = {
        {"right and down both answer 2: right comes first", true, 1, 0, 0, 1},
        {"no way meets a street: up, round the house's left end", false, -1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Sketch sketch;
        Draw(sketch, std::vector<std::string>(8, std::string(10, '.')));
        if (c.streets) sketch.map.SetStart(0, 0, 0);
        // Columns 2 to 5, rows 2 and 3: the door keeps off the outer columns 2 and 5, so its tile
        // below is (3 or 4, 4).
        sketch.generator.AddHouse(2, 2, 4, 2);
        ASSERT_EQ(sketch.generator.GetNrOfDoors(), 1);
        const auto [dx, dy] = sketch.generator.GetDoors()[0];
        ASSERT_TRUE(dx == 3 || dx == 4);
        ASSERT_EQ(dy, 4);
        if (c.streets) {
            sketch.map.SetTileToType(dx + 2, dy, kStreet);
            sketch.map.SetTileToType(dx, dy + 2, kStreet);
        }
        // With streets on, the right and down ways both reach a street two tiles on, a tie that
        // goes to right; with none, the door's street runs up the house's left end to row 0.
        sketch.generator.PlaceStreets();
        EXPECT_EQ(sketch.map.GetTileType(dx, dy), kStreet) << c.what;
        EXPECT_EQ(sketch.map.GetTileType(dx + c.pavedDx, dy + c.pavedDy), kStreet) << c.what;
        EXPECT_EQ(sketch.map.GetTileType(dx + c.grassDx, dy + c.grassDy), kGrass) << c.what;
        if (!c.streets) {
            EXPECT_EQ(sketch.map.GetTileType(1, 0), kStreet) << "up the house's left side to the border";
        }
    }
}

// ---------------------------------------------------------------- houses

TEST(VillageHouses, ADoorKeepsOffTheOuterColumnsAndItsTileBelowIsNoted) {
    // Two hundred seeds, since the door and window columns are drawn at random.
    for (unsigned int seed = 1; seed <= 200; ++seed) {
        Sketch sketch;
        Draw(sketch, std::vector<std::string>(10, std::string(12, '.')));
        MapFillVillage fill;
        // The map gets its tile layers and the fill is attached so that AddHouse places tile ids,
        // not only types.
        sketch.map.init(5);
        fill.SetMap(&sketch.map);
        sketch.generator.Init(&sketch.map, seed, &fill);
        // Columns 3 to 8, rows 2 to 4: the door takes a column of 4 to 7 on row 4, its noted tile
        // row 5.
        sketch.generator.AddHouse(3, 2, 6, 3);
        const auto [dx, dy] = sketch.generator.GetDoors().at(0);
        ASSERT_GE(dx, 4);
        ASSERT_LE(dx, 7);
        ASSERT_EQ(dy, 5);
        ASSERT_EQ(sketch.map.GetTileId(dx, 4, 1), 560) << "the door on the house's bottom row";
        int windows = 0;
        for (int x = 3; x < 9; ++x) {
            const int id = sketch.map.GetTileId(x, 4, 1);
            if (id >= 562 && id <= 565) {
                ++windows;
                EXPECT_NE(x, dx);
                EXPECT_TRUE(x > 3 && x < 8);
            }
        }
        // Row 4 has six columns; without the two outer ones and the door's, at most three remain
        // for windows.
        EXPECT_LE(windows, 3);
    }
}

TEST(VillageHouses, PlacingEndsOnAMapWithoutRoomAfterAHundredTries) {
    struct Case {
        const char* what;
        int width, height, houseWidth, houseHeight;
        std::uint64_t draws;
    };
    // Only the first case draws: with the start at the map's middle, every spot it tries is
    // refused, and 100 tries of two draws make 200; the others cannot fit or have no inner column
    // for a door, and end before any draw.
    const Case cases[] = {
        {"the start tile in the middle leaves no spot free", 12, 10, 6, 3, 200},
        {"a house as wide as the map", 6, 10, 6, 3, 0},
        {"a house as high as the map", 12, 3, 6, 3, 0},
        {"a house without a column for its door", 12, 10, 2, 3, 0},
    };
    for (const Case& c : cases) {
        Sketch sketch;
        Draw(sketch, std::vector<std::string>(c.height, std::string(c.width, '.')));
        sketch.map.SetStart(c.width / 2, c.height / 2, 0);
        const std::uint64_t before = CRandom::GetDrawCount();
        sketch.generator.PlaceHouses(c.houseWidth, c.houseHeight, 3);
        EXPECT_EQ(CRandom::GetDrawCount() - before, c.draws) << c.what;
        EXPECT_EQ(sketch.generator.GetNrOfDoors(), 0) << c.what;
    }
}

TEST(VillageHouses, FreeRoomKeepsThreeTilesFromHousesStartAndEnd) {
    Sketch sketch;
    Draw(sketch, std::vector<std::string>(20, std::string(30, '.')));
    sketch.map.SetStart(0, 10, 0);
    sketch.map.SetEnd(20, 19, 0);
    sketch.map.SetTileToType(15, 5, kHouse);
    struct Case {
        int x, y;
        bool free;
    };
    const Case cases[] = {
        {4, 0, true},   {3, 8, false},   // the start (0, 10): the margin of x 3 reaches back to x 0
        {8, 3, false},  {6, 3, true},    // the house tile (15, 5): x 8 + 6 + 2 reaches it, x 6 + 6 + 2 not
        {15, 8, false}, {15, 9, true},   // below it: y 8 - 3 reaches row 5, y 9 - 3 not
        {17, 14, false}, {24, 13, true}, // the end (20, 19)
    };
    // Each case is a 6 by 3 room; the comments above give which of the start, the house tile or
    // the end its margin reaches.
    for (const Case& c : cases)
        EXPECT_EQ(sketch.generator.IsRoomFree(c.x, c.y, 6, 3), c.free) << c.x << "," << c.y;
}

TEST(VillageHouses, PopDoorTakesTheLastAndAnswersZeroWhenEmpty) {
    Sketch sketch;
    Draw(sketch, std::vector<std::string>(20, std::string(30, '.')));
    sketch.generator.AddHouse(1, 1, 6, 3);
    sketch.generator.AddHouse(10, 10, 6, 3);
    // Doors come back last added first: the second house's noted tile is row 10 + 3 = 13, the
    // first's 1 + 3 = 4.
    EXPECT_EQ(sketch.generator.PopDoor().second, 13);
    EXPECT_EQ(sketch.generator.PopDoor().second, 4);
    // On empty it answers (0, 0) and the count stays at zero.
    EXPECT_EQ(sketch.generator.PopDoor(), std::make_pair(0, 0));
    EXPECT_EQ(sketch.generator.GetNrOfDoors(), 0);
}

TEST(VillageShops, FewerDoorsFewerShopsInDoorOrder) {
    for (int doors : {0, 2, 5, 7}) {
        Sketch sketch;
        Draw(sketch, std::vector<std::string>(40, std::string(40, '.')));
        MapFillVillage fill;
        sketch.map.init(5);
        fill.SetMap(&sketch.map);
        // Houses in rows of four, 9 columns and 8 rows apart: house 5 stands at (10, 12), its door
        // tile on row 15.
        for (int i = 0; i < doors; ++i) sketch.generator.AddHouse(1 + (i % 4) * 9, 4 + (i / 4) * 8, 6, 3);
        const auto shops = SceneManagerVillage::AddShops(sketch.generator, fill);
        ASSERT_EQ(static_cast<int>(shops.size()), std::min(doors, 5));
        for (int i = 0; i < static_cast<int>(shops.size()); ++i) {
            // Shops are taken from the last door back: with 7 doors shop 0 comes from house 6 at
            // row 12, its door tile on row 15.
            const int house = doors - 1 - i;  // the last door first
            EXPECT_EQ(shops[i].kind, i);
            EXPECT_EQ(shops[i].y, 4 + (house / 4) * 8 + 3);
            // The sign sits on layer 4 three rows above the door tile, the house's top row, with
            // id 656 plus the shop's kind.
            EXPECT_EQ(sketch.map.GetTileId(shops[i].x, shops[i].y - 3, 4), 656 + i) << "its sign above the door";
        }
        // At most five shops are made; any further doors stay on the generator.
        EXPECT_EQ(sketch.generator.GetNrOfDoors(), std::max(doors - 5, 0));
    }
}

// ---------------------------------------------------------------- whole villages

struct PinnedVillage {
    // seed, the map's checksum, the draws its layout takes and the shops it gets.
    unsigned int seed;
    std::uint64_t checksum;
    std::uint64_t draws;
    int shops;
};

// A change to a draw, its order or a cell changes these, and with them every
// saved village: they must only change on purpose.
const PinnedVillage kPinnedVillages[] = {
    {1, 0x4aabcd2d31b805e9ull, 340, 5},
    {1234, 0x250b7e03496329dfull, 405, 4},
    {1700000000, 0xff9cfca29fb53279ull, 244, 5},
};

TEST(VillageDeterminism, PinnedChecksumsAndDrawCounts) {
    for (const PinnedVillage& p : kPinnedVillages) {
        Village village;
        LayOut(village, p.seed);
        // On a mismatch the message prints the new checksum in hex, ready to pin.
        EXPECT_EQ(maptest::Checksum(village.map), p.checksum) << "seed " << p.seed << std::hex << " 0x"
                                                             << maptest::Checksum(village.map);
        EXPECT_EQ(village.draws, p.draws) << "seed " << p.seed;
        EXPECT_EQ(static_cast<int>(village.shops.size()), p.shops) << "seed " << p.seed;
    }
}

TEST(VillageDeterminism, SameSeedSameTilesAndShopsWhateverRanBefore) {
    for (unsigned int seed : {7u, 99u, 123456u}) {
        Village a, b;
        LayOut(a, seed);
        // Reseeding and drawing between the two layouts leaves the global generator elsewhere;
        // equal results show LayOut seeds itself from its seed alone.
        CRandom::Srand(555);
        CRandom::Rand();
        LayOut(b, seed);
        EXPECT_EQ(maptest::Checksum(a.map), maptest::Checksum(b.map));
        EXPECT_EQ(a.draws, b.draws);
        ASSERT_EQ(a.shops.size(), b.shops.size());
        for (std::size_t i = 0; i < a.shops.size(); ++i) {
            EXPECT_EQ(a.shops[i].x, b.shops[i].x);
            EXPECT_EQ(a.shops[i].y, b.shops[i].y);
        }
    }
}

// Generation ends; at most six houses of 6 by 3 inside the map; the entrance
// on the bottom row is reachable from the start on the west edge; every shop
// door's tile is a street; fewer houses give fewer shops.
TEST(VillageSweep, AThousandSeeds) {
    // Counters over the sweep, so both a village with fewer than five houses and one with six are
    // seen at least once.
    int fewer = 0, six = 0;
    for (unsigned int seed = 1; seed <= 1000; ++seed) {
        Village village;
        LayOut(village, seed);
        const Map& map = village.map;
        ASSERT_EQ(map.GetStartX(), 0);
        ASSERT_EQ(map.GetEndY(), SceneManagerVillage::kHeight - 1);
        ASSERT_EQ(map.GetTileType(map.GetEndX(), map.GetEndY()), kEntrance) << "seed " << seed;
        // The entrance tile also carries tile id 897 on layer 1.
        ASSERT_EQ(map.GetTileId(map.GetEndX(), map.GetEndY(), 1), 897) << "seed " << seed;
        ASSERT_TRUE(Reachable(map, map.GetStartX(), map.GetStartY(), map.GetEndX(), map.GetEndY())) << "seed " << seed;
        const std::vector<House> houses = FindHouses(map);
        ASSERT_LE(houses.size(), 6u) << "seed " << seed;
        for (const House& house : houses) {
            ASSERT_EQ(house.w, 6) << "seed " << seed;
            ASSERT_EQ(house.h, 3) << "seed " << seed;
            // The last column and the bottom rows stay clear of every house.
            ASSERT_LT(house.x, SceneManagerVillage::kWidth - 6) << "seed " << seed;
            ASSERT_LT(house.y, SceneManagerVillage::kHeight - 3) << "seed " << seed;
        }
        // Every house gets a door, so the shops are as many as the houses, up to five.
        ASSERT_EQ(village.shops.size(), std::min<std::size_t>(houses.size(), 5)) << "seed " << seed;
        for (std::size_t i = 0; i < village.shops.size(); ++i) {
            const auto& shop = village.shops[i];
            ASSERT_EQ(shop.kind, static_cast<int>(i));
            ASSERT_EQ(map.GetTileType(shop.x, shop.y), kStreet) << "seed " << seed << " shop " << i;
            ASSERT_EQ(map.GetTileType(shop.x, shop.y - 1), kHouse) << "seed " << seed << " shop " << i;
            ASSERT_EQ(map.GetTileId(shop.x, shop.y - 1, 1), 560) << "seed " << seed << " shop " << i;
            // The door's neighbours on its row are house tiles, so the door is in neither outer
            // column.
            ASSERT_NE(map.GetTileType(shop.x - 1, shop.y - 1), kGrass) << "not in the outer column";
            ASSERT_NE(map.GetTileType(shop.x + 1, shop.y - 1), kGrass) << "not in the outer column";
        }
        fewer += houses.size() < 5;
        six += houses.size() == 6;
    }
    EXPECT_GT(fewer, 0) << "some villages have fewer than five shops";
    EXPECT_GT(six, 0) << "a 30 x 20 village asks for six houses";
}
