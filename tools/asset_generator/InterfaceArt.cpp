#include "InterfaceArt.h"

#include "Noise.h"
#include "Palette.h"
#include "PixelFont.h"
#include "Shapes.h"
#include "TrueTypeText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {
using Pal::Ramp;

Ramp Sub(const Ramp& r, int from, int to)
{
    return Ramp(r.begin() + from, r.begin() + to + 1);
}

// A parchment panel in a dark wooden frame with gold corner studs.
void Panel(Canvas& c, int x, int y, int w, int h, std::uint32_t seed, bool studs = true)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int px = x + i, py = y + j;
            int edge = std::min(std::min(i, j), std::min(w - 1 - i, h - 1 - j));
            sf::Color col;
            if (edge == 0)
                col = Pal::Ink;
            else if (edge <= 3) {
                bool lit = (i < 4 || j < 4) && !(i >= w - 4 || j >= h - 4);
                col = edge == 1 ? (lit ? Pal::Wood[4] : Pal::Wood[2]) : (lit ? Pal::Wood[3] : Pal::Wood[1]);
                if (edge == 3)
                    col = Pal::Wood[2];
            } else if (edge == 4)
                col = Pal::Wood[0];
            else {
                float n = TileNoise(static_cast<float>(px % 256), static_cast<float>(py % 256), 256, 32, 4, seed);
                float vignette = std::min(1.0f, (edge - 4) / 14.0f);
                float b = 0.45f + 0.35f * (n - 0.5f) + 0.35f * vignette;
                col = RampPick(Sub(Pal::Parchment, 1, 4), b, px, py);
            }
            c.Put(px, py, col);
        }
    if (studs && w > 20 && h > 20)
        for (auto p : {Point{x + 2.0f, y + 2.0f}, Point{x + w - 5.0f, y + 2.0f}, Point{x + 2.0f, y + h - 5.0f},
                       Point{x + w - 5.0f, y + h - 5.0f}}) {
            Shapes::ShadedEllipse(c, p.x + 1.5f, p.y + 1.5f, 2, 2, Sub(Pal::Gold, 1, 4));
        }
}

// A dark backdrop for the gaps between panels. Opaque: the screens over it
// are transparent to the game, and the words of the screen below must not
// show through.
void Backdrop(Canvas& c)
{
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            float n = TileNoise(static_cast<float>(x % 128), static_cast<float>(y % 128), 128, 16, 2, 901);
            c.Put(x, y, Mix(Pal::Hex(0x1a1214), Pal::Hex(0x2d2024), n));
        }
}

// A line of words centred on x = 320 with its baseline at y, with a dark
// shadow one step down and right; the pixel font stands in when the
// TrueType font cannot be read.
void CentredWords(Canvas& c, const std::string& font, const std::string& words, int size, int baseline,
                  sf::Color colour, int fallbackScale)
{
    const int width = TrueTypeText::TextWidth(font, words, size);
    if (width < 0) {
        std::string upper = words;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const int w = PixelFont::TextWidth(upper, fallbackScale);
        const int top = baseline - PixelFont::GlyphHeight * fallbackScale;
        PixelFont::DrawText(c, 320 - w / 2 + fallbackScale, top + fallbackScale, upper, Pal::Ink, fallbackScale);
        PixelFont::DrawText(c, 320 - w / 2, top, upper, colour, fallbackScale);
        return;
    }
    const int shadow = std::max(1, size / 24);
    TrueTypeText::DrawText(c, font, 320 - width / 2 + shadow, baseline + shadow, words, size, Pal::Ink);
    TrueTypeText::DrawText(c, font, 320 - width / 2, baseline, words, size, colour);
}

// An attribute label: white letters on a coloured tag, right-aligned so it
// ends `gap` pixels before the value's left edge, centred on the digits.
void AttributeTag(Canvas& c, int valueX, int valueY, const std::string& text, sf::Color colour)
{
    int w = PixelFont::TextWidth(text) + 4;
    int right = valueX - 2;
    int left = right - w;
    int top = valueY + 11;
    c.FillRect(left + 1, top, w - 2, 11, colour);
    c.FillRect(left, top + 1, w, 9, colour);
    c.FillRect(left + 1, top + 10, w - 2, 1, Shade(colour, 0.6f));
    PixelFont::DrawText(c, left + 2, top + 2, text, Pal::White);
}

