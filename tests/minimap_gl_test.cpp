// The minimap by itself, over a hand-made map with no scene: which tiles a
// reveal paints (cut at the map's edges, none for a hero off the map), the
// cells the texture still lacks while hidden, and the upload once shown.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <cstdlib>
#include <string>

#include "map/Map.h"
#include "map/Minimap.h"
#include "presentation/Node.h"

namespace {

// Type 1 everywhere but a wall (type 0) down the first column.
Map WalledMap(int width, int height) {
    Map map(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) map.SetTileToType(x, y, x == 0 ? 0 : 1);
    return map;
}

// A hero's box whose middle is the middle of tile (x, y).
sf::FloatRect BoxOn(int x, int y) { return {x * 32.f + 8.f, y * 32.f + 8.f, 16.f, 16.f}; }

const sf::Color kWall = sf::Color::White, kFloor = sf::Color::Black;

class MinimapGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    }
    // The tiles whose colour is not the one expected, as "x,y" words.
    template <typename Expected>
    static std::string Wrong(const sf::Image& image, Expected expected) {
        std::string wrong;
        for (unsigned int y = 0; y < image.getSize().y; ++y)
            for (unsigned int x = 0; x < image.getSize().x; ++x)
                if (image.getPixel(x, y) != expected(static_cast<int>(x), static_cast<int>(y)))
                    wrong += std::to_string(x) + "," + std::to_string(y) + " ";
        return wrong;
    }
    Node m_gui;
};

TEST_F(MinimapGlTest, ARevealAtTheMapsEdgesPaintsTheTilesAroundTheHeroAndNoOthers) {
    const Map map = WalledMap(20, 12);
    Minimap minimap(m_gui, 20, 12, true);
    minimap.SetTileColors({kWall, kFloor});
    // On the right edge: columns 14 to 19 of rows 0 to 8, none wrapped into
    // the left of the next row.
    minimap.Update(map, BoxOn(19, 3), false);
    EXPECT_EQ(Wrong(minimap.GetImage(),
                    [](int x, int y) { return x >= 14 && y <= 8 ? kFloor : sf::Color::Transparent; }),
              "");
    // On the bottom left corner, the wall column in its own colour.
    minimap.Update(map, BoxOn(0, 11), false);
    EXPECT_EQ(Wrong(minimap.GetImage(),
                    [](int x, int y) {
                        if (x <= 5 && y >= 6) return x == 0 ? kWall : kFloor;
                        return x >= 14 && y <= 8 ? kFloor : sf::Color::Transparent;
                    }),
              "");
    EXPECT_EQ(Wrong(minimap.GetTexture().copyToImage(), [&](int x, int y) { return minimap.GetImage().getPixel(x, y); }),
              "");
}

TEST_F(MinimapGlTest, AHeroOffTheMapOrNowherePaintsNothing) {
    const Map map = WalledMap(20, 12);
    Minimap minimap(m_gui, 20, 12, true);
    minimap.SetTileColors({kWall, kFloor});
    const float nan = std::nanf("");
    for (const sf::FloatRect& box : {sf::FloatRect(-1e9f, 40.f, 16.f, 16.f), sf::FloatRect(40.f, 3e9f, 16.f, 16.f),
                                     sf::FloatRect(nan, 40.f, 16.f, 16.f), sf::FloatRect(40.f, -INFINITY, 16.f, 16.f),
                                     sf::FloatRect(-200.f, -200.f, 16.f, 16.f)}) {
        minimap.Update(map, box, false);
        EXPECT_EQ(Wrong(minimap.GetImage(), [](int, int) { return sf::Color::Transparent; }), "")
            << box.left << ", " << box.top;
    }
}

TEST_F(MinimapGlTest, WhileHiddenTheTextureWaitsAndShownAgainItGetsEveryCellRevealed) {
    const Map map = WalledMap(30, 20);
    Minimap minimap(m_gui, 30, 20, false);
    minimap.SetTileColors({kWall, kFloor});
    minimap.Update(map, BoxOn(3, 3), false);
    minimap.Update(map, BoxOn(20, 12), false);
    // Both squares, as one rectangle.
    const Minimap::ChangedCells& changed = minimap.GetChangedCells();
    EXPECT_EQ(changed.left, 0);
    EXPECT_EQ(changed.top, 0);
    EXPECT_EQ(changed.right, 26);
    EXPECT_EQ(changed.bottom, 18);
    EXPECT_EQ(Wrong(minimap.GetTexture().copyToImage(), [](int, int) { return sf::Color::Transparent; }), "");

    // Shown, a step that reveals nothing new still brings the texture up to date.
    minimap.SetShown(true);
    minimap.Update(map, BoxOn(20, 12), false);
    EXPECT_GE(minimap.GetChangedCells().left, minimap.GetChangedCells().right);
    EXPECT_EQ(Wrong(minimap.GetTexture().copyToImage(), [&](int x, int y) { return minimap.GetImage().getPixel(x, y); }),
              "");
    EXPECT_EQ(minimap.GetImage().getPixel(0, 0), kWall);
    EXPECT_EQ(minimap.GetImage().getPixel(15, 15), kFloor);
    EXPECT_EQ(minimap.GetImage().getPixel(10, 10), sf::Color::Transparent);

    // The whole map, revealed while hidden, shows once shown again.
    minimap.SetShown(false);
    minimap.Update(map, BoxOn(20, 12), true);
    EXPECT_TRUE(minimap.IsFullyRevealed());
    EXPECT_EQ(minimap.GetTexture().copyToImage().getPixel(10, 10), sf::Color::Transparent);
    minimap.SetShown(true);
    minimap.Update(map, BoxOn(20, 12), false);
    EXPECT_EQ(Wrong(minimap.GetTexture().copyToImage(), [](int x, int) { return x == 0 ? kWall : kFloor; }), "");
}

}  // namespace
