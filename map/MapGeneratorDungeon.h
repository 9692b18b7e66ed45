#pragma once
// Lays out a dungeon level on an all-wall Map: caves grown by a cellular
// automaton or separate rectangular rooms, then connects all floor into one
// region, numbers the rooms and picks start and end. Binding seeds CRandom,
// and every draw below, its order and its count, is what a saved level is
// rebuilt from: change none of them. Tile types: 0 wall, 1 floor, 4 start/end.
#include <utility>
#include <vector>

#include "map/MapGeneratorUtil.h"

class Map;
class MapRoom;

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

    Map* GetMap() const { return m_map; }

private:
    bool IsInterior(int x, int y) const { return x > 0 && y > 0 && x < m_width - 1 && y < m_height - 1; }
    // Grid writes of the connection step that keep the count of unconnected
    // floor current, so no pass has to count the whole grid.
    void SetUnconnected(int** grid, int x, int y);
    void JoinMainRegion(int x, int y);
    // Sets the unconnected region around the framed index start to value,
    // listing its tiles in m_region; returns how many.
    int FloodUnconnected(int start, int value);
    // Takes the first n tiles of m_region off the unconnected counts.
    void CountJoined(int n);
    // The n-th unconnected tile (from 0) in column order.
    std::pair<int, int> NthUnconnected(int** grid, int n) const;
    bool HasFreeTile(const MapRoom& room) const;

    int m_width = 0;
    int m_height = 0;
    // Sized for the numbering's framed grid.
    MapGeneratorUtil m_numberingUtil;
    Map* m_map = nullptr;
    int m_unconnected = 0;
    int m_unconnectedOnBorder = 0;
    std::vector<int> m_unconnectedInColumn;
    // The connection grid, framed, with its column table, and per framed
    // index the column and whether the tile lies on the map's border.
    std::vector<int> m_connection;
    std::vector<int*> m_connectionColumns;
    std::vector<int> m_region;
    std::vector<int> m_columnOf;
    std::vector<unsigned char> m_onBorder;
    int m_columnOfHeight = -1;
    std::pair<int, int> m_fallbackPosition{0, 0};
    // Scratch of the automaton steps, kept between them.
    std::vector<unsigned char> m_solid;
    std::vector<unsigned char> m_columnSums;
    std::vector<unsigned char> m_codes;
    std::vector<int> m_drawnAt;
    // Scratch of the numbering.
    std::vector<int> m_distance;
    std::vector<int> m_free;
    std::vector<int> m_left;
    std::vector<int> m_held;
    std::vector<int> m_candidates;
    std::vector<std::pair<int, int>> m_decided;
    std::vector<int> m_offered;
};
