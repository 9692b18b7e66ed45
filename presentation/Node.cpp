/*
 * Implements the node tree: drawing under composed transforms, timed moves advanced on each tick,
 * and parent links kept in step by addChild and removeChild.
 */
#include "presentation/Node.h"

#include <algorithm>

Node::~Node() {
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        Node* child = m_children[i];
        // The link is cleared before the delete, so the child no longer points at this node while
        // both are being destroyed.
        child->m_parent = nullptr;
        delete child;
    }
    m_children.clear();
}

void Node::draw(sf::RenderTarget& target, const sf::Transform& parentTransform) const {
    if (!m_visible) return;
    const sf::Transform combined = parentTransform * m_transform;
    onDraw(target, combined);
    for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->draw(target, combined);
}

void Node::Tick(float seconds) {
    for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->Tick(seconds);
    // With 0.5 s left and a 0.1 s tick, the node covers a fifth of the remaining gap and 0.4 s
    // remain. The next tick covers a quarter of what is left, so the steps stay even. A tick
    // longer than the rest snaps straight to the target.
    if (m_moveTime > 0.f) {
        if (seconds > m_moveTime) {
            setPosition(m_targetX, m_targetY);
        } else {
            interpolatePosition(m_targetX, m_targetY, seconds / m_moveTime);
            m_moveTime -= seconds;
        }
    }
}

sf::Transform Node::getGlobalTransform() const {
    // Composes from the root down, so the parent's transform is applied outside this node's local
    // one.
    return m_parent ? m_parent->getGlobalTransform() * m_transform : m_transform;
}

sf::Rect<float> Node::getGlobalBoundingBox() const { return getGlobalTransform().transformRect(getBoundingBox()); }

void Node::moveNode(float dx, float dy) {
    m_transform.translate(dx, dy);
    m_moveTime = 0.f;
}

void Node::setPosition(float x, float y) {
    // The local transform's image of (0, 0) gives the node's current place, and the gap to (x, y)
    // is the translation.
    const sf::Vector2f origin = m_transform.transformPoint(0.f, 0.f);
    m_transform.translate(x - origin.x, y - origin.y);
    m_targetX = x;
    m_targetY = y;
    m_moveTime = 0.f;
}

void Node::setPosition(float x, float y, float seconds) {
    if (seconds <= 0.f) {
        setPosition(x, y);
        return;
    }
    m_targetX = x;
    m_targetY = y;
    m_moveTime = seconds;
}

void Node::interpolatePosition(float x, float y, float fraction) {
    const sf::Vector2f origin = m_transform.transformPoint(0.f, 0.f);
    m_transform.translate(fraction * (x - origin.x), fraction * (y - origin.y));
}

bool Node::IsSelfOrAncestor(const Node* node) const {
    for (const Node* n = this; n; n = n->m_parent)
        if (n == node) return true;
    return false;
}

// The index is one past the end, and the clamp turns it into the length, so the child is appended.
void Node::addChild(Node* child) { addChild(child, static_cast<int>(m_children.size()) + 1); }

void Node::addChild(Node* child, int index) {
    // Refusing an ancestor keeps the tree free of cycles, which would make draw, Tick and the
    // destructor recurse without end.
    if (!child || IsSelfOrAncestor(child)) return;
    // The length is read after this removal, so re-adding a child to its own parent clamps against
    // the shorter list.
    if (child->m_parent) child->m_parent->removeChild(child);
    const int size = static_cast<int>(m_children.size());
    index = std::clamp(index, 0, size);
    child->m_parent = this;
    m_children.insert(m_children.begin() + index, child);
}

void Node::removeChild(Node* child) {
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    m_children.erase(it);
    child->m_parent = nullptr;
}
