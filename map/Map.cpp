/*
 * Keeps a walkable map as column-major grids. Tile types and room numbers sit at x * height + y,
 * and each image layer holds a block of 16 px quarters with one pointer per quarter column.
 * Collision reads the type grid through a table of colliding types and answers for one tile, for a
 * pixel rectangle or for a line walk between two tiles. Rooms live in a table keyed by number, and
 * SetRoomNr and SetRoomNumbers write the grid and each room's position list together. init sizes
 * new layers from the current width and height, so it belongs after InitSize.
 */
#include "map/Map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "map/TileMap.h"

Map::Map(int width, int height) { InitSize(width, height); }

void Map::InitSize(int width, int height) {
    // Clamping before the cast keeps a negative size from wrapping to a huge unsigned one:
    // InitSize(-5, 3) gives width 0.
    m_width = static_cast<unsigned int>(std::max(width, 0));
    m_height = static_cast<unsigned int>(std::max(height, 0));
    m_tileTypes.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    m_roomNumbers.assign(static_cast<std::size_t>(m_width) * m_height, 0);
}

void Map::init(unsigned int n) {
    m_numberLayers += n;
    for (unsigned int i = 0; i < n; ++i) {
        m_layers.emplace_back();
        Layer& layer = m_layers.back();
        // Each tile has two by two quarters, so a 10 by 5 map gives 200 quarters in 20 columns of
        // 10.
        layer.quarters.assign(static_cast<std::size_t>(m_width) * m_height * 4u, 0);
        layer.columns.resize(2u * m_width);
        // Each column pointer marks the start of a quarter column of 2 * height ints. The pointers
        // stay valid when m_layers grows, because moving a Layer's vectors keeps their buffers.
        for (unsigned int qx = 0; qx < 2u * m_width; ++qx)
            layer.columns[qx] = layer.quarters.data() + static_cast<std::size_t>(qx) * 2u * m_height;
    }
}

void Map::AddCollidingType(int type) {
    // Every type goes into the list, repeats included. The lookup table alone answers for
    // non-negative types, so the list is searched only for negative ones.
    m_collidingTypes.push_back(type);
    if (type < 0) {
        m_hasNegativeColliding = true;
        return;
    }
    // Tile types are small numbers; the table keeps the per-tile test cheap.
    if (static_cast<std::size_t>(type) >= m_collidingLookup.size()) m_collidingLookup.resize(type + 1u, 0);
    m_collidingLookup[type] = 1;
}

bool Map::IsInCollidingList(int type) const {
    return std::find(m_collidingTypes.begin(), m_collidingTypes.end(), type) != m_collidingTypes.end();
}

bool Map::DoesCollide(sf::Rect<float> rect) const {
    const float tile = 32.f;
    const double left = std::floor(rect.left / tile);
    // Right and bottom edges count: a rectangle at left 0 with width 32 reaches tile 1, since
    // floor(32 / 32) = 1.
    const double right = std::floor((rect.left + rect.width) / tile);
    const double top = std::floor(rect.top / tile);
    const double bottom = std::floor((rect.top + rect.height) / tile);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return true;
    // A negative width or height covers no tile, so it does not collide.
    if (right < left || bottom < top) return false;
    // Any tile of the range outside the map collides; checking the range
    // first also keeps huge coordinates from reaching an int conversion.
    if (left < 0 || top < 0 || right >= m_width || bottom >= m_height) return true;
    for (unsigned int x = static_cast<unsigned int>(left); x <= static_cast<unsigned int>(right); ++x)
        for (unsigned int y = static_cast<unsigned int>(top); y <= static_cast<unsigned int>(bottom); ++y)
            if (IsCollidingType(m_tileTypes[Index(x, y)])) return true;
    return false;
}

