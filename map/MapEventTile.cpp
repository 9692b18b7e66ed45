/*
 * Places a one-tile event in pixel space and tests whether the hero's box reaches it. Walk-on
 * tiles test the box where it stands, and the others test it moved one tile in the facing
 * direction. Loading refuses an area that is not one tile inside the map.
 */
#include "map/MapEventTile.h"

#include <algorithm>
#include <cmath>

#include "core/SaveArchive.h"
#include "map/TileMap.h"

// With tile width w, tile (3, 2) becomes the rectangle at (3w, 2w) of size w by w.
MapEventTile::MapEventTile(bool needsButton, int x, int y, bool walkOn) : MapEvent(needsButton), m_walkOn(walkOn) {
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    m_area = sf::Rect<float>(tile * static_cast<float>(x), tile * static_cast<float>(y), tile, tile);
}

int MapEventTile::GetTileX() const { return static_cast<int>(std::floor(m_area.left / TileMap::GetTileWidth())); }

int MapEventTile::GetTileY() const { return static_cast<int>(std::floor(m_area.top / TileMap::GetTileWidth())); }

// Touching edges fail: for boxes spanning 0 to w and w to 2w on x, max(0, w) < min(w, 2w) becomes
// w < w, which is false.
bool MapEventTile::Overlaps(const sf::Rect<float>& a, const sf::Rect<float>& b) {
    return std::max(a.left, b.left) < std::min(a.left + a.width, b.left + b.width) &&
           std::max(a.top, b.top) < std::min(a.top + a.height, b.top + b.height);
}

bool MapEventTile::ActivateAt(sf::Rect<float> heroBox, Enums::Direction facing, float seconds) {
    (void)seconds;
    if (!m_walkOn) {
        const float tile = static_cast<float>(TileMap::GetTileWidth());
        switch (facing) {
            case Enums::Up: heroBox.top -= tile; break;
            case Enums::Right: heroBox.left += tile; break;
            case Enums::Down: heroBox.top += tile; break;
            case Enums::Left: heroBox.left -= tile; break;
        }
    }
    return Overlaps(heroBox, m_area);
}

void MapEventTile::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapEvent>(this));
    ar(m_area.left, m_area.top, m_area.width, m_area.height, m_walkOn);
}

void MapEventTile::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapEvent>(this));
    // The area is read into a local and stored only after every check passes.
    sf::Rect<float> area;
    ar(area.left, area.top, area.width, area.height);
    SaveArchive::Bool(ar, m_walkOn);
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    // The largest map is 100 by 70 tiles.
    if (!std::isfinite(area.left) || !std::isfinite(area.top) || area.left < 0.f || area.top < 0.f ||
        area.left > 100.f * tile || area.top > 70.f * tile || area.width != tile || area.height != tile)
        LoadCheck::Fail("map event area");
    m_area = area;
}
