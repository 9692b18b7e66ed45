#pragma once
// A fill dresses a generated map: it turns tile types into tile-set cells in
// the map's quarter layers (autotiled ground, wall faces, wall tops) and
// scatters items from weighted lists. Only the decoration pass and
// PlaceItemAt draw from CRandom; those draws are part of what rebuilds a
// saved level. Layer numbers passed as -1 are layers a pass does not use.
#include <cstdint>
#include <vector>

#include "core/SaveArchiveFwd.h"
#include "map/MapGeneratorUtil.h"

class Map;

// One entry of an item list: a cell, its weight, the tile type it needs and
// the type it leaves, and where its cells go (ItemSize, for layers A, B, C).
class FillItem {
public:
    enum Type { Blocking = 0, Passable = 1, OnWall = 2 };
    // 0 tile in A; 1 tile in B; 2 tile in A, cell above (id - 32) on the tile
    // above in B; 3 tile in C; 4 tile in A, cell above on the tile above in C;
    // 5 cell above on the tile in C and id on the tile below in C.
    enum ItemSize { SizeA = 0, SizeB = 1, SizeAB = 2, SizeC = 3, SizeAC = 4, SizeCC = 5 };
    // n = colliding tiles in the 3 x 3 square, outside counting.
    enum PlacingRestriction { OpenOrWalled = 0, Anywhere = 1, NearWalls = 2 };

    FillItem() = default;
    FillItem(int tileId, int chance, int onType, int newType, FillItem::Type type, FillItem::ItemSize size,
             FillItem::PlacingRestriction restriction)
        : m_tileId(tileId), m_chance(chance), m_newType(newType), m_onType(onType), m_size(size), m_type(type),
          m_restriction(restriction) {}
    virtual ~FillItem() = default;

    bool CanInsertAt(Map* map, int x, int y, int a, int b, int c) const;
    void Insert(Map* map, int x, int y, int a, int b, int c) const;
    int GetChance() const { return m_chance; }
    FillItem::Type GetType() const { return m_type; }
    int GetTileId() const { return m_tileId; }
    int GetNewType() const { return m_newType; }
    int GetOnType() const { return m_onType; }
    FillItem::ItemSize GetSize() const { return m_size; }
    FillItem::PlacingRestriction GetRestriction() const { return m_restriction; }

    // Saved as seven int32: tile id, chance, type left, type needed, size,
    // type, restriction (not the constructor's order). Loading refuses values
    // outside their ranges.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

private:
    int m_tileId = 0;
    int m_chance = 0;
    int m_newType = 0;
    int m_onType = 0;
    ItemSize m_size = SizeA;
    Type m_type = Blocking;
    PlacingRestriction m_restriction = OpenOrWalled;
};

class MapFill {
public:
    enum ToFillLayer { Base = 0, WallFaces = 1, WallTops = 2, Items = 3, WallsBelow = 4 };
    enum FillType { Plain = 0, Autotile = 1 };

    MapFill() = default;
    virtual ~MapFill() = default;

    void SetMap(Map* map);
    virtual void FillLayer(MapFill::ToFillLayer pass, int a, int b, int c) = 0;

    void FillLayerByTiles(int type, int layer, int base, MapFill::FillType mode);
    void FillLayerWallByTiles(int type, int firstLayer, int otherLayer, int base, int count, int start);
    void FillLayerWallAbove(int type, int layer, int base, int start);
    void FillLayerWallBelow(int type, int layer, int base, int count, int start);
    void FillWithItems(int a, int b, int c, int list, int count);
    bool PlaceItemAt(int a, int b, int c, int list, int x, int y, bool check);
    bool CanBlockBeFilled(int x, int y) const;

    // The item lists are saved with the fill and restored as they were.
    const std::vector<std::vector<FillItem>>& GetItemLists() const { return m_itemLists; }
    void SetItemLists(std::vector<std::vector<FillItem>> lists) { m_itemLists = std::move(lists); }

    // The item lists; loading wants exactly as many lists as the fill's own
    // constructor makes.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

protected:
    // One draw; the row whose running sum of chances first reaches r mod the
    // sum (null for an empty or weightless list, after the draw).
    const FillItem* ChooseItem(int list);
    // The autotiled quarters of the tiles of a type, each tile drawn from the
    // tile start rows below it (rows below the map read belowType).
    void FillAutotiled(int type, int layer, int base, int start, int belowType);
    // m_faces: the wall faces of a type, looking toward -1 (above) or 1.
    void MarkFaces(int type, int toward);

    int m_outsideType = 0;
    Map* m_map = nullptr;
    std::vector<std::vector<FillItem>> m_itemLists;
    int m_width = 0;
    int m_height = 0;
    int m_maxTries = 50;
    MapGeneratorUtil m_util;
    // Scratch: the tile types framed by the outside type.
    std::vector<int> m_framed;
    std::vector<unsigned char> m_faces;
};
