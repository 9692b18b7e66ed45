#pragma once
// Lays out the village on an all-grass Map: houses with a door and windows,
// streets from the start tile, every door and the dungeon entrance. Binding
// seeds CRandom; every draw, its order and its count, is what a saved village
// is rebuilt from. The map and the fill are not owned. Tile types: 0 grass,
// 1 house, 2 street (3, 4 decorations and 5 the entrance come from the fill).
#include <utility>
#include <vector>

#include "core/Enums.h"
#include "map/MapGeneratorUtil.h"

class Map;
class MapFillVillage;

class MapGeneratorVillage {
public:
    MapGeneratorVillage() = default;
    MapGeneratorVillage(Map* map, unsigned int seed, MapFillVillage* fill) { Init(map, seed, fill); }
    virtual ~MapGeneratorVillage() = default;

    // Binds map and fill, registers types 1 and 3 as colliding, forgets the
    // doors of an earlier generation and seeds CRandom (the current time for
    // seed 0).
    void Init(Map* map, unsigned int seed, MapFillVillage* fill);

    // Up to count houses; each house gets up to 99 tries at a free spot, and
    // a hundredth try ends the placing. Sizes that leave no room or no door
    // column place nothing and draw nothing.
    void PlaceHouses(int houseWidth, int houseHeight, int count);
    // Streets from the start tile, from each door (after measuring the four
    // ways) and from the dungeon entrance. Draws nothing.
    void PlaceStreets();

    int GetNrOfDoors() const { return static_cast<int>(m_doors.size()); }
    // The last door left (the tile below it), (0, 0) once none is left.
    std::pair<int, int> PopDoor();
    const std::vector<std::pair<int, int>>& GetDoors() const { return m_doors; }

    // No tile within the margin of the rectangle collides or is the start or
    // end tile.
    bool IsRoomFree(int x, int y, int w, int h) const;
    void AddHouse(int x, int y, int w, int h);
    // Walks from (x, y) until a street is met and answers the length of the
    // way (-1 when it leaves the map); with draw the grass on the way becomes
    // street. Every move goes the direction or its side direction, so the
    // walk ends within width + height moves.
    int StartStreet(int x, int y, Enums::Direction direction, bool draw);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::pair<int, int>> m_doors;
    int m_margin = 3;
    MapGeneratorUtil m_util;
    Map* m_map = nullptr;
    MapFillVillage* m_fill = nullptr;
};
