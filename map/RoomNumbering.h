#pragma once
// Splits the floor of a connected map into numbered rooms and records which
// rooms touch, in the map's room table. Rooms are seeded by the open areas
// far from any wall and grow, as the distance held back from the walls
// shrinks from 5 to 0, into the tiles their labels hold the majority around;
// floor that no room reaches starts a room of its own. Draws nothing. It owns
// only its scratch, kept from level to level; the flood that labels a new
// room is the generator's grid helper, sized for the framed grid.
#include <utility>
#include <vector>

class Map;
class MapGeneratorUtil;

class RoomNumbering {
public:
    // util must be sized (width + 2) x (height + 2).
    void Number(Map& map, MapGeneratorUtil& util);

private:
    // Per framed tile, the king's-step distance to the nearest colliding tile.
    std::vector<int> m_distance;
    std::vector<int> m_free;
    std::vector<int> m_left;
    std::vector<int> m_held;
    std::vector<int> m_candidates;
    std::vector<std::pair<int, int>> m_decided;
    // The pass in which a tile was last offered as a candidate.
    std::vector<int> m_offered;
};
