#pragma once
// The picture textures the tile layer caches draw their chunks into, each
// lent to one cache at a time and kept for the next one when that cache goes.
// The store owns every texture, lent or spare.
//
// Making a texture costs a software driver more than a frame. A loan is good
// while its number is the store's, and a release ends them all.
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstddef>
#include <cstdint>

class PictureStore {
public:
    PictureStore() = delete;

    // A texture of that size, lent for the current loan; null when none can
    // be made.
    static sf::RenderTexture* Lend(unsigned int width, unsigned int height);
    // Takes a texture lent for the current loan back, kept for a later one.
    static void GiveBack(sf::RenderTexture* texture);
    // The number of the current loan: a texture lent under another is gone.
    static std::uint64_t GetLoan();

    // Frees every texture, the spare ones and the lent ones, and ends the
    // loan. Called before the GL context that made them goes.
    static void Release();
    // Makes spare textures of that size up to `count` (at most as many as
    // the store keeps).
    static void Prepare(std::size_t count, unsigned int width, unsigned int height);
    // Textures made so far, and how many are kept for later loans.
    static int GetMade();
    static std::size_t GetSpare();
};