struct Attr {
    const char* label;
    int x, y;
    sf::Color colour;
};
// The seven attribute places of a value block, relative to the block.
const Attr kAttrs[7] = {
    {"HP", 25, 40, Pal::Hex(0xb3342f)},  {"ATK", 110, 40, Pal::Hex(0xb8641c)}, {"MAG", 190, 40, Pal::Hex(0x7a3fa8)},
    {"SPD", 263, 40, Pal::Hex(0x3f8a36)}, {"MP", 25, 75, Pal::Hex(0x2f5fb3)},   {"DEF", 110, 75, Pal::Hex(0x5c6475)},
    {"RES", 190, 75, Pal::Hex(0x2a8a8a)}};

void AttributeLabels(Canvas& c, int blockX, int blockY)
{
    for (const Attr& a : kAttrs)
        AttributeTag(c, blockX + a.x, blockY + a.y, a.label, a.colour);
}

// A soft glowing highlight frame (for selected rows).
Canvas Highlight(int w, int h, int inset)
{
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int i = x - inset, j = y - 2;
            int iw = w - inset - 2, ih = h - 4;
            if (i < 0 || j < 0 || i >= iw || j >= ih)
                continue;
            int edge = std::min(std::min(i, j), std::min(iw - 1 - i, ih - 1 - j));
            // Rounded corners.
            int cx = std::min(i, iw - 1 - i), cy = std::min(j, ih - 1 - j);
            if (cx + cy < 3)
                continue;
            sf::Color col;
            if (edge == 0)
                col = Pal::Gold[1];
            else if (edge == 1)
                col = Pal::Gold[3];
            else if (edge == 2)
                col = WithAlpha(Pal::Gold[4], 170);
            else {
                float t = static_cast<float>(j) / ih;
                col = WithAlpha(Mix(Pal::Gold[3], Pal::Gold[4], t), static_cast<sf::Uint8>(120 - 50 * t));
            }
            c.Put(x, y, col);
        }
    return c;
}

void Gem(Canvas& c, int cx, int cy, int r, const Ramp& ramp)
{
    c.FillPolygon({{cx + 0.5f, cy - r + 0.0f}, {cx + r + 0.5f, cy + 0.5f}, {cx + 0.5f, cy + r + 1.0f},
                   {cx - r + 0.5f, cy + 0.5f}},
                  ramp[2]);
    c.FillPolygon({{cx + 0.5f, cy - r + 0.0f}, {cx + 0.5f, cy + 0.5f}, {cx - r + 0.5f, cy + 0.5f}}, ramp[3]);
    c.FillPolygon({{cx + 0.5f, cy + r + 1.0f}, {cx + 0.5f, cy + 0.5f}, {cx + r + 0.5f, cy + 0.5f}}, ramp[1]);
}

void BarSlot(Canvas& c, int x, int y, int w, int h)
{
    // A recessed groove under a bar the code draws.
    c.FillRect(x - 2, y - 2, w + 4, h + 4, Pal::Parchment[1]);
    c.FillRect(x - 1, y - 1, w + 2, h + 2, Pal::Parchment[0]);
}

// Glow for effects: additive-looking soft disc.
void Glow(Canvas& c, float cx, float cy, float r, sf::Color col, float strength)
{
    for (int y = static_cast<int>(cy - r); y <= cy + r; ++y)
        for (int x = static_cast<int>(cx - r); x <= cx + r; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            if (d < 1)
                c.Blend(x, y, WithAlpha(col, static_cast<sf::Uint8>(255 * strength * (1 - d) * (1 - d))));
        }
}
} // namespace

