#pragma once
// A loaded picture of the texture catalogue, together with the number of
// animation frames its sheet holds side by side in one row (1 for a plain
// picture). Textures are handed out by TextureList and never freed.
#include <SFML/Graphics/Texture.hpp>

class Texture : public sf::Texture {
public:
    explicit Texture(int numberAnimationSteps) : m_numberAnimationSteps(numberAnimationSteps) {}
    virtual ~Texture() = default;

    int GetNumberAnimationSteps() const { return m_numberAnimationSteps; }

private:
    int m_numberAnimationSteps;
};
