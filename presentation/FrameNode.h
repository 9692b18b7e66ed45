#pragma once
// A thin frame around a rectangle of the given size that starts at the
// node's origin: a dark line just outside the rectangle and a light one
// outside that, so it reads on dark and on light ground. The frame never
// covers the rectangle itself; it has no children of its own.
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

#include "presentation/Node.h"

class FrameNode : public Node {
public:
    explicit FrameNode(sf::Vector2f size);

    void onDraw(sf::RenderTarget& target, const sf::Transform& combined) const override;
    // The framed rectangle with both lines.
    sf::Rect<float> getBoundingBox() const override;

private:
    sf::Vector2f m_size;
    std::vector<sf::Vertex> m_lines;  // both lines, one draw
};
