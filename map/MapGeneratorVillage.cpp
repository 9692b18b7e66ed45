/*
 * Lays out the village on a bound Map. PlaceHouses drops rectangular houses of type 1 at random
 * free spots and records the tile under each door. PlaceStreets then walks type-2 streets over
 * grass from the start tile, from every door and from the end tile. Init must run first, since it
 * binds the map and fill, clears the doors and seeds CRandom. The street walks draw nothing from
 * CRandom; only house positions, window counts, and door and window columns do.
 */
#include "map/MapGeneratorVillage.h"

#include <ctime>

#include "core/CRandom.h"
#include "map/Map.h"
#include "map/MapFillVillage.h"

namespace {
constexpr int kGrass = 0;
constexpr int kStreet = 2;
// Running out of tries ends the whole placement, not just the current house.
constexpr int kHouseTries = 100;

// y grows downward, so Up lowers y.
void Step(Enums::Direction direction, int& x, int& y) {
    switch (direction) {
        case Enums::Up: --y; break;
        case Enums::Right: ++x; break;
        case Enums::Down: ++y; break;
        case Enums::Left: --x; break;
    }
}

// Up turns left, right turns down, down turns right, left turns up: both
// moves of a walk change x + y the same way, so it can never circle.
Enums::Direction Side(Enums::Direction direction) {
    switch (direction) {
        case Enums::Up: return Enums::Left;
        case Enums::Right: return Enums::Down;
        case Enums::Down: return Enums::Right;
        default: return Enums::Up;
    }
}
}  // namespace

void MapGeneratorVillage::Init(Map* map, unsigned int seed, MapFillVillage* fill) {
    m_map = map;
    m_fill = fill;
    m_width = static_cast<int>(map->GetWidth());
    m_height = static_cast<int>(map->GetHeight());
    m_util.SetSize(m_width, m_height);
    m_map->AddCollidingType(1);
    m_map->AddCollidingType(3);
    m_margin = 3;
    m_doors.clear();
    CRandom::Srand(seed == 0 ? static_cast<unsigned int>(std::time(nullptr)) : seed);
}

bool MapGeneratorVillage::IsRoomFree(int x, int y, int w, int h) const {
    // Scans the house rectangle widened by m_margin on every side: x = 10, w = 4 and a margin of 3
    // scan columns 7 to 16. Tiles off the map are skipped, so a house may stand near the edge.
    for (int tx = x - m_margin; tx <= x + w + m_margin - 1; ++tx)
        for (int ty = y - m_margin; ty <= y + h + m_margin - 1; ++ty) {
            if (tx < 0 || ty < 0 || tx >= m_width || ty >= m_height) continue;
            if (m_map->DoesCollide(tx, ty)) return false;
            if (tx == m_map->GetStartX() && ty == m_map->GetStartY()) return false;
            if (tx == m_map->GetEndX() && ty == m_map->GetEndY()) return false;
        }
    return true;
}

void MapGeneratorVillage::PlaceHouses(int houseWidth, int houseHeight, int count) {
    // A house must fit with room to spare and have a column for its door
    // away from its outer columns; anything else would divide by zero.
    if (houseWidth < 3 || houseHeight < 1 || m_width <= houseWidth || m_height <= houseHeight) return;
    for (int house = 0; house < count; ++house) {
        for (int tries = 1;; ++tries) {
            const int x = CRandom::Rand() % (m_width - houseWidth);
            const int y = CRandom::Rand() % (m_height - houseHeight);
            // Both draws are made before the count is checked, so the last try still uses two
            // draws.
            if (tries >= kHouseTries) return;
            if (IsRoomFree(x, y, houseWidth, houseHeight)) {
                AddHouse(x, y, houseWidth, houseHeight);
                break;
            }
        }
    }
}

