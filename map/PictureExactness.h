#pragma once
// Which tiles a picture of tile layers may show exactly: a rule over the
// layers' quarters, tints and the covers their tile sets kept. Reads the
// layers it is given, owns nothing, and draws nothing.
//
// A picture holds the layers blended one by one over transparent black, so
// its colours are premultiplied by its alpha, and it is composited over the
// target with the premultiplied "over" operator (source plus (1 - source
// alpha) x destination). That gives the pixels of the layers blended on the
// target where some layer is opaque (every step after it is the same) or
// where at most one layer is partly transparent (one rounding either way).
// Each 16 px quarter of a tile is checked for that against the covers its
// layer's tile set kept when it was decoded.
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <memory>
#include <vector>

#include "map/TileMap.h"
#include "presentation/Texture.h"

class PictureExactness {
public:
    // The layers in drawing order, as they are now; they outlive the rule.
    explicit PictureExactness(const std::vector<std::unique_ptr<TileMap>>& layers) : m_layers(layers) {}

    // How the layer covers a pixel of its 16 px quarter (qx, qy).
    static Texture::Cover CoverAt(const TileMap& layer, unsigned int qx, unsigned int qy);
    // Whether the layers drawn together over nothing give the pixels of the
    // layers drawn one by one on the target, at every quarter of tile (x, y).
    bool IsExact(int x, int y) const;
    // The tiles of the rectangle, row by row: those a picture may show
    // appended to `pictured`, the others to `loose`.
    void Sort(const sf::IntRect& tiles, std::vector<sf::Vector2i>& pictured, std::vector<sf::Vector2i>& loose) const;

private:
    const std::vector<std::unique_ptr<TileMap>>& m_layers;
};
