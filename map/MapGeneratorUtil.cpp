#include "map/MapGeneratorUtil.h"

#include <algorithm>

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