Canvas MakeMenu()
{
    Canvas c(320, 336);
    Panel(c, 0, 0, 320, 336, 911);
    // A ribbon down the right margin, beside the 304-pixel menu column.
    for (int y = 5; y < 300; ++y) {
        c.FillRect(305, y, 9, 1, Pal::Blood[2]);
        c.Put(305, y, Pal::Blood[3]);
        c.Put(313, y, Pal::Blood[1]);
    }
    c.FillPolygon({{305, 300}, {314, 300}, {314, 312}, {309.5f, 307}, {305, 312}}, Pal::Blood[2]);
    c.FillRect(304, 5, 1, 303, Pal::Ink);
    c.FillRect(314, 5, 1, 303, Pal::Ink);
    for (int k = 0; k < 4; ++k)
        Gem(c, 309, 40 + k * 79, 3, Sub(Pal::Gold, 1, 4));
    // Divider lines between the rows (79 pixels apart).
    for (int k = 1; k < 4; ++k)
        for (int x = 20; x < 290; ++x)
            if ((x / 2) % 2 == 0)
                c.Blend(x, k * 79, WithAlpha(Pal::Parchment[0], 150));
    // A small flourish along the bottom margin.
    for (int x = 40; x < 280; ++x) {
        int y = 324 + static_cast<int>(std::round(2 * std::sin(x * 0.12f)));
        c.Put(x, y, Pal::Parchment[0]);
    }
    Gem(c, 160, 324, 4, Sub(Pal::Blood, 1, 4));
    return c;
}

Canvas MakeMenuSelected()
{
    Canvas c = Highlight(304, 79, 6);
    // A gold pointer at the right end of the row.
    c.FillPolygon({{296, 31}, {290, 39.5f}, {296, 48}}, Pal::Gold[3]);
    c.FillPolygon({{296, 31}, {293, 36}, {296, 39.5f}}, Pal::Gold[4]);
    return c;
}

Canvas MakeEquipmentMenu()
{
    Canvas c(640, 480);
    Backdrop(c);
    // The rows of the members menu at (3, 3 + 104 i), on one panel: the
    // second line of values runs down to the next row, so no frame between.
    // No attribute tags: the screen puts them in the rows of heroes only
    // (taken from the status picture's), so a row without a hero is blank.
    Panel(c, 0, 0, 320, 318, 921);
    for (int i = 0; i < 3; ++i) {
        int top = 3 + 104 * i;
        if (i > 0)
            for (int x = 6; x < 314; ++x)
                c.Put(x, top, (x / 3) % 2 ? Pal::Parchment[0] : Pal::Wood[2]);
        for (int x = 10; x < 310; ++x)
            if ((x / 2) % 2 == 0)
                c.Blend(x, top + 42, WithAlpha(Pal::Parchment[0], 110));
    }
    // The equipment list at (325, 4) and the skill panel at (485, 4).
    Panel(c, 321, 0, 158, 310, 931);
    Panel(c, 481, 0, 158, 310, 932);
    // Description line at (5, 356).
    Panel(c, 0, 348, 640, 132, 933);
    for (int x = 40; x < 600; ++x)
        c.Put(x, 329 + static_cast<int>(std::round(2 * std::sin(x * 0.08f))), Pal::Gold[1]);
    Gem(c, 320, 329, 5, Sub(Pal::Gold, 1, 4));
    return c;
}

Canvas MakeEquipmentSelected()
{
    return Highlight(314, 104, 2);
}

Canvas MakeStatusMenu()
{
    Canvas c(640, 480);
    Backdrop(c);
    // Name, bars, class, level, experience and the picture.
    Panel(c, 0, 0, 320, 236, 941);
    BarSlot(c, 10, 50, 100, 15);
    BarSlot(c, 10, 72, 100, 15);
    AttributeTag(c, 136, 44, "HP", kAttrs[0].colour);
    AttributeTag(c, 136, 66, "MP", kAttrs[4].colour);
    BarSlot(c, 60, 170, 100, 15);
    AttributeTag(c, 190, 163, "EXP", Pal::Hex(0xa07a12));
    // The battle picture's frame (40 x 40 at (10, 130)).
    c.FillRect(6, 126, 48, 48, Pal::Wood[1]);
    c.FillRect(7, 127, 46, 46, Pal::Parchment[2]);
    c.FrameRect(5, 125, 50, 50, Pal::Ink);
    for (int x = 60; x < 300; ++x)
        if ((x / 2) % 2 == 0)
            c.Blend(x, 106, WithAlpha(Pal::Parchment[0], 140));
    // Attribute values at (25..263, 250) and (25..190, 285).
    // One panel holds the values and, below a divider, the description: the
    // second row of values reaches down to the description's first line.
    Panel(c, 0, 236, 640, 244, 942);
    AttributeLabels(c, 0, 210);
    for (int x = 10; x < 630; ++x)
        if ((x / 2) % 2 == 0)
            c.Blend(x, 313, WithAlpha(Pal::Parchment[0], 140));
    // Skills at (325, 5) and passive skills at (485, 5).
    Panel(c, 321, 0, 158, 310, 943);
    Panel(c, 481, 0, 159, 310, 944);
    return c;
}

