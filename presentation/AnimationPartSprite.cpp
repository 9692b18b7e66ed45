/*
 * Builds a sprite over the catalogue's texture, hands it to a drawable node that owns it, and
 * keeps its local bounds.
 */
#include "presentation/AnimationPartSprite.h"

#include "presentation/DrawableNode.h"

AnimationPartSprite::AnimationPartSprite(TextureList::TextureFiles file) : m_file(file) {
    m_sprite = new sf::Sprite(*TextureList::getTexture(file));
    m_node = new DrawableNode(m_sprite);
    m_bounds = m_sprite->getLocalBounds();
}
