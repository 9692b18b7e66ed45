#pragma once
// A node that draws a text in the game's one font (character size 30, white
// at first) and can wrap it to a width in pixels. Only spaces separate words;
// every line the wrap makes ends with a space, and wrapping again works on the
// already wrapped text. The bounding box is the text's local bounds.
#include <SFML/Graphics/Text.hpp>
#include <string>

#include "presentation/Node.h"

class TextNode : public Node {
public:
    // Does not wrap: the maximum length starts at 0 (no wrapping).
    explicit TextNode(std::string text);
    ~TextNode() override = default;

    // Replaces the text, then wraps it.
    void SetText(std::string text);
    // Sets the character size, then wraps.
    void SetFontSize(int size);
    // Sets the wrap width in pixels (0: none), then wraps.
    void SetMaxLength(int pixels);
    void SetColor(sf::Color color);
    // Wraps the current text to the maximum length, when it does not fit.
    void UpdateString();

    std::string GetText() const { return m_text.getString().toAnsiString(); }
    sf::Color GetColor() const { return m_text.getFillColor(); }
    sf::Rect<float> getBoundingBox() const override { return m_text.getLocalBounds(); }
    void onDraw(sf::RenderTarget& target, const sf::Transform& combined) const override;

private:
    sf::Text m_text;
    int m_maxLength = 0;
};