Canvas MakeDescriptionBox()
{
    Canvas c(640, 120);
    Panel(c, 0, 0, 640, 120, 951);
    return c;
}

Canvas MakeBattleBackground()
{
    Canvas c(640, 480);
    const int horizon = 180;
    // Back wall of the cave: layered rock, darker towards the ceiling.
    for (int y = 0; y < horizon; ++y)
        for (int x = 0; x < 640; ++x) {
            float strata = TileNoise(x * 0.5f, y * 2.0f, 256, 32, 4, 961);
            float n = TileNoise(x, y, 256, 16, 3, 962);
            float b = 0.15f + 0.45f * (y / static_cast<float>(horizon)) + 0.3f * (strata - 0.5f) + 0.2f * (n - 0.5f);
            c.Put(x, y, RampPick(Sub(Pal::Rock, 0, 4), b, x, y));
        }
    // Ledges in the wall.
    for (int l = 0; l < 5; ++l) {
        int base = 40 + l * 30;
        for (int x = 0; x < 640; ++x) {
            int y = base + static_cast<int>(8 * (TileNoise(x, l * 13.0f, 256, 64, 2, 963) - 0.5f));
            c.Put(x, y, Pal::Rock[0]);
            c.Put(x, y - 1, Pal::Rock[3]);
        }
    }
    // Glowing crystals in the wall.
    Rng rng(964);
    for (int i = 0; i < 9; ++i) {
        float x = 60 + i * 65 + rng.Range(-15, 15), y = 70 + rng.Range(0, 80);
        Glow(c, x, y - 4, 18, Pal::Hex(0x6fe3d0), 0.35f);
        Shapes::ShadedSpike(c, x, y, 3, 8 + rng.Range(0, 6), Sub(Pal::Water, 2, 5));
        Shapes::ShadedSpike(c, x + 4, y, 2, 5 + rng.Range(0, 4), Sub(Pal::Water, 2, 5));
    }
    // Stalactites.
    for (int i = 0; i < 30; ++i) {
        int x = rng.Range(0, 639), len = 10 + rng.Range(0, 30), w = 3 + rng.Range(0, 5);
        for (int y = 0; y < len; ++y) {
            float hw = w * (1.0f - static_cast<float>(y) / len);
            for (int dx = static_cast<int>(-hw); dx <= hw; ++dx)
                c.Put(x + dx, y, dx < 0 ? Pal::Rock[2] : Pal::Rock[1]);
        }
    }
    // Floor: packed earth in perspective, lit in the middle.
    for (int y = horizon; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            float depth = (y - horizon) / 300.0f;
            float n = TileNoise(x / (0.5f + depth), static_cast<float>(y), 256, 16, 3, 965);
            float light = 1.0f - std::min(1.0f, std::hypot((x - 320) / 420.0f, (y - 300) / 260.0f));
            float b = 0.2f + 0.35f * depth + 0.35f * light + 0.2f * (n - 0.5f);
            c.Put(x, y, RampPick(Sub(Pal::Earth, 1, 5), b, x, y));
        }
    // Where wall meets floor.
    for (int x = 0; x < 640; ++x) {
        int y = horizon + static_cast<int>(4 * (TileNoise(x, 0, 256, 32, 2, 966) - 0.5f));
        c.FillRect(x, y - 2, 1, 5, Pal::Rock[0]);
    }
    // Pebbles and rocks away from the fighters' places.
    for (int i = 0; i < 160; ++i) {
        int x = rng.Range(0, 639), y = rng.Range(horizon + 6, 400);
        float r = 0.8f + rng.Unit() * 1.8f * (1 + (y - horizon) / 200.0f);
        Shapes::DropShadow(c, x + 0.8f, y + 1.0f, r, r * 0.6f, 90);
        Shapes::ShadedEllipse(c, static_cast<float>(x), static_cast<float>(y), r, r * 0.7f, Sub(Pal::Rock, 2, 5), 0.2f,
                              967 + i);
    }
    for (auto p : {Point{215, 215}, Point{430, 350}, Point{600, 345}, Point{60, 360}, Point{320, 200}}) {
        Shapes::DropShadow(c, p.x + 2, p.y + 8, 20, 6, 110);
        Shapes::ShadedEllipse(c, p.x, p.y, 18, 11, Sub(Pal::Rock, 1, 5), 0.25f, 968);
        Shapes::ShadedEllipse(c, p.x - 12, p.y + 5, 9, 6, Sub(Pal::Rock, 1, 5), 0.25f, 969);
    }
    // A band of light stone at the bottom for the black description text.
    Panel(c, 4, 408, 632, 70, 970);
    return c;
}

