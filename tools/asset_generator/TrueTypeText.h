#pragma once
// Words set in a TrueType font and painted into a canvas, for the few
// pictures that carry a sentence (the game-over picture). The font is one of
// the system's free fonts, read with FreeType; pictures whose font cannot be
// read fall back to the pixel font, so the generator never fails for it.
#include "Canvas.h"

#include <string>

namespace TrueTypeText {
// Width in pixels of the text at the pixel size, or -1 when the font cannot
// be read.
int TextWidth(const std::string& fontPath, const std::string& text, int pixelSize);
// Paints the text with its baseline at y, starting at x, in the colour
// (each glyph pixel blended by its coverage). False when the font cannot be
// read; nothing is painted then.
bool DrawText(Canvas& canvas, const std::string& fontPath, int x, int baseline, const std::string& text,
              int pixelSize, sf::Color colour);
} // namespace TrueTypeText
