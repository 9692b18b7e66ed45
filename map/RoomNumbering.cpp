#include "map/RoomNumbering.h"

#include <algorithm>

#include "map/Map.h"
#include "map/MapGeneratorUtil.h"

void RoomNumbering::Number(Map& map, MapGeneratorUtil& util) {
    const int width = static_cast<int>(map.GetWidth()), height = static_cast<int>(map.GetHeight());
    if (width <= 0 || height <= 0) return;
    // Numbering grid: 1 collides, 0 free floor, 2 held back, 3+ room labels;
    // framed by a colliding tile on every side so that no look-up needs a
    // bounds test. Tile (x, y) lies at (x + 1) * ph + y + 1.
    const int ph = height + 2;
    IntGrid numbering(width + 2, ph, 1);
    int** columns = numbering.Get();
    int* grid = numbering.Values().data();
    const std::size_t size = numbering.Values().size();
    for (int x = 0; x < width; ++x) {
        const int* types = map.GetTypeColumn(x);
        int* column = columns[x + 1] + 1;
        for (int y = 0; y < height; ++y) column[y] = map.IsCollidingType(types[y]) ? 1 : 0;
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
    left.resize(static_cast<std::size_t>(width) * height);
    std::size_t remaining = 0;
    for (int x = 0; x < width; ++x) {
        const int first = (x + 1) * ph + 1;
        for (int i = first; i < first + height; ++i) {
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
                util.SetTilesToChecked(columns, i / ph, i % ph, 0, nextLabel, false);
                ++nextLabel;
            }
        }
        for (int i : held) grid[i] = 0;
        // What is still free is what was held back; the order stays that of
        // the columns.
        left.swap(held);
    }
    // Labels 3 and up are rooms 1 and up.
    map.SetRoomNumbers(grid + ph + 1, static_cast<std::size_t>(ph), 3);
    for (int x = 0; x < width; ++x) {
        const int* column = columns[x + 1] + 1;
        const int* next = columns[x + 2] + 1;
        for (int y = 0; y < height; ++y) {
            const int l = column[y];
            if (l <= 2) continue;
            // The frame reads 1, so the last column and row need no test.
            if (next[y] > 2 && next[y] != l) map.RoomsAreAdjacent(l - 2, next[y] - 2);
            if (column[y + 1] > 2 && column[y + 1] != l) map.RoomsAreAdjacent(l - 2, column[y + 1] - 2);
        }
    }
}