Canvas MakeGameOver()
{
    Canvas c(640, 480);
    // A night sky deepening to red at the horizon.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            float t = y / 330.0f;
            sf::Color sky = t < 1 ? Mix(Pal::Hex(0x07060f), Pal::Hex(0x5a1420), t * t) : Pal::Hex(0x5a1420);
            c.Put(x, y, sky);
        }
    Rng rng(971);
    for (int i = 0; i < 120; ++i) {
        int x = rng.Range(0, 639), y = rng.Range(0, 220);
        c.Put(x, y, WithAlpha(Pal::White, static_cast<sf::Uint8>(80 + rng.Range(0, 170))));
    }
    // A pale moon behind thin clouds.
    Glow(c, 480, 110, 90, Pal::Hex(0xffe9c0), 0.25f);
    c.FillEllipse(480, 110, 34, 34, Pal::Hex(0xf4e6c8));
    c.FillEllipse(470, 100, 8, 7, Pal::Hex(0xdccfb0));
    c.FillEllipse(495, 122, 6, 5, Pal::Hex(0xdccfb0));
    for (int k = 0; k < 3; ++k)
        c.FillEllipse(430 + k * 50.0f, 140 + k * 6.0f, 70, 6, WithAlpha(Pal::Hex(0x2a1020), 200), true);
    // Far hills and the hill of the fallen.
    for (int x = 0; x < 640; ++x) {
        int far = 300 + static_cast<int>(30 * std::sin(x * 0.011f) + 14 * std::sin(x * 0.037f + 1));
        for (int y = far; y < 480; ++y)
            c.Put(x, y, Pal::Hex(0x1c0c14));
        int near = 360 - static_cast<int>(60 * std::exp(-std::pow((x - 300) / 170.0f, 2)));
        for (int y = near; y < 480; ++y)
            c.Put(x, y, RampPick({Pal::Hex(0x0b0608), Pal::Hex(0x160a10)}, 0.6f - (y - near) / 200.0f, x, y));
    }
    // A sword driven into the hilltop, a helmet resting against it.
    const int gx = 300, gy = 302;
    c.FillRect(gx - 2, gy - 80, 5, 84, Pal::Steel[3]);
    c.FillRect(gx - 2, gy - 80, 2, 84, Pal::Steel[4]);
    c.FillRect(gx + 2, gy - 80, 1, 84, Pal::Steel[1]);
    c.FillRect(gx - 18, gy - 84, 37, 5, Pal::Gold[1]);
    c.FillRect(gx - 18, gy - 84, 37, 2, Pal::Gold[2]);
    c.FillRect(gx - 2, gy - 104, 5, 20, Pal::Wood[1]);
    Shapes::ShadedEllipse(c, gx + 0.5f, gy - 108, 5, 5, Sub(Pal::Gold, 0, 3));
    Shapes::ShadedEllipse(c, gx + 26, gy - 4, 15, 12, Sub(Pal::Steel, 0, 3));
    c.FillRect(gx + 14, gy - 2, 26, 8, Pal::Hex(0x0b0608));
    c.FillRect(gx + 18, gy - 8, 16, 2, Pal::Ink);
    // Outline the sword and helmet against the sky.
    Canvas fg(640, 480);
    for (int y = 150; y < 310; ++y)
        for (int x = 270; x < 350; ++x) {
            sf::Color p = c.Get(x, y);
            if (p.r > 60 || p.g > 60)
                fg.Put(x, y, p);
        }
    // Crows circling the moon.
    for (auto p : {Point{430, 70}, Point{520, 160}, Point{400, 130}}) {
        c.Line(static_cast<int>(p.x) - 6, static_cast<int>(p.y) - 2, static_cast<int>(p.x), static_cast<int>(p.y),
               Pal::Ink);
        c.Line(static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.x) + 6, static_cast<int>(p.y) - 3,
               Pal::Ink);
    }
    // Embers drifting up from the hill.
    for (int i = 0; i < 60; ++i) {
        int x = rng.Range(100, 540), y = rng.Range(200, 420);
        c.Put(x, y, WithAlpha(Pal::Fire[3 + rng.Range(0, 2)], static_cast<sf::Uint8>(120 + rng.Range(0, 130))));
    }
    // Vignette.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            float d = std::hypot((x - 320) / 420.0f, (y - 240) / 320.0f);
            if (d > 0.6f)
                c.Blend(x, y, sf::Color(0, 0, 0, static_cast<sf::Uint8>(std::min(200.0f, (d - 0.6f) * 400))));
        }
    // The words, on the dark foot of the hill: what happened and the key
    // that leaves (accept always answers to its default key, Enter).
    const std::string fonts = "/usr/share/fonts/truetype/liberation/";
    CentredWords(c, fonts + "LiberationSerif-Bold.ttf", "GAME OVER", 72, 402, Pal::Blood[4], 7);
    CentredWords(c, fonts + "LiberationSans-Regular.ttf", "Press Enter to return to the main menu", 22, 446,
                 Pal::Bone[3], 2);
    return c;
}

