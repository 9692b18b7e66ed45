// Every text colour of ours against the generated pictures it is drawn on:
// where each screen puts a text, nearly every pixel of the picture beneath
// must give the text colour a contrast of at least 4.5 to 1 (the usual rule
// for readable text; thin rules and dots of the art may fall below). The
// game-over picture carries its own words: its brightest pixels (the
// letters) against the ground around them.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "scenes/SceneManagerEquipment.h"

namespace {

namespace fs = std::filesystem;

double Channel(sf::Uint8 value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(sf::Color c) { return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b); }

double Contrast(sf::Color a, sf::Color b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a pixel b shows with a drawn over it at a's alpha.
sf::Color Over(sf::Color a, sf::Color b) {
    const double t = a.a / 255.0;
    auto mix = [t](sf::Uint8 x, sf::Uint8 y) { return static_cast<sf::Uint8>(std::lround(x * t + y * (1.0 - t))); };
    return sf::Color(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

sf::Image Picture(const std::string& name) {
    sf::Image image;
    const fs::path path = fs::path(RPG_RUNTIME_DIR) / "texture" / name;
    EXPECT_TRUE(image.loadFromFile(path.string())) << path;
    return image;
}

std::vector<sf::Color> Pixels(const sf::Image& image, sf::IntRect area) {
    std::vector<sf::Color> pixels;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            if (x >= 0 && y >= 0 && x < static_cast<int>(image.getSize().x) && y < static_cast<int>(image.getSize().y))
                pixels.push_back(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)));
    return pixels;
}

// The share of the pixels that give the colour at least the contrast.
double ReadableShare(sf::Color text, const std::vector<sf::Color>& ground) {
    if (ground.empty()) return 0.0;
    const auto readable = std::count_if(ground.begin(), ground.end(), [text](sf::Color p) { return Contrast(text, p) >= 4.5; });
    return static_cast<double>(readable) / static_cast<double>(ground.size());
}

struct TextPlace {
    const char* what;
    const char* picture;
    sf::IntRect area;  // where the glyphs stand, in the picture's pixels
    sf::Color colour;
};

void PrintTo(const TextPlace& place, std::ostream* out) { *out << place.what; }

class TextOnPicture : public ::testing::TestWithParam<TextPlace> {};

TEST_P(TextOnPicture, ReadsWithAContrastOfAtLeast4Point5) {
    const TextPlace& place = GetParam();
    const std::vector<sf::Color> ground = Pixels(Picture(place.picture), place.area);
    ASSERT_FALSE(ground.empty());
    EXPECT_GE(ReadableShare(place.colour, ground), 0.95) << place.what;
}

// The equipment screen's hero rows: names at (6, 6 + 104 r), values at the
// attribute places of each row's block (from (3, 3 + 104 r)).
std::vector<TextPlace> EquipmentPlaces() {
    std::vector<TextPlace> places;
    const int values[][2] = {{25, 40}, {110, 40}, {190, 40}, {263, 40}, {25, 75}, {110, 75}, {190, 75}};
    for (int row = 0; row < 3; ++row) {
        const int top = 3 + 104 * row;
        places.push_back({"hero name", "equipment-menu.png", {6, top + 9, 150, 26}, sf::Color::Black});
        for (const auto& at : values)
            for (sf::Color colour :
                 {sf::Color::Black, SceneManagerEquipment::BetterColor, SceneManagerEquipment::WorseColor})
                places.push_back({"attribute value", "equipment-menu.png", {3 + at[0], top + at[1] + 6, 36, 20}, colour});
    }
    places.push_back({"equipment list", "equipment-menu.png", {325, 6, 150, 296}, sf::Color::Black});
    places.push_back({"skill panel", "equipment-menu.png", {485, 6, 150, 221}, sf::Color::Black});
    places.push_back({"equipment description", "equipment-menu.png", {5, 359, 630, 60}, sf::Color::Black});
    return places;
}

const TextPlace kOtherPlaces[] = {
    {"status name", "status-menu.png", {5, 11, 250, 22}, sf::Color::Black},
    {"status class", "status-menu.png", {60, 114, 200, 16}, sf::Color::Black},
    {"status level", "status-menu.png", {60, 144, 120, 16}, sf::Color::Black},
    {"status hit points", "status-menu.png", {25, 256, 40, 20}, sf::Color::Black},
    {"status speed", "status-menu.png", {263, 256, 40, 20}, sf::Color::Black},
    {"status magic defence", "status-menu.png", {190, 291, 40, 20}, sf::Color::Black},
    {"status skills", "status-menu.png", {327, 8, 146, 290}, sf::Color::Black},
    {"status passives", "status-menu.png", {487, 8, 146, 290}, sf::Color::Black},
    {"status description", "status-menu.png", {5, 319, 630, 60}, sf::Color::Black},
    {"menu row 1", "menu.png", {8, 18, 288, 50}, sf::Color::Black},
    {"menu row 4", "menu.png", {8, 255, 288, 50}, sf::Color::Black},
    {"battle description", "battle-background.png", {20, 420, 600, 52}, sf::Color::Black},
    {"class description", "description-box.png", {5, 8, 630, 100}, sf::Color::Black},
};

INSTANTIATE_TEST_SUITE_P(Equipment, TextOnPicture, ::testing::ValuesIn(EquipmentPlaces()));
INSTANTIATE_TEST_SUITE_P(Screens, TextOnPicture, ::testing::ValuesIn(kOtherPlaces));

TEST(TextOnHighlight, MenuRowsReadOnTheirHighlight) {
    // The highlight is drawn over the row's part of the menu picture.
    const sf::Image menu = Picture("menu.png");
    const sf::Image highlight = Picture("menu-selected.png");
    for (int row = 0; row < 4; ++row) {
        std::vector<sf::Color> ground;
        for (int y = 10; y < 60; ++y)
            for (int x = 8; x < 290; ++x)
                ground.push_back(Over(highlight.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)),
                                      menu.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y + 79 * row))));
        EXPECT_GE(ReadableShare(sf::Color::Black, ground), 0.95) << "row " << row;
    }
}

TEST(TextOnHighlight, TheLearnedAndProgressBarsLetTheSkillNamesRead) {
    // The equipment screen's skill names stand on its green and red bars.
    for (sf::Color bar : {sf::Color::Green, sf::Color::Red}) EXPECT_GE(Contrast(sf::Color::Black, bar), 4.5);
}

TEST(GameOverPicture, ItsWordsStandOutFromTheGroundAroundThem) {
    const sf::Image picture = Picture("game-over.png");
    // The title and the line naming the key, centred low on the picture.
    for (const sf::IntRect line : {sf::IntRect(120, 340, 400, 72), sf::IntRect(100, 426, 440, 28)}) {
        std::vector<sf::Color> pixels = Pixels(picture, line);
        ASSERT_FALSE(pixels.empty());
        std::sort(pixels.begin(), pixels.end(),
                  [](sf::Color a, sf::Color b) { return Luminance(a) < Luminance(b); });
        const sf::Color letters = pixels.back();
        const sf::Color ground = pixels[pixels.size() / 2];
        EXPECT_GE(Contrast(letters, ground), 4.5) << line.top;
        // The letters are more than a few stray stars.
        const auto lit = std::count_if(pixels.begin(), pixels.end(), [&](sf::Color p) { return Contrast(p, ground) >= 4.5; });
        EXPECT_GT(lit, 200) << line.top;
    }
}

}  // namespace
