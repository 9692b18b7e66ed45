/*
 * Builds both one-pixel bands once into a single vertex list and draws them in one call; the
 * bounding box takes in both bands.
 */
#include "presentation/FrameNode.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include "presentation/FlatRects.h"

FrameNode::FrameNode(sf::Vector2f size) : m_size(size) {
    // One pixel each, outwards from the rectangle.
    flat::AddOutline(m_lines, {-1.f, -1.f, size.x + 2.f, size.y + 2.f}, 1.f, sf::Color(214, 190, 140));
    flat::AddOutline(m_lines, {0.f, 0.f, size.x, size.y}, 1.f, sf::Color(20, 16, 24));
}

void FrameNode::onDraw(sf::RenderTarget& target, const sf::Transform& combined) const {
    target.draw(m_lines.data(), m_lines.size(), sf::Quads, sf::RenderStates(combined));
}

sf::Rect<float> FrameNode::getBoundingBox() const {
    return sf::Rect<float>(-2.f, -2.f, m_size.x + 4.f, m_size.y + 4.f);
}
