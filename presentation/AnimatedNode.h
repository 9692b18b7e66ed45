#pragma once
// A node that draws one sprite of a sprite sheet: the frames of an animation
// lie side by side in one row, and a walking figure's rows are its facings in
// the order of Enums::Direction. The sprite's texture rectangle covers the
// first frame of its row; the shared sprite-sheet shader picks the current
// frame from the time ticked so far. Without shader support the first frame
// of the row is shown. Ticking only advances the clock (children and timed
// moves of this node are not ticked).
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include "core/Enums.h"
#include "presentation/Node.h"

class AnimatedNode : public Node {
public:
    // Copies the sprite; the caller keeps its own. A frame count below 1
    // counts as 1.
    AnimatedNode(sf::Sprite* sprite, int numberOfFrames);
    ~AnimatedNode() override = default;

    // Replaces the sprite by a copy and sets the frame count; the clock runs on.
    void SetSprite(sf::Sprite* sprite, int numberOfFrames);
    void SetAnimationSpeed(float framesPerSecond) { m_animationSpeed = framesPerSecond; }
    // Shows the row of that facing: 1 right, 2 down, 3 left, row 0 for up and
    // for any other value.
    void SetDirection(Enums::Direction direction);

    // The frame the shader is told to show now, from 0.
    int GetFrameId() const;
    int GetNumberFrames() const { return m_numberFrames; }
    float GetElapsedTime() const { return m_elapsed; }
    const sf::Sprite& GetSprite() const { return m_sprite; }
    // Whether drawing goes through the sprite-sheet shader.
    bool HasShader() const { return m_shader != nullptr; }

    void Tick(float seconds) override;
    void onDraw(sf::RenderTarget& target, const sf::Transform& combined) const override;

private:
    sf::Shader* m_shader = nullptr;
    float m_elapsed = 0.f;
    float m_animationSpeed = 4.f;
    int m_numberFrames = 1;
    sf::Sprite m_sprite;
};
