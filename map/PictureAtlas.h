#pragma once
// One cache's pictures: a texture lent by the PictureStore, cut into across
// x down places of one size, and which places are free. The store owns the
// texture; the atlas gives it back when it goes, unless a release has taken
// it already. Which picture sits in a place is the cache's to know.
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

class PictureAtlas {
public:
    PictureAtlas(unsigned int placeWidth, unsigned int placeHeight, unsigned int across, unsigned int down);
    ~PictureAtlas();
    PictureAtlas(const PictureAtlas&) = delete;
    PictureAtlas& operator=(const PictureAtlas&) = delete;

    std::size_t GetCapacity() const { return m_capacity; }
    // The place's top left corner in the texture, in its pixels.
    sf::Vector2f PlaceOf(int place) const;

    // The texture, lent at the first call (a scene's first frame needs
    // none); null when none can be had.
    sf::RenderTexture* Lend();
    // The texture while its loan holds; null before the first one is lent
    // and after a release.
    const sf::Texture* GetTexture() const;
    // True once, when the store has taken the texture back: every picture
    // in it is gone, and the next Lend asks for a new one.
    bool LoseReleased();

    // A free place, or one never handed out; -1 when every one is in use.
    int TakeFree();
    void GiveBack(int place);
    // Every place free again.
    void FreeAll();

private:
    unsigned int m_placeWidth;
    unsigned int m_placeHeight;
    unsigned int m_across;
    unsigned int m_down;
    std::size_t m_capacity;
    // Lent by the store while its loan is the store's current one.
    sf::RenderTexture* m_texture = nullptr;
    std::uint64_t m_loan = 0;
    // Places never handed out start at m_placesMade; the free ones below it.
    unsigned int m_placesMade = 0;
    std::vector<int> m_freePlaces;
};
