#pragma once
// Lays out a dungeon level on an all-wall Map: caves grown by a cellular
// automaton or separate rectangular rooms, then connects all floor into one
// region, numbers the rooms and picks start and end. Binding seeds CRandom,
// and a saved level is rebuilt from every draw of these steps, its order and
// its count: the order is written down once, in the .cpp, beside the steps.
// Tile types: 0 wall, 1 floor, 4 start/end. The steps live in files of their
// own (CaveAutomaton, roomlayout, RegionConnection, RoomNumbering,
// LevelPlacement), each owning its scratch; this binds the map and runs them.
#include <utility>

#include "map/CaveAutomaton.h"
#include "map/LevelPlacement.h"
#include "map/MapGeneratorUtil.h"
#include "map/RegionConnection.h"
#include "map/RoomNumbering.h"

class Map;

class MapGeneratorDungeon {
public:
    MapGeneratorDungeon() = default;
    MapGeneratorDungeon(Map* map, unsigned int seed) { Init(map, seed); }
    virtual ~MapGeneratorDungeon() = default;

    // Binds the map, registers types 0 and 3 as colliding and seeds CRandom
    // (with the current time for seed 0).
    void Init(Map* map, unsigned int seed);

    void CellularAutomata(float p);
    void FasterCellularAutomata(float p);
    void ConnectedRooms(int roomWidth, int roomHeight, int count);
    void NumberRooms();
    void ConnectAllRooms(bool tunnel, int maxLeft);
    void CheckTiles(int** grid, int x, int y, bool tunnel);
    // Throws GenericException when the map has no room.
    void PlaceStartingAndEndPosition();
    // A non-colliding tile of a random room (of a dead-end room if asked and
    // there are some). Never loops forever: a room without a free tile hands
    // over to the next one, and with none free anywhere the start tile is
    // returned.
    const std::pair<int, int>& GetFreePosition(bool deadEndOnly);

    void CellularAutomataStart(float p);
    void CellularAutomataStep(int high, int low, float p, bool keepWalls);
    void MorphologicalCloseOperator();
    void AddRoom(int x, int y, int w, int h);
    bool IsRoomFree(int x, int y, int w, int h);

private:
    int m_width = 0;
    int m_height = 0;
    // Sized for the numbering's framed grid.
    MapGeneratorUtil m_util;
    Map* m_map = nullptr;
    CaveAutomaton m_automaton;
    RegionConnection m_connection;
    RoomNumbering m_numbering;
    LevelPlacement m_placement;
};
