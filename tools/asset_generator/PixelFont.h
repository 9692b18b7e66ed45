#pragma once
// A tiny 5x7 pixel font of our own, upper-case letters, digits and a few
// signs, for the short labels that pictures must carry (attribute names on
// the status and equipment screens) and for the contact sheet's captions.
#include "Canvas.h"

#include <string>

namespace PixelFont {
constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 7;
// Width in pixels of a text at the given scale (one pixel gap between glyphs).
int TextWidth(const std::string& text, int scale = 1);
// Draws the text with its top-left at (x, y); unknown characters are blank.
void DrawText(Canvas& canvas, int x, int y, const std::string& text, sf::Color colour, int scale = 1);
} // namespace PixelFont
