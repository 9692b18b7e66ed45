#include "map/MapGeneratorDungeon.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <tuple>

#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "map/Map.h"

namespace {
// How long a connection pass may go on without the unconnected floor
// shrinking before what is left is walled up. Counted in passes, never in
// time, so that a reload replays it exactly.
constexpr int kConnectionStallPasses = 10000;
// Draws of the main-region search after which it takes the first floor tile.
constexpr long kMainRegionTries = 1000000;
// Position draws in one room after which the first free tile is taken.
constexpr int kPositionTries = 100000;

void Step(int direction, int& x, int& y) {
    switch (direction) {
        case 0: --y; break;
        case 1: ++y; break;
        case 2: --x; break;
        default: ++x; break;
    }
}
}  // namespace

void MapGeneratorDungeon::Init(Map* map, unsigned int seed) {
    m_map = map;
    m_width = static_cast<int>(map->GetWidth());
    m_height = static_cast<int>(map->GetHeight());
    m_numberingUtil.SetSize(m_width + 2, m_height + 2);
    m_map->AddCollidingType(0);
    m_map->AddCollidingType(3);
    CRandom::Srand(seed == 0 ? static_cast<unsigned int>(std::time(nullptr)) : seed);
}

void MapGeneratorDungeon::CellularAutomataStart(float p) {
    // The columns lie one after the other, so the draws fill the types in
    // their order.
    if (m_width <= 0 || m_height <= 0) return;
    int* types = m_map->GetTypeColumn(0);
    const int wallBelow = DrawsBelow(p);
    CRandom::RandEach(static_cast<std::uint64_t>(m_width) * m_height,
                      [types, wallBelow](std::uint64_t i, int r) { types[i] = r < wallBelow ? 0 : 1; });
}

void MapGeneratorDungeon::CellularAutomataStep(int high, int low, float p, bool keepWalls) {
    if (m_width <= 0 || m_height <= 0) return;
    // Collision of the grid before the step, with a one-tile colliding frame
    // for the outside.
    const std::size_t h = static_cast<std::size_t>(m_height);
    const std::size_t ph = h + 2;
    const std::size_t w = static_cast<std::size_t>(m_width);
    std::vector<unsigned char>& solid = m_solid;
    solid.assign((w + 2) * ph, 1);
    const unsigned char wallCollides = m_map->IsCollidingType(0), floorCollides = m_map->IsCollidingType(1);
    for (std::size_t x = 0; x < w; ++x) {
        unsigned char* column = &solid[(x + 1) * ph + 1];
        const int* types = m_map->GetTypeColumn(static_cast<unsigned int>(x));
        unsigned int highest = 0;
        for (std::size_t y = 0; y < h; ++y) highest |= static_cast<unsigned int>(types[y]);
        if (highest <= 1u) {
            for (std::size_t y = 0; y < h; ++y) column[y] = types[y] == 0 ? wallCollides : floorCollides;
        } else {
            for (std::size_t y = 0; y < h; ++y) {
                const int type = types[y];
                column[y] = type == 0 ? wallCollides : type == 1 ? floorCollides : m_map->IsCollidingType(type);
            }
        }
    }
    // Each padded column's sums over three rows, so that a tile's count is
    // three look-ups: row y of the sums covers the tile rows y - 1 to y + 1.
    std::vector<unsigned char>& sums = m_columnSums;
    sums.resize((w + 2) * h);
    for (std::size_t x = 0; x < w + 2; ++x) {
        const unsigned char* in = &solid[x * ph];
        unsigned char* out = &sums[x * h];
        for (std::size_t y = 0; y < h; ++y) out[y] = static_cast<unsigned char>(in[y] + in[y + 1] + in[y + 2]);
    }
    // What each count n of walls in the 3 x 3 square makes of the tile: a
    // wall below low or above high, the edge rule at low or high, else floor.
    constexpr unsigned char Floor = 0, Wall = 1, Drawn = 2;
    const unsigned char edge = p >= 1.f ? Wall : p <= 0.f ? Floor : Drawn;
    auto clampCount = [](int n) { return static_cast<unsigned char>(n < 0 ? 0 : n > 10 ? 10 : n); };
    const unsigned char below = clampCount(low), above = clampCount(high + 1);
    // 0xFF matches no count.
    const unsigned char atLow = low >= 0 && low <= 9 ? static_cast<unsigned char>(low) : 0xFF;
    const unsigned char atHigh = high >= 0 && high <= 9 ? static_cast<unsigned char>(high) : 0xFF;
    const unsigned char kept = keepWalls ? 1 : 0;
    // First what each tile becomes, all from the grid before the step; no
    // int is written in this pass, so it runs on whole vectors.
    std::vector<unsigned char>& codes = m_codes;
    codes.resize(w * h);
    for (std::size_t x = 0; x < w; ++x) {
        const unsigned char* left = &sums[x * h];
        const unsigned char* mid = left + h;
        const unsigned char* right = mid + h;
        const unsigned char* self = &solid[(x + 1) * ph + 1];
        unsigned char* code = &codes[x * h];
        for (std::size_t y = 0; y < h; ++y) {
            const unsigned char n = static_cast<unsigned char>(left[y] + mid[y] + right[y]);
            unsigned char c = n < below || n >= above ? Wall : n == atLow || n == atHigh ? edge : Floor;
            if (self[y] & kept) c = Wall;
            code[y] = c;
        }
    }
    int* types = m_map->GetTypeColumn(0);
    const std::size_t area = w * h;
    for (std::size_t i = 0; i < area; ++i) types[i] = codes[i] == Wall ? 0 : 1;
    if (edge != Drawn) return;
    // The drawn tiles, listed without a branch, take their draws in column
    // order.
    std::vector<int>& drawnAt = m_drawnAt;
    drawnAt.resize(area);
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < area; ++i) {
        drawnAt[drawn] = static_cast<int>(i);
        drawn += codes[i] == Drawn;
    }
    const int wallBelow = DrawsBelow(p);
    CRandom::RandEach(drawn, [types, &drawnAt, wallBelow](std::uint64_t k, int r) {
        types[drawnAt[k]] = r < wallBelow ? 0 : 1;
    });
}

