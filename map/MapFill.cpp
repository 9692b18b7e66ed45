/*
 * Turns a generated map's tile types into tile-set cells and scatters decorations, and SetMap must
 * run before any pass. The ground and wall-top passes share FillAutotiled, which frames the types
 * in m_framed so quarters can be chosen from neighbours without bounds tests. The face passes mark
 * faces in m_faces and write rows of cells from them. ChooseItem picks items by weight, and
 * FillItem and CanBlockBeFilled vet their spots.
 */
#include "map/MapFill.h"

#include <algorithm>


#include "core/CRandom.h"
#include "core/LoadCheck.h"
#include "core/SaveArchive.h"
#include "map/Map.h"
#include "map/TileMap.h"

namespace {
// Colliding tiles in the 3 x 3 square around (x, y), outside counting.
int CollidingAround(const Map* map, int x, int y) {
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (map->DoesCollide(static_cast<unsigned int>(x + dx), static_cast<unsigned int>(y + dy))) ++n;
    return n;
}
}  // namespace

// The start and end tiles are never decorated. Sizes A, B and AB go on to the neighbourhood test,
// while C, AC and CC return from the switch and skip it. With OpenOrWalled, an n of 1 or 2 refuses
// the spot.
bool FillItem::CanInsertAt(Map* map, int x, int y, int a, int b, int c) const {
    if (x == map->GetStartX() && y == map->GetStartY()) return false;
    if (x == map->GetEndX() && y == map->GetEndY()) return false;
    if (map->GetTileType(x, y) != m_onType) return false;
    auto isFree = [&](int tx, int ty, int layer) { return map->GetTileId(tx, ty, layer) == 0; };
    switch (m_size) {
        case SizeA:
            if (!isFree(x, y, a)) return false;
            break;
        case SizeB:
            if (!isFree(x, y, b)) return false;
            break;
        case SizeAB:
            if (!isFree(x, y - 1, b) || !isFree(x, y, a)) return false;
            break;
        case SizeC:
            return isFree(x, y, c);
        case SizeAC:
            if (map->GetTileType(x, y + 1) == m_onType) return false;
            return isFree(x, y, c) && isFree(x, y - 1, c);
        case SizeCC:
            if (map->GetTileType(x, y - 1) == m_onType) return false;
            return isFree(x, y, c) && isFree(x, y + 1, c);
        default:
            return false;
    }
    const int n = CollidingAround(map, x, y);
    switch (m_restriction) {
        case OpenOrWalled: return n == 0 || n > 2;
        case Anywhere: return true;
        case NearWalls: return n > 2;
        default: return false;
    }
}

// Only the tile at (x, y) gets the new type, even for sizes that also write a cell on a
// neighbouring tile.
void FillItem::Insert(Map* map, int x, int y, int a, int b, int c) const {
    const int above = m_tileId - TileMap::GetTileMapWith();
    switch (m_size) {
        case SizeA: map->SetTileId(x, y, m_tileId, a); break;
        case SizeB: map->SetTileId(x, y, m_tileId, b); break;
        case SizeAB:
            map->SetTileId(x, y, m_tileId, a);
            map->SetTileId(x, y - 1, above, b);
            break;
        case SizeC: map->SetTileId(x, y, m_tileId, c); break;
        case SizeAC:
            map->SetTileId(x, y, m_tileId, a);
            map->SetTileId(x, y - 1, above, c);
            break;
        case SizeCC:
            map->SetTileId(x, y, above, c);
            map->SetTileId(x, y + 1, m_tileId, c);
            break;
        default: break;
    }
    map->SetTileToType(x, y, m_newType);
}

// The dimensions are cached here and read by every pass, so a map resized later needs another
// call.
void MapFill::SetMap(Map* map) {
    m_map = map;
    m_width = static_cast<int>(map->GetWidth());
    m_height = static_cast<int>(map->GetHeight());
    m_util.SetSize(m_width, m_height);
}

