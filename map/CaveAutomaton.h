#pragma once
// The cellular automaton of the cave layouts: a first grid of random wall (0)
// and floor (1), then steps that decide every tile from the colliding tiles
// of its 3 x 3 square, the outside counting as colliding. It writes the tile
// types of the map each call is handed and owns only the scratch of a step,
// kept from step to step so that a level allocates it once.
#include <vector>

class Map;

class CaveAutomaton {
public:
    // One draw per tile in column order: wall where p > r / 32767.
    void Start(Map& map, float p);
    // A tile with fewer than low or more than high colliding tiles in its
    // 3 x 3 square becomes wall, one at exactly low or high wall for p >= 1,
    // floor for p <= 0 and else wall with chance p (a draw each, in column
    // order), the rest floor; with keepWalls a colliding tile stays wall.
    // Every tile is decided from the grid as it was before the step.
    void Step(Map& map, int high, int low, float p, bool keepWalls);
    // Walls only where all nine were walls, then walls wherever one of nine
    // is: small walls go, and no draw is made.
    void Close(Map& map);

private:
    // Collision before the step, framed by one colliding tile.
    std::vector<unsigned char> m_solid;
    // Each framed column's sums over three rows.
    std::vector<unsigned char> m_columnSums;
    // What each tile becomes: floor, wall or drawn.
    std::vector<unsigned char> m_codes;
    // The tiles that take a draw, in column order.
    std::vector<int> m_drawnAt;
};
