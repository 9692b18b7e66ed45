#pragma once
// A dungeon level built the way the dungeon scene builds one, without the
// scene: layout, room numbers, the fill's base and wall passes, start and
// end, decorations and the stair items. Shared by the map tests, the
// walking tests and the map benchmark.
#include <cstdint>
#include <iostream>
#include <memory>
#include <streambuf>
#include <utility>
#include <vector>

#include "core/CRandom.h"
#include "core/Enums.h"
#include "map/Map.h"
#include "map/MapFillDungeon.h"
#include "map/MapGeneratorDungeon.h"

namespace maptest {

enum class Style { Dungeon, Dungeon2, Ice };

inline std::unique_ptr<MapFillDungeon> MakeFill(Style style) {
    switch (style) {
        case Style::Dungeon2: return std::make_unique<MapFillDungeon2>();
        case Style::Ice: return std::make_unique<MapFillIceDungeon>();
        default: return std::make_unique<MapFillDungeon>();
    }
}

struct Level {
    Map map;
    MapGeneratorDungeon generator;
    std::unique_ptr<MapFillDungeon> fill;
    std::uint64_t draws = 0;
};

// Steps 3 to 10 of a level's generation, on a map already sized; the scene
// adds the chest and the events after these. Returns the draws made.
inline std::uint64_t GenerateOnMap(Map& map, MapGeneratorDungeon& generator, MapFillDungeon& fill, unsigned int seed,
                                   Enums::GenerationType generation, bool wallsAbove) {
    const int width = static_cast<int>(map.GetWidth()), height = static_cast<int>(map.GetHeight());
    fill.InitItemChances(wallsAbove);
    const std::uint64_t before = CRandom::GetDrawCount();
    generator.Init(&map, seed);
    fill.SetMap(&map);
    map.init(5);
    if (generation == Enums::CellularAutomata) {
        if (width > 200 || height > 200) generator.FasterCellularAutomata(0.45f);
        else generator.CellularAutomata(0.45f);
    } else {
        generator.ConnectedRooms(10, 8, width * height / 160);
    }
    generator.NumberRooms();
    fill.FillLayer(MapFill::Base, 0, -1, -1);
    if (wallsAbove) {
        fill.FillLayer(MapFill::WallFaces, 0, 3, -1);
        fill.FillLayer(MapFill::WallTops, 3, -1, -1);
    } else {
        fill.FillLayer(MapFill::WallsBelow, 3, -1, -1);
    }
    generator.PlaceStartingAndEndPosition();
    fill.FillLayer(MapFill::Items, 1, 2, 4);
    fill.PlaceItemAt(1, 2, 4, 0, map.GetStartX(), map.GetStartY(), false);
    fill.PlaceItemAt(1, 2, 4, 1, map.GetEndX(), map.GetEndY(), false);
    return CRandom::GetDrawCount() - before;
}

inline void Generate(Level& level, int width, int height, unsigned int seed, Enums::GenerationType generation,
                     Style style = Style::Dungeon) {
    level.map = Map(width, height);
    level.fill = MakeFill(style);
    level.draws = GenerateOnMap(level.map, level.generator, *level.fill, seed, generation, style != Style::Ice);
}

// FNV-1a over everything a level's generation writes.
inline std::uint64_t Checksum(const Map& map) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](long long v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (unsigned int x = 0; x < map.GetWidth(); ++x)
        for (unsigned int y = 0; y < map.GetHeight(); ++y) {
            mix(map.GetTileType(x, y));
            mix(map.GetRoomNr(x, y));
        }
    for (unsigned int layer = 0; layer < map.GetNumberOfLayers(); ++layer)
        for (unsigned int qx = 0; qx < 2 * map.GetWidth(); ++qx)
            for (unsigned int qy = 0; qy < 2 * map.GetHeight(); ++qy) mix(map.GetQuarterId(qx, qy, layer));
    mix(map.GetStartX());
    mix(map.GetStartY());
    mix(map.GetEndX());
    mix(map.GetEndY());
    return h;
}

// Which tiles can be reached from (x, y) over non-colliding tiles,
// 4-connected, indexed x * height + y.
inline std::vector<char> Reachable(const Map& map, int sx, int sy) {
    const int w = map.GetWidth(), h = map.GetHeight();
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    if (map.DoesCollide(sx, sy)) return seen;
    std::vector<std::pair<int, int>> open{{sx, sy}};
    seen[sx * h + sy] = 1;
    while (!open.empty()) {
        auto [x, y] = open.back();
        open.pop_back();
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        for (int i = 0; i < 4; ++i) {
            const int nx = x + dx[i], ny = y + dy[i];
            if (map.DoesCollide(nx, ny) || seen[nx * h + ny]) continue;
            seen[nx * h + ny] = 1;
            open.push_back({nx, ny});
        }
    }
    return seen;
}

// Silences the generators' progress lines for the length of a scope.
class QuietOutput {
public:
    QuietOutput() : m_old(std::cout.rdbuf(&m_null)) {}
    ~QuietOutput() { std::cout.rdbuf(m_old); }

private:
    struct NullBuffer : std::streambuf {
        int overflow(int c) override { return c; }
    } m_null;
    std::streambuf* m_old;
};

}  // namespace maptest
