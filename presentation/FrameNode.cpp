#include "presentation/FrameNode.h"

#include <SFML/Graphics/RenderTarget.hpp>

FrameNode::FrameNode(sf::Vector2f size) {
    for (sf::RectangleShape* line : {&m_inner, &m_outer}) {
        line->setSize(size);
        line->setFillColor(sf::Color::Transparent);
    }
    // Outlines grow outwards from the rectangle: one pixel each.
    m_inner.setOutlineThickness(1.f);
    m_inner.setOutlineColor(sf::Color(20, 16, 24));
    m_outer.setPosition(-1.f, -1.f);
    m_outer.setSize(size + sf::Vector2f(2.f, 2.f));
    m_outer.setOutlineThickness(1.f);
    m_outer.setOutlineColor(sf::Color(214, 190, 140));
}

void FrameNode::onDraw(sf::RenderTarget& target, const sf::Transform& combined) const {
    target.draw(m_outer, sf::RenderStates(combined));
    target.draw(m_inner, sf::RenderStates(combined));
}

sf::Rect<float> FrameNode::getBoundingBox() const {
    const sf::Vector2f size = m_inner.getSize();
    return sf::Rect<float>(-2.f, -2.f, size.x + 4.f, size.y + 4.f);
}
