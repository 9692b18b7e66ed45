#pragma once
// What a list shows a player, read from a picture of the frame: each shown
// row of a menu holds the expected words at its left, in the game's font.
// The words are rendered alone and looked for by their ink (the pixels that
// stand out from the row's own background), so a row left blank, a name of
// another row, a name cut short or drawn smaller than it should be all fail,
// whatever the menu itself holds.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "presentation/MenuNode.h"

namespace test {

// A row as the player should read it: the words at the list's font size, or,
// for a name too long for its row, at any size down to three quarters of it.
struct ShownName {
    std::string words;
    bool mayShrink = false;
};

// The words alone in the game's font at an integer place, as a menu draws
// them: their ink's coverage (0 to 255) in a box cut to the ink.
struct Rendering {
    int width = 0, height = 0;
    std::vector<sf::Uint8> coverage;
    sf::Uint8 At(int x, int y) const { return coverage[static_cast<std::size_t>(y * width + x)]; }
};

inline Rendering Render(const std::string& words, unsigned size) {
    sf::Text text(sf::String(words), *Configuration::GetInstance()->GetFont(), size);
    text.setFillColor(sf::Color::White);
    text.setPosition(4.f, 4.f);
    const sf::FloatRect bounds = text.getLocalBounds();
    sf::RenderTexture canvas;
    Rendering out;
    if (!canvas.create(static_cast<unsigned>(bounds.left + bounds.width) + 12, size * 2 + 12)) return out;
    canvas.clear(sf::Color::Transparent);
    canvas.draw(text);
    canvas.display();
    const sf::Image image = canvas.getTexture().copyToImage();
    const int w = static_cast<int>(image.getSize().x), h = static_cast<int>(image.getSize().y);
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).a != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return out;
    out.width = right - left + 1;
    out.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            out.coverage.push_back(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).a);
    return out;
}

// The colour most of the area has: the row's background, highlight or not.
inline sf::Color Background(const sf::Image& frame, sf::IntRect area) {
    std::map<sf::Uint32, int> counts;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            ++counts[frame.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).toInteger()];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? sf::Color::Transparent : sf::Color(most->first);
}

// Where the rendering of the words lies best in the row, and how far the
// picture there is from it: the rendering's well-covered pixels the picture
// leaves without ink, and the picture's ink where the rendering has none.
struct NameMatch {
    int core = 0;
    int missing = INT_MAX / 2;
    int extra = INT_MAX / 2;
    unsigned size = 0;
    sf::Vector2i at;
    // A glyph's edge is blended with what lies below it, so a pixel or two
    // of either kind is allowed; a letter more, less or other is not.
    bool Good() const { return core > 0 && missing * 50 <= core && extra * 50 <= core; }
};