Canvas MakeLock()
{
    Canvas c(40, 40);
    // A dim stone tile behind the padlock, same size as a portrait.
    for (int y = 2; y < 38; ++y)
        for (int x = 2; x < 38; ++x) {
            int cx = std::min(x - 2, 37 - x), cy = std::min(y - 2, 37 - y);
            if (cx + cy < 3)
                continue;
            c.Put(x, y, RampPick(Sub(Pal::Slate, 1, 3), 0.3f + 0.4f * Hash2(x / 3, y / 3, 981), x, y));
        }
    // Shackle.
    for (int a = 0; a <= 180; ++a) {
        float t = a * 3.14159f / 180.0f;
        for (float r = 7; r <= 10; r += 0.5f)
            c.Put(static_cast<int>(20 + std::cos(t) * r), static_cast<int>(18 - std::sin(t) * r),
                  r < 8.5f ? Pal::Steel[4] : Pal::Steel[2]);
    }
    c.FillRect(10, 18, 4, 3, Pal::Steel[3]);
    c.FillRect(27, 18, 4, 3, Pal::Steel[2]);
    // Body.
    for (int y = 19; y < 34; ++y)
        for (int x = 9; x < 32; ++x)
            c.Put(x, y, RampPick(Sub(Pal::Gold, 0, 4), 0.85f - (x - 9) / 30.0f - (y - 19) / 50.0f, x, y));
    c.FillRect(9, 19, 23, 1, Pal::Gold[4]);
    c.FillEllipse(20.5f, 25, 2.5f, 2.5f, Pal::Ink);
    c.FillRect(20, 26, 2, 5, Pal::Ink);
    c.Outline(Pal::Ink);
    return c;
}

