#include "map/MapGeneratorUtil.h"

#include <algorithm>
#include <limits>

void IntGrid::Reset(int width, int height, int value) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_values.assign(static_cast<std::size_t>(m_width) * m_height, value);
    Link();
}

void IntGrid::Link() {
    m_columns.resize(m_width);
    for (int x = 0; x < m_width; ++x) m_columns[x] = m_values.data() + static_cast<std::size_t>(x) * m_height;
}

void MapGeneratorUtil::SetSize(int width, int height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_marks.Reset(m_width, m_height, 0);
    m_epoch = 0;
}

void MapGeneratorUtil::ClearMarks() {
    // A new epoch unmarks every tile at once; the grid is wiped only when the
    // counter wraps.
    if (++m_epoch == 0) {
        std::fill(m_marks.Values().begin(), m_marks.Values().end(), 0);
        m_epoch = 1;
    }
}

template <typename Qualifies, typename Visit>
int MapGeneratorUtil::Flood(int** grid, int x, int y, int limit, Qualifies qualifies, Visit visit) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    if (!qualifies(grid[x][y])) return 0;
    ClearMarks();
    int** marks = m_marks.Get();
    visit(grid[x][y]);
    marks[x][y] = m_epoch;
    m_stack.clear();
    m_stack.push_back(x * m_height + y);
    int count = 0;
    static const int offsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    while (!m_stack.empty()) {
        const int packed = m_stack.back();
        m_stack.pop_back();
        if (++count >= limit) return count;
        const int cx = packed / m_height;
        const int cy = packed % m_height;
        for (const auto& o : offsets) {
            const int nx = cx + o[0];
            const int ny = cy + o[1];
            if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height) continue;
            if (marks[nx][ny] == m_epoch || !qualifies(grid[nx][ny])) continue;
            marks[nx][ny] = m_epoch;
            visit(grid[nx][ny]);
            m_stack.push_back(nx * m_height + ny);
        }
    }
    return count;
}

int MapGeneratorUtil::SetTilesToChecked(int** grid, int x, int y, int key, int newValue, bool alsoNew) {
    return Flood(
        grid, x, y, std::numeric_limits<int>::max(),
        [&](int v) { return v == key || (alsoNew && v == newValue); }, [&](int& tile) { tile = newValue; });
}

int MapGeneratorUtil::GetNumberOfConnected(int** grid, int x, int y, int value, int limit) {
    return Flood(
        grid, x, y, limit, [&](int v) { return v == value; }, [](int&) {});
}
