/*
 * Draws an sf::Text as a node and re-wraps it whenever the text, size or width changes. Each trial
 * line is measured by setting it on the text itself.
 */
#include "presentation/TextNode.h"

#include <SFML/Graphics/RenderStates.hpp>

#include "core/Configuration.h"

// The font comes from the Configuration singleton, and the character size starts at 30.
TextNode::TextNode(std::string text) : m_text(sf::String(text), *Configuration::GetInstance()->GetFont(), 30) {}

void TextNode::SetText(std::string text) {
    m_text.setString(sf::String(text));
    UpdateString();
}

void TextNode::SetFontSize(int size) {
    // A negative size becomes 0.
    m_text.setCharacterSize(static_cast<unsigned>(size > 0 ? size : 0));
    UpdateString();
}

void TextNode::SetMaxLength(int pixels) {
    m_maxLength = pixels;
    UpdateString();
}

void TextNode::SetColor(sf::Color color) { m_text.setFillColor(color); }

void TextNode::UpdateString() {
    // A width of 0 turns wrapping off, and a text that already fits keeps its spaces and line
    // breaks unchanged.
    if (m_maxLength == 0) return;
    const float maxLength = static_cast<float>(m_maxLength);
    if (m_text.getLocalBounds().width <= maxLength) return;

    // The measured string is the whole text built so far, so a word wider
    // than the limit pushes every later word onto a line of its own.
    std::string remaining = m_text.getString().toAnsiString();
    std::string result;
    std::string line;
    while (!remaining.empty()) {
        const std::size_t space = remaining.find(' ');
        const std::string word = remaining.substr(0, space);
        // For "aa bb cc", where "aa bb " fits and "aa bb cc " does not, the result becomes "aa bb
        // \ncc " and the next trial line continues from it.
        line += word + " ";
        m_text.setString(sf::String(line));
        if (m_text.getLocalBounds().width <= maxLength) {
            result = line;
        } else {
            result += "\n" + word + " ";
            line = result;
        }
        // When no space is left, the last word is consumed whole and the loop ends.
        remaining.erase(0, space == std::string::npos ? word.size() : word.size() + 1);
    }
    // The trial strings overwrote the text, so the wrapped result has to be set at the end.
    m_text.setString(sf::String(result));
}

void TextNode::onDraw(sf::RenderTarget& target, const sf::Transform& combined) const {
    target.draw(m_text, sf::RenderStates(combined));
}
