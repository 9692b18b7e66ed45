// Which tiles a chunk picture may show: those where, at every quarter of the
// tile, some layer is opaque or at most one is partly transparent. Layers of
// untextured quads, whose tint alone says how they cover, need no window; the
// covers read from a tile set are pinned in picture_exactness_gl_test.
#include <gtest/gtest.h>

#include <SFML/Graphics/Rect.hpp>

#include <memory>
#include <vector>

#include "map/PictureExactness.h"
#include "map/TileMap.h"

namespace {

// A layer of untextured quads one tile high, tinted with `alpha`: a quad at
// each quarter column qx (0 to 2 x tiles - 1) where `drawn` has a 1, in
// both quarter rows.
std::unique_ptr<TileMap> Layer(sf::Uint8 alpha, const std::vector<int>& drawn) {
    std::vector<std::vector<int>> grid;
    for (const int id : drawn) grid.push_back({id, id});
    std::vector<int*> columns;
    for (auto& column : grid) columns.push_back(column.data());
    auto layer = std::make_unique<TileMap>();
    layer->load(columns.data(), static_cast<unsigned>(drawn.size() / 2), 1, sf::Color(90, 120, 60, alpha));
    return layer;
}

// One tile, every quarter drawn; an alpha of -1 draws no quad at all.
std::unique_ptr<TileMap> Tile(int alpha) {
    return alpha < 0 ? Layer(255, {0, 0}) : Layer(static_cast<sf::Uint8>(alpha), {1, 1});
}

TEST(PictureExactness, ATileIsInThePictureWhereSomeLayerIsOpaqueOrAtMostOneIsPartlyTransparent) {
    struct Case {
        const char* name;
        std::vector<int> alphas;  // bottom layer first
        bool exact;
    };
    const Case cases[] = {
        {"no layer", {}, true},
        {"an opaque layer alone", {255}, true},
        {"opaque over two partly transparent", {128, 100, 255}, true},
        {"opaque under two partly transparent", {255, 128, 100}, true},
        {"opaque between two partly transparent", {128, 255, 100}, true},
        {"one partly transparent layer", {128}, true},
        {"one partly transparent among layers drawing nothing here", {-1, 128, -1}, true},
        {"one partly transparent over one tinted wholly transparent", {0, 128}, true},
        {"two partly transparent layers", {128, 200}, false},
        {"two nearly opaque layers", {254, 254}, false},
        {"three partly transparent layers", {128, 128, 128}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<TileMap>> layers;
        for (const int alpha : c.alphas) layers.push_back(Tile(alpha));
        EXPECT_EQ(PictureExactness(layers).IsExact(0, 0), c.exact);
    }
}

TEST(PictureExactness, EveryQuarterOfATileIsCheckedOnItsOwn) {
    std::vector<std::unique_ptr<TileMap>> apart;
    apart.push_back(Layer(128, {1, 0}));
    apart.push_back(Layer(128, {0, 1}));
    EXPECT_TRUE(PictureExactness(apart).IsExact(0, 0));
    std::vector<std::unique_ptr<TileMap>> together;
    together.push_back(Layer(128, {1, 0}));
    together.push_back(Layer(128, {1, 0}));
    EXPECT_FALSE(PictureExactness(together).IsExact(0, 0));
    // Opaque in one quarter does not cover the other.
    together.push_back(Layer(255, {1, 0}));
    EXPECT_TRUE(PictureExactness(together).IsExact(0, 0));
    together.push_back(Layer(128, {0, 1}));
    together.push_back(Layer(128, {0, 1}));
    EXPECT_FALSE(PictureExactness(together).IsExact(0, 0));
}

TEST(PictureExactness, SortAppendsTheTilesRowByRowToThePictureOrTheLooseOnes) {
    // Three tiles: two partly transparent layers meet in the second only; the
    // third is under an opaque one too.
    std::vector<std::unique_ptr<TileMap>> layers;
    layers.push_back(Layer(128, {1, 1, 1, 1, 1, 1}));
    layers.push_back(Layer(128, {0, 0, 0, 1, 1, 1}));
    layers.push_back(Layer(255, {0, 0, 0, 0, 1, 1}));
    std::vector<sf::Vector2i> pictured{{9, 9}};
    std::vector<sf::Vector2i> loose;
    PictureExactness(layers).Sort(sf::IntRect(0, 0, 3, 1), pictured, loose);
    EXPECT_EQ(pictured, (std::vector<sf::Vector2i>{{9, 9}, {0, 0}, {2, 0}}));
    EXPECT_EQ(loose, (std::vector<sf::Vector2i>{{1, 0}}));
    // Outside the layers nothing is drawn: a picture may show it.
    pictured.clear();
    loose.clear();
    PictureExactness(layers).Sort(sf::IntRect(2, 0, 2, 2), pictured, loose);
    EXPECT_EQ(pictured, (std::vector<sf::Vector2i>{{2, 0}, {3, 0}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(loose.empty());
}

}  // namespace
