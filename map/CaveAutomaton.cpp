#include "map/CaveAutomaton.h"

#include <cstdint>

#include "core/CRandom.h"
#include "map/Map.h"
#include "map/MapGeneratorUtil.h"

void CaveAutomaton::Start(Map& map, float p) {
    const int width = static_cast<int>(map.GetWidth()), height = static_cast<int>(map.GetHeight());
    // The columns lie one after the other, so the draws fill the types in
    // their order.
    if (width <= 0 || height <= 0) return;
    int* types = map.GetTypeColumn(0);
    const int wallBelow = DrawsBelow(p);
    CRandom::RandEach(static_cast<std::uint64_t>(width) * height,
                      [types, wallBelow](std::uint64_t i, int r) { types[i] = r < wallBelow ? 0 : 1; });
}

void CaveAutomaton::Step(Map& map, int high, int low, float p, bool keepWalls) {
    const int width = static_cast<int>(map.GetWidth()), height = static_cast<int>(map.GetHeight());
    if (width <= 0 || height <= 0) return;
    // Collision of the grid before the step, with a one-tile colliding frame
    // for the outside.
    const std::size_t h = static_cast<std::size_t>(height);
    const std::size_t ph = h + 2;
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<unsigned char>& solid = m_solid;
    solid.assign((w + 2) * ph, 1);
    const unsigned char wallCollides = map.IsCollidingType(0), floorCollides = map.IsCollidingType(1);
    for (std::size_t x = 0; x < w; ++x) {
        unsigned char* column = &solid[(x + 1) * ph + 1];
        const int* types = map.GetTypeColumn(static_cast<unsigned int>(x));
        unsigned int highest = 0;
        for (std::size_t y = 0; y < h; ++y) highest |= static_cast<unsigned int>(types[y]);
        if (highest <= 1u) {
            for (std::size_t y = 0; y < h; ++y) column[y] = types[y] == 0 ? wallCollides : floorCollides;
        } else {
            for (std::size_t y = 0; y < h; ++y) {
                const int type = types[y];
                column[y] = type == 0 ? wallCollides : type == 1 ? floorCollides : map.IsCollidingType(type);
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
    int* types = map.GetTypeColumn(0);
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

void CaveAutomaton::Close(Map& map) {
    Step(map, 9, -1, 1.f, false);
    Step(map, 1, -1, 1.f, false);
}