void MapFill::FillLayerByTiles(int type, int layer, int base, MapFill::FillType mode) {
    if (m_width <= 0 || m_height <= 0) return;
    // Plain writes the single cell base to every tile of the type. Autotile picks each quarter
    // from the neighbours, with rows below the map reading the outside type.
    if (mode == Plain) {
        for (int x = 0; x < m_width; ++x) {
            const int* types = m_map->GetTypeColumn(x);
            for (int y = 0; y < m_height; ++y)
                if (types[y] == type) m_map->SetTileId(x, y, base, layer);
        }
        return;
    }
    FillAutotiled(type, layer, base, 0, m_outsideType);
}

void MapFill::FillAutotiled(int type, int layer, int base, int start, int belowType) {
    // The types framed so that no neighbour needs a bounds test: columns -1
    // to the width, rows low to high; the rows below the map read belowType,
    // the rest of the outside the outside type.
    const int low = std::min(-1, start - 1), high = std::max(m_height, m_height + start);
    const int ph = high - low + 1;
    std::vector<int>& framed = m_framed;
    framed.assign(static_cast<std::size_t>(m_width + 2) * ph, m_outsideType);
    for (int x = -1; x <= m_width; ++x) {
        // The offset -low makes column[y] the row y, for y from low to high.
        int* column = &framed[static_cast<std::size_t>(x + 1) * ph - low];
        if (x >= 0 && x < m_width) std::copy_n(m_map->GetTypeColumn(x), m_height, column);
        for (int y = m_height; y <= high; ++y) column[y] = belowType;
    }
    for (int x = 0; x < m_width; ++x) {
        const int* column = &framed[static_cast<std::size_t>(x + 1) * ph - low];
        const bool left = x > 0, right = x < m_width - 1;
        for (int y = 0; y < m_height; ++y) {
            const int ty = y + start;
            const int* at = column + ty;
            if (*at != type) continue;
            // side: neighbour left or right; vert: above or below; the diagonal
            // counts only inside the map. The cell by (side, vert, diagonal)
            // being of the type: base + 2 unless side, + 1 unless vert, and
            // base + 4 where only the diagonal differs.
            static constexpr int kCell[8] = {3, 1, 2, 4, 3, 1, 2, 0};
            auto quarter = [&](int sx, int vy, bool diagonalInside) {
                // Neighbouring columns are ph ints apart. A quarter whose three neighbours all
                // match reads kCell[7] and gets base itself, and a diagonal outside the map counts
                // as matching.
                const int side = at[sx * ph] == type, vert = at[vy] == type;
                const int diagonal = !diagonalInside || at[sx * ph + vy] == type;
                return base + kCell[side | vert << 1 | diagonal << 2];
            };
            const bool up = ty > 0, down = ty < m_height - 1;
            m_map->SetTileId(x, y, quarter(-1, -1, left && up), quarter(1, -1, right && up), quarter(-1, 1, left && down),
                             quarter(1, 1, right && down), layer);
        }
    }
}

void MapFill::MarkFaces(int type, int toward) {
    // A face: a tile not of the type whose neighbour toward (-1 above, 1
    // below) is; outside the map counts as type 0, whatever the outside type.
    // Framed by a column either side, where no face can be.
    const int h = m_height;
    std::vector<unsigned char>& faces = m_faces;
    // Column x starts at (x + 1) * h, so face[y - h] and face[y + h] read the side neighbours, and
    // the blank outer columns give edge tiles no neighbour face.
    faces.assign(static_cast<std::size_t>(m_width + 2) * h, 0);
    for (int x = 0; x < m_width; ++x) {
        const int* types = m_map->GetTypeColumn(x);
        unsigned char* column = &faces[static_cast<std::size_t>(x + 1) * h];
        for (int y = 0; y < h; ++y) {
            const int ny = y + toward;
            const int neighbour = ny < 0 || ny >= h ? 0 : types[ny];
            column[y] = types[y] != type && neighbour == type;
        }
    }
}

