/*
 * Builds the item tables and runs the tile passes for the three dungeon styles, which differ only
 * in m_style's cells and their decoration rows. InitItemChances rebuilds the four lists through
 * InitLists and then calls the virtual InitBaseItemChances, so wall decorations land at the end of
 * list 2 after the style's own rows. FillLayer turns each pass into a shared MapFill fill call
 * that uses this style's cells. Saving writes only the MapFill part, so m_style comes from the
 * constructor of the class being loaded.
 */
#include "map/MapFillDungeon.h"

#include "core/SaveArchive.h"

namespace {
// Turns the plain ints of the tables into FillItem's enum fields, in the constructor's argument
// order, so the tables can be written as numbers.
FillItem MakeItem(int tileId, int chance, int onType, int newType, int type, int size, int restriction) {
    return FillItem(tileId, chance, onType, newType, static_cast<FillItem::Type>(type), static_cast<FillItem::ItemSize>(size),
                    static_cast<FillItem::PlacingRestriction>(restriction));
}
}  // namespace

MapFillDungeon::MapFillDungeon() {
    m_itemLists.assign(4, {});
    m_outsideType = 0;
}

// This runs after the base constructor, so it replaces the base's default style; the ice
// constructor does the same.
MapFillDungeon2::MapFillDungeon2() { m_style = {11, 268, 293, 2}; }

MapFillIceDungeon::MapFillIceDungeon() { m_style = {16, 272, 293, 3}; }

void MapFillDungeon::InitLists(const std::vector<Row>& decorations) {
    // Reassigning rather than appending lets InitItemChances run again without doubling any entry.
    m_itemLists.assign(4, {});
    m_itemLists[0].push_back(MakeItem(896, 1, 1, 5, 1, 0, 0));  // stairs up
    m_itemLists[1].push_back(MakeItem(897, 1, 1, 5, 1, 0, 0));  // stairs down
    m_itemLists[3].push_back(MakeItem(928, 1, 1, 3, 0, 0, 2));  // chest
    for (const Row& r : decorations)
        m_itemLists[2].push_back(MakeItem(r.tileId, r.chance, r.onType, r.newType, r.type, r.size, r.restriction));
}

void MapFillDungeon::AppendWallDecorations(const std::vector<WallRow>& rows, bool wallsAbove) {
    // Hung on the lowest wall row when walls stand over the figures, on the
    // top wall row when they lie below.
    const int size = wallsAbove ? 4 : 5;
    // Only tile id and chance come from each row; every wall decoration gets on type 0, new type
    // 0, type 2 and restriction 0. This must run after InitLists, which would otherwise wipe list
    // 2.
    for (const WallRow& r : rows) m_itemLists[2].push_back(MakeItem(r.tileId, r.chance, 0, 0, 2, size, 0));
}

void MapFillDungeon::InitItemChances(bool wallsAbove) {
    InitLists({{512, 50, 1, 3, 0, 0, 0},
               {544, 40, 1, 4, 1, 0, 0},
               {576, 50, 1, 3, 0, 0, 0},
               {640, 50, 1, 3, 0, 2, 0},
               {578, 50, 1, 3, 0, 0, 2},
               {579, 50, 1, 3, 0, 0, 2}});
    // This call is virtual: MapFillDungeon2 inherits this version and gets all six wall
    // decorations, while the ice style overrides it and gets two.
    InitBaseItemChances(wallsAbove);
}

void MapFillDungeon::InitBaseItemChances(bool wallsAbove) {
    AppendWallDecorations({{546, 30}, {547, 20}, {548, 5}, {549, 10}, {550, 5}, {551, 5}}, wallsAbove);
}

void MapFillDungeon2::InitItemChances(bool wallsAbove) {
    InitLists({{513, 50, 1, 3, 0, 0, 0},
               {545, 40, 1, 4, 1, 0, 0},
               {577, 50, 1, 3, 0, 0, 0},
               {641, 50, 1, 3, 0, 2, 0},
               {578, 50, 1, 3, 0, 0, 2},
               {579, 50, 1, 3, 0, 0, 2}});
    InitBaseItemChances(wallsAbove);
}

void MapFillIceDungeon::InitItemChances(bool wallsAbove) {
    InitLists({{513, 30, 1, 3, 0, 0, 0},
               {545, 20, 1, 4, 1, 0, 0},
               {520, 50, 1, 3, 0, 0, 0},
               {552, 40, 1, 4, 1, 0, 0},
               {584, 50, 1, 3, 0, 0, 0},
               {648, 50, 1, 3, 0, 2, 0},
               {580, 30, 1, 3, 0, 0, 2},
               {610, 10, 1, 3, 0, 0, 0},
               {581, 20, 1, 3, 0, 0, 0},
               {582, 30, 1, 3, 0, 0, 0},
               {583, 50, 1, 3, 0, 0, 0}});
    InitBaseItemChances(wallsAbove);
}

void MapFillIceDungeon::InitBaseItemChances(bool wallsAbove) { AppendWallDecorations({{546, 30}, {547, 20}}, wallsAbove); }

void MapFillDungeon::FillBaseLayer(int layer) {
    FillLayerByTiles(1, layer, m_style.floor, Autotile);
    FillLayerByTiles(0, layer, 0, Plain);  // walls: cell 0, nothing drawn
}

void MapFillDungeon::FillLayer(MapFill::ToFillLayer pass, int a, int b, int c) {
    switch (pass) {
        case Base: FillBaseLayer(a); break;
        case WallFaces: FillLayerWallByTiles(0, a, b, m_style.faces, 2, 1); break;
        case WallTops: FillLayerWallAbove(0, a, m_style.tops, 2); break;
        // Items asks for one item per twenty tiles, rounded down: a 40 x 30 map has 1200 tiles and
        // gets 60. A pass value that no case matches does nothing.
        case Items: FillWithItems(a, b, c, 2, m_width * m_height / 20); break;
        case WallsBelow: FillLayerWallBelow(0, a, m_style.faces, m_style.rowsBelow, 1); break;
    }
}

void MapFillDungeon::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapFill>(this));
}

void MapFillDungeon::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapFill>(this));
}

void MapFillDungeon2::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    // This goes through MapFillDungeon, which in turn writes MapFill, so the archive keeps the
    // chain of base classes.
    ar(cereal::base_class<MapFillDungeon>(this));
}

void MapFillDungeon2::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapFillDungeon>(this));
}

void MapFillIceDungeon::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapFillDungeon>(this));
}

void MapFillIceDungeon::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapFillDungeon>(this));
}
