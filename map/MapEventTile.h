#pragma once
// A map event that occupies one tile and reacts either while the hero stands
// on it (walk on) or while the hero faces it from the next tile. The base of
// stairs, chests, the dungeon entrance, heroes who may join and shops.
#include <SFML/Graphics/Rect.hpp>

#include "map/MapEvent.h"

class MapEventTile : public MapEvent {
public:
    MapEventTile() = default;
    MapEventTile(bool needsButton, int x, int y, bool walkOn);
    ~MapEventTile() override = default;

    // Moves the box one tile the hero's way unless walk on, then asks for an
    // overlap of positive length on both axes; touching edges do not count.
    bool ActivateAt(sf::Rect<float> heroBox, Enums::Direction facing, float seconds) override;

    sf::Rect<float> GetPosition() const { return m_area; }
    int GetTileX() const;
    int GetTileY() const;
    bool IsWalkOn() const { return m_walkOn; }

    // Both rectangles overlap by a positive length on both axes.
    static bool Overlaps(const sf::Rect<float>& a, const sf::Rect<float>& b);

    // [MapEvent], the tile as a pixel rectangle, walk on. Loading wants a
    // tile-sized area on a map the game makes.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

protected:
    sf::Rect<float> m_area;
    bool m_walkOn = false;
};
