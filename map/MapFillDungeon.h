#pragma once
// The fills of dungeon levels, one class per tile style: MapFillDungeon
// (style 1), MapFillDungeon2 (style 2) and MapFillIceDungeon (ice, whose
// walls are drawn below the figures). A style is its cell numbers and its
// item tables; the passes are shared. Item lists: 0 stairs up, 1 stairs
// down, 2 decorations (wall decorations appended last), 3 the chest.
#include "map/MapFill.h"

class MapFillDungeon : public MapFill {
public:
    MapFillDungeon();
    ~MapFillDungeon() override = default;

    void FillLayer(MapFill::ToFillLayer pass, int a, int b, int c) override;
    // Fills the four lists afresh, then appends the wall decorations.
    virtual void InitItemChances(bool wallsAbove);
    virtual void InitBaseItemChances(bool wallsAbove);
    virtual void FillBaseLayer(int layer);

    // Saved as the fill record under the class's own name.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

protected:
    // Cells of a style: G floor autotile, F wall faces, T wall tops, N rows
    // of the walls drawn below the floor edge.
    struct Style {
        int floor;
        int faces;
        int tops;
        int rowsBelow;
    };
    // Decoration rows as (tile id, chance, on type, new type, type, size,
    // restriction); wall decorations as (tile id, chance).
    struct Row {
        int tileId, chance, onType, newType, type, size, restriction;
    };
    struct WallRow {
        int tileId, chance;
    };

    void InitLists(const std::vector<Row>& decorations);
    void AppendWallDecorations(const std::vector<WallRow>& rows, bool wallsAbove);

    Style m_style{1, 256, 288, 2};
};

class MapFillDungeon2 : public MapFillDungeon {
public:
    MapFillDungeon2();
    ~MapFillDungeon2() override = default;
    void InitItemChances(bool wallsAbove) override;

    // Saved as the fill record under the class's own name.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);
};

class MapFillIceDungeon : public MapFillDungeon {
public:
    MapFillIceDungeon();
    ~MapFillIceDungeon() override = default;
    void InitItemChances(bool wallsAbove) override;
    void InitBaseItemChances(bool wallsAbove) override;

    // Saved as the fill record under the class's own name.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);
};
