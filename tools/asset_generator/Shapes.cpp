/*
 * Draws the shared shaded primitives onto a Canvas. The ellipse, column and spike each turn a
 * pixel's place on the shape into a brightness number, lit from the upper left, add the caller's
 * bias, and leave the choice of shade to RampPick, which also gets the pixel position. DropShadow
 * and Glint only lay down colour through the canvas's fill and blend calls.
 */
#include "Shapes.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace Shapes {
void ShadedEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Pal::Ramp& ramp, float rough,
                   std::uint32_t seed, float bias)
{
    // Floor and ceil widen the box so that edge pixels only partly inside the ellipse still get
    // tested.
    int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Samples each pixel at its centre and scales by the radii, so r2 <= 1 exactly when
            // the centre lies inside the ellipse.
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            float r2 = dx * dx + dy * dy;
            if (r2 > 1.0f)
                continue;
            // dz is the height of a unit sphere above this point; the light is a dot product with
            // a direction up, left and toward the viewer. At the centre, dz = 1, light = 0.55 and
            // b = 0.725; near the upper-left rim, dx = dy = -0.7, dz is about 0.14 and b is about
            // 0.91.
            float dz = std::sqrt(std::max(0.0f, 1.0f - r2));
            // Light from the upper left, a little from the front.
            float light = (-0.55f * dx - 0.65f * dy + 0.55f * dz);
            float b = 0.45f + 0.5f * light + bias;
            // Hash2 gives a fixed value per pixel and seed, so the jitter of up to plus or minus
            // rough/2 is the same on every run.
            if (rough > 0)
                b += rough * (Hash2(x, y, seed) - 0.5f);
            c.Put(x, y, RampPick(ramp, b, x, y));
        }
}

void ShadedColumn(Canvas& c, int x, int y, int w, int h, const Pal::Ramp& ramp, float bias)
{
    for (int i = 0; i < w; ++i) {
        // u runs from -1 to 1 across the width; with w = 4 the pixels get -0.75, -0.25, 0.25 and
        // 0.75.
        float u = (i + 0.5f) / w * 2.0f - 1.0f; // -1 left .. 1 right
        float dz = std::sqrt(std::max(0.0f, 1.0f - u * u));
        // Brightness depends only on the column: u = -0.75 gives b of about 0.84 and u = 0.75
        // about 0.39, so the left side is lit.
        float b = 0.45f + 0.5f * (-0.6f * u + 0.5f * dz) + bias;
        for (int j = 0; j < h; ++j)
            c.Put(x + i, y + j, RampPick(ramp, b, x + i, y + j));
    }
}

void DropShadow(Canvas& c, float cx, float cy, float rx, float ry, sf::Uint8 alpha)
{
    c.FillEllipse(cx, cy, rx, ry, sf::Color(10, 6, 14, alpha), true);
}

void ShadedSpike(Canvas& c, float baseX, float baseY, float halfWidth, float height, const Pal::Ramp& ramp,
                 float bias)
{
    // Rows go from baseY - height up to but not including baseY; the half width shrinks linearly
    // to zero at the tip.
    for (int y = static_cast<int>(baseY - height); y < static_cast<int>(baseY); ++y) {
        float t = (baseY - (y + 0.5f)) / height; // 0 at base, 1 at tip
        float hw = halfWidth * (1.0f - t);
        for (int x = static_cast<int>(std::floor(baseX - hw)); x < baseX + hw; ++x) {
            // The floor of 0.5 keeps the divisor away from zero in the narrow rows near the tip.
            float u = (x + 0.5f - baseX) / std::max(0.5f, hw);
            if (u < -1 || u > 1)
                continue;
            // The left edge at the base (u = -1, t = 0) gives 0.95 and the right edge gives 0.05;
            // brightness also rises toward the tip.
            float b = 0.5f - 0.45f * u + 0.15f * t + bias;
            c.Put(x, y, RampPick(ramp, b, x, y));
        }
    }
}

// The centre gets the full colour, and each arm pixel up to `size` away on the four sides is
// blended at 70% of the colour's alpha.
void Glint(Canvas& c, int x, int y, sf::Color colour, int size)
{
    c.Put(x, y, colour);
    for (int k = 1; k <= size; ++k) {
        sf::Color dim = WithAlpha(colour, static_cast<sf::Uint8>(colour.a * 0.7f));
        c.Blend(x - k, y, dim);
        c.Blend(x + k, y, dim);
        c.Blend(x, y - k, dim);
        c.Blend(x, y + k, dim);
    }
}
} // namespace Shapes
