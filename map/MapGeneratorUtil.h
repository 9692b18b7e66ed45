#pragma once
// Scratch grid and flood searches shared by the dungeon generator and the
// fills. Grids are indexed [x][y] (x the column) and handed around as int**;
// IntGrid owns one such grid as a contiguous block. Searches use an explicit
// stack, never recursion, and only look at 4-connected neighbours.
#include <cstdint>
#include <limits>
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
    std::vector<int>& Values() { return m_values; }

private:
    void Link();
    int m_width = 0;
    int m_height = 0;
    std::vector<int> m_values;
    std::vector<int*> m_columns;
};

// r % d for a draw r of the C-style generator (0 to 32767) without a
// division: the remainder by multiplication with a 32-bit inverse, exact for
// values and divisors below 2^16. Divisors from 1 up; above 32767 every draw
// is its own remainder.
class DrawModulus {
public:
    explicit DrawModulus(int d)
        : m_divisor(static_cast<std::uint32_t>(d)), m_inverse(d < 65536 ? 0xFFFFFFFFu / m_divisor + 1u : 0u) {}
    int operator()(int r) const {
        if (m_divisor > 32767u) return r;
        const std::uint32_t low = m_inverse * static_cast<std::uint32_t>(r);
        return static_cast<int>((static_cast<std::uint64_t>(low) * m_divisor) >> 32);
    }

private:
    std::uint32_t m_divisor;
    std::uint32_t m_inverse;
};

// How many draws r of the C-style generator (0 to 32767) have
// p > r / 32767.f: the fraction only grows with r, so exactly the draws below
// this make that comparison true.
inline int DrawsBelow(float p) {
    auto taken = [p](int r) { return p > static_cast<float>(r) / 32767.f; };
    int lowest = 0, highest = 32768;  // the answer lies in [lowest, highest]
    while (lowest < highest) {
        const int middle = (lowest + highest) / 2;
        if (taken(middle)) lowest = middle + 1;
        else highest = middle;
    }
    return lowest;
}

class MapGeneratorUtil {
public:
    MapGeneratorUtil() = default;
    virtual ~MapGeneratorUtil() = default;

    void SetSize(int width, int height);
    // Flood fill from (x, y) over tiles equal to key (with alsoNew, also those
    // equal to newValue), setting them to newValue; returns the tiles filled,
    // 0 if (x, y) does not qualify or lies outside the grid.
    int SetTilesToChecked(int** grid, int x, int y, int key, int newValue, bool alsoNew) {
        return SetTilesToChecked(grid, x, y, key, newValue, alsoNew, [](int, int) {});
    }
    // The same, telling filled(x, y) of every tile it sets.
    template <typename Filled>
    int SetTilesToChecked(int** grid, int x, int y, int key, int newValue, bool alsoNew, Filled filled) {
        auto set = [&](int tx, int ty, int& tile) {
            tile = newValue;
            filled(tx, ty);
        };
        // A tile set to a new value no longer qualifies, so it needs no mark.
        if (!alsoNew && key != newValue)
            return Flood<false>(grid, x, y, std::numeric_limits<int>::max(), [&](int v) { return v == key; }, set);
        return Flood<true>(
            grid, x, y, std::numeric_limits<int>::max(), [&](int v) { return v == key || (alsoNew && v == newValue); },
            set);
    }
    // Size of the region of tiles equal to value around (x, y); may stop once
    // it has counted limit tiles. Changes no grid value. Nothing of the game
    // asks it: the connection step sizes all its regions at once
    // (RegionConnection).
    int GetNumberOfConnected(int** grid, int x, int y, int value, int limit) {
        return Flood<true>(
            grid, x, y, limit, [&](int v) { return v == value; }, [](int, int, int&) {});
    }

private:
    void ClearMarks();
    // The one flood walk: marks (if Marked) and visits every tile of the
    // 4-connected region around (x, y) that qualifies, stopping once limit
    // are counted. Unmarked, the visit must make a tile stop qualifying.
    template <bool Marked, typename Qualifies, typename Visit>
    int Flood(int** grid, int x, int y, int limit, Qualifies qualifies, Visit visit);

    int m_width = 0;
    int m_height = 0;
    IntGrid m_marks;
    int m_epoch = 0;
    // Tiles still to look at, as (x, y) pairs.
    std::vector<int> m_stack;
};

template <bool Marked, typename Qualifies, typename Visit>
int MapGeneratorUtil::Flood(int** grid, int x, int y, int limit, Qualifies qualifies, Visit visit) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    if (!qualifies(grid[x][y])) return 0;
    int** marks = nullptr;
    int epoch = 0;
    if (Marked) {
        ClearMarks();
        marks = m_marks.Get();
        epoch = m_epoch;
        marks[x][y] = epoch;
    }
    visit(x, y, grid[x][y]);
    m_stack.clear();
    m_stack.push_back(x);
    m_stack.push_back(y);
    int count = 0;
    auto offer = [&](int nx, int ny) {
        if (Marked && marks[nx][ny] == epoch) return;
        if (!qualifies(grid[nx][ny])) return;
        if (Marked) marks[nx][ny] = epoch;
        visit(nx, ny, grid[nx][ny]);
        m_stack.push_back(nx);
        m_stack.push_back(ny);
    };
    while (!m_stack.empty()) {
        const int cy = m_stack.back();
        m_stack.pop_back();
        const int cx = m_stack.back();
        m_stack.pop_back();
        if (++count >= limit) return count;
        if (cx > 0) offer(cx - 1, cy);
        if (cy > 0) offer(cx, cy - 1);
        if (cx + 1 < m_width) offer(cx + 1, cy);
        if (cy + 1 < m_height) offer(cx, cy + 1);
    }
    return count;
}
