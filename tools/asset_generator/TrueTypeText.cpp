/*
 * Sets a string in a TrueType font with FreeType, either to measure it or to paint it into a
 * canvas. Both public calls share one layout routine, which opens the library and font for each
 * call, applies kerning and renders every glyph in turn. It hands each glyph bitmap to a callback,
 * so TextWidth passes one that does nothing, while DrawText lays the text out twice: once to check
 * the font, then to blend the glyphs.
 */
#include "TrueTypeText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Lays the text out glyph by glyph; draw is called with each rendered glyph
// bitmap and its top-left pen position. False when the font cannot be read.
template <class Draw>
bool Layout(const std::string& fontPath, const std::string& text, int pixelSize, Draw draw, int& advance)
{
    advance = 0;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Face(library, fontPath.c_str(), 0, &face) == 0 &&
              FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
    FT_UInt previous = 0;
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
        // Each byte is looked up as its own character code; the unsigned cast keeps bytes above
        // 127 from turning negative.
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(text[i]));
        // Index 0 means the font has no glyph for that character, so no kerning is applied on
        // either side of it.
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector kerning;
            // FreeType gives kerning and advances in 26.6 fixed point, so a shift of six makes
            // whole pixels: -128 becomes -2.
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning) == 0)
                advance += static_cast<int>(kerning.x >> 6);
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
            ok = false;
            break;
        }
        const FT_GlyphSlot glyph = face->glyph;
        // The glyph's top is passed negated because canvas rows grow downward from the baseline.
        draw(glyph->bitmap, advance + glyph->bitmap_left, -glyph->bitmap_top);
        advance += static_cast<int>(glyph->advance.x >> 6);
        previous = index;
    }
    // The face is null when FT_New_Face fails, but the library is always released.
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

} // namespace

namespace TrueTypeText {

int TextWidth(const std::string& fontPath, const std::string& text, int pixelSize)
{
    int advance = 0;
    const bool ok = Layout(fontPath, text, pixelSize, [](const FT_Bitmap&, int, int) {}, advance);
    return ok ? advance : -1;
}

bool DrawText(Canvas& canvas, const std::string& fontPath, int x, int baseline, const std::string& text,
              int pixelSize, sf::Color colour)
{
    int advance = 0;
    // Laid out once to learn whether the font reads, so a failure paints nothing.
    if (!Layout(fontPath, text, pixelSize, [](const FT_Bitmap&, int, int) {}, advance))
        return false;
    return Layout(
        fontPath, text, pixelSize,
        [&](const FT_Bitmap& bitmap, int left, int top) {
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    // Pitch is the byte length of one bitmap row and can exceed the width.
                    const unsigned char coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                    if (coverage == 0)
                        continue;
                    // Coverage scales the colour's alpha: coverage 128 with alpha 255 blends at
                    // 128.
                    canvas.Blend(x + left + static_cast<int>(col), baseline + top + static_cast<int>(row),
                                 WithAlpha(colour, static_cast<sf::Uint8>(coverage * colour.a / 255)));
                }
        },
        advance);
}

} // namespace TrueTypeText