void MapGeneratorDungeon::MorphologicalCloseOperator() {
    CellularAutomataStep(9, -1, 1.f, false);
    CellularAutomataStep(1, -1, 1.f, false);
}

void MapGeneratorDungeon::CellularAutomata(float p) {
    std::cout << "Starting Generation" << std::endl;
    CellularAutomataStart(p);
    for (int i = 0; i < 5; ++i) CellularAutomataStep(5, 1, 0.67f, false);
    std::cout << "Connecting Rooms" << std::endl;
    ConnectAllRooms(true, 10);
    for (int i = 0; i < 3; ++i) {
        CellularAutomataStep(5, -1, 1.f, false);
        ConnectAllRooms(false, 10);
    }
}

void MapGeneratorDungeon::FasterCellularAutomata(float p) {
    std::cout << "Starting Generation" << std::endl;
    CellularAutomataStart(p);
    for (int i = 0; i < 8; ++i) CellularAutomataStep(5, 1, 0.75f, false);
    MorphologicalCloseOperator();
    CellularAutomataStep(6, -1, 1.f, false);
    CellularAutomataStep(8, -1, 1.f, true);
    ConnectAllRooms(true, 10);
}

void MapGeneratorDungeon::ConnectedRooms(int roomWidth, int roomHeight, int count) {
    for (int room = 0; room < count; ++room) {
        const int w = roomWidth + CRandom::Rand() % 3 - 1;
        const int h = roomHeight + CRandom::Rand() % 3 - 1;
        // A map no larger than a room has no spot for it (and no modulus).
        if (m_width - w <= 0 || m_height - h <= 0) break;
        bool stop = false;
        for (int attempt = 1; attempt <= 100; ++attempt) {
            const int x = CRandom::Rand() % (m_width - w);
            const int y = CRandom::Rand() % (m_height - h);
            if (IsRoomFree(x, y, w, h)) {
                if (attempt < 100) AddRoom(x, y, w, h);
                else stop = true;
                break;
            }
            if (attempt == 100) stop = true;
        }
        if (stop) break;
    }
    ConnectAllRooms(true, 10);
}

bool MapGeneratorDungeon::IsRoomFree(int x, int y, int w, int h) {
    for (int tx = x - 1; tx <= x + w; ++tx)
        for (int ty = y - 1; ty <= y + h; ++ty)
            if (tx >= 0 && ty >= 0 && tx < m_width && ty < m_height && !m_map->DoesCollide(tx, ty)) return false;
    return true;
}