Canvas MakeTarget()
{
    Canvas c(16, 10);
    c.FillPolygon({{1, 0}, {15, 0}, {8, 9.5f}}, Pal::Gold[3]);
    c.FillPolygon({{3, 1}, {8, 1}, {8, 7}}, Pal::Gold[4]);
    c.FillPolygon({{8, 1}, {13, 1}, {8, 7}}, Pal::Gold[2]);
    // Dark rim inside the box.
    Canvas o(16, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            if (!c.Opaque(x, y))
                continue;
            bool rim = !c.Opaque(x - 1, y) || !c.Opaque(x + 1, y) || !c.Opaque(x, y - 1) || !c.Opaque(x, y + 1) ||
                       y == 0;
            o.Put(x, y, rim ? Pal::Ink : c.Get(x, y));
        }
    return o;
}

Canvas MakeTimeArrow()
{
    const int h = 294;
    Canvas c(20, h);
    // The rail: cool at the top (later), hot at the bottom (acting now).
    for (int y = 0; y < h - 12; ++y) {
        float t = static_cast<float>(y) / (h - 12);
        sf::Color col = t < 0.5f ? Mix(Pal::Water[2], Pal::Gold[3], t * 2) : Mix(Pal::Gold[3], Pal::Fire[2], (t - 0.5f) * 2);
        c.FillRect(7, y, 6, 1, col);
        c.Put(7, y, Shade(col, 1.3f));
        c.Put(12, y, Shade(col, 0.7f));
        c.Put(6, y, Pal::Ink);
        c.Put(13, y, Pal::Ink);
    }
    c.FillRect(6, 0, 8, 1, Pal::Ink);
    // Ticks every hundredth of a second (29.4 pixels).
    for (int k = 0; k <= 9; ++k) {
        int y = static_cast<int>(std::round(k * 29.4f));
        c.FillRect(3, y, 3, 1, Pal::Parchment[4]);
        c.FillRect(14, y, 3, 1, Pal::Parchment[4]);
    }
    // Arrow head at the bottom.
    c.FillPolygon({{1, h - 13.0f}, {19, h - 13.0f}, {10, h - 0.5f}}, Pal::Fire[2]);
    c.FillPolygon({{3, h - 12.0f}, {10, h - 12.0f}, {10, h - 3.0f}}, Pal::Fire[3]);
    c.Line(1, h - 13, 10, h - 1, Pal::Ink);
    c.Line(19, h - 13, 10, h - 1, Pal::Ink);
    c.Line(1, h - 13, 19, h - 13, Pal::Ink);
    return c;
}

Canvas MakeFireball()
{
    Canvas c(32, 32);
    Glow(c, 16, 16, 16, Pal::Fire[3], 0.5f);
    // Tongues of flame around a white-hot core.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float dx = x + 0.5f - 16, dy = y + 0.5f - 17;
            float a = std::atan2(dy, dx);
            float r = std::hypot(dx, dy);
            float edge = 10 + 2.5f * std::sin(a * 5 + 1) + 1.5f * std::sin(a * 9) - (dy < 0 ? dy * 0.25f : 0);
            if (r < edge) {
                float b = 1.0f - r / edge + 0.15f * (Hash2(x, y, 991) - 0.5f);
                c.Put(x, y, RampPick(Sub(Pal::Fire, 1, 5), b * 1.3f, x, y));
            }
        }
    c.FillEllipse(15, 16, 3.5f, 3.5f, Pal::Fire[5]);
    for (auto p : {Point{6, 6}, Point{26, 8}, Point{27, 24}, Point{5, 25}})
        c.Put(static_cast<int>(p.x), static_cast<int>(p.y), Pal::Fire[4]);
    return c;
}

Canvas MakeWaterEffect()
{
    Canvas c(32, 32);
    // A falling drop with a trail of droplets.
    for (int y = 2; y < 30; ++y)
        for (int x = 4; x < 28; ++x) {
            float t = (y - 2) / 27.0f;
            float hw = t < 0.45f ? 1 + t / 0.45f * 8 : 9 * std::sqrt(std::max(0.0f, 1.0f - ((t - 0.45f) / 0.55f) * ((t - 0.45f) / 0.55f)));
            float dx = x + 0.5f - 16;
            if (std::abs(dx) > hw)
                continue;
            float b = 0.7f - 0.4f * dx / std::max(1.0f, hw) - 0.2f * t;
            c.Put(x, y, RampPick(Sub(Pal::Water, 1, 5), b, x, y));
        }
    c.FillEllipse(12.5f, 19, 1.6f, 3.2f, Pal::Water[5]);
    c.Put(13, 14, Pal::White);
    c.Outline(Pal::Water[0]);
    c.FillEllipse(6, 8, 1.5f, 2, Pal::Water[4]);
    c.FillEllipse(26, 12, 1.2f, 1.6f, Pal::Water[4]);
    return c;
}

