#pragma once
// The village's way into a dungeon: standing on it with the accept key starts
// a new dungeon (the first of a run has two levels, every later one three and
// the number after the one cleared last) and goes down to its first level.
#include "map/MapEventTile.h"

class MapEventDungeonEntrance : public MapEventTile {
public:
    MapEventDungeonEntrance() = default;
    MapEventDungeonEntrance(int x, int y) : MapEventTile(true, x, y, true) {}
    ~MapEventDungeonEntrance() override = default;

    // Saved as [MapEventTile] alone.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);
    void Activate() override;
};
