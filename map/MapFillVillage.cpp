/*
 * Sets up the village's nine item lists at construction and maps each pass to a MapFill fill call
 * with fixed village cells. FillBaseLayer paints each tile type in turn, and only the MapFill part
 * is saved.
 */
#include "map/MapFillVillage.h"

#include "core/SaveArchive.h"

namespace {
FillItem MakeItem(int tileId, int chance, int onType, int newType, int type, int size, int restriction) {
    return FillItem(tileId, chance, onType, newType, static_cast<FillItem::Type>(type), static_cast<FillItem::ItemSize>(size),
                    static_cast<FillItem::PlacingRestriction>(restriction));
}
}  // namespace

MapFillVillage::MapFillVillage() {
    // The lists are filled here, so a new village fill can place items at once.
    InitItemChances();
    m_outsideType = 0;
}

void MapFillVillage::InitItemChances() {
    // assign drops any earlier lists, so calling this again rebuilds them rather than appending;
    // list 2 ends up with 12 entries.
    m_itemLists.assign(9, {});
    m_itemLists[0].push_back(MakeItem(560, 20, 1, 1, 2, 4, 0));  // door
    for (int id : {562, 563, 564, 565}) m_itemLists[1].push_back(MakeItem(id, 20, 1, 1, 2, 4, 0));  // windows
    m_itemLists[2].push_back(MakeItem(561, 20, 0, 3, 0, 2, 0));
    for (int id : {592, 593, 594, 595}) m_itemLists[2].push_back(MakeItem(id, 20, 0, 4, 1, 0, 0));
    for (int id : {596, 597}) m_itemLists[2].push_back(MakeItem(id, 20, 0, 3, 0, 0, 0));
    for (int id : {624, 625, 626}) m_itemLists[2].push_back(MakeItem(id, 20, 0, 4, 1, 0, 0));
    for (int id : {627, 628}) m_itemLists[2].push_back(MakeItem(id, 20, 0, 3, 0, 0, 0));
    m_itemLists[3].push_back(MakeItem(897, 1, 0, 5, 1, 0, 0));  // dungeon entrance
    // Sign i goes to list 4 + i with tile 656 + i, so lists 4 to 8 hold tiles 656 to 660.
    for (int i = 0; i < 5; ++i) m_itemLists[4 + i].push_back(MakeItem(656 + i, 20, 1, 1, 2, 3, 0));  // shop signs
}

void MapFillVillage::FillBaseLayer(int layer) {
    FillLayerByTiles(0, layer, 6, Autotile);  // grass
    FillLayerByTiles(2, layer, 1, Autotile);  // streets
    FillLayerByTiles(1, layer, 0, Plain);     // houses
}

void MapFillVillage::FillLayer(MapFill::ToFillLayer pass, int a, int b, int c) {
    switch (pass) {
        case Base: FillBaseLayer(a); break;
        case WallFaces: FillLayerWallByTiles(1, a, b, 260, 3, 1); break;  // house fronts
        // Both row arguments are a here, while the fronts pass gives a and b.
        case WallTops: FillLayerWallByTiles(1, a, a, 264, 2, 4); break;   // roofs
        case Items: FillWithItems(a, b, c, 2, m_width * m_height / 20); break;
        case WallsBelow: FillLayerWallBelow(1, a, 268, 2, 1); break;
    }
}

void MapFillVillage::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapFill>(this));
}

void MapFillVillage::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapFill>(this));
}