inline NameMatch Match(const sf::Image& frame, sf::IntRect row, const Rendering& words, unsigned size) {
    NameMatch best;
    best.size = size;
    for (int i = 0; i < words.width * words.height; ++i)
        best.core += words.coverage[static_cast<std::size_t>(i)] >= 192;
    if (words.width == 0) return best;
    const sf::Color rowBackground = Background(frame, row);
    const auto pixel = [&frame](int x, int y) {
        return frame.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
    };
    const auto apart = [](sf::Color a, sf::Color b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 64;
    };
    const int frameW = static_cast<int>(frame.getSize().x), frameH = static_cast<int>(frame.getSize().y);
    const int lastLeft = std::min(row.left + 40, frameW - words.width);
    std::vector<sf::Color> background(static_cast<std::size_t>(std::max(0, lastLeft + words.width - row.left)));
    // A name starts near the row's left; a smaller one sits lower on the same
    // baseline, its descenders may reach just below the row.
    for (int top = std::max(0, row.top - 4); top + words.height <= std::min(frameH, row.top + row.height + 4); ++top) {
        // What lies behind the words, column by column: the row above and
        // below them (a highlight or a bar may cover part of the row only).
        for (std::size_t c = 0; c < background.size(); ++c) {
            const int x = row.left + static_cast<int>(c);
            std::vector<sf::Uint8> channels[3];
            for (int y = row.top; y < row.top + row.height; ++y)
                if (y < top || y >= top + words.height) {
                    const sf::Color c = pixel(x, y);
                    channels[0].push_back(c.r), channels[1].push_back(c.g), channels[2].push_back(c.b);
                }
            if (channels[0].empty()) {
                background[c] = rowBackground;
                continue;
            }
            // The median, which a border crossing the row's edge leaves alone.
            sf::Uint8 median[3];
            for (int k = 0; k < 3; ++k) {
                std::vector<sf::Uint8>& v = channels[k];
                std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
                median[k] = v[v.size() / 2];
            }
            background[c] = sf::Color(median[0], median[1], median[2]);
        }
        for (int left = row.left; left <= lastLeft; ++left) {
            int missing = 0, extra = 0;
            for (int y = 0; y < words.height && missing + extra < best.missing + best.extra; ++y)
                for (int x = 0; x < words.width; ++x) {
                    const sf::Uint8 covered = words.At(x, y);
                    if (covered != 0 && covered < 192) continue;
                    const bool ink =
                        apart(pixel(left + x, top + y), background[static_cast<std::size_t>(left + x - row.left)]);
                    if (covered >= 192 && !ink) ++missing;
                    if (covered == 0 && ink) ++extra;
                }
            if (missing + extra < best.missing + best.extra) {
                best.missing = missing;
                best.extra = extra;
                best.at = sf::Vector2i(left, top);
            }
        }
    }
    return best;
}

// The rows of the menu as its frame shows them: names holds every option's,
// and the rows shown, from the list's scroll position on, show theirs.
inline ::testing::AssertionResult ShowsNames(const sf::Image& frame, const MenuNode& menu, unsigned fontSize,
                                             const std::vector<ShownName>& all) {
    const std::size_t first = static_cast<std::size_t>(menu.GetScrollPosition());
    if (menu.GetShownRows() < 1 || first + static_cast<std::size_t>(menu.GetShownRows()) > all.size())
        return ::testing::AssertionFailure()
               << menu.GetShownRows() << " rows shown from row " << first << " of " << all.size() << " names";
    const std::vector<ShownName> names(all.begin() + static_cast<std::ptrdiff_t>(first),
                                       all.begin() + static_cast<std::ptrdiff_t>(first) + menu.GetShownRows());
    const sf::Transform onScreen = menu.getGlobalTransform();
    std::ostringstream wrong;
    for (std::size_t row = 0; row < names.size(); ++row) {
        const sf::FloatRect area = onScreen.transformRect(
            sf::FloatRect(0.f, static_cast<float>(static_cast<int>(row) * menu.GetLineHeight()),
                          static_cast<float>(menu.GetWidth()), static_cast<float>(menu.GetLineHeight())));
        sf::IntRect rowArea;
        sf::IntRect(static_cast<int>(area.left), static_cast<int>(area.top), static_cast<int>(area.width),
                    static_cast<int>(area.height))
            .intersects(sf::IntRect(0, 0, static_cast<int>(frame.getSize().x), static_cast<int>(frame.getSize().y)),
                        rowArea);
        const unsigned smallest = names[row].mayShrink ? (fontSize * 3 + 3) / 4 : fontSize;
        // The largest size that matches; else the nearest miss, to report.
        NameMatch best;
        for (unsigned size = fontSize; size >= smallest && size > 0 && !best.Good(); --size) {
            const NameMatch match = Match(frame, rowArea, Render(names[row].words, size), size);
            if (match.Good() || match.missing + match.extra < best.missing + best.extra) best = match;
        }
        if (!best.Good())
            wrong << "\n  row " << first + row << " does not show \"" << names[row].words << "\": at best "
                  << best.missing << " of its " << best.core << " inked pixels missing and " << best.extra
                  << " stray, at size " << best.size << " at (" << best.at.x << ", " << best.at.y << ")";
    }
    if (!wrong.str().empty()) return ::testing::AssertionFailure() << wrong.str();
    return ::testing::AssertionSuccess();
}

}  // namespace test
