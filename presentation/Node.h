#pragma once
// The base of everything drawn. A node owns its children (deleted with it)
// and draws itself under its parent's transform, then its children in list
// order, so the last child is on top. A hidden node draws nothing of its
// subtree but still ticks. removeChild never deletes the child; it clears the
// child's parent reference. Deleting a node does not take it out of its
// parent: whoever deletes a node that has a parent removes it first.
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <vector>

class Node {
public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    virtual void draw(sf::RenderTarget& target, const sf::Transform& parentTransform) const;
    virtual bool IsVisible() const { return m_visible; }
    // Ticks the children first, then the node's own timed move.
    virtual void Tick(float seconds);
    virtual sf::Rect<float> getBoundingBox() const { return m_boundingBox; }

    void setVisibility(bool visible) { m_visible = visible; }
    void setBoundingBox(sf::Rect<float> box) { m_boundingBox = box; }
    const sf::Transform& getTransform() const { return m_transform; }
    // Replaces the local transform; a running timed move goes on.
    void setTransform(const sf::Transform& transform) { m_transform = transform; }
    sf::Transform getGlobalTransform() const;
    sf::Rect<float> getGlobalBoundingBox() const;

    // Translates the local transform and cancels a timed move.
    void moveNode(float dx, float dy);
    // Puts the local origin on (x, y) at once and cancels a timed move.
    void setPosition(float x, float y);
    // With seconds above 0, moves to (x, y) over that time from the next tick.
    void setPosition(float x, float y, float seconds);
    void interpolatePosition(float x, float y, float fraction);

    Node* GetParent() const { return m_parent; }
    const std::vector<Node*>& GetChildren() const { return m_children; }
    // Appends the child, first taking it out of its current parent. Adding a
    // node to itself or to one of its descendants is refused.
    void addChild(Node* child);
    // Inserts before position index (clamped to 0..length) after that removal.
    void addChild(Node* child, int index);
    void removeChild(Node* child);

    // Draws the node's own content under the combined transform.
    virtual void onDraw(sf::RenderTarget&, const sf::Transform&) const {}

private:
    bool IsSelfOrAncestor(const Node* node) const;

    sf::Transform m_transform;
    std::vector<Node*> m_children;
    Node* m_parent = nullptr;
    float m_targetX = 0.f;
    float m_targetY = 0.f;
    float m_moveTime = 0.f;
    sf::Rect<float> m_boundingBox{0.f, 0.f, 0.f, 0.f};
    bool m_visible = true;
};
