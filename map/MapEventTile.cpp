#include "map/MapEventTile.h"

#include <algorithm>
#include <cmath>

#include "map/TileMap.h"

MapEventTile::MapEventTile(bool needsButton, int x, int y, bool walkOn) : MapEvent(needsButton), m_walkOn(walkOn) {
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    m_area = sf::Rect<float>(tile * static_cast<float>(x), tile * static_cast<float>(y), tile, tile);
}

int MapEventTile::GetTileX() const { return static_cast<int>(std::floor(m_area.left / TileMap::GetTileWidth())); }

int MapEventTile::GetTileY() const { return static_cast<int>(std::floor(m_area.top / TileMap::GetTileWidth())); }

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
