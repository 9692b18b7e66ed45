#pragma once
// An animation part that shows a text in the game's font (a floating
// number): an sf::Text owned by the part's drawable node; the bounds are the
// text's local bounds.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Text.hpp>
#include <string>

#include "presentation/AnimationPart.h"

class AnimationPartText : public AnimationPartWithNode {
public:
    AnimationPartText(std::string text, sf::Color colour, int characterSize);
    ~AnimationPartText() override = default;

    // Null once the part has stopped.
    sf::Text* GetText() const { return m_node ? m_text : nullptr; }

private:
    sf::Text* m_text = nullptr;
};
