/*
 * Runs the two callbacks of one menu option and manages the row node the option owns. A node is
 * taken out of its parent before it is deleted, because deleting a node does not detach it.
 */
#include "presentation/MenuNodeOption.h"

#include "presentation/Node.h"

MenuNodeOption::MenuNodeOption(std::string name, bool available) : m_name(std::move(name)), m_available(available) {}

MenuNodeOption::~MenuNodeOption() {
    if (m_node && m_node->GetParent()) m_node->GetParent()->removeChild(m_node);
    delete m_node;
}

void MenuNodeOption::SetNode(Node* node) {
    // Setting the current node again must not delete the node that is kept.
    if (node == m_node) return;
    if (m_node && m_node->GetParent()) m_node->GetParent()->removeChild(m_node);
    delete m_node;
    m_node = node;
}

void MenuNodeOption::CallFunction() {
    const std::function<void()> function = m_function;
    if (function) function();
}

void MenuNodeOption::CallSelectFunction() {
    const std::function<void()> function = m_selectFunction;
    if (function) function();
}
