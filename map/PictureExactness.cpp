/*
 * Classifies tiles by how each layer covers each of their quarters. CoverAt turns a quarter's id,
 * the layer's tint alpha and the tile set's stored cover into clear, opaque or partial; IsExact
 * combines the layers per quarter, and Sort splits a tile rectangle by that test.
 */
#include "map/PictureExactness.h"

Texture::Cover PictureExactness::CoverAt(const TileMap& layer, unsigned int qx, unsigned int qy) {
    const int id = layer.GetQuarterId(qx, qy);
    const sf::Uint8 tint = layer.GetColor().a;
    // A quarter id of zero or less, or a fully transparent tint, draws nothing.
    if (id <= 0 || tint == 0) return Texture::Cover::Clear;
    Texture::Cover cover = Texture::Cover::Opaque;  // untextured quads
    if (layer.getTexture()) {
        // A texture that kept no covers may hold anything.
        cover = Texture::Cover::Partial;
        if (const Texture* tileSet = layer.GetTileSet()) {
            const sf::Vector2u source = layer.GetSourceQuarter(id, qx % 2, qy % 2);
            cover = tileSet->GetCover(source.x, source.y);
        }
    }
    // A tint below full alpha turns any visible cover partial: alpha 128 over an opaque quarter
    // gives Partial.
    return tint == 255 || cover == Texture::Cover::Clear ? cover : Texture::Cover::Partial;
}

bool PictureExactness::IsExact(int x, int y) const {
    for (int qy = 2 * y; qy < 2 * y + 2; ++qy)
        for (int qx = 2 * x; qx < 2 * x + 2; ++qx) {
            int partial = 0;
            bool opaque = false;
            // One opaque layer settles the quarter; covers Partial, Clear, Partial count two
            // partials, and the tile goes loose.
            for (const auto& layer : m_layers) {
                const Texture::Cover cover =
                    CoverAt(*layer, static_cast<unsigned int>(qx), static_cast<unsigned int>(qy));
                opaque = opaque || cover == Texture::Cover::Opaque;
                partial += cover == Texture::Cover::Partial ? 1 : 0;
            }
            // A pixel of a binary quarter is opaque or clear: it never hurts.
            if (!opaque && partial > 1) return false;
        }
    return true;
}

void PictureExactness::Sort(const sf::IntRect& tiles, std::vector<sf::Vector2i>& pictured,
                            std::vector<sf::Vector2i>& loose) const {
    for (int y = tiles.top; y < tiles.top + tiles.height; ++y)
        for (int x = tiles.left; x < tiles.left + tiles.width; ++x) {
            if (IsExact(x, y))
                pictured.emplace_back(x, y);
            else
                loose.emplace_back(x, y);
        }
}