// Each face gets count rows of wall written upward, the first of them start rows above the face. A
// row above the map stops the stack.
void MapFill::FillLayerWallByTiles(int type, int firstLayer, int otherLayer, int base, int count, int start) {
    if (m_width <= 0 || m_height <= 0) return;
    MarkFaces(type, -1);
    const int h = m_height;
    for (int x = 0; x < m_width; ++x) {
        const unsigned char* face = &m_faces[static_cast<std::size_t>(x + 1) * h];
        for (int y = 0; y < h; ++y) {
            if (!face[y]) continue;
            // A side with a neighbouring face takes cell + 0 for its quarters, otherwise cell + 1.
            // So a face between two faces gets base on all four quarters, and a lone face gets
            // base + 1.
            const int left = face[y - h] ? 0 : 1;
            const int right = face[y + h] ? 0 : 1;
            for (int i = 0; i < count; ++i) {
                const int row = y - start - i;
                if (row < 0) break;
                const int cell = i == 0 ? base : base + 2;
                m_map->SetTileId(x, row, cell + left, cell + right, cell + left, cell + right, i == 0 ? firstLayer : otherLayer);
            }
        }
    }
}

void MapFill::FillLayerWallAbove(int type, int layer, int base, int start) {
    if (m_width <= 0 || m_height <= 0) return;
    // Rows below the map count as type 0.
    FillAutotiled(type, layer, base, start, 0);
}

// Mirrors the face pass for faces whose tile below has the type. Rows go downward starting start
// rows below the face, and rows past the map are skipped. The farthest row, i = count - 1, takes
// base, and the nearer rows take base + 2.
void MapFill::FillLayerWallBelow(int type, int layer, int base, int count, int start) {
    if (m_width <= 0 || m_height <= 0) return;
    MarkFaces(type, 1);
    const int h = m_height;
    for (int x = 0; x < m_width; ++x) {
        const unsigned char* face = &m_faces[static_cast<std::size_t>(x + 1) * h];
        for (int y = 0; y < h; ++y) {
            if (!face[y]) continue;
            const int left = face[y - h] ? 0 : 1;
            const int right = face[y + h] ? 0 : 1;
            for (int i = count - 1; i >= 0; --i) {
                const int row = y + start + i;
                if (row >= m_height) continue;
                const int cell = i == count - 1 ? base : base + 2;
                m_map->SetTileId(x, row, cell + left, cell + right, cell + left, cell + right, layer);
            }
        }
    }
}

// Chances of 0 or less add nothing. With chances 2 and 3 the sum is 5: a draw of 7 gives r 2,
// which the first running sum reaches, so the first item is chosen. A draw of 8 gives r 3 and the
// second item.
const FillItem* MapFill::ChooseItem(int list) {
    const int draw = CRandom::Rand();
    if (list < 0 || static_cast<std::size_t>(list) >= m_itemLists.size()) return nullptr;
    const std::vector<FillItem>& items = m_itemLists[list];
    long long sum = 0;
    for (const FillItem& item : items) sum += item.GetChance() > 0 ? item.GetChance() : 0;
    if (sum <= 0) return nullptr;
    const long long r = draw % sum;
    long long running = 0;
    for (const FillItem& item : items) {
        running += item.GetChance() > 0 ? item.GetChance() : 0;
        if (running >= r) return &item;
    }
    return &items.back();
}

// Each item costs one choice draw plus two draws per tried spot. The loop stops at the first spot
// CanInsertAt accepts, whether or not the item is then placed.
void MapFill::FillWithItems(int a, int b, int c, int list, int count) {
    if (m_width <= 0 || m_height <= 0) return;
    for (int i = 0; i < count; ++i) {
        const FillItem* item = ChooseItem(list);
        if (!item) continue;
        for (int attempt = 1; attempt <= m_maxTries; ++attempt) {
            const int x = CRandom::Rand() % m_width;
            const int y = CRandom::Rand() % m_height;
            if (!item->CanInsertAt(m_map, x, y, a, b, c)) continue;
            // A spot found only on the last try is given up, as the level's
            // saved decorations were made that way.
            const bool refused = attempt == m_maxTries || (item->GetType() == FillItem::Blocking && !CanBlockBeFilled(x, y));
            if (!refused) item->Insert(m_map, x, y, a, b, c);
            break;
        }
    }
}

