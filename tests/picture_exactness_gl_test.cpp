// How a tile layer covers each quarter of a tile, as the picture rule reads
// it from the covers its tile set kept, its tint, and a texture that kept
// none. A texture needs the GL context of a display, though nothing is drawn.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstdlib>
#include <memory>
#include <vector>

#include "map/PictureExactness.h"
#include "map/TileMap.h"
#include "presentation/Texture.h"

namespace {

// Tile-set cells of one row, 32 px each: 1 opaque, 2 half transparent, 3
// opaque and clear pixels only, 4 opaque but for its top left quarter, which
// is half transparent.
enum Cell { kOpaque = 1, kPartial = 2, kBinary = 3, kOneQuarterPartial = 4 };

sf::Image TileSetImage() {
    sf::Image image;
    image.create(5 * 32, 32, sf::Color::Transparent);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x) {
            image.setPixel(32 * kOpaque + x, y, sf::Color(200, 10, 10, 255));
            image.setPixel(32 * kPartial + x, y, sf::Color(10, 200, 10, 128));
            image.setPixel(32 * kBinary + x, y, (x + y) % 2 ? sf::Color(10, 10, 200, 255) : sf::Color::Transparent);
            image.setPixel(32 * kOneQuarterPartial + x, y,
                           x < 16 && y < 16 ? sf::Color(90, 90, 90, 100) : sf::Color(90, 90, 90, 255));
        }
    return image;
}

class PictureExactnessGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        m_tileSet = std::make_unique<Texture>(1);
        m_tileSet->KeepCovers(TileSetImage());
        m_uncovered = std::make_unique<sf::Texture>();
    }
    // One tile of `cell` in every quarter, from the tile set (or from a
    // texture that kept no covers), tinted with `alpha`.
    std::unique_ptr<TileMap> Tile(int cell, sf::Uint8 alpha = 255, bool covered = true) {
        std::vector<std::vector<int>> grid(2, std::vector<int>(2, cell));
        int* columns[2] = {grid[0].data(), grid[1].data()};
        auto layer = std::make_unique<TileMap>();
        if (covered)
            layer->setTexture(m_tileSet.get());
        else
            layer->setTexture(m_uncovered.get());
        layer->load(columns, 1, 1, sf::Color(255, 255, 255, alpha));
        return layer;
    }
    std::unique_ptr<Texture> m_tileSet;
    std::unique_ptr<sf::Texture> m_uncovered;
};

int CoverAt(const TileMap& layer, unsigned qx, unsigned qy) {
    return static_cast<int>(PictureExactness::CoverAt(layer, qx, qy));
}

TEST_F(PictureExactnessGlTest, ACoverIsTheTileSetsForItsQuarterUnlessTheTintOrTheTextureSaysOtherwise) {
    const int clear = static_cast<int>(Texture::Cover::Clear), opaque = static_cast<int>(Texture::Cover::Opaque),
              binary = static_cast<int>(Texture::Cover::Binary), partial = static_cast<int>(Texture::Cover::Partial);
    EXPECT_EQ(CoverAt(*Tile(kOpaque), 0, 0), opaque);
    EXPECT_EQ(CoverAt(*Tile(kPartial), 1, 1), partial);
    EXPECT_EQ(CoverAt(*Tile(kBinary), 0, 1), binary);
    const auto quarter = Tile(kOneQuarterPartial);
    EXPECT_EQ(CoverAt(*quarter, 0, 0), partial);
    EXPECT_EQ(CoverAt(*quarter, 1, 0), opaque);
    EXPECT_EQ(CoverAt(*quarter, 0, 1), opaque);
    EXPECT_EQ(CoverAt(*quarter, 1, 1), opaque);
    EXPECT_EQ(CoverAt(*quarter, 2, 0), clear);  // outside the layer
    // A tint below opaque leaves only clear squares as they are.
    EXPECT_EQ(CoverAt(*Tile(kBinary, 254), 0, 0), partial);
    EXPECT_EQ(CoverAt(*Tile(kOpaque, 128), 0, 0), partial);
    EXPECT_EQ(CoverAt(*Tile(kOpaque, 0), 0, 0), clear);
    // A texture that kept no covers may hold anything.
    EXPECT_EQ(CoverAt(*Tile(kOpaque, 255, false), 0, 0), partial);
}

TEST_F(PictureExactnessGlTest, ATileOfTheTileSetIsInThePictureAsItsCoversAllow) {
    struct Case {
        const char* name;
        std::vector<int> cells;  // bottom layer first, each from the tile set
        bool exact;
    };
    const Case cases[] = {
        {"opaque under two partly transparent", {kOpaque, kPartial, kPartial}, true},
        {"binary under one partly transparent", {kBinary, kPartial}, true},
        {"binary under two partly transparent", {kBinary, kPartial, kPartial}, false},
        {"one quarter partly transparent under a partly transparent one", {kOneQuarterPartial, kPartial}, false},
        {"one quarter partly transparent under a binary one", {kOneQuarterPartial, kBinary}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<TileMap>> layers;
        for (const int cell : c.cells) layers.push_back(Tile(cell));
        EXPECT_EQ(PictureExactness(layers).IsExact(0, 0), c.exact);
    }
    std::vector<std::unique_ptr<TileMap>> uncovered;
    uncovered.push_back(Tile(kOpaque, 255, false));
    uncovered.push_back(Tile(kPartial));
    EXPECT_FALSE(PictureExactness(uncovered).IsExact(0, 0));
}

}  // namespace
