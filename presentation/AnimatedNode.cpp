#include "presentation/AnimatedNode.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <algorithm>

#include "core/ShaderList.h"

namespace {

sf::Shader* SpriteSheetShader() {
    if (!sf::Shader::isAvailable()) return nullptr;
    return ShaderList::GetShader(ShaderList::SpriteSheetAnimation);
}

}  // namespace

AnimatedNode::AnimatedNode(sf::Sprite* sprite, int numberOfFrames)
    : m_shader(SpriteSheetShader()), m_numberFrames(std::max(1, numberOfFrames)) {
    if (sprite) m_sprite = *sprite;
}

void AnimatedNode::SetSprite(sf::Sprite* sprite, int numberOfFrames) {
    if (sprite) m_sprite = *sprite;
    m_numberFrames = std::max(1, numberOfFrames);
}

void AnimatedNode::SetDirection(Enums::Direction direction) {
    const int number = static_cast<int>(direction);
    const int row = number >= 1 && number <= 3 ? number : 0;
    sf::IntRect rect = m_sprite.getTextureRect();
    rect.top = row * rect.height;
    m_sprite.setTextureRect(rect);
}

int AnimatedNode::GetFrameId() const {
    const long long steps = static_cast<long long>(m_elapsed * m_animationSpeed);
    return static_cast<int>(steps % m_numberFrames);
}

void AnimatedNode::Tick(float seconds) { m_elapsed += seconds; }

void AnimatedNode::onDraw(sf::RenderTarget& target, const sf::Transform& combined) const {
    // A sprite wholly outside the view gives no pixel (the shader only picks
    // the frame, it never moves a corner). Most wandering groups of a large
    // level are off screen, and each draw through the shader costs the
    // driver a switch of program.
    const sf::View& view = target.getView();
    if (view.getRotation() == 0.f) {
        const sf::FloatRect shown(view.getCenter() - view.getSize() * 0.5f, view.getSize());
        if (!combined.transformRect(m_sprite.getGlobalBounds()).intersects(shown)) return;
    }
    sf::RenderStates states(combined);
    if (m_shader && sf::Shader::isAvailable()) {
        states.shader = m_shader;
        // One shader serves every animated node: set its parameters each draw.
        m_shader->setUniform("frameId", static_cast<float>(GetFrameId()));
        m_shader->setUniform("numberFrames", static_cast<float>(m_numberFrames));
    }
    target.draw(m_sprite, states);
}