// Makes one choice draw and no position draws. With check false, the item is inserted without any
// test.
bool MapFill::PlaceItemAt(int a, int b, int c, int list, int x, int y, bool check) {
    const FillItem* item = ChooseItem(list);
    if (!item) return false;
    if (check && (!item->CanInsertAt(m_map, x, y, a, b, c) ||
                  (item->GetType() == FillItem::Blocking && !CanBlockBeFilled(x, y))))
        return false;
    item->Insert(m_map, x, y, a, b, c);
    return true;
}

// Accepts at once when at most one tile of the 3 x 3 square collides. Otherwise it refuses when
// two free neighbours meet at a solid corner, or when left and right are both free. With above or
// below solid it accepts, and with both free it needs a whole free column on one side.
bool MapFill::CanBlockBeFilled(int x, int y) const {
    auto solid = [&](int dx, int dy) {
        return m_map->DoesCollide(static_cast<unsigned int>(x + dx), static_cast<unsigned int>(y + dy));
    };
    if (CollidingAround(m_map, x, y) <= 1) return true;
    const bool left = !solid(-1, 0), right = !solid(1, 0), above = !solid(0, -1), below = !solid(0, 1);
    if (left && above && solid(-1, -1)) return false;
    if (right && above && solid(1, -1)) return false;
    if (left && below && solid(-1, 1)) return false;
    if (right && below && solid(1, 1)) return false;
    if (left && right) return false;
    if (!above || !below) return true;
    const bool leftColumnFree = !solid(-1, -1) && left && !solid(-1, 1);
    const bool rightColumnFree = !solid(1, -1) && right && !solid(1, 1);
    return leftColumnFree || rightColumnFree;
}

void FillItem::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(static_cast<std::int32_t>(m_tileId), static_cast<std::int32_t>(m_chance), static_cast<std::int32_t>(m_newType),
       static_cast<std::int32_t>(m_onType), static_cast<std::int32_t>(m_size), static_cast<std::int32_t>(m_type),
       static_cast<std::int32_t>(m_restriction));
}

void FillItem::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    // The four ints are checked before any is stored, while Enum reads each of the three enums
    // straight into its member within its enum's range.
    std::int32_t tileId = 0, chance = 0, newType = 0, onType = 0;
    ar(tileId, chance, newType, onType);
    // Cells of the tile set, weights that cannot overflow a list's sum, and
    // tile types of the generators' small range.
    if (tileId < 0 || tileId > 65535 || chance < 0 || chance > 1000000 || newType < 0 || newType > 255 ||
        onType < 0 || onType > 255)
        LoadCheck::Fail("fill item values out of range");
    SaveArchive::Enum(ar, m_size, SizeA, SizeCC);
    SaveArchive::Enum(ar, m_type, Blocking, OnWall);
    SaveArchive::Enum(ar, m_restriction, OpenOrWalled, NearWalls);
    m_tileId = tileId;
    m_chance = chance;
    m_newType = newType;
    m_onType = onType;
}

void MapFill::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(m_itemLists);
}

void MapFill::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    // The lists are read into a local and moved in only after the count and every list's sum pass,
    // and a list's sum must fit in a 32-bit int.
    std::vector<std::vector<FillItem>> lists;
    SaveArchive::Vector(ar, lists);
    if (lists.size() != m_itemLists.size()) LoadCheck::Fail("wrong number of fill item lists");
    for (const auto& list : lists) {
        long long sum = 0;
        for (const FillItem& item : list) sum += item.GetChance();
        if (sum > 2147483647LL) LoadCheck::Fail("fill item chances too large");
    }
    m_itemLists = std::move(lists);
}
