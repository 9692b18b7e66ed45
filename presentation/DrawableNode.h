#pragma once
// A node that draws one drawable of the graphics library (a sprite, a shape or
// a text) under its combined transform. The node owns the drawable and
// deletes it with itself. Its bounding box is whatever its creator sets with
// setBoundingBox; the drawable's own bounds are not consulted.
#include <SFML/Graphics/Drawable.hpp>

#include "presentation/Node.h"

class DrawableNode : public Node {
public:
    // Takes ownership of the drawable (null draws nothing).
    explicit DrawableNode(sf::Drawable* drawable) : m_drawable(drawable) {}
    ~DrawableNode() override;

    sf::Drawable* GetDrawable() const { return m_drawable; }
    void onDraw(sf::RenderTarget& target, const sf::Transform& combined) const override;

private:
    sf::Drawable* m_drawable;
};
