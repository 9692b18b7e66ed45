#pragma once
// Plain rectangles and their outlines as quads of one vertex list, so that a
// node hands the driver one untextured draw instead of one shape (and one
// fill, drawn even when clear) per rectangle. The pixels are those of an
// sf::RectangleShape with the same fill, outline colour and thickness: the
// outline is the band of that width outside the rectangle, drawn as four
// quads that do not overlap.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <vector>

namespace flat {

inline void AddRect(std::vector<sf::Vertex>& quads, const sf::FloatRect& r, sf::Color colour) {
    if (r.width <= 0.f || r.height <= 0.f) return;
    quads.emplace_back(sf::Vector2f(r.left, r.top), colour);
    quads.emplace_back(sf::Vector2f(r.left + r.width, r.top), colour);
    quads.emplace_back(sf::Vector2f(r.left + r.width, r.top + r.height), colour);
    quads.emplace_back(sf::Vector2f(r.left, r.top + r.height), colour);
}

// The band of the given thickness just outside r.
inline void AddOutline(std::vector<sf::Vertex>& quads, const sf::FloatRect& r, float thickness, sf::Color colour) {
    const float t = thickness;
    AddRect(quads, {r.left - t, r.top - t, r.width + 2.f * t, t}, colour);
    AddRect(quads, {r.left - t, r.top + r.height, r.width + 2.f * t, t}, colour);
    AddRect(quads, {r.left - t, r.top, t, r.height}, colour);
    AddRect(quads, {r.left + r.width, r.top, t, r.height}, colour);
}

}  // namespace flat
