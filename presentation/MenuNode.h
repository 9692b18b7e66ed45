#pragma once
// The one menu widget of the game. (Minimal until the menu work lands: a node
// of a given width.)
#include "presentation/Node.h"

class MenuNode : public Node {
public:
    explicit MenuNode(int width) : m_width(width) {}
    ~MenuNode() override = default;
    int GetWidth() const { return m_width; }

private:
    int m_width;
};
