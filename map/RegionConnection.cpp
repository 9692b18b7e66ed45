#include "map/RegionConnection.h"

#include <cstdint>
#include <iostream>
#include <tuple>

#include "core/CRandom.h"
#include "map/Map.h"
#include "map/MapGeneratorUtil.h"

namespace {
// How long a connection pass may go on without the unconnected floor
// shrinking before what is left is walled up. Counted in passes, never in
// time, so that a reload replays it exactly.
constexpr int kConnectionStallPasses = 10000;
// Draws of the main-region search after which it takes the first floor tile.
constexpr long kMainRegionTries = 1000000;

void Step(int direction, int& x, int& y) {
    switch (direction) {
        case 0: --y; break;
        case 1: ++y; break;
        case 2: --x; break;
        default: ++x; break;
    }
}
}  // namespace

void RegionConnection::SetUnconnected(int** grid, int x, int y) {
    if (grid[x][y] != 0) {
        grid[x][y] = 0;
        ++m_unconnected;
        ++m_unconnectedInColumn[x];
        if (!IsInterior(x, y)) ++m_unconnectedOnBorder;
    }
}

int RegionConnection::FloodUnconnected(int start, int value) {
    int* grid = m_connection.data();
    if (grid[start] != 0) return 0;
    // The region list is the queue as well; the frame reads 2, so no
    // neighbour needs a bounds test.
    int* region = m_region.data();
    const int ph = m_height + 2;
    grid[start] = value;
    region[0] = start;
    int n = 1;
    for (int k = 0; k < n; ++k) {
        const int i = region[k];
        for (const int t : {i - ph, i - 1, i + ph, i + 1})
            if (grid[t] == 0) {
                grid[t] = value;
                region[n++] = t;
            }
    }
    return n;
}

void RegionConnection::CountJoined(int n) {
    m_unconnected -= n;
    for (int k = 0; k < n; ++k) {
        const int i = m_region[k];
        --m_unconnectedInColumn[m_columnOf[i]];
        m_unconnectedOnBorder -= m_onBorder[i];
    }
}

void RegionConnection::JoinMainRegion(int x, int y) {
    CountJoined(FloodUnconnected((x + 1) * (m_height + 2) + y + 1, 1));
}

std::pair<int, int> RegionConnection::NthUnconnected(int** grid, int n) const {
    int x = 0;
    while (n >= m_unconnectedInColumn[x]) n -= m_unconnectedInColumn[x++];
    int y = 0;
    for (;; ++y)
        if (grid[x][y] == 0 && n-- == 0) break;
    return {x, y};
}

