/*
 * Implements an RGBA pixel buffer stored row by row in one vector (index y * width + x), along
 * with free colour helpers. Pixel writes go through Put or Blend, and both drop coordinates
 * outside the picture. Because of that, the shape routines loop over plain bounding boxes without
 * clipping. Copies (Draw, Crop, FlippedX) read through Get, which returns transparent outside the
 * picture, so any source region can be asked for. Outline and RimShade read from a snapshot copy,
 * so pixels they paint never feed back into their own tests. RampPick pairs the Bayer threshold
 * with a colour ramp for ordered dithering.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace {
// Rounds to the nearest integer and saturates before narrowing, so channel arithmetic that
// overshoots never wraps: 300.4 becomes 255, -3 becomes 0, and 127.5 becomes 128.
sf::Uint8 Clamp8(float v)
{
    return static_cast<sf::Uint8>(std::max(0.0f, std::min(255.0f, std::round(v))));
}
} // namespace

sf::Color Mix(sf::Color a, sf::Color b, float t)
{
    // t is clamped, so t = 0 gives a and t = 1 gives b for every channel, alpha included; with a.r
    // = 0, b.r = 200 and t = 0.25, red comes out as 50.
    t = std::max(0.0f, std::min(1.0f, t));
    return sf::Color(Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t),
                     Clamp8(a.b + (b.b - a.b) * t), Clamp8(a.a + (b.a - a.a) * t));
}

sf::Color Shade(sf::Color c, float factor)
{
    // Factors up to 1 scale the channels towards black. Above 1, the excess moves each channel
    // that share of the way towards white: factor 1.3 on red 100 gives 100 + 155 * 0.3 = 146.5,
    // which rounds to 147. A factor of 2 or more gives white.
    if (factor <= 1.0f)
        return sf::Color(Clamp8(c.r * factor), Clamp8(c.g * factor), Clamp8(c.b * factor), c.a);
    float t = factor - 1.0f;
    return sf::Color(Clamp8(c.r + (255 - c.r) * t), Clamp8(c.g + (255 - c.g) * t),
                     Clamp8(c.b + (255 - c.b) * t), c.a);
}

sf::Color WithAlpha(sf::Color c, sf::Uint8 alpha)
{
    c.a = alpha;
    return c;
}

// The pixel count is multiplied in size_t, so large dimensions do not overflow int.
Canvas::Canvas(int width, int height, sf::Color fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill)
{
}

sf::Color Canvas::Get(int x, int y) const
{
    if (!Inside(x, y))
        return sf::Color::Transparent;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

sf::Color Canvas::GetWrapped(int x, int y) const
{
    // The double modulo maps negative coordinates into range: with width 32, x = -1 gives -1 % 32
    // = -1, then (-1 + 32) % 32 = 31. Width and height must be non-zero.
    x = ((x % m_width) + m_width) % m_width;
    y = ((y % m_height) + m_height) % m_height;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void Canvas::Put(int x, int y, sf::Color c)
{
    if (Inside(x, y))
        m_pixels[static_cast<size_t>(y) * m_width + x] = c;
}

// Source-over compositing on straight (non-premultiplied) colours. A source with alpha 0 changes
// nothing. An opaque source, or an empty destination, is copied unchanged without any arithmetic.
void Canvas::Blend(int x, int y, sf::Color c)
{
    if (!Inside(x, y) || c.a == 0)
        return;
    sf::Color& d = m_pixels[static_cast<size_t>(y) * m_width + x];
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    float sa = c.a / 255.0f;
    float da = d.a / 255.0f;
    // Output alpha is sa + da * (1 - sa). With sa = 0.5 and da = 1, oa = 1, and each channel
    // becomes s * 0.5 + d * 0.5.
    float oa = sa + da * (1.0f - sa);
    // Each channel is weighted by its alpha, then divided by oa to return to straight colour.
    auto ch = [&](sf::Uint8 s, sf::Uint8 dd) { return Clamp8((s * sa + dd * da * (1.0f - sa)) / oa); };
    d = sf::Color(ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), Clamp8(oa * 255.0f));
}

void Canvas::FillRect(int x, int y, int w, int h, sf::Color c, bool blend)
{
    // A width or height of 0 or less draws nothing, and rows or columns outside the canvas are
    // dropped by Put or Blend.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            blend ? Blend(i, j, c) : Put(i, j, c);
}

void Canvas::FrameRect(int x, int y, int w, int h, sf::Color c)
{
    // Four one-pixel bars, always written with Put. The corners are written twice, which does not
    // matter when overwriting.
    FillRect(x, y, w, 1, c);
    FillRect(x, y + h - 1, w, 1, c);
    FillRect(x, y, 1, h, c);
    FillRect(x + w - 1, y, 1, h, c);
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, sf::Color c, bool blend)
{
    if (rx <= 0 || ry <= 0)
        return;
    // The box is widened with floor and ceil, and each pixel is tested at its centre. With cx = 16
    // and rx = 7, x runs from 9 to 23; pixel 9 has dx = (9.5 - 16) / 7 ≈ -0.93, so it is inside.
    int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f)
                blend ? Blend(x, y, c) : Put(x, y, c);
        }
}

void Canvas::Line(int x0, int y0, int x1, int y1, sf::Color c, bool blend)
{
    // Integer line stepping that plots both endpoints. err tracks the distance from the ideal
    // line, and both axes can step in one pass, which gives diagonal moves.
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        blend ? Blend(x0, y0, c) : Put(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::FillPolygon(const std::vector<Point>& pts, sf::Color c, bool blend)
{
    if (pts.size() < 3)
        return;
    // Finds the vertical extent so that only the rows the polygon can cover are scanned. Fewer
    // than three points draw nothing.
    float minY = pts[0].y, maxY = pts[0].y;
    for (const Point& p : pts) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y) {
        // Each row is sampled at its pixel centre.
        float py = y + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            Point a = pts[i], b = pts[(i + 1) % pts.size()];
            // Each edge is half-open in y: its lower end is included and its upper end excluded. A
            // vertex shared by two edges is therefore counted once, and horizontal edges are never
            // counted.
            if ((a.y <= py && b.y > py) || (b.y <= py && a.y > py))
                xs.push_back(a.x + (py - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings are filled in pairs under the even-odd rule. Pixel x is filled when its
        // centre x + 0.5 lies in [xs[i], xs[i+1]); ceil(xs[i] - 0.5) is the first such x.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = static_cast<int>(std::ceil(xs[i] - 0.5f)); x + 0.5f < xs[i + 1]; ++x)
                blend ? Blend(x, y, c) : Put(x, y, c);
    }
}

void Canvas::Draw(const Canvas& s, int dx, int dy)
{
    DrawPart(s, 0, 0, s.Width(), s.Height(), dx, dy);
}

void Canvas::DrawPart(const Canvas& s, int sx, int sy, int w, int h, int dx, int dy)
{
    // Source pixels outside the source come back transparent, and Blend then skips them.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Blend(dx + x, dy + y, s.Get(sx + x, sy + y));
}

Canvas Canvas::Crop(int x, int y, int w, int h) const
{
    // Parts of the rectangle outside this canvas come out transparent.
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.Put(i, j, Get(x + i, y + j));
    return out;
}

Canvas Canvas::FlippedX() const
{
    Canvas out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.Put(m_width - 1 - x, y, Get(x, y));
    return out;
}

void Canvas::Outline(sf::Color c, float darken)
{
    // Works from a snapshot, so freshly placed outline pixels never count as opaque neighbours.
    // This keeps the line one pixel thick.
    Canvas src = *this;
    const int nx[4] = {1, -1, 0, 0}, ny[4] = {0, 0, 1, -1};
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Only fully transparent pixels get outlined, and a neighbour must have alpha above
            // 128. Neighbours outside the canvas read as transparent.
            if (src.Get(x, y).a > 0)
                continue;
            for (int k = 0; k < 4; ++k) {
                sf::Color n = src.Get(x + nx[k], y + ny[k]);
                if (n.a > 128) {
                    // When c has alpha 0, the darkened neighbour colour is used, forced opaque
                    // first.
                    Put(x, y, c.a ? c : Shade(WithAlpha(n, 255), darken));
                    break;
                }
            }
        }
}

void Canvas::RimShade(float factor)
{
    Canvas src = *this;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            sf::Color p = src.Get(x, y);
            if (p.a == 0)
                continue;
            // A right or bottom neighbour that is transparent, or lies outside the canvas, marks
            // the pixel as rim.
            if (src.Get(x + 1, y).a == 0 || src.Get(x, y + 1).a == 0)
                Put(x, y, Shade(p, factor));
        }
}

sf::Image Canvas::ToImage() const
{
    sf::Image img;
    img.create(static_cast<unsigned>(m_width), static_cast<unsigned>(m_height), sf::Color::Transparent);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            img.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), Get(x, y));
    return img;
}

bool Canvas::Save(const std::string& path) const
{
    return ToImage().saveToFile(path);
}

float Bayer(int x, int y)
{
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The 4x4 matrix is indexed with the low two bits of each coordinate, so it repeats every 4
    // pixels. Entries 0..15 map to (m + 0.5) / 16, which is 0.03125 to 0.96875.
    return (m[y & 3][x & 3] + 0.5f) / 16.0f;
}

sf::Color RampPick(const std::vector<sf::Color>& ramp, float b, int x, int y)
{
    if (ramp.empty())
        return sf::Color::Transparent;
    b = std::max(0.0f, std::min(1.0f, b));
    // The brightness is scaled to a fractional ramp index.
    float f = b * (ramp.size() - 1);
    int i = static_cast<int>(std::floor(f));
    float frac = f - i;
    // A brightness of 1, or a one-entry ramp, lands on the last index and returns the last colour.
    if (i >= static_cast<int>(ramp.size()) - 1)
        return ramp.back();
    // The fraction decides how many pixels take the next colour. For a ramp of 5 and b = 0.6, f =
    // 2.4 and frac = 0.4. Thresholds below 0.4 belong to matrix values 0 to 5, so 6 of every 16
    // pixels get ramp[3] and the rest get ramp[2].
    return frac > Bayer(x, y) ? ramp[i + 1] : ramp[i];
}
