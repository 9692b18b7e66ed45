/*
 * Builds an sf::Text in the configured font and colour, hands it to an owning drawable node and
 * keeps its local bounds.
 */
#include "presentation/AnimationPartText.h"

#include "core/Configuration.h"
#include "presentation/DrawableNode.h"

AnimationPartText::AnimationPartText(std::string text, sf::Color colour, int characterSize) {
    // A negative size is clamped to 0 first, since casting it to unsigned would wrap to a huge
    // value.
    m_text = new sf::Text(sf::String(text), *Configuration::GetInstance()->GetFont(),
                          static_cast<unsigned>(characterSize > 0 ? characterSize : 0));
    m_text->setFillColor(colour);
    m_node = new DrawableNode(m_text);
    m_bounds = m_text->getLocalBounds();
}