void RegionConnection::Connect(Map& map, bool tunnel, int maxLeft) {
    m_width = static_cast<int>(map.GetWidth());
    m_height = static_cast<int>(map.GetHeight());
    if (m_width <= 0 || m_height <= 0) return;
    // Connection grid: 2 wall, 0 floor not yet connected, 1 main region,
    // with a frame of 2 around it; grid[x][y] is tile (x, y).
    const int ph = m_height + 2;
    const std::size_t size = static_cast<std::size_t>(m_width + 2) * ph;
    m_connection.assign(size, 2);
    m_connectionColumns.resize(m_width);
    for (int x = 0; x < m_width; ++x) m_connectionColumns[x] = m_connection.data() + (x + 1) * ph + 1;
    int** grid = m_connectionColumns.data();
    if (m_columnOf.size() != size || m_columnOfHeight != m_height) {
        m_columnOfHeight = m_height;
        m_columnOf.assign(size, 0);
        m_onBorder.assign(size, 0);
        for (int x = 0; x < m_width; ++x)
            for (int y = 0; y < m_height; ++y) {
                const int i = (x + 1) * ph + y + 1;
                m_columnOf[i] = x;
                m_onBorder[i] = !IsInterior(x, y);
            }
        m_region.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    }
    m_unconnected = 0;
    m_unconnectedOnBorder = 0;
    m_unconnectedInColumn.assign(m_width, 0);
    for (int x = 0; x < m_width; ++x) {
        int* column = grid[x];
        const int* types = map.GetTypeColumn(x);
        int inColumn = 0;
        for (int y = 0; y < m_height; ++y) {
            column[y] = map.IsCollidingType(types[y]) ? 2 : 0;
            inColumn += column[y] == 0;
        }
        m_unconnectedInColumn[x] = inColumn;
        m_unconnected += inColumn;
        if (x == 0 || x == m_width - 1) {
            m_unconnectedOnBorder += inColumn;
        } else {
            m_unconnectedOnBorder += column[0] == 0;
            if (m_height > 1) m_unconnectedOnBorder += column[m_height - 1] == 0;
        }
    }
    // Without floor the main-region search below would draw forever.
    if (m_unconnected == 0) return;

    const DrawModulus modWidth(m_width), modHeight(m_height);
    const int area = m_width * m_height;
    int d = 4;
    int x = 0;
    int y = 0;
    bool joined = false;
    for (long attempt = 0;; ++attempt) {
        if (attempt >= kMainRegionTries) {
            // Only a map with a handful of floor tiles gets here.
            bool found = false;
            for (int tx = 0; tx < m_width && !found; ++tx)
                for (int ty = 0; ty < m_height && !found; ++ty)
                    if (grid[tx][ty] == 0) {
                        x = tx;
                        y = ty;
                        found = true;
                    }
            break;
        }
        x = modWidth(CRandom::Rand());
        y = modHeight(CRandom::Rand());
        if (grid[x][y] != 0) continue;
        // The whole region is joined at once; too small, it is let go again.
        const int n = FloodUnconnected((x + 1) * ph + y + 1, 1);
        if (n >= area / d) {
            CountJoined(n);
            joined = true;
            break;
        }
        for (int k = 0; k < n; ++k) m_connection[m_region[k]] = 0;
        ++d;
    }
    if (!joined) JoinMainRegion(x, y);
    std::cout << "Check if all connected" << std::endl;

    x = modWidth(CRandom::Rand());
    y = modHeight(CRandom::Rand());
    int misses = 1;
    int fewest = m_unconnected;
    int stalled = 0;
    while (true) {
        if (grid[x][y] == 0) {
            CheckTiles(map, grid, x, y, tunnel);
            misses = 0;
        }
        const int count = m_unconnected;
        // Border tiles are never dug from, so a rest that lies wholly on the
        // border can never be joined; it is walled up like a small rest.
        const bool done = count <= maxLeft || m_unconnectedOnBorder == count || stalled >= kConnectionStallPasses;
        if (done) {
            for (int tx = 0; tx < m_width; ++tx) {
                const int* column = grid[tx];
                int* types = map.GetTypeColumn(tx);
                for (int ty = 0; ty < m_height; ++ty)
                    if (column[ty] == 0) types[ty] = 0;
            }
            break;
        }
        if (count < fewest) {
            fewest = count;
            stalled = 0;
        } else {
            ++stalled;
        }
        ++misses;
        x = modWidth(CRandom::Rand());
        y = modHeight(CRandom::Rand());
        if (misses > 30) {
            // One draw for each unconnected tile in column order; the last
            // tile whose draw is a multiple of their count is taken.
            const DrawModulus modCount(count);
            long long taken = -1;
            CRandom::RandEach(static_cast<std::uint64_t>(count), [&](std::uint64_t i, int r) {
                if (modCount(r) == 0) taken = static_cast<long long>(i);
            });
            if (taken >= 0) std::tie(x, y) = NthUnconnected(grid, static_cast<int>(taken));
        }
    }
}

void RegionConnection::CheckTiles(Map& map, int** grid, int x, int y, bool tunnel) {
    m_width = static_cast<int>(map.GetWidth());
    m_height = static_cast<int>(map.GetHeight());
    const int direction = CRandom::Rand() % 4;
    if (!IsInterior(x, y)) return;
    int cx = x;
    int cy = y;
    while (grid[cx][cy] == 0) {
        Step(direction, cx, cy);
        if (!IsInterior(cx, cy)) return;
    }
    if (tunnel) {
        while (grid[cx][cy] == 2) {
            Step(direction, cx, cy);
            if (!IsInterior(cx, cy)) return;
        }
        if (grid[cx][cy] != 1) return;  // another unconnected region
        const int back = direction ^ 1;  // up<->down, left<->right
        Step(back, cx, cy);
        int lastX = cx;
        int lastY = cy;
        while (true) {
            SetUnconnected(grid, cx, cy);
            map.SetTileToType(cx, cy, 1);
            lastX = cx;
            lastY = cy;
            if (!IsInterior(cx, cy)) break;
            Step(back, cx, cy);
            if (grid[cx][cy] == 0) break;
        }
        JoinMainRegion(lastX, lastY);
        return;
    }
    SetUnconnected(grid, cx, cy);
    map.SetTileToType(cx, cy, 1);
    static const int offsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (const auto& o : offsets) {
        const int nx = cx + o[0];
        const int ny = cy + o[1];
        if (nx >= 0 && ny >= 0 && nx < m_width && ny < m_height && grid[nx][ny] == 1) {
            JoinMainRegion(cx, cy);
            return;
        }
    }
}