void MapGeneratorDungeon::AddRoom(int x, int y, int w, int h) {
    for (int tx = x; tx < x + w; ++tx)
        for (int ty = y; ty < y + h; ++ty) m_map->SetTileToType(tx, ty, 1);
}

void MapGeneratorDungeon::SetUnconnected(int** grid, int x, int y) {
    if (grid[x][y] != 0) {
        grid[x][y] = 0;
        ++m_unconnected;
        ++m_unconnectedInColumn[x];
        if (!IsInterior(x, y)) ++m_unconnectedOnBorder;
    }
}

int MapGeneratorDungeon::FloodUnconnected(int start, int value) {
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

void MapGeneratorDungeon::CountJoined(int n) {
    m_unconnected -= n;
    for (int k = 0; k < n; ++k) {
        const int i = m_region[k];
        --m_unconnectedInColumn[m_columnOf[i]];
        m_unconnectedOnBorder -= m_onBorder[i];
    }
}

void MapGeneratorDungeon::JoinMainRegion(int x, int y) {
    CountJoined(FloodUnconnected((x + 1) * (m_height + 2) + y + 1, 1));
}

std::pair<int, int> MapGeneratorDungeon::NthUnconnected(int** grid, int n) const {
    int x = 0;
    while (n >= m_unconnectedInColumn[x]) n -= m_unconnectedInColumn[x++];
    int y = 0;
    for (;; ++y)
        if (grid[x][y] == 0 && n-- == 0) break;
    return {x, y};
}

void MapGeneratorDungeon::ConnectAllRooms(bool tunnel, int maxLeft) {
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
        const int* types = m_map->GetTypeColumn(x);
        int inColumn = 0;
        for (int y = 0; y < m_height; ++y) {
            column[y] = m_map->IsCollidingType(types[y]) ? 2 : 0;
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
            CheckTiles(grid, x, y, tunnel);
            misses = 0;
        }
        const int count = m_unconnected;
        // Border tiles are never dug from, so a rest that lies wholly on the
        // border can never be joined; it is walled up like a small rest.
        const bool done = count <= maxLeft || m_unconnectedOnBorder == count || stalled >= kConnectionStallPasses;
        if (done) {
            for (int tx = 0; tx < m_width; ++tx) {
                const int* column = grid[tx];
                int* types = m_map->GetTypeColumn(tx);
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

void MapGeneratorDungeon::CheckTiles(int** grid, int x, int y, bool tunnel) {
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
            m_map->SetTileToType(cx, cy, 1);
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
    m_map->SetTileToType(cx, cy, 1);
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

void MapGeneratorDungeon::NumberRooms() {
    if (m_width <= 0 || m_height <= 0) return;
    // Numbering grid: 1 collides, 0 free floor, 2 held back, 3+ room labels;
    // framed by a colliding tile on every side so that no look-up needs a
    // bounds test. Tile (x, y) lies at (x + 1) * ph + y + 1.
    const int ph = m_height + 2;
    IntGrid numbering(m_width + 2, ph, 1);
    int** columns = numbering.Get();
    int* grid = numbering.Values().data();
    const std::size_t size = numbering.Values().size();
    for (int x = 0; x < m_width; ++x) {
        const int* types = m_map->GetTypeColumn(x);
        int* column = columns[x + 1] + 1;
        for (int y = 0; y < m_height; ++y) column[y] = m_map->IsCollidingType(types[y]) ? 1 : 0;
    }
    // Distance of each tile to the nearest colliding tile, the frame counting,
    // in steps of a king: a tile is held back at k when its square of
    // radius k reaches a colliding tile or the outside, so when this is <= k.
    std::vector<int>& distance = m_distance;
    distance.assign(size, 0);
    for (int i = ph + 1; i < static_cast<int>(size) - ph - 1; ++i) {
        if (grid[i] == 1) continue;
        distance[i] = 1 + std::min(std::min(distance[i - ph - 1], distance[i - ph]),
                                   std::min(distance[i - ph + 1], distance[i - 1]));
    }
    for (int i = static_cast<int>(size) - ph - 2; i > ph; --i) {
        if (grid[i] == 1) continue;
        distance[i] = std::min(distance[i], 1 + std::min(std::min(distance[i + ph + 1], distance[i + ph]),
                                                         std::min(distance[i + ph - 1], distance[i + 1])));
    }
    // The label a free tile takes from its 3 x 3 square: the majority of the
    // first two labels met, a tie going to the second; 0 when none.
    auto labelFromSquare = [&](int i) {
        int a = 0, countA = 0, b = 0, countB = 0;
        for (int column = i - ph - 1; column <= i + ph - 1; column += ph) {
            for (int t = column; t <= column + 2; ++t) {
                const int v = grid[t];
                if (v <= 2) continue;
                if (a == 0 || v == a) {
                    a = v;
                    ++countA;
                } else if (b == 0 || v == b) {
                    b = v;
                    ++countB;
                }
            }
        }
        if (a == 0) return 0;
        return countA > countB ? a : b;
    };

    int nextLabel = 3;
    std::vector<int>& free = m_free;
    std::vector<int>& candidates = m_candidates;
    std::vector<std::pair<int, int>>& decided = m_decided;
    std::vector<int>& offered = m_offered;
    offered.assign(size, 0);
    int pass = 0;
    // The tiles still free, in column order; a tile once labelled never
    // turns free again, so each round only walks what is left.
    std::vector<int>& left = m_left;
    std::vector<int>& held = m_held;
    // The lists are split without a branch per tile: every tile is written
    // to each list and counted in the one it belongs to.
    left.resize(static_cast<std::size_t>(m_width) * m_height);
    std::size_t remaining = 0;
    for (int x = 0; x < m_width; ++x) {
        const int first = (x + 1) * ph + 1;
        for (int i = first; i < first + m_height; ++i) {
            left[remaining] = i;
            remaining += grid[i] == 0;
        }
    }
    left.resize(remaining);
    for (int k = 5; k >= 0; --k) {
        // Every tile left is free here: those held back last round are
        // free again, and the first round starts from all free tiles.
        free.resize(left.size());
        held.resize(left.size());
        std::size_t freeCount = 0, heldCount = 0;
        for (int i : left) {
            const bool hold = k > 0 && distance[i] <= k;
            free[freeCount] = i;
            held[heldCount] = i;
            freeCount += !hold;
            heldCount += hold;
            grid[i] = hold ? 2 : 0;
        }
        free.resize(freeCount);
        held.resize(heldCount);
        // Grow: every pass decides from the grid as it was when the pass
        // began, then writes its decisions. A tile none of whose neighbours
        // changed would decide as before, so later passes look only at the
        // free tiles around those just decided.
        candidates = free;
        while (true) {
            decided.clear();
            for (int i : candidates) {
                const int label = labelFromSquare(i);
                if (label) decided.emplace_back(i, label);
            }
            if (decided.empty()) break;
            for (const auto& [i, label] : decided) grid[i] = label;
            ++pass;
            candidates.clear();
            for (const auto& [i, label] : decided)
                for (int column = i - ph - 1; column <= i + ph - 1; column += ph)
                    for (int t = column; t <= column + 2; ++t)
                        if (grid[t] == 0 && offered[t] != pass) {
                            offered[t] = pass;
                            candidates.push_back(t);
                        }
        }
        // New rooms where no room reaches, walking the free tiles left in
        // column order; no tile turns back to 0 here, so this finds each
        // first free tile.
        for (int i : free) {
            if (grid[i] != 0) continue;
            const int label = labelFromSquare(i);
            if (label) {
                grid[i] = label;
            } else {
                m_numberingUtil.SetTilesToChecked(columns, i / ph, i % ph, 0, nextLabel, false);
                ++nextLabel;
            }
        }
        for (int i : held) grid[i] = 0;
        // What is still free is what was held back; the order stays that of
        // the columns.
        left.swap(held);
    }
    // Labels 3 and up are rooms 1 and up.
    m_map->SetRoomNumbers(grid + ph + 1, static_cast<std::size_t>(ph), 3);
    for (int x = 0; x < m_width; ++x) {
        const int* column = columns[x + 1] + 1;
        const int* next = columns[x + 2] + 1;
        for (int y = 0; y < m_height; ++y) {
            const int l = column[y];
            if (l <= 2) continue;
            // The frame reads 1, so the last column and row need no test.
            if (next[y] > 2 && next[y] != l) m_map->RoomsAreAdjacent(l - 2, next[y] - 2);
            if (column[y + 1] > 2 && column[y + 1] != l) m_map->RoomsAreAdjacent(l - 2, column[y + 1] - 2);
        }
    }
}

void MapGeneratorDungeon::PlaceStartingAndEndPosition() {
    auto& rooms = m_map->GetAllRooms();
    if (rooms.empty()) throw GenericException("No rooms on this map to place starting or end position!");
    MapRoom* startRoom = nullptr;
    MapRoom* endRoom = nullptr;
    if (rooms.size() == 1) {
        startRoom = endRoom = &rooms.begin()->second;
    } else {
        std::vector<MapRoom*> all, deadEnds;
        for (auto& [nr, room] : rooms) {
            all.push_back(&room);
            if (room.GetNumberOfAdjacentRooms() == 1) deadEnds.push_back(&room);
        }
        const std::vector<MapRoom*>& pool = deadEnds.size() > 1 ? deadEnds : all;
        const int n = static_cast<int>(pool.size());
        const int i = CRandom::Rand() % n;
        int j = CRandom::Rand() % (n - 1);
        if (j >= i) ++j;
        startRoom = pool[i];
        endRoom = pool[j];
    }
    if (!startRoom) throw GenericException("No starting position found!");
    if (!endRoom) throw GenericException("No end position found!");

    const std::pair<int, int> start = startRoom->GetRandomPosition();
    if (m_map->DoesCollide(start.first, start.second)) throw GenericException("Invalid starting position found!");
    m_map->SetStart(start.first, start.second, m_map->GetRoomNr(start.first, start.second));
    m_map->SetTileToType(start.first, start.second, 4);

    std::pair<int, int> end = endRoom->GetRandomPosition();
    // Stairs up and down on one tile would leave the level without a way
    // down: draw again in the room while it has another tile.
    if (end == start && endRoom->GetPositions().size() > 1) {
        for (int attempt = 0; end == start; ++attempt) {
            if (attempt >= kPositionTries) {
                end = endRoom->GetPositions()[endRoom->GetPositions()[0] == start ? 1 : 0];
                break;
            }
            end = endRoom->GetRandomPosition();
        }
    }
    if (m_map->DoesCollide(end.first, end.second)) throw GenericException("Invalid end position found!");
    m_map->SetEnd(end.first, end.second, m_map->GetRoomNr(end.first, end.second));
    m_map->SetTileToType(end.first, end.second, 4);
}

bool MapGeneratorDungeon::HasFreeTile(const MapRoom& room) const {
    for (const auto& p : room.GetPositions())
        if (!m_map->DoesCollide(p.first, p.second)) return true;
    return false;
}

const std::pair<int, int>& MapGeneratorDungeon::GetFreePosition(bool deadEndOnly) {
    m_fallbackPosition = {m_map->GetStartX(), m_map->GetStartY()};
    auto& rooms = m_map->GetAllRooms();
    if (rooms.empty()) return m_fallbackPosition;
    std::vector<MapRoom*> all, deadEnds;
    for (auto& [nr, room] : rooms) {
        all.push_back(&room);
        if (room.GetNumberOfAdjacentRooms() == 1) deadEnds.push_back(&room);
    }
    int n = static_cast<int>(all.size());
    if (deadEndOnly && !deadEnds.empty()) n = static_cast<int>(deadEnds.size());
    const int k = CRandom::Rand() % n;
    const bool fromDeadEnds = deadEndOnly && !deadEnds.empty() && deadEnds.size() != all.size();
    const std::vector<MapRoom*>& candidates = fromDeadEnds ? deadEnds : all;

    MapRoom* room = nullptr;
    for (std::size_t i = 0; i < candidates.size() && !room; ++i) {
        MapRoom* candidate = candidates[(k + i) % candidates.size()];
        if (HasFreeTile(*candidate)) room = candidate;
    }
    for (std::size_t i = 0; i < all.size() && !room; ++i)
        if (HasFreeTile(*all[i])) room = all[i];
    if (!room) return m_fallbackPosition;

    for (int attempt = 0; attempt < kPositionTries; ++attempt) {
        std::pair<int, int>& position = room->GetRandomPosition();
        if (!m_map->DoesCollide(position.first, position.second)) return position;
    }
    for (const auto& position : room->GetPositions())
        if (!m_map->DoesCollide(position.first, position.second)) return position;
    return m_fallbackPosition;
}