bool Map::DoesCollide(unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1) const {
    // Unsigned arguments wrap for tiles left of or above the map; the walk
    // runs in signed 64-bit so that such ends still walk and collide.
    long long ax = static_cast<int>(x0), ay = static_cast<int>(y0);
    long long bx = static_cast<int>(x1), by = static_cast<int>(y1);
    const long long dx = std::llabs(ax - bx);
    const long long dy = std::llabs(ay - by);
    const bool mainIsX = dx > dy;
    long long m0 = mainIsX ? ax : ay, s0 = mainIsX ? ay : ax;
    long long m1 = mainIsX ? bx : by, s1 = mainIsX ? by : bx;
    if (m1 < m0) {
        std::swap(m0, m1);
        std::swap(s0, s1);
    }
    const long long mainDistance = m1 - m0;
    const long long sideDistance = std::llabs(s1 - s0);
    const long long sideStep = s1 < s0 ? -1 : 1;
    auto collides = [&](long long m, long long s) {
        const long long x = mainIsX ? m : s;
        const long long y = mainIsX ? s : m;
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return true;
        return DoesCollide(static_cast<unsigned int>(x), static_cast<unsigned int>(y));
    };
    // This is a Bresenham-style error term. From (0, 0) to (4, 2) the error starts at 2; at m = 1
    // it drops to -2, so tile (1, 1) is checked and the error returns to 2, and the walk ends at
    // (4, 2). A side step checks its new tile before the next main step, so the walk never slips
    // diagonally between two walls.
    long long error = mainDistance / 2;
    long long s = s0;
    for (long long m = m0; m <= m1; ++m) {
        if (collides(m, s)) return true;
        error -= sideDistance;
        if (error < 0) {
            s += sideStep;
            error += mainDistance;
            if (collides(m, s)) return true;
        }
    }
    return false;
}

void Map::SetRoomNr(unsigned int x, unsigned int y, int nr) {
    if (x >= m_width || y >= m_height) return;
    m_roomNumbers[Index(x, y)] = nr;
    m_highestRoomNr = std::max(m_highestRoomNr, nr);
    auto it = m_rooms.find(nr);
    if (it == m_rooms.end()) it = m_rooms.emplace(nr, MapRoom(nr)).first;
    it->second.AddPosition(static_cast<int>(x), static_cast<int>(y));
}

void Map::SetRoomNumbers(const int* labels, std::size_t stride, int first) {
    std::vector<int> counts;
    for (unsigned int x = 0; x < m_width; ++x) {
        const int* column = labels + x * stride;
        for (unsigned int y = 0; y < m_height; ++y) {
            // With first = 2, label 2 becomes room 1 and label 5 becomes room 4; labels below
            // first are skipped before nr is used.
            const int nr = column[y] - first + 1;
            if (column[y] < first) continue;
            if (static_cast<std::size_t>(nr) >= counts.size()) counts.resize(nr + 1u, 0);
            ++counts[nr];
        }
    }
    // Pointers into the room table stay valid while other rooms are added, because std::map never
    // moves its nodes.
    std::vector<MapRoom*> rooms(counts.size(), nullptr);
    for (std::size_t nr = 1; nr < counts.size(); ++nr) {
        if (counts[nr] == 0) continue;
        const int number = static_cast<int>(nr);
        m_highestRoomNr = std::max(m_highestRoomNr, number);
        auto it = m_rooms.find(number);
        if (it == m_rooms.end()) it = m_rooms.emplace(number, MapRoom(number)).first;
        rooms[nr] = &it->second;
        rooms[nr]->ReservePositions(static_cast<std::size_t>(counts[nr]));
    }
    for (unsigned int x = 0; x < m_width; ++x) {
        const int* column = labels + x * stride;
        int* numbers = m_roomNumbers.data() + Index(x, 0);
        for (unsigned int y = 0; y < m_height; ++y) {
            if (column[y] < first) continue;
            const int nr = column[y] - first + 1;
            numbers[y] = nr;
            rooms[nr]->AddPosition(static_cast<int>(x), static_cast<int>(y));
        }
    }
}

void Map::RoomsAreAdjacent(int a, int b) {
    auto ra = m_rooms.find(a);
    auto rb = m_rooms.find(b);
    if (ra == m_rooms.end() || rb == m_rooms.end()) return;
    ra->second.IsAdjacentTo(&rb->second);
    rb->second.IsAdjacentTo(&ra->second);
}

void Map::writeToTileMap(TileMap& tileMap, int layer, sf::Color color) {
    if (layer < 0 || static_cast<std::size_t>(layer) >= m_layers.size()) return;
    tileMap.load(m_layers[layer].columns.data(), m_width, m_height, color);
}
