#pragma once
// Scratch grid and flood searches shared by the dungeon generator and the
// fills. Grids are indexed [x][y] (x the column) and handed around as int**;
// IntGrid owns one such grid as a contiguous block. Searches use an explicit
// stack, never recursion, and only look at 4-connected neighbours.
#include <vector>

// An owned width x height int grid that can be passed as int**.
class IntGrid {
public:
    IntGrid() = default;
    IntGrid(int width, int height, int value = 0) { Reset(width, height, value); }
    IntGrid(const IntGrid& other) : m_width(other.m_width), m_height(other.m_height), m_values(other.m_values) { Link(); }
    IntGrid& operator=(const IntGrid& other) {
        if (this != &other) {
            m_width = other.m_width;
            m_height = other.m_height;
            m_values = other.m_values;
            Link();
        }
        return *this;
    }
    void Reset(int width, int height, int value = 0);
    int** Get() { return m_columns.data(); }
    int* Column(int x) { return m_columns[x]; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::vector<int>& Values() { return m_values; }

private:
    void Link();
    int m_width = 0;
    int m_height = 0;
    std::vector<int> m_values;
    std::vector<int*> m_columns;
};

class MapGeneratorUtil {
public:
    MapGeneratorUtil() = default;
    virtual ~MapGeneratorUtil() = default;

    void SetSize(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Flood fill from (x, y) over tiles equal to key (with alsoNew, also those
    // equal to newValue), setting them to newValue; returns the tiles filled,
    // 0 if (x, y) does not qualify or lies outside the grid.
    int SetTilesToChecked(int** grid, int x, int y, int key, int newValue, bool alsoNew);
    // Size of the region of tiles equal to value around (x, y); may stop once
    // it has counted limit tiles. Changes no grid value.
    int GetNumberOfConnected(int** grid, int x, int y, int value, int limit);

private:
    void ClearMarks();
    // The one flood walk: marks and visits every tile of the 4-connected
    // region around (x, y) that qualifies, stopping once limit are counted.
    template <typename Qualifies, typename Visit>
    int Flood(int** grid, int x, int y, int limit, Qualifies qualifies, Visit visit);

    int m_width = 0;
    int m_height = 0;
    IntGrid m_marks;
    int m_epoch = 0;
    std::vector<int> m_stack;
};
