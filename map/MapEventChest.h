#pragma once
// A chest on a dungeon level, opened once by facing it with the accept key:
// gold two times in three, else a piece of equipment (rare from the third
// dungeon on), with a message. It stays on the map; opened it gives nothing
// more, and the opened flag is saved with it.
#include "map/MapEventTile.h"

class MapEventChest : public MapEventTile {
public:
    MapEventChest() = default;
    MapEventChest(int x, int y) : MapEventTile(true, x, y, false) {}
    ~MapEventChest() override = default;

    // Saved as [MapEventTile] alone.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);
    void Activate() override;
    bool IsOpened() const { return m_activated; }
};
