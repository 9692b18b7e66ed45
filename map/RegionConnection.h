#pragma once
// Joins all floor of a freshly laid out map into one region: a main region is
// drawn, then unconnected tiles are drawn and joined to it by a tunnel dug
// straight to it or by eating one wall; what is left at the end, a few tiles,
// a rest on the border or a rest that stopped shrinking, becomes wall. It
// owns the connection grid (2 wall, 0 unconnected floor, 1 main region,
// framed by 2) and the counts of unconnected floor kept current with it, so
// that no pass counts the whole grid. Border rows and columns are never dug.
#include <utility>
#include <vector>

class Map;

class RegionConnection {
public:
    // Leaves at most maxLeft floor tiles unjoined, turning them into wall.
    void Connect(Map& map, bool tunnel, int maxLeft);
    // One attempt to join the unconnected tile (x, y) of the connection grid
    // to the main region; always one draw, for the direction.
    void CheckTiles(Map& map, int** grid, int x, int y, bool tunnel);

private:
    bool IsInterior(int x, int y) const { return x > 0 && y > 0 && x < m_width - 1 && y < m_height - 1; }
    void SetUnconnected(int** grid, int x, int y);
    void JoinMainRegion(int x, int y);
    // Sets the unconnected region around the framed index start to value,
    // listing its tiles in m_region; returns how many.
    int FloodUnconnected(int start, int value);
    // Takes the first n tiles of m_region off the unconnected counts.
    void CountJoined(int n);
    // The n-th unconnected tile (from 0) in column order.
    std::pair<int, int> NthUnconnected(int** grid, int n) const;

    // The size of the map of the call under way.
    int m_width = 0;
    int m_height = 0;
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
};
