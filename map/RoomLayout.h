#pragma once
// The rooms layout of a dungeon level: rectangles of floor, drawn one by one
// onto an all-wall map, that never touch each other. Free functions on the
// map they are handed; they own nothing. Joining the rooms is left to the
// generator's region connection.
class Map;

namespace roomlayout {
// True when every tile from (x - 1, y - 1) to (x + w, y + h) that lies inside
// the map collides: a room there would touch no floor.
bool IsFree(const Map& map, int x, int y, int w, int h);
// The tiles from (x, y) to (x + w - 1, y + h - 1) become floor.
void Carve(Map& map, int x, int y, int w, int h);
// count rooms of roomWidth x roomHeight, each one tile more or less in either
// direction: two size draws per room, then an x and a y draw per try. The
// first room without a free spot within 99 tries ends the placing.
void Place(Map& map, int roomWidth, int roomHeight, int count);
}  // namespace roomlayout
