#pragma once
// The part of a drawable's own plane that a target's view shows, for leaving
// out what gives no pixel.
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Transform.hpp>

#include <algorithm>
#include <cmath>

namespace maparea {

struct ViewArea {
    // False where the view cannot be bounded (rotated, or not finite under
    // the transform): then everything is drawn.
    bool bounded = false;
    float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
    // A quarter of a target pixel in the plane's units, for rounding.
    float marginX = 0.f, marginY = 0.f;
};

// The view's rectangle under the inverse of transform (the drawable's own
// plane).
inline ViewArea LocalViewArea(const sf::RenderTarget& target, const sf::Transform& transform) {
    ViewArea area;
    const sf::View& view = target.getView();
    if (view.getRotation() != 0.f) return area;
    const sf::Vector2f half = view.getSize() * 0.5f;
    const sf::Vector2f centre = view.getCenter();
    const sf::Transform toLocal = transform.getInverse();
    area.left = INFINITY;
    area.right = -INFINITY;
    area.top = INFINITY;
    area.bottom = -INFINITY;
    for (const sf::Vector2f& corner :
         {sf::Vector2f(centre.x - half.x, centre.y - half.y), sf::Vector2f(centre.x + half.x, centre.y - half.y),
          sf::Vector2f(centre.x - half.x, centre.y + half.y), sf::Vector2f(centre.x + half.x, centre.y + half.y)}) {
        const sf::Vector2f p = toLocal.transformPoint(corner);
        area.left = std::min(area.left, p.x);
        area.right = std::max(area.right, p.x);
        area.top = std::min(area.top, p.y);
        area.bottom = std::max(area.bottom, p.y);
    }
    if (!std::isfinite(area.left) || !std::isfinite(area.right) || !std::isfinite(area.top) ||
        !std::isfinite(area.bottom))
        return area;
    const sf::IntRect pixels = target.getViewport(view);
    area.marginX = pixels.width > 0 ? 0.25f * (area.right - area.left) / static_cast<float>(pixels.width) : 0.f;
    area.marginY = pixels.height > 0 ? 0.25f * (area.bottom - area.top) / static_cast<float>(pixels.height) : 0.f;
    area.bounded = true;
    return area;
}

// Cells [first, last) of size cell, count of them from 0, that cover a pixel
// centre between from and to. Pixel centres lie half a pixel inside the
// view's edges, so a cell that ends at an edge gives no pixel; the margin
// absorbs rounding in the inverse transform.
inline void CoveredCells(float from, float to, float margin, float cell, unsigned int count, unsigned int& first,
                         unsigned int& last) {
    const float n = static_cast<float>(count);
    first = static_cast<unsigned int>(std::clamp(std::floor((from + margin) / cell), 0.f, n));
    last = static_cast<unsigned int>(std::clamp(std::floor((to - margin) / cell) + 1.f, 0.f, n));
}

}  // namespace maparea
