#pragma once
// The fill of the village: grass, streets and houses, house fronts and
// roofs, and nine item lists: 0 door, 1 windows, 2 decorations on grass,
// 3 the dungeon entrance, 4 to 8 the shop signs (shop kinds 0 to 4).
#include "map/MapFill.h"

class MapFillVillage : public MapFill {
public:
    MapFillVillage();
    ~MapFillVillage() override = default;

    void FillLayer(MapFill::ToFillLayer pass, int a, int b, int c) override;
    void InitItemChances();
    void FillBaseLayer(int layer);

    // Saved as the fill record under the class's own name.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);
};
