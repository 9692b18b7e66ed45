#pragma once
// An animation part that shows a whole texture of the catalogue: a sprite
// owned by the part's drawable node; the bounds are the sprite's local
// bounds (the texture's size).
#include <SFML/Graphics/Sprite.hpp>

#include "presentation/AnimationPart.h"
#include "presentation/TextureList.h"

class AnimationPartSprite : public AnimationPartWithNode {
public:
    explicit AnimationPartSprite(TextureList::TextureFiles file);
    ~AnimationPartSprite() override = default;

    // Null once the part has stopped.
    sf::Sprite* GetSprite() const { return m_node ? m_sprite : nullptr; }

private:
    TextureList::TextureFiles m_file;
    sf::Sprite* m_sprite = nullptr;
};
