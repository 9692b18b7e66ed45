/*
 * The node deletes its drawable with itself, and draws it, when there is one, under the combined
 * transform.
 */
#include "presentation/DrawableNode.h"

#include <SFML/Graphics/RenderStates.hpp>

DrawableNode::~DrawableNode() { delete m_drawable; }

void DrawableNode::onDraw(sf::RenderTarget& target, const sf::Transform& combined) const {
    if (m_drawable) target.draw(*m_drawable, sf::RenderStates(combined));
}
