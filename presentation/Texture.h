#pragma once
// A loaded picture of the texture catalogue, together with the number of
// animation frames its sheet holds side by side in one row (1 for a plain
// picture). Textures are handed out by TextureList and never freed.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

class Texture : public sf::Texture {
public:
    // How a 16 px square of the picture covers what lies under it: every
    // pixel clear, every pixel opaque, each one or the other, or some pixel
    // partly transparent.
    enum class Cover : std::uint8_t { Clear, Opaque, Binary, Partial };

    explicit Texture(int numberAnimationSteps) : m_numberAnimationSteps(numberAnimationSteps) {}
    virtual ~Texture() = default;

    int GetNumberAnimationSteps() const { return m_numberAnimationSteps; }

    // Keeps the cover of every whole 16 px square of image, the picture the
    // texture was loaded from: reading a texture back from the driver costs
    // a software driver tens of milliseconds.
    void KeepCovers(const sf::Image& image) {
        const sf::Vector2u size = image.getSize();
        m_coversAcross = size.x / 16u;
        m_coversDown = size.y / 16u;
        m_covers.assign(static_cast<std::size_t>(m_coversAcross) * m_coversDown, Cover::Partial);
        const sf::Uint8* pixels = image.getPixelsPtr();
        for (unsigned int y = 0; y < m_coversDown; ++y)
            for (unsigned int x = 0; x < m_coversAcross; ++x) {
                bool clear = true, opaque = true, binary = true;
                for (unsigned int py = 0; py < 16; ++py) {
                    const sf::Uint8* row = pixels + (static_cast<std::size_t>(y * 16 + py) * size.x + x * 16) * 4;
                    for (unsigned int px = 0; px < 16; ++px) {
                        const sf::Uint8 a = row[px * 4 + 3];
                        clear = clear && a == 0;
                        opaque = opaque && a == 255;
                        binary = binary && (a == 0 || a == 255);
                    }
                }
                m_covers[static_cast<std::size_t>(y) * m_coversAcross + x] =
                    clear ? Cover::Clear : opaque ? Cover::Opaque : binary ? Cover::Binary : Cover::Partial;
            }
    }
    // The cover of square (x, y), counted in squares; Partial outside the
    // picture or when none was kept.
    Cover GetCover(unsigned int x, unsigned int y) const {
        return x < m_coversAcross && y < m_coversDown ? m_covers[static_cast<std::size_t>(y) * m_coversAcross + x]
                                                      : Cover::Partial;
    }

private:
    int m_numberAnimationSteps;
    unsigned int m_coversAcross = 0;
    unsigned int m_coversDown = 0;
    std::vector<Cover> m_covers;
};