void MapGeneratorVillage::AddHouse(int x, int y, int w, int h) {
    for (int tx = x; tx < x + w; ++tx)
        for (int ty = y; ty < y + h; ++ty) m_map->SetTileToType(tx, ty, 1);
    const int columns = w > 2 ? w - 2 : 1;
    // PlaceHouses keeps w at 3 or more, so the door lands in columns x + 1 to x + w - 2 and never
    // in an outer column: w = 5 gives 3 columns, x + 1 to x + 3. The draw is made whether or not
    // there is a fill.
    const int doorX = x + CRandom::Rand() % columns + 1;
    if (m_fill) m_fill->PlaceItemAt(1, 2, 4, 0, doorX, y + h - 1, true);
    // The recorded tile is the one just below the door, where that door's street starts.
    m_doors.emplace_back(doorX, y + h);
    const int windows = CRandom::Rand() % 3 + 1;
    for (int i = 0; i < windows; ++i) {
        const int windowX = x + CRandom::Rand() % columns + 1;
        if (m_fill) m_fill->PlaceItemAt(1, 2, 4, 1, windowX, y + h - 1, true);
    }
}

// Returns the steps taken until the walk meets a street, counting the start tile as 1, or -1 once
// the walk steps off the map; with draw false it only measures. Each move tries direction first
// and side second: grass moves the walk on, street ends it, and anything else falls through to the
// next way.
int MapGeneratorVillage::StartStreet(int x, int y, Enums::Direction direction, bool draw) {
    auto inside = [&](int tx, int ty) { return tx >= 0 && ty >= 0 && tx < m_width && ty < m_height; };
    // Outside the map reads as grass, so a walk may step off and end there.
    auto typeAt = [&](int tx, int ty) { return inside(tx, ty) ? m_map->GetTileType(tx, ty) : kGrass; };
    if (draw && inside(x, y) && m_map->GetTileType(x, y) == kGrass) m_map->SetTileToType(x, y, kStreet);
    const Enums::Direction side = Side(direction);
    const long long limit = static_cast<long long>(m_width) * m_height;
    int steps = 1;
    for (;;) {
        if (!inside(x, y)) return -1;
        if (steps >= limit) return steps;
        bool moved = false;
        for (Enums::Direction way : {direction, side}) {
            int nx = x, ny = y;
            Step(way, nx, ny);
            const int type = typeAt(nx, ny);
            if (type == kStreet) return steps;
            if (type == kGrass) {
                ++steps;
                if (draw && inside(nx, ny)) m_map->SetTileToType(nx, ny, kStreet);
                x = nx;
                y = ny;
                moved = true;
                break;
            }
        }
        if (!moved) {
            // Both ways blocked: pass over the side tile without counting it
            // or paving it. The walk still only moves the two ways, so it
            // ends within width + height moves.
            Step(side, x, y);
        }
    }
}

void MapGeneratorVillage::PlaceStreets() {
    StartStreet(m_map->GetStartX(), m_map->GetStartY(), Enums::Right, true);
    // Each door tries all four directions as dry runs and paves the shortest one. A tie keeps the
    // earlier way in the order Up, Right, Down, Left. When every way leaves the map, Up is paved
    // anyway.
    for (const auto& [doorX, doorY] : m_doors) {
        Enums::Direction best = Enums::Up;
        int bestSteps = -1;
        for (Enums::Direction way : {Enums::Up, Enums::Right, Enums::Down, Enums::Left}) {
            const int steps = StartStreet(doorX, doorY, way, false);
            if (steps != -1 && (bestSteps == -1 || steps < bestSteps)) {
                best = way;
                bestSteps = steps;
            }
        }
        StartStreet(doorX, doorY, best, true);
    }
    StartStreet(m_map->GetEndX(), m_map->GetEndY(), Enums::Up, true);
}

std::pair<int, int> MapGeneratorVillage::PopDoor() {
    if (m_doors.empty()) return {0, 0};
    const std::pair<int, int> door = m_doors.back();
    m_doors.pop_back();
    return door;
}