Canvas MakeStoneEffect()
{
    Canvas c(32, 32);
    // A tumbling boulder with speed lines above it.
    for (int k = 0; k < 4; ++k)
        c.FillRect(9 + k * 4, 1 + (k % 2) * 2, 1, 6, WithAlpha(Pal::Bone[3], 150));
    Shapes::ShadedEllipse(c, 16, 19, 11, 10, Sub(Pal::Rock, 1, 5), 0.3f, 1001);
    c.Line(10, 15, 15, 20, Pal::Rock[0]);
    c.Line(15, 20, 21, 18, Pal::Rock[0]);
    c.Line(18, 24, 20, 27, Pal::Rock[1]);
    c.FillRect(11, 12, 3, 2, Pal::Rock[5]);
    c.Outline(Pal::Ink);
    return c;
}

Canvas MakeWindEffect()
{
    Canvas c(32, 32);
    // Three swept gust lines curling at their ends.
    for (int k = 0; k < 3; ++k) {
        float y0 = 8 + k * 8.0f;
        for (int x = 2; x < 30; ++x) {
            float y = y0 + 2 * std::sin(x * 0.35f + k);
            c.Put(x, static_cast<int>(y), k == 1 ? Pal::White : Pal::Leaf[5]);
            c.Put(x, static_cast<int>(y) + 1, WithAlpha(Pal::Hex(0xd9f5e4), 150));
        }
        for (int a = 0; a < 40; ++a) {
            float t = a / 40.0f * 5.0f;
            float r = 4.0f - t * 0.6f;
            int x = static_cast<int>(6 + std::cos(t + 1.5f) * r), y = static_cast<int>(y0 - 3 + std::sin(t + 1.5f) * r);
            c.Put(x, y, Pal::White);
        }
    }
    for (auto p : {Point{20, 4}, Point{26, 29}, Point{12, 28}})
        Shapes::Glint(c, static_cast<int>(p.x), static_cast<int>(p.y), Pal::Leaf[5], 1);
    c.Outline(WithAlpha(Pal::Leaf[1], 200));
    return c;
}

Canvas MakeSwordEffect()
{
    Canvas c(32, 32);
    // A sword striking downwards, with a white slash arc behind it.
    for (int a = 0; a < 60; ++a) {
        float t = -0.3f + a / 60.0f * 2.2f;
        for (float r = 11; r < 14; r += 0.5f)
            c.Blend(static_cast<int>(16 + std::cos(t) * r), static_cast<int>(10 + std::sin(t) * r),
                    WithAlpha(Pal::White, static_cast<sf::Uint8>(180 * (a / 60.0f))));
    }
    c.FillRect(15, 9, 3, 20, Pal::Steel[4]);
    c.FillRect(15, 9, 1, 20, Pal::Steel[5]);
    c.FillRect(17, 9, 1, 20, Pal::Steel[2]);
    c.FillPolygon({{15, 29}, {18, 29}, {16.5f, 31.5f}}, Pal::Steel[4]);
    c.FillRect(11, 7, 11, 2, Pal::Gold[2]);
    c.FillRect(11, 7, 11, 1, Pal::Gold[3]);
    c.FillRect(15, 1, 3, 6, Pal::Wood[2]);
    c.FillRect(15, 0, 3, 1, Pal::Gold[3]);
    c.Outline(Pal::Ink);
    return c;
}

Canvas MakeHeroMinimap()
{
    Canvas c(4, 2);
    c.FillRect(0, 0, 2, 2, Pal::Hex(0x3cff5a));
    c.FillRect(2, 0, 2, 2, Pal::Hex(0x0f8a3a));
    return c;
}
