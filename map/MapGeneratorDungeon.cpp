#include "map/MapGeneratorDungeon.h"

#include <ctime>
#include <iostream>

#include "core/CRandom.h"
#include "map/Map.h"
#include "map/RoomLayout.h"

// The draws of one level, in the order the dungeon scene makes them between
// Init, which seeds CRandom, and the placing of start and end. A saved level
// is rebuilt by repeating them, so none may be added, dropped or moved, and
// nothing else may draw in between.
//  1. Layout, caves: CellularAutomataStart draws once per tile in column
//     order; a step with 0 < p < 1 once per tile at exactly low or high
//     colliding tiles, in column order; the other steps and the close draw
//     nothing. Each ConnectAllRooms makes its draws (2.) where the layout
//     calls it, between the steps.
//     Layout, rooms: per room a width and a height draw, then an x and a y
//     draw per try; then ConnectAllRooms.
//  2. ConnectAllRooms (none on a map without floor): an x and a y draw per
//     try at the main region, then an x and a y draw for the first tile to
//     look at; then per pass one direction draw in CheckTiles if that tile
//     is unconnected and, unless the pass ends the step, an x and a y draw
//     for the next tile and, after more than 30 passes in a row without an
//     unconnected tile, one draw per unconnected tile in column order.
//  3. NumberRooms draws nothing, nor do the fill's base and wall passes that
//     the scene runs before PlaceStartingAndEndPosition.
//  4. PlaceStartingAndEndPosition: with two rooms or more a draw for the
//     start room and one for the end room; then one for the start tile and
//     one for the end tile, drawn again while it is the start tile and the
//     end room has another.
// Later, while the level runs, GetFreePosition draws the room, then a
// position until one is free.

void MapGeneratorDungeon::Init(Map* map, unsigned int seed) {
    m_map = map;
    m_width = static_cast<int>(map->GetWidth());
    m_height = static_cast<int>(map->GetHeight());
    m_util.SetSize(m_width + 2, m_height + 2);
    m_map->AddCollidingType(0);
    m_map->AddCollidingType(3);
    CRandom::Srand(seed == 0 ? static_cast<unsigned int>(std::time(nullptr)) : seed);
}

void MapGeneratorDungeon::CellularAutomata(float p) {
    std::cout << "Starting Generation" << std::endl;
    CellularAutomataStart(p);
    for (int i = 0; i < 5; ++i) CellularAutomataStep(5, 1, 0.67f, false);
    std::cout << "Connecting Rooms" << std::endl;
    ConnectAllRooms(true, 10);
    for (int i = 0; i < 3; ++i) {
        CellularAutomataStep(5, -1, 1.f, false);
        ConnectAllRooms(false, 10);
    }
}

void MapGeneratorDungeon::FasterCellularAutomata(float p) {
    std::cout << "Starting Generation" << std::endl;
    CellularAutomataStart(p);
    for (int i = 0; i < 8; ++i) CellularAutomataStep(5, 1, 0.75f, false);
    MorphologicalCloseOperator();
    CellularAutomataStep(6, -1, 1.f, false);
    CellularAutomataStep(8, -1, 1.f, true);
    ConnectAllRooms(true, 10);
}

void MapGeneratorDungeon::ConnectedRooms(int roomWidth, int roomHeight, int count) {
    if (!m_map) return;
    roomlayout::Place(*m_map, roomWidth, roomHeight, count);
    ConnectAllRooms(true, 10);
}

void MapGeneratorDungeon::CellularAutomataStart(float p) {
    if (m_width <= 0 || m_height <= 0) return;
    m_automaton.Start(*m_map, p);
}

void MapGeneratorDungeon::CellularAutomataStep(int high, int low, float p, bool keepWalls) {
    if (m_width <= 0 || m_height <= 0) return;
    m_automaton.Step(*m_map, high, low, p, keepWalls);
}

void MapGeneratorDungeon::MorphologicalCloseOperator() {
    if (m_width <= 0 || m_height <= 0) return;
    m_automaton.Close(*m_map);
}

bool MapGeneratorDungeon::IsRoomFree(int x, int y, int w, int h) {
    return !m_map || roomlayout::IsFree(*m_map, x, y, w, h);
}

void MapGeneratorDungeon::AddRoom(int x, int y, int w, int h) { roomlayout::Carve(*m_map, x, y, w, h); }

void MapGeneratorDungeon::ConnectAllRooms(bool tunnel, int maxLeft) {
    if (m_width <= 0 || m_height <= 0) return;
    m_connection.Connect(*m_map, tunnel, maxLeft);
}

void MapGeneratorDungeon::CheckTiles(int** grid, int x, int y, bool tunnel) {
    if (!m_map) return;
    m_connection.CheckTiles(*m_map, grid, x, y, tunnel);
}

void MapGeneratorDungeon::NumberRooms() {
    if (m_width <= 0 || m_height <= 0) return;
    m_numbering.Number(*m_map, m_util);
}

void MapGeneratorDungeon::PlaceStartingAndEndPosition() { m_placement.PlaceStartAndEnd(*m_map); }

const std::pair<int, int>& MapGeneratorDungeon::GetFreePosition(bool deadEndOnly) {
    return m_placement.FreePosition(*m_map, deadEndOnly);
}
