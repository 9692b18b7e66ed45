#pragma once
// Stairs on a dungeon level: standing on them with the accept key goes one
// level down or up through the game controller. They keep no state and stay.
#include "map/MapEventTile.h"

class MapEventStairs : public MapEventTile {
public:
    MapEventStairs() = default;
    MapEventStairs(bool down, int x, int y) : MapEventTile(true, x, y, true), m_down(down) {}
    ~MapEventStairs() override = default;

    void Activate() override;
    bool IsDown() const { return m_down; }

    // [MapEventTile], then whether they lead down.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

protected:
    bool m_down = false;
};
