#pragma once
// Picks tiles of a numbered map's rooms: the start and end tiles once per
// generation, and later free tiles for the chest, a hero who joins and new
// enemy groups. Dead-end rooms (exactly one adjacent room) are preferred
// where asked. Rooms and positions are the map's; this owns only the tile
// handed out when no room has a free one.
#include <utility>

class Map;
class MapRoom;

class LevelPlacement {
public:
    // Sets the map's start and end (type 4 both). Throws GenericException
    // when the map has no room.
    void PlaceStartAndEnd(Map& map);
    // A non-colliding tile of a random room (of a dead-end room if asked and
    // there are some), stored in that room. Never loops forever: a room
    // without a free tile hands over to the next one, and with none free
    // anywhere the start tile is returned.
    const std::pair<int, int>& FreePosition(Map& map, bool deadEndOnly);

private:
    std::pair<int, int> m_fallbackPosition{0, 0};
};
