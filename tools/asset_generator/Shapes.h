#pragma once
// Shaded shapes shared by the tiles, sprites and interface pictures: lit
// from the top left, coloured from a palette ramp with ordered dithering,
// so every object in the game has the same kind of light.
#include "Canvas.h"
#include "Palette.h"

#include <cstdint>

namespace Shapes {
// A ball-like ellipse: ramp picked by a fake normal; `rough` adds noise.
void ShadedEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Pal::Ramp& ramp, float rough = 0.0f,
                   std::uint32_t seed = 1, float bias = 0.0f);
// A vertical cylinder (pillar, trunk, barrel side), light on the left.
void ShadedColumn(Canvas& c, int x, int y, int w, int h, const Pal::Ramp& ramp, float bias = 0.0f);
// A soft dark ellipse on the ground under an object.
void DropShadow(Canvas& c, float cx, float cy, float rx, float ry, sf::Uint8 alpha = 90);
// A cone / spike pointing up from a base line (stalagmites, crystals).
void ShadedSpike(Canvas& c, float baseX, float baseY, float halfWidth, float height, const Pal::Ramp& ramp,
                 float bias = 0.0f);
// Sparkle: a small plus-shaped glint.
void Glint(Canvas& c, int x, int y, sf::Color colour, int size = 1);
} // namespace Shapes
