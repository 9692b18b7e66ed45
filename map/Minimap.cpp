/*
 * Keeps a one-pixel-per-tile image of what the hero has seen and mirrors it into a texture drawn
 * at twice size. Update moves the hero dot and reveals tiles into the image. Only when the minimap
 * is shown does it call Upload, which sends the whole image after RevealAll or else just the
 * rectangle changed since the last upload, so reveals made while hidden wait for it.
 */
#include "map/Minimap.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <algorithm>
#include <cmath>

#include "map/Map.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"
#include "presentation/DrawableNode.h"
#include "presentation/FrameNode.h"
#include "presentation/TextureList.h"

Minimap::Minimap(Node& parent, unsigned int width, unsigned int height, bool shown) {
    // The image starts transparent, so unrevealed tiles show nothing.
    m_image.create(width, height, sf::Color::Transparent);
    m_texture.loadFromImage(m_image);
    auto* picture = new DrawableNode(new sf::Sprite(m_texture));
    m_node = new Node();
    m_node->setVisibility(shown);
    sf::Transform scale;
    scale.scale(m_scale, m_scale);
    picture->setTransform(scale);
    parent.addChild(m_node);
    m_node->addChild(picture);

    Texture* dotTexture = TextureList::getTexture(TextureList::HeroMinimap);
    sf::Sprite dotSprite(*dotTexture, sf::IntRect(0, 0, 2, 2));
    m_heroDot = new AnimatedNode(&dotSprite, dotTexture->GetNumberAnimationSteps());
    m_heroDot->SetAnimationSpeed(2.f);
    m_node->addChild(m_heroDot);
    // Our own thin frame, outside the picture, so the minimap reads as a map.
    m_node->addChild(new FrameNode(
        sf::Vector2f(static_cast<float>(width) * m_scale, static_cast<float>(height) * m_scale)));
}

bool Minimap::IsShown() const { return m_node->IsVisible(); }

void Minimap::SetShown(bool shown) { m_node->setVisibility(shown); }

void Minimap::Update(const Map& map, sf::FloatRect heroBox, bool wholeMap) {
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    // The tile under the box centre: left 40, width 16 and tile width 32 give (40 + 8) / 32 = 1.5,
    // truncated to column 1; trunc rounds toward zero, so -0.5 gives 0.
    const double fx = std::trunc((heroBox.left + heroBox.width * 0.5f) / tile);
    const double fy = std::trunc((heroBox.top + heroBox.height * 0.5f) / tile);
    // A hero far outside the map (or at a non-finite place) paints nothing.
    const int heroX = std::isfinite(fx) ? static_cast<int>(std::clamp(fx, -1e6, 1e6)) : -1000000;
    const int heroY = std::isfinite(fy) ? static_cast<int>(std::clamp(fy, -1e6, 1e6)) : -1000000;
    // A hidden minimap keeps the dot where it was last placed.
    if (IsShown()) m_heroDot->setPosition(static_cast<float>(heroX) * m_scale, static_cast<float>(heroY) * m_scale);
    // Revealed while hidden, a whole map is shown by the upload below.
    if (!m_fullyRevealed) {
        // Once fully revealed, the map is no longer read, so later tile changes do not reach the
        // image.
        if (wholeMap) RevealAll(map);
        else RevealAround(map, heroX, heroY);
    }
    if (IsShown()) Upload();
}

sf::Color Minimap::ColorOf(int type) const {
    return type >= 0 && static_cast<std::size_t>(type) < m_tileColors.size() ? m_tileColors[type]
                                                                              : sf::Color::Transparent;
}

void Minimap::RevealAll(const Map& map) {
    const int width = static_cast<int>(m_image.getSize().x);
    const int height = static_cast<int>(m_image.getSize().y);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) m_image.setPixel(x, y, ColorOf(map.GetTileType(x, y)));
    m_fullyRevealed = true;
    // Every pixel was rewritten, so Upload sends the whole image rather than a rectangle.
    m_stale = true;
}

void Minimap::RevealAround(const Map& map, int heroX, int heroY) {
    const int width = static_cast<int>(m_image.getSize().x);
    const int height = static_cast<int>(m_image.getSize().y);
    // A square of radius 5 clipped to the image: hero (2, 40) on a 30 x 50 map covers x 0..7 and y
    // 35..45.
    const int x0 = std::max(heroX - m_revealRadius, 0), x1 = std::min(heroX + m_revealRadius, width - 1);
    const int y0 = std::max(heroY - m_revealRadius, 0), y1 = std::min(heroY + m_revealRadius, height - 1);
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            const sf::Color color = ColorOf(map.GetTileType(x, y));
            // Unchanged pixels are skipped, so walking over seen ground leaves m_changed empty and
            // nothing is uploaded.
            if (m_image.getPixel(x, y) == color) continue;
            m_image.setPixel(x, y, color);
            m_changed.left = std::min(m_changed.left, x);
            m_changed.top = std::min(m_changed.top, y);
            // Right and bottom lie one past the pixel: a lone change at (3, 4) gives left 3, right
            // 4, top 4, bottom 5.
            m_changed.right = std::max(m_changed.right, x + 1);
            m_changed.bottom = std::max(m_changed.bottom, y + 1);
        }
    }
}

void Minimap::Upload() {
    const int width = static_cast<int>(m_image.getSize().x);
    const int height = static_cast<int>(m_image.getSize().y);
    if (width > 0 && height > 0) {
        if (m_stale) {
            m_texture.update(m_image);
        } else if (m_changed.left < m_changed.right) {
            const ChangedCells& r = m_changed;
            const int w = r.right - r.left, h = r.bottom - r.top;
            // The rectangle is packed row by row, four bytes a pixel, since image rows lie width
            // pixels apart; a 3 x 2 rectangle takes 24 bytes.
            m_pixels.resize(static_cast<std::size_t>(w) * h * 4u);
            const sf::Uint8* image = m_image.getPixelsPtr();
            for (int y = 0; y < h; ++y)
                std::copy_n(image + (static_cast<std::size_t>(r.top + y) * width + r.left) * 4u,
                            static_cast<std::size_t>(w) * 4u, m_pixels.data() + static_cast<std::size_t>(y) * w * 4u);
            m_texture.update(m_pixels.data(), static_cast<unsigned>(w), static_cast<unsigned>(h),
                             static_cast<unsigned>(r.left), static_cast<unsigned>(r.top));
        }
    }
    m_stale = false;
    m_changed = ChangedCells();
}
