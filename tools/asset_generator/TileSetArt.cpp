/*
 * Paints the game's whole tile set into one 1024 × 1024 canvas of 32-pixel cells, numbered left to
 * right and top to bottom, 32 per row. Ground and wall-top textures are tileable 32 × 32 pictures
 * built from noise, hashes and a periodic Voronoi. AutotileBlock turns each one into a run of five
 * cells whose edges a per-material painter shades by distance. Wall faces and the house front are
 * 32-pixel-wide pictures two or three cells tall; FaceBlock cuts rows out of them and gives each
 * row a plain cell and a cell with darkened ends. Props are drawn on transparent cells and placed
 * with PutCell, or with PutTall when they span two cells. MakeTileSet calls each block builder
 * once, in a fixed order, on the same canvas.
 */
#include "TileSetArt.h"

#include "Noise.h"
#include "Palette.h"
#include "PixelFont.h"
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// Edge length of one tile cell in pixels; the grid arithmetic below assumes a 1024-pixel sheet
// holds 32 of these per row.
constexpr int T = 32; // cell size

// Copies a 32 × 32 window of cell, starting at row sy, to the grid slot of id: column id % 32, row
// id / 32. For example, id 290 lands at pixel (64, 288).
void PutCell(Canvas& set, int id, const Canvas& cell, int sy = 0)
{
    set.DrawPart(cell, 0, sy, T, T, (id % 32) * T, (id / 32) * T);
}

// Puts a two-cell-tall picture (32 x 64): the top half goes to id - 32.
void PutTall(Canvas& set, int id, const Canvas& tall)
{
    // The upper half goes one grid row up, so id must be at least 32 for its top to stay on the
    // sheet.
    PutCell(set, id - 32, tall, 0);
    PutCell(set, id, tall, T);
}

// Returns entries from through to of a ramp, both ends included; Sub(Pal::Earth, 2, 4) yields
// three colours.
Pal::Ramp Sub(const Pal::Ramp& r, int from, int to)
{
    return Pal::Ramp(r.begin() + from, r.begin() + to + 1);
}

// ---------------------------------------------------------------- autotiles

enum class Role { Inside, HorizontalStrip, VerticalStrip, Blob, InnerCorners };

// Distance in pixels from a pixel of a cell to the edge its role draws.
float EdgeDistance(Role role, int x, int y, float radius)
{
    // Works from pixel centres. qx and qy are the distances to the nearer vertical and horizontal
    // cell border: x = 0 gives px = 0.5 and qx = min(0.5, 31.5) = 0.5.
    float px = x + 0.5f, py = y + 0.5f;
    float qx = std::min(px, T - px), qy = std::min(py, T - py);
    switch (role) {
    case Role::Inside:
        // A distance this large lies past every threshold an edge painter checks, so the texture
        // comes through unchanged.
        return 1e6f;
    case Role::HorizontalStrip:
        return qy;
    case Role::VerticalStrip:
        return qx;
    case Role::Blob:
        // Near a corner, the distance is measured to a quarter circle of the given radius, which
        // rounds the corner. With radius 6 and qx = qy = 0.5 the result is 6 − hypot(5.5, 5.5) ≈
        // −1.78. That negative value marks the pixel as lying outside the rounded shape.
        if (qx < radius && qy < radius)
            return radius - std::hypot(radius - qx, radius - qy);
        return std::min(qx, qy);
    case Role::InnerCorners:
        // Distance to the nearest cell corner point, so only a small quarter disc in each corner
        // reaches the edge bands.
        return std::hypot(qx, qy);
    }
    return 1e6f;
}

using EdgePainter = std::function<sf::Color(sf::Color base, float d, int x, int y)>;

// Writes five cells, base through base + 4, in the order Inside, horizontal strip, vertical strip,
// blob and inner corners. Each pixel's colour is the painter's verdict on the texture pixel at the
// same place, given its edge distance. The painter also receives x and y so it can add
// position-based noise. radius only matters for the Blob role.
void AutotileBlock(Canvas& set, int base, const Canvas& texture, const EdgePainter& edge, float radius)
{
    const Role roles[5] = {Role::Inside, Role::HorizontalStrip, Role::VerticalStrip, Role::Blob,
                           Role::InnerCorners};
    for (int k = 0; k < 5; ++k) {
        Canvas cell(T, T);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                float d = EdgeDistance(roles[k], x, y, radius);
                cell.Put(x, y, edge(texture.Get(x, y), d, x, y));
            }
        PutCell(set, base + k, cell);
    }
}

// Stamps a small picture at a position with wrap-around, so scattered details
// keep the texture tiling.
void StampWrapped(Canvas& tex, const Canvas& stamp, int x, int y)
{
    // Draws the stamp at the nine offsets of −T, 0 and +T in each direction. Any part that crosses
    // a border therefore reappears on the opposite side, for stamps no larger than a cell.
    for (int oy = -T; oy <= T; oy += T)
        for (int ox = -T; ox <= T; ox += T)
            tex.Draw(stamp, x + ox, y + oy);
}

// Canvas side is ceil(2r) + 3, leaving room for the shadow. For r = 1.5 that is 6 pixels, with the
// pebble centred at (3, 3) and its shadow shifted 0.6 right and 0.9 down.
Canvas Pebble(float r, const Pal::Ramp& ramp, std::uint32_t seed)
{
    int s = static_cast<int>(std::ceil(r * 2)) + 3;
    Canvas p(s, s);
    Shapes::DropShadow(p, s / 2.0f + 0.6f, s / 2.0f + 0.9f, r, r * 0.8f, 110);
    Shapes::ShadedEllipse(p, s / 2.0f, s / 2.0f, r, r * 0.8f, ramp, 0.2f, seed);
    return p;
}

// ---------------------------------------------------------------- textures

Canvas EarthTexture()
{
    // Built in three layers: noise-shaded soil, then wrapped pebbles, then two-pixel specks.
    Canvas tex(T, T);
    Pal::Ramp ramp = Sub(Pal::Earth, 2, 4);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Combines broad tileable noise with a per-pixel hash to pick a brightness in the
            // three-step earth ramp. The hash is centred on zero, so it adds grain without
            // shifting the mean.
            float n = TileNoise(x, y, T, 16, 3, 11);
            float fine = Hash2(x, y, 12);
            tex.Put(x, y, RampPick(ramp, 0.15f + 0.7f * n + 0.15f * (fine - 0.5f), x, y));
        }
    Rng rng(13);
    for (int i = 0; i < 7; ++i) {
        // Pebble radii range from 0.8 to 2.1 pixels. Each pebble gets its own seed, so no two
        // share a shading pattern.
        float r = 0.8f + rng.Unit() * 1.3f;
        Canvas p = Pebble(r, Sub(Pal::Rock, 2, 5), 14 + i);
        StampWrapped(tex, p, rng.Range(0, T - 1), rng.Range(0, T - 1));
    }
    for (int i = 0; i < 10; ++i) {
        int x = rng.Range(0, T - 1), y = rng.Range(0, T - 1);
        tex.Put(x, y, Pal::Earth[1]);
        // The second pixel wraps with % T so the speck stays on the tile across the right border.
        tex.Put((x + 1) % T, y, Pal::Earth[2]);
    }
    return tex;
}

Canvas GrassTexture()
{
    // A noise base is overlaid with 34 short blade marks.
    Canvas tex(T, T);
    Pal::Ramp ramp = Sub(Pal::Grass, 2, 4);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float n = TileNoise(x, y, T, 16, 3, 21);
            tex.Put(x, y, RampPick(ramp, 0.1f + 0.8f * n, x, y));
        }
    Rng rng(22);
    for (int i = 0; i < 34; ++i) {
        int x = rng.Range(0, T - 1), y = rng.Range(0, T - 1);
        // Each mark has a light tip, a mid pixel below it and a dark pixel to the lower right, all
        // wrapped with % T. Every third mark also gets a light pixel to the lower left.
        tex.Put(x, y, Pal::Grass[5]);
        tex.Put(x, (y + 1) % T, Pal::Grass[4]);
        tex.Put((x + 1) % T, (y + 1) % T, Pal::Grass[1]);
        if (i % 3 == 0)
            tex.Put((x + T - 1) % T, (y + 1) % T, Pal::Grass[5]);
    }
    return tex;
}

Canvas FlagstoneTexture()
{
    Canvas tex(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Lays two courses of 16 × 16 slabs, with the lower course shifted 8 pixels like
            // running bond. For x = 3, y = 20: row 1, sx = (3 + 32 − 8) % 32 = 27, slab = 1 + 2 =
            // 3, lx = 11, ly = 4.
            int row = y / 16;
            int shift = row == 0 ? 0 : 8;
            int sx = ((x + T - shift) % T);
            int slab = sx / 16 + row * 2;
            int lx = sx % 16, ly = y % 16;
            float n = TileNoise(x, y, T, 8, 3, 31);
            // The per-slab hash gives each of the four slabs its own base tone, and noise varies
            // it inside the slab.
            float tone = 0.35f + 0.3f * Hash2(slab, 0, 32) + 0.35f * n;
            // The first column and row of each slab form the joint. The next line inside is lit
            // and the last is shaded, which gives each slab a bevel.
            if (lx == 0 || ly == 0) {
                tex.Put(x, y, Pal::Slate[1]);
                continue;
            }
            if (lx == 1 || ly == 1)
                tone += 0.25f;
            if (lx == 15 || ly == 15)
                tone -= 0.25f;
            tex.Put(x, y, RampPick(Sub(Pal::Slate, 2, 5), tone, x, y));
        }
    // A little moss in the joints and a few chips.
    Rng rng(33);
    for (int i = 0; i < 9; ++i) {
        // y is either 0 or 16, which are the horizontal joint rows, so moss only grows in joints.
        int x = rng.Range(0, T - 1), y = (rng.Range(0, 1) * 16);
        tex.Put(x, y, Pal::Moss[rng.Range(1, 2)]);
        tex.Put((x + 1) % T, y, Pal::Moss[1]);
    }
    for (int i = 0; i < 5; ++i) {
        int x = rng.Range(0, T - 1), y = rng.Range(0, T - 1);
        // Chips skip joint pixels so the joint lines stay unbroken.
        if (tex.Get(x, y) != Pal::Slate[1])
            tex.Put(x, y, Pal::Slate[2]);
    }
    return tex;
}

Canvas IceTexture()
{
    // Cold noise is overlaid with diagonal streaks and a few bright sparkles.
    Canvas tex(T, T);
    Pal::Ramp ramp = Sub(Pal::Ice, 4, 6);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float n = TileNoise(x, y, T, 16, 2, 41);
            // x + 2y modulo 32 repeats every 32 pixels across and every 16 down, so the diagonal
            // streaks continue over tile borders.
            int diag = ((x + 2 * y) % T + T) % T;
            // Diagonals 0 to 2 get a broad bright streak. The second condition only admits
            // diagonal 17, which gives a thin fainter line.
            float streak = (diag < 3) ? 0.25f : (diag > 16 && diag < 18 ? 0.15f : 0.0f);
            tex.Put(x, y, RampPick(ramp, 0.2f + 0.55f * n + streak, x, y));
        }
    Rng rng(42);
    for (int i = 0; i < 5; ++i)
        tex.Put(rng.Range(0, T - 1), rng.Range(0, T - 1), Pal::Ice[7]);
    return tex;
}

// Periodic Voronoi over a 32-pixel square: distances to the nearest and the
// second nearest of 3 x 3 jittered points (wrapping), and the nearest's index.
struct Cells {
    // Distances from the pixel centre to the nearest and second-nearest seed point.
    float d1, d2;
    // Index gy * grid + gx of the nearest seed point; callers hash it to give each cell its own
    // tone.
    int id;
};
Cells Voronoi(int x, int y, int grid, std::uint32_t seed)
{
    // Integer division: grid 2 gives 16-pixel squares and grid 3 gives 10-pixel squares.
    const int step = T / grid;
    Cells c{1e9f, 1e9f, 0};
    for (int gy = 0; gy < grid; ++gy)
        for (int gx = 0; gx < grid; ++gx) {
            // Each point sits between 20 % and 80 % of its square in both axes, which keeps
            // neighbouring points from nearly coinciding.
            float px = gx * step + step * (0.2f + 0.6f * Hash2(gx, gy, seed));
            float py = gy * step + step * (0.2f + 0.6f * Hash2(gx, gy, seed + 7));
            // Testing each point's copies shifted by ±32 pixels makes the cells wrap, so the
            // texture tiles.
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    float d = std::hypot(x + 0.5f - (px + ox * T), y + 0.5f - (py + oy * T));
                    // When a new nearest point is found, the old nearest becomes the second
                    // nearest; otherwise the distance may still replace the second.
                    if (d < c.d1) {
                        c.d2 = c.d1;
                        c.d1 = d;
                        c.id = gy * grid + gx;
                    } else if (d < c.d2)
                        c.d2 = d;
                }
        }
    return c;
}

// The top of a rock wall seen from above: dark rounded lumps of rubble.
Canvas RockTopTexture(const Pal::Ramp& ramp, std::uint32_t seed)
{
    Canvas tex(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            Cells v = Voronoi(x, y, 3, seed);
            float n = TileNoise(x, y, T, 8, 2, seed + 1);
            // Lumps are brightest at their centres and fade to zero nine pixels out. A pixel 3
            // pixels from its seed gets 1 − 3/9 ≈ 0.67.
            float lump = 1.0f - std::min(1.0f, v.d1 / 9.0f);
            float b = 0.15f + 0.5f * lump + 0.2f * Hash2(v.id, 0, seed + 2) + 0.2f * (n - 0.5f);
            // Where the two nearest seeds are almost equally far, the pixel lies on a cell border
            // and is forced to the darkest ramp step, which outlines each lump.
            if (v.d2 - v.d1 < 1.2f)
                b = 0.0f;
            tex.Put(x, y, RampPick(ramp, b, x, y));
        }
    return tex;
}

// The top of a brick wall: dark irregular capstones with thin joints.
Canvas SlateTopTexture()
{
    Canvas tex(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            Cells v = Voronoi(x, y, 2, 51);
            float n = TileNoise(x, y, T, 8, 2, 52);
            // Each capstone gets a hashed base tone plus noise.
            float b = 0.3f + 0.3f * Hash2(v.id, 1, 53) + 0.3f * (n - 0.5f);
            float joint = v.d2 - v.d1;
            // The distance gap separates three zones: the joint itself (gap below 1), which
            // becomes the darkest slate through the −1 marker; a lit rim beside it (gap 1 to 2.2);
            // and the stone.
            if (joint < 1.0f)
                b = -1.0f;
            else if (joint < 2.2f)
                b += 0.3f;
            tex.Put(x, y, b < 0 ? Pal::Slate[0] : RampPick(Sub(Pal::Slate, 1, 3), b, x, y));
        }
    return tex;
}

// ---------------------------------------------------------------- blocks

void GroundBlocks(Canvas& set)
{
    // Earth: dungeon floor of the first style and village street. Its rim is a
    // darker curb that reads against the void as well as against grass.
    Canvas earth = EarthTexture();
    // Earth fills cells 1–5. Noise shifts the distance by up to ±0.6 so the curb line wobbles; the
    // bands then go from the darkest earth through two blends to the plain texture.
    AutotileBlock(set, 1, earth, [](sf::Color base, float d, int x, int y) {
        float j = d + 1.2f * (TileNoise(x, y, T, 4, 1, 15) - 0.5f);
        if (j < 1.0f)
            return Pal::Earth[0];
        if (j < 2.2f)
            return Pal::Earth[1];
        if (j < 3.6f)
            return Mix(base, Pal::Earth[1], 0.55f);
        if (j < 5.0f)
            return Mix(base, Pal::Earth[2], 0.3f);
        return base;
    }, 6.0f);

    // Grass: an opaque fringe of blades over a strip of soil, so a street
    // or a house beside it gets a natural border.
    Canvas grass = GrassTexture();
    // Grass fills cells 6–10. The outermost pixel band (d < 0.9) is always soil; beyond it, blades
    // lowers the distance so some blades reach further toward the edge than others. The hash is
    // taken over y / 3, so a blade holds its length over three rows.
    AutotileBlock(set, 6, grass, [](sf::Color base, float d, int x, int y) {
        float blades = Hash2(x, y / 3, 23) * 2.2f + 0.6f * std::sin(x * 1.7f + y * 0.9f);
        float j = d - blades * 0.6f;
        if (d < 0.9f)
            return Pal::Earth[1];
        if (j < 0.9f)
            return Pal::Earth[2];
        if (j < 1.8f)
            return Pal::Grass[1];
        if (j < 3.0f)
            return Mix(base, Pal::Grass[2], 0.6f);
        return base;
    }, 6.0f);

    Canvas flags = FlagstoneTexture();
    // Flagstones fill cells 11–15 with a plain two-tone curb and no noise.
    AutotileBlock(set, 11, flags, [](sf::Color base, float d, int, int) {
        if (d < 1.0f)
            return Pal::Slate[0];
        if (d < 2.5f)
            return Pal::Slate[1];
        if (d < 4.0f)
            return Mix(base, Pal::Slate[1], 0.5f);
        return base;
    }, 5.0f);

    // Ice: a frosted white lip with a dark line under it where the floor
    // breaks off above the ice cliffs.
    Canvas ice = IceTexture();
    // Ice fills cells 16–20 with a dark line outermost and a bright frosted lip inside it.
    AutotileBlock(set, 16, ice, [](sf::Color base, float d, int x, int y) {
        float j = d + 0.8f * (TileNoise(x, y, T, 4, 1, 43) - 0.5f);
        if (j < 0.8f)
            return Pal::Ice[2];
        if (j < 2.2f)
            return Pal::Ice[7];
        if (j < 3.4f)
            return Pal::Ice[6];
        return base;
    }, 6.0f);
}

sf::Color TopRim(sf::Color base, float d, int x, int y, const Pal::Ramp& ramp, std::uint32_t seed)
{
    // The distance is shifted by noise within ±0.5. A negative result turns the pixel transparent:
    // that covers the cut-away part of blob corners, and the noise can also bite into the border,
    // so the top's outline looks ragged. The next bands are an ink line and then the brightest and
    // second-brightest ramp colours.
    float j = d + 1.0f * (TileNoise(x, y, T, 4, 1, seed) - 0.5f);
    if (j < 0.0f)
        return sf::Color::Transparent;
    if (j < 1.0f)
        return Pal::Ink;
    if (j < 2.6f)
        return ramp[ramp.size() - 1];
    if (j < 4.0f)
        return ramp[ramp.size() - 2];
    return base;
}

void WallTopBlocks(Canvas& set)
{
    // Rock tops fill cells 288–292 and slate tops fill 293–297. The lambdas capture the rim ramps
    // by reference, which is valid because AutotileBlock uses them before this function returns.
    Canvas rock = RockTopTexture(Sub(Pal::Rock, 0, 3), 61);
    Pal::Ramp rockRim = Sub(Pal::Rock, 3, 5);
    AutotileBlock(set, 288, rock, [&](sf::Color b, float d, int x, int y) { return TopRim(b, d, x, y, rockRim, 62); },
                  7.0f);
    Canvas slate = SlateTopTexture();
    Pal::Ramp slateRim = Sub(Pal::Slate, 3, 5);
    AutotileBlock(set, 293, slate,
                  [&](sf::Color b, float d, int x, int y) { return TopRim(b, d, x, y, slateRim, 63); }, 7.0f);
}

// A face block from a picture 32 wide and 32 * rows tall: the lowest row goes
// to base (middle) and base + 1 (ends), the rows above to base + 2 / base + 3.
// `end` darkens a pixel by its distance to the end of the run.
void FaceBlock(Canvas& set, int base, const Canvas& face, int upperRowY, int lowerRowY,
               const std::function<sf::Color(sf::Color, float, int, int)>& end)
{
    // Both rows are cropped from the picture's own coordinates, so one picture can supply rows
    // that are not adjacent.
    Canvas upper = face.Crop(0, upperRowY, T, T);
    Canvas lower = face.Crop(0, lowerRowY, T, T);
    auto ends = [&](const Canvas& src, int yOffset) {
        Canvas c(T, T);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                // Distance to the nearer side border of the cell, measured from pixel centres: x =
                // 0 and x = 31 both give 0.5.
                float d = x < 16 ? x + 0.5f : T - (x + 0.5f);
                // The painter receives y in picture coordinates rather than cell coordinates, so
                // it can tell which part of the tall picture a pixel came from.
                c.Put(x, y, end(src.Get(x, y), d, x, y + yOffset));
            }
        return c;
    };
    // Cell layout: base is the lower middle, base + 1 the lower ends, base + 2 the upper middle
    // and base + 3 the upper ends.
    PutCell(set, base, lower);
    PutCell(set, base + 1, ends(lower, lowerRowY));
    PutCell(set, base + 2, upper);
    PutCell(set, base + 3, ends(upper, upperRowY));
}

Canvas RockFace()
{
    Canvas f(T, 2 * T);
    Pal::Ramp ramp = Sub(Pal::Rock, 1, 4);
    for (int y = 0; y < 2 * T; ++y)
        for (int x = 0; x < T; ++x) {
            // Stretching y by 3 before sampling noise flattens it into horizontal bands that read
            // as strata. Brightness falls by 0.35 from top to bottom.
            float strata = TileNoise(x, y * 3.0f, T, 16, 3, 71);
            float n = TileNoise(x, y, T, 8, 2, 72);
            float b = 0.75f - 0.35f * (y / 64.0f) + 0.3f * (strata - 0.5f) + 0.25f * (n - 0.5f);
            f.Put(x, y, RampPick(ramp, b, x, y));
        }
    // Ledges between strata: a dark crack with a lit edge above it.
    const int ledges[3] = {13, 29, 46};
    for (int l = 0; l < 3; ++l)
        for (int x = 0; x < T; ++x) {
            // Each ledge wobbles by 4 × (noise − 0.5), rounded. The noise is sampled at l × 7 so
            // the three ledges wobble differently; for example, noise 0.8 moves a ledge down 1
            // pixel.
            int y = ledges[l] + static_cast<int>(std::round(2.0f * (TileNoise(x, l * 7.0f, T, 8, 2, 73) - 0.5f) * 2));
            f.Put(x, y, Pal::Rock[0]);
            f.Put(x, y - 1, Pal::Rock[4]);
            if (Hash2(x, l, 74) > 0.7f)
                f.Put(x, y + 1, Pal::Rock[1]);
        }
    // Shadow under the overhanging top and where the wall meets the floor.
    for (int x = 0; x < T; ++x) {
        // Darkens the top two rows and blends the bottom four rows toward the darkest rock by 0.8,
        // 0.6, 0.4 and 0.2, from the bottom row up.
        f.Put(x, 0, Pal::Rock[0]);
        f.Put(x, 1, Mix(f.Get(x, 1), Pal::Rock[0], 0.5f));
        for (int k = 0; k < 4; ++k)
            f.Put(x, 2 * T - 1 - k, Mix(f.Get(x, 2 * T - 1 - k), Pal::Rock[0], 0.8f - k * 0.2f));
    }
    return f;
}

Canvas BrickFace()
{
    Canvas f(T, 2 * T);
    for (int y = 0; y < 2 * T; ++y)
        for (int x = 0; x < T; ++x) {
            // Courses are 8 pixels tall and bricks 16 wide; odd courses shift by 8. The brick
            // index, sx / 16 + row × 2, seeds each brick's tone.
            int row = y / 8;
            int sx = (x + (row % 2) * 8) % T;
            int lx = sx % 16, ly = y % 8;
            int brick = sx / 16 + row * 2;
            // Mortar lies in each brick's first column and in the last row of its course.
            if (lx == 0 || ly == 7) {
                f.Put(x, y, Pal::Slate[1]);
                continue;
            }
            float n = TileNoise(x, y, T, 8, 2, 81);
            float tone = 0.3f + 0.35f * Hash2(brick, 1, 82) + 0.3f * n - 0.25f * (y / 64.0f);
            if (ly == 0)
                tone += 0.25f;
            if (ly == 6 || lx == 15)
                tone -= 0.2f;
            sf::Color c = RampPick(Sub(Pal::Slate, 2, 5), tone, x, y);
            // Bricks whose hash exceeds 0.82 get moss on their lower half, alternating between two
            // moss shades in a checkerboard.
            if (Hash2(brick, 2, 83) > 0.82f && ly > 3)
                c = Pal::Moss[1 + (x + y) % 2];
            f.Put(x, y, c);
        }
    for (int x = 0; x < T; ++x) {
        // Top row black, and the bottom three rows blend toward the darkest slate by 0.75, 0.55
        // and 0.35, from the bottom up.
        f.Put(x, 0, Pal::Slate[0]);
        for (int k = 0; k < 3; ++k)
            f.Put(x, 2 * T - 1 - k, Mix(f.Get(x, 2 * T - 1 - k), Pal::Slate[0], 0.75f - k * 0.2f));
    }
    return f;
}

// The ice cliff under a floor edge: two repeating rows and a last row that
// fades into the dark with hanging icicles.
Canvas IceCliff()
{
    Canvas f(T, 3 * T);
    for (int y = 0; y < 3 * T; ++y)
        for (int x = 0; x < T; ++x) {
            // Noise that depends only on x gives vertical columns of ice. In the third row (y ≥
            // 64) brightness drops by up to 0.6 × 31/32 near the bottom.
            float col = TileNoise(x, 0, T, 8, 2, 91);
            float n = TileNoise(x, y, T, 8, 2, 92);
            float b = 0.25f + 0.45f * col + 0.2f * n;
            if (y >= 2 * T)
                b -= 0.6f * ((y - 2 * T) / 32.0f);
            f.Put(x, y, RampPick(Sub(Pal::Ice, 1, 5), b, x, y));
        }
    // Vertical fractures, repeating every row.
    Rng rng(93);
    for (int i = 0; i < 4; ++i) {
        int x = rng.Range(0, T - 1);
        for (int y = 0; y < 3 * T; ++y) {
            // The sine uses y % T, so each fracture takes the same path in every 32-pixel row and
            // lines up when rows are stacked. Fractures are lighter in the two upper rows than in
            // the last.
            int xx = (x + static_cast<int>(2 * std::sin((y % T) * 0.4f + i))) % T;
            f.Put((xx + T) % T, y, Pal::Ice[y < 2 * T ? 5 : 3]);
        }
    }
    // Icicles at the bottom: below their tips, transparency.
    for (int x = 0; x < T; ++x) {
        // Each 3-pixel column group shares a hashed base length, and the sine adds per-pixel
        // variation. With hash 0.5 and sine 0, len = 11 and tip = 95 − 7 = 88: rows 89–95 become
        // transparent and row 88 gets the icicle's tip colour.
        float len = 6 + 10 * Hash2(x / 3, 0, 94) + 4 * std::sin(x * 0.9f);
        int tip = 3 * T - 1 - static_cast<int>(18 - len);
        for (int y = 2 * T + 8; y < 3 * T; ++y) {
            if (y > tip)
                f.Put(x, y, sf::Color::Transparent);
        }
        // The tip colour is drawn only when the tip falls inside the third row.
        if (tip < 3 * T && tip > 2 * T)
            f.Put(x, tip, Pal::Ice[4]);
    }
    return f;
}

void FaceBlocks(Canvas& set)
{
    Canvas rock = RockFace();
    // Rock faces fill cells 256–259, using picture rows 0 and 32. The ends darken in three steps:
    // black, then 60 %, then 80 % brightness.
    FaceBlock(set, 256, rock, 0, T, [](sf::Color c, float d, int, int) {
        if (d < 1.0f)
            return Pal::Rock[0];
        if (d < 2.0f)
            return Shade(c, 0.6f);
        if (d < 4.0f)
            return Shade(c, 0.8f);
        return c;
    });
    Canvas brick = BrickFace();
    // Brick faces fill cells 268–271.
    FaceBlock(set, 268, brick, 0, T, [](sf::Color c, float d, int, int) {
        if (d < 1.0f)
            return Pal::Slate[0];
        if (d < 3.0f)
            return Mix(c, Pal::Slate[1], 0.6f);
        return c;
    });
    Canvas cliff = IceCliff();
    // Ice cliffs fill cells 272–275, taking the upper cell from row 0 and the lower cell from row
    // 64, the icicle row. Transparent pixels are returned as they are, so the ends keep the icicle
    // gaps open.
    FaceBlock(set, 272, cliff, 0, 2 * T, [](sf::Color c, float d, int, int) {
        if (c.a == 0)
            return c;
        if (d < 1.0f)
            return Pal::Ice[1];
        if (d < 2.5f)
            return Pal::Ice[6];
        if (d < 4.0f)
            return Mix(c, Pal::Ice[5], 0.5f);
        return c;
    });
}

// ---------------------------------------------------------------- village

Canvas HouseFront()
{
    Canvas f(T, 2 * T);
    for (int y = 0; y < 2 * T; ++y)
        for (int x = 0; x < T; ++x) {
            // Noise is sampled at y % T, so both storeys share the same plaster pattern.
            float n = TileNoise(x, y % T, T, 8, 3, 101);
            f.Put(x, y, RampPick(Sub(Pal::Plaster, 2, 4), 0.35f + 0.5f * n, x, y));
        }
    // A faint darker band under the eaves of each storey and a few specks.
    for (int y = 0; y < 2 * T; ++y)
        for (int x = 0; x < T; ++x)
            if (Hash2(x, y, 102) > 0.97f)
                f.Put(x, y, Pal::Plaster[1]);
    // Stone plinth along the ground.
    for (int y = 2 * T - 8; y < 2 * T; ++y)
        for (int x = 0; x < T; ++x) {
            // The plinth is the bottom 8 rows: two 4-row courses of 10-pixel stones, with the
            // lower course shifted by 5. ly 3 and 7 are horizontal joints and ly 0 is a lit top
            // edge.
            int ly = y - (2 * T - 8);
            int sx = (x + (ly >= 4 ? 5 : 0)) % 10;
            sf::Color c = RampPick(Sub(Pal::Slate, 3, 5), 0.4f + 0.4f * Hash2((x + (ly >= 4 ? 5 : 0)) / 10, ly / 4, 103), x, y);
            if (sx == 0 || ly == 3 || ly == 7)
                c = Pal::Slate[2];
            if (ly == 0)
                c = Pal::Slate[5];
            f.Put(x, y, c);
        }
    // Row 55, just above the plinth, gets a dark line where plaster meets stone.
    for (int x = 0; x < T; ++x)
        f.Put(x, 2 * T - 9, Pal::Plaster[1]);
    return f;
}

void HouseBlocks(Canvas& set)
{
    // The house front fills cells 260–263.
    Canvas front = HouseFront();
    // Ends: a timber corner post with a dark outline.
    FaceBlock(set, 260, front, 0, T, [](sf::Color c, float d, int x, int y) {
        // This works because FaceBlock passes picture coordinates: rows 56–63 are the plinth,
        // where the post stops and only a thin joint is drawn.
        bool plinth = (y % 64) >= 56;
        if (d < 1.0f)
            return Pal::Ink;
        if (plinth)
            return d < 2.0f ? Pal::Slate[2] : c;
        // The post is 4 pixels wide, inside a 1-pixel ink border, and has a lit inner edge. Grain
        // is hashed over 4-row spans, and a plaster shadow line separates post from wall.
        if (d < 5.0f) {
            float grain = Hash2(x, y / 4, 104);
            return d < 2.0f ? Pal::Wood[3] : (grain > 0.8f ? Pal::Wood[1] : Pal::Wood[2]);
        }
        if (d < 6.0f)
            return Pal::Plaster[1];
        return c;
    });

    // Roof: clay tiles in scalloped rows, the ridge on top, the eaves below.
    Canvas roof(T, 2 * T);
    for (int y = 0; y < 2 * T; ++y)
        for (int x = 0; x < T; ++x) {
            // Tile rows are 7 pixels tall and start at y = 4. Rows 0–4 are overwritten by the
            // ridge cap further down, including those where (y − 4) % 7 is negative.
            int row = (y - 4) / 7;
            int ly = (y - 4) % 7;
            int sx = (x + (row % 2) * 4) % 8;
            // 1 at a tile's side (sx = 0 or 7) and about 0.14 at its middle (sx = 3 or 4). This
            // darkens tiles toward their sides, and more so lower down.
            float curve = std::abs(sx - 3.5f) / 3.5f; // scallop
            float t = (ly + 0.5f) / 7.0f;
            float b = 0.25f + 0.55f * t - 0.2f * curve * t + 0.08f * (Hash2(x / 8, row, 111) - 0.5f);
            sf::Color c = RampPick(Sub(Pal::Roof, 1, 4), b, x, y);
            // A dark lower lip on each tile, broken where curve reaches 0.9 or more, which only
            // happens at the side columns. This is what gives the scalloped rows.
            if (ly == 6 && curve < 0.9f)
                c = Pal::Roof[0];
            if (sx == 0 && ly > 1)
                c = Pal::Roof[1];
            roof.Put(x, y, c);
        }
    // The ridge cap fills rows 0–4 and the eaves rows 60–63; rows 0 and 2 × T − 2 are ink
    // outlines.
    for (int x = 0; x < T; ++x) {
        // Ridge cap.
        roof.Put(x, 0, Pal::Ink);
        roof.Put(x, 1, Pal::Roof[4]);
        roof.Put(x, 2, Pal::Roof[3]);
        roof.Put(x, 3, Pal::Roof[1]);
        roof.Put(x, 4, Pal::Roof[0]);
        if (x % 8 == 0)
            roof.Put(x, 2, Pal::Roof[1]);
        // Eaves: the tile ends and the dark underside.
        roof.Put(x, 2 * T - 4, Pal::Roof[4]);
        roof.Put(x, 2 * T - 3, Pal::Roof[2]);
        roof.Put(x, 2 * T - 2, Pal::Ink);
        roof.Put(x, 2 * T - 1, Pal::Hex(0x2a1a14));
    }
    Canvas roofTop = roof.Crop(0, 0, T, T), roofLow = roof.Crop(0, T, T, T);
    // Ends: a hipped verge that slopes in towards the ridge, trimmed in wood.
    auto verge = [&](int yOffset, const Canvas& src) {
        Canvas c(T, T);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                float yy = y + yOffset + 0.5f;
                // The verge line runs from about x = 8.9 at the top of the 64-pixel roof to about
                // −0.9 at the bottom. It narrows the roof toward the ridge, mirrored on both
                // halves. yOffset keeps the slope continuous across the two cells.
                float edge = 9.0f - yy / 64.0f * 10.0f; // x of the verge in the left half
                float dx = x < 16 ? x + 0.5f : T - (x + 0.5f);
                // Pixels outside the line are transparent, then come a 1-pixel ink line and a
                // 2-pixel wooden trim, then the roof itself.
                float d = dx - edge;
                if (d < 0)
                    c.Put(x, y, sf::Color::Transparent);
                else if (d < 1.0f)
                    c.Put(x, y, Pal::Ink);
                else if (d < 3.0f)
                    c.Put(x, y, d < 2.0f ? Pal::Wood[4] : Pal::Wood[2]);
                else
                    c.Put(x, y, src.Get(x, y));
            }
        return c;
    };
    // Same layout as FaceBlock: 264 is the lower middle, 265 the lower ends, 266 the upper middle
    // and 267 the upper ends.
    PutCell(set, 264, roofLow);
    PutCell(set, 265, verge(T, roofLow));
    PutCell(set, 266, roofTop);
    PutCell(set, 267, verge(0, roofTop));
}

// Door: the lower cell stands on the house's bottom row, the upper one on
// the row above; both lie over the plaster.
void Door(Canvas& set)
{
    Canvas d(T, 2 * T);
    // bottom = 61, so the stone step fills rows 61–63 and the door ends at the picture's base.
    const int top = 14, left = 7, right = 25, bottom = 2 * T - 3;
    // Stone frame with an arch.
    d.FillRect(left - 2, top + 4, right - left + 4, bottom - top - 4, Pal::Slate[4]);
    d.FillEllipse(16, top + 6, 11, 8, Pal::Slate[4]);
    // The arch is drawn in slate first and then covered by a smaller wooden shape, which leaves a
    // stone frame around the door.
    d.FillRect(left, top + 6, right - left, bottom - top - 6, Pal::Wood[1]);
    d.FillEllipse(16, top + 7, 9, 6.5f, Pal::Wood[1]);
    // Planks.
    for (int y = top + 2; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // Only pixels still showing the wooden fill are turned into planks, so the stone frame
            // is never overwritten.
            if (d.Get(x, y) != Pal::Wood[1])
                continue;
            // Planks are 4 pixels wide: a dark gap, a lit column, then two mid-tone columns. A
            // hash over 3-row spans sometimes darkens a stretch.
            int plank = (x - left) / 4;
            int lx = (x - left) % 4;
            sf::Color c = lx == 0 ? Pal::Wood[0] : (lx == 1 ? Pal::Wood[3] : Pal::Wood[2]);
            if (Hash2(plank, y / 3, 121) > 0.85f)
                c = Pal::Wood[1];
            d.Put(x, y, c);
        }
    // Iron bands and the ring.
    for (int by : {top + 12, bottom - 10})
        d.FillRect(left, by, right - left, 2, Pal::Steel[1]);
    // A gold ring with a dark centre pixel, placed on the right of the door at y = 41.
    d.FillEllipse(21, top + 27, 1.8f, 1.8f, Pal::Gold[2]);
    d.Put(21, top + 27, Pal::Wood[0]);
    // Stone step.
    d.FillRect(left - 4, bottom, right - left + 8, 3, Pal::Slate[5]);
    d.FillRect(left - 4, bottom + 2, right - left + 8, 1, Pal::Slate[2]);
    // Outline the whole frame.
    d.Outline(Pal::Ink);
    // The door fills cell 560 and, above it, cell 528.
    PutTall(set, 560, d);
}

void Windows(Canvas& set)
{
    // Four windows fill cells 562–565, with their upper halves in 530–533: v = 0 has shutters, 1
    // an arch, 2 a flower box and 3 lit glass with curtains.
    for (int v = 0; v < 4; ++v) {
        Canvas w(T, 2 * T);
        const int l = 9, r = 23, top = 17, bottom = 43;
        // Only the lit window uses gold glass; the others use water-blue glass.
        sf::Color glass = v == 3 ? Pal::Gold[3] : Pal::Water[1];
        sf::Color glassLight = v == 3 ? Pal::Gold[4] : Pal::Water[3];
        // Frame.
        w.FillRect(l - 2, top - 2, r - l + 4, bottom - top + 4, Pal::Wood[2]);
        if (v == 1)
            w.FillEllipse(16, top, 9, 7, Pal::Wood[2]);
        w.FillRect(l, top, r - l, bottom - top, glass);
        if (v == 1)
            w.FillEllipse(16, top + 1, 7, 5.5f, glass);
        // Reflection.
        for (int k = 0; k < 6; ++k) {
            // The reflection is a 2-pixel-wide diagonal, six steps long, rising to the right from
            // (11, 25).
            w.Put(l + 2 + k, top + 8 - k, glassLight);
            w.Put(l + 3 + k, top + 8 - k, glassLight);
        }
        if (v == 3) {
            // A lit window with curtains drawn aside.
            w.FillRect(l, top, 3, bottom - top, Pal::Blood[3]);
            w.FillRect(r - 3, top, 3, bottom - top, Pal::Blood[3]);
            w.FillRect(l + 1, top, 1, bottom - top, Pal::Blood[2]);
            w.FillRect(r - 2, top, 1, bottom - top, Pal::Blood[2]);
        }
        // Muntins.
        w.FillRect(15, top - (v == 1 ? 6 : 0), 2, bottom - top + (v == 1 ? 6 : 0), Pal::Wood[3]);
        w.FillRect(l, 29, r - l, 2, Pal::Wood[3]);
        // Sill.
        w.FillRect(l - 3, bottom + 2, r - l + 6, 2, Pal::Slate[5]);
        w.FillRect(l - 3, bottom + 4, r - l + 6, 1, Pal::Slate[2]);
        if (v == 0) {
            // Green shutters.
            for (int side = 0; side < 2; ++side) {
                int sx = side == 0 ? l - 8 : r + 2;
                w.FillRect(sx, top - 2, 6, bottom - top + 4, Pal::Leaf[2]);
                // Slats every 3 rows, with a light left edge on each shutter.
                for (int y = top; y < bottom + 2; y += 3)
                    w.FillRect(sx + 1, y, 4, 1, Pal::Leaf[1]);
                w.FillRect(sx, top - 2, 1, bottom - top + 4, Pal::Leaf[3]);
            }
        }
        if (v == 2) {
            // Flower box.
            w.FillRect(l - 3, bottom + 1, r - l + 6, 5, Pal::Wood[2]);
            w.FillRect(l - 3, bottom + 1, r - l + 6, 1, Pal::Wood[4]);
            Rng rng(131);
            for (int k = 0; k < 8; ++k) {
                // Eight flowers along the box: x steps by 2, with +1 on odd k, and heights vary
                // with k % 3. Petal colours cycle red, gold and white.
                int fx = l - 2 + k * 2 + (k % 2), fy = bottom - 1 - (k % 3);
                w.FillRect(fx, fy, 1, 3, Pal::Leaf[3]);
                sf::Color petal = k % 3 == 0 ? Pal::Blood[4] : (k % 3 == 1 ? Pal::Gold[3] : Pal::White);
                w.FillRect(fx - 1, fy - 1, 3, 2, petal);
                (void)rng;
            }
        }
        w.Outline(Pal::Ink);
        PutTall(set, 562 + v, w);
    }
}

void SignIcon(Canvas& c, int kind, int ox, int oy)
{
    // Icons 12 x 10 at (ox, oy).
    switch (kind) {
    // Each icon stays in the 12 × 10 box at (ox, oy), except the sword's pommel pixel at +10. Any
    // kind from 5 up draws nothing.
    case 0: // sword: weapons
        c.Line(ox + 2, oy + 9, ox + 10, oy + 1, Pal::Steel[4]);
        c.Line(ox + 3, oy + 9, ox + 11, oy + 1, Pal::Steel[2]);
        c.Line(ox + 2, oy + 6, ox + 5, oy + 9, Pal::Gold[2]);
        c.Put(ox + 1, oy + 10, Pal::Wood[1]);
        c.Put(ox + 2, oy + 9, Pal::Wood[1]);
        break;
    case 1: // shield: armour
        c.FillPolygon({{ox + 2.0f, oy + 0.0f}, {ox + 11.0f, oy + 0.0f}, {ox + 11.0f, oy + 5.0f}, {ox + 6.5f, oy + 10.5f},
                       {ox + 2.0f, oy + 5.0f}},
                      Pal::Steel[3]);
        c.FillRect(ox + 6, oy + 1, 1, 8, Pal::Blood[3]);
        c.FillRect(ox + 3, oy + 3, 7, 1, Pal::Blood[3]);
        break;
    case 2: // tankard: the inn
        c.FillRect(ox + 2, oy + 2, 7, 8, Pal::Wood[3]);
        c.FillRect(ox + 2, oy + 4, 7, 1, Pal::Steel[2]);
        c.FillRect(ox + 2, oy + 8, 7, 1, Pal::Steel[2]);
        c.FrameRect(ox + 9, oy + 3, 3, 5, Pal::Wood[2]);
        c.FillEllipse(ox + 5.5f, oy + 2, 4.5f, 2, Pal::White);
        break;
    case 3: // staff with an orb: magic
        c.Line(ox + 3, oy + 10, ox + 8, oy + 3, Pal::Wood[3]);
        c.FillEllipse(ox + 9, oy + 2.5f, 2.5f, 2.5f, Pal::Violet[4]);
        c.Put(ox + 8, oy + 1, Pal::White);
        break;
    case 4: // hooded cloak: cloaks
        c.FillPolygon({{ox + 6.5f, oy + 0.0f}, {ox + 10.0f, oy + 3.0f}, {ox + 12.0f, oy + 11.0f}, {ox + 1.0f, oy + 11.0f},
                       {ox + 3.0f, oy + 3.0f}},
                      Pal::Leaf[3]);
        c.FillEllipse(ox + 6.5f, oy + 3.5f, 2, 2, Pal::Leaf[0]);
        c.Line(ox + 6, oy + 6, ox + 6, oy + 10, Pal::Leaf[1]);
        break;
    }
}

void Signs(Canvas& set)
{
    for (int k = 0; k < 5; ++k) {
        Canvas s(T, T);
        // Bracket from the wall, two chains, a board with a painted icon.
        s.FillRect(5, 3, 22, 2, Pal::Steel[1]);
        s.FillRect(5, 2, 2, 4, Pal::Steel[1]);
        s.Put(8, 5, Pal::Steel[2]);
        s.Put(23, 5, Pal::Steel[2]);
        s.Put(8, 6, Pal::Steel[1]);
        s.Put(23, 6, Pal::Steel[1]);
        s.FillRect(6, 7, 20, 16, Pal::Wood[3]);
        s.FillRect(7, 8, 18, 14, Pal::Parchment[3]);
        s.FillRect(6, 7, 20, 1, Pal::Wood[4]);
        s.FillRect(6, 22, 20, 1, Pal::Wood[1]);
        SignIcon(s, k, 10, 10);
        s.Outline(Pal::Ink);
        // A soft shadow on the wall behind the board.
        Canvas out(T, T);
        // The shadow is offset 2 right and 3 down from the board and drawn first. The sign covers
        // most of it, so it only shows to the right of and below the board.
        out.FillRect(8, 10, 20, 16, sf::Color(40, 30, 20, 70));
        out.Draw(s, 0, 0);
        // Signs fill cells 656–660, in the order of the icon kinds.
        PutCell(set, 656 + k, out);
    }
}

Canvas Tree()
{
    Canvas t(T, 2 * T);
    // The shadow sits at the foot of the 64-pixel picture, under the trunk, which spans y 30–57.
    Shapes::DropShadow(t, 16, 58, 12, 4, 100);
    // Trunk and roots.
    Shapes::ShadedColumn(t, 13, 30, 7, 28, Pal::Wood, 0.0f);
    t.FillRect(11, 55, 11, 3, Pal::Wood[2]);
    t.Put(10, 57, Pal::Wood[2]);
    t.Put(22, 57, Pal::Wood[1]);
    // Crown: clusters of leaves.
    const float blobs[7][3] = {{16, 19, 12.5f}, {8, 24, 7.5f}, {24, 24, 7.5f}, {10, 12, 7.5f}, {22, 11, 7.5f}, {16, 6.5f, 6.5f}, {16, 30, 7.5f}};
    // All seven leaf clusters share seed 141. Later clusters are drawn over earlier ones, so the
    // last two sit on top.
    for (const auto& b : blobs)
        Shapes::ShadedEllipse(t, b[0], b[1], b[2], b[2] * 0.9f, Sub(Pal::Leaf, 0, 5), 0.35f, 141);
    Rng rng(142);
    for (int i = 0; i < 14; ++i) {
        int x = rng.Range(6, 26), y = rng.Range(6, 30);
        // Highlights land only on pixels that are already opaque, so none fall outside the crown.
        if (t.Get(x, y).a)
            t.Put(x, y, Pal::Leaf[5]);
    }
    for (int i = 0; i < 3; ++i) {
        int x = rng.Range(8, 24), y = rng.Range(12, 28);
        t.FillRect(x, y, 2, 2, Pal::Blood[3]);
    }
    t.Outline(Pal::Ink);
    return t;
}

// kind is the tile id this picture is made for; it also seeds the random layout. Any other id
// produces an empty cell that still goes through Outline.
Canvas Small(int kind)
{
    Canvas c(T, T);
    Rng rng(150 + kind);
    switch (kind) {
    case 592: // red flowers
    case 593: // yellow and white flowers
    case 625: { // blue flowers
        sf::Color petal = kind == 592 ? Pal::Blood[4] : (kind == 593 ? Pal::Gold[3] : Pal::Hex(0x7aa6ee));
        // Yellow flowers get white second petals; the other colours get a 25 % brighter shade of
        // the first.
        sf::Color petal2 = kind == 593 ? Pal::White : Shade(petal, 1.25f);
        for (int i = 0; i < 6; ++i) {
            int x = rng.Range(6, 25), y = rng.Range(10, 26);
            c.Line(x, y, x, y + 3, Pal::Leaf[2]);
            c.Put(x + 1, y + 2, Pal::Leaf[3]);
            c.FillRect(x - 1, y - 1, 3, 2, i % 2 ? petal : petal2);
            c.Put(x, y - 1, Pal::Gold[4]);
        }
        break;
    }
    case 594: // tall grass tuft
    case 626: { // fern
        for (int i = 0; i < 9; ++i) {
            int x = 8 + i * 2, h = 6 + rng.Range(0, 7);
            // Integer division gives leans of −2, −1, −1, 0, 0, 0, 1, 1, 2 for i = 0 to 8, so the
            // tuft fans out from its middle.
            int lean = (i - 4) / 2;
            c.Line(x, 26, x + lean, 26 - h, kind == 594 ? Pal::Grass[4 + i % 2] : Pal::Leaf[3 + i % 2]);
            if (kind == 626)
                for (int k = 2; k < h; k += 2)
                    c.Put(x + lean * k / h + (i < 4 ? -1 : 1), 26 - k, Pal::Leaf[2]);
        }
        break;
    }
    case 595: // mushrooms
        for (int i = 0; i < 3; ++i) {
            int x = 9 + i * 6, y = 16 + (i % 2) * 5;
            c.FillRect(x, y, 2, 5, Pal::Bone[3]);
            Shapes::ShadedEllipse(c, x + 1, y, 4, 2.5f, Sub(Pal::Blood, 2, 4), 0.1f, 151);
            c.Put(x, y - 1, Pal::White);
            c.Put(x + 2, y, Pal::White);
        }
        break;
    case 624: // stepping stones
        for (int i = 0; i < 3; ++i)
            Shapes::ShadedEllipse(c, 9 + i * 7, 12 + (i % 2) * 8, 4, 3, Sub(Pal::Slate, 3, 6), 0.2f, 152);
        break;
    case 596: // round bush
        Shapes::DropShadow(c, 16, 26, 12, 4);
        Shapes::ShadedEllipse(c, 11, 17, 7, 7, Sub(Pal::Leaf, 0, 5), 0.3f, 153);
        Shapes::ShadedEllipse(c, 21, 17, 7, 7, Sub(Pal::Leaf, 0, 5), 0.3f, 154);
        Shapes::ShadedEllipse(c, 16, 13, 8, 7, Sub(Pal::Leaf, 0, 5), 0.3f, 155);
        for (int i = 0; i < 4; ++i)
            c.FillRect(rng.Range(8, 23), rng.Range(9, 20), 2, 2, Pal::Blood[4]);
        break;
    case 597: // boulder
        Shapes::DropShadow(c, 16, 25, 12, 4);
        Shapes::ShadedEllipse(c, 16, 18, 11, 8, Sub(Pal::Slate, 2, 6), 0.25f, 156);
        c.Line(12, 16, 15, 19, Pal::Slate[2]);
        Shapes::ShadedEllipse(c, 10, 21, 3, 2, Sub(Pal::Moss, 1, 3), 0.2f, 157);
        break;
    case 627: // tree stump
        Shapes::DropShadow(c, 16, 25, 11, 4);
        Shapes::ShadedColumn(c, 9, 14, 14, 10, Pal::Wood, 0.0f);
        c.FillEllipse(16, 14, 7, 3, Pal::Wood[4]);
        c.FillEllipse(16, 14, 4, 1.6f, Pal::Wood[3]);
        c.Put(16, 14, Pal::Wood[2]);
        c.FillRect(7, 22, 3, 2, Pal::Wood[2]);
        c.FillRect(22, 22, 3, 2, Pal::Wood[2]);
        break;
    case 628: // barrel
    case 579:
        Shapes::DropShadow(c, 16, 27, 10, 3.5f);
        Shapes::ShadedColumn(c, 9, 9, 14, 17, Pal::Wood, 0.05f);
        for (int y : {11, 17, 23})
            c.FillRect(9, y, 14, 1, Pal::Steel[2]);
        c.FillEllipse(16, 9, 7, 2.5f, Pal::Wood[3]);
        c.FillEllipse(16, 9, 5, 1.5f, Pal::Wood[2]);
        // Cell 579 is the same barrel with a smaller one drawn in front on its right.
        if (kind == 579) {
            Shapes::ShadedColumn(c, 19, 15, 9, 11, Pal::Wood, -0.1f);
            c.FillRect(19, 17, 9, 1, Pal::Steel[2]);
            c.FillRect(19, 23, 9, 1, Pal::Steel[2]);
            c.FillEllipse(23.5f, 15, 4.5f, 1.8f, Pal::Wood[3]);
        }
        break;
    default:
        break;
    }
    c.Outline(Pal::Ink);
    return c;
}

// ---------------------------------------------------------------- dungeon

Canvas Boulder(const Pal::Ramp& ramp, std::uint32_t seed, bool snowy)
{
    Canvas c(T, T);
    Shapes::DropShadow(c, 16, 26, 13, 4);
    // Two overlapping stones, a crack line and, for snowy boulders, three layered snow caps.
    Shapes::ShadedEllipse(c, 17, 19, 10, 7.5f, ramp, 0.3f, seed);
    Shapes::ShadedEllipse(c, 11, 21, 6, 5, ramp, 0.3f, seed + 1, -0.1f);
    c.Line(15, 15, 18, 19, ramp[0]);
    if (snowy) {
        c.FillEllipse(17, 13.5f, 8, 3, Pal::Ice[6]);
        c.FillEllipse(11, 17, 4, 2, Pal::Ice[6]);
        c.FillEllipse(16, 12.5f, 5, 1.5f, Pal::Ice[7]);
    }
    c.Outline(Pal::Ink);
    return c;
}

Canvas Scatter(const Pal::Ramp& ramp, std::uint32_t seed, bool bones)
{
    Canvas c(T, T);
    Rng rng(seed);
    for (int i = 0; i < 6; ++i) {
        // Six pebbles of radius 0.9 to 2.3, each drawn at a random top-left corner so the pebble
        // stays inside the cell.
        Canvas p = Pebble(0.9f + rng.Unit() * 1.4f, ramp, seed + i);
        c.Draw(p, rng.Range(4, 24), rng.Range(6, 24));
    }
    if (bones) {
        // A skull and a couple of bones.
        c.FillEllipse(12, 14, 4, 3.5f, Pal::Bone[3]);
        c.FillRect(10, 16, 5, 2, Pal::Bone[2]);
        c.Put(10, 14, Pal::Ink);
        c.Put(11, 14, Pal::Ink);
        c.Put(13, 14, Pal::Ink);
        c.Put(14, 14, Pal::Ink);
        c.Line(17, 22, 25, 18, Pal::Bone[3]);
        c.FillRect(16, 21, 2, 2, Pal::Bone[2]);
        c.FillRect(25, 17, 2, 2, Pal::Bone[2]);
        c.Line(8, 24, 13, 26, Pal::Bone[2]);
    }
    c.Outline(sf::Color::Transparent, 0.4f);
    return c;
}

Canvas Stalagmite(const Pal::Ramp& ramp, int height, std::uint32_t seed)
{
    Canvas c(T, 2 * T);
    // The base line is at y = 59, leaving room for the shadow below. A central spike is flanked by
    // two shorter ones at 45 % and 35 % of its height.
    int base = 2 * T - 5;
    Shapes::DropShadow(c, 16, base + 1, 11, 3.5f);
    Shapes::ShadedSpike(c, 16, base, 9, static_cast<float>(height), ramp);
    Shapes::ShadedSpike(c, 9, base, 5, height * 0.45f, ramp, -0.1f);
    Shapes::ShadedSpike(c, 23, base, 4.5f, height * 0.35f, ramp, -0.05f);
    Rng rng(seed);
    for (int i = 0; i < 6; ++i) {
        // Six random rows between 2 and height − 4 above the base get scattered dark pixels, which
        // suggest layered rock. This needs height of at least 6.
        int y = base - rng.Range(2, height - 4);
        for (int x = 0; x < T; ++x)
            if (c.Get(x, y).a && Hash2(x, y, seed) > 0.6f)
                c.Put(x, y, ramp[1]);
    }
    c.Outline(Pal::Ink);
    return c;
}

Canvas Crates()
{
    Canvas c(T, T);
    Shapes::DropShadow(c, 16, 27, 13, 3.5f);
    // Draws a crate of side s with its top-left corner at (x, y). Later crates overwrite earlier
    // ones where they overlap.
    auto crate = [&](int x, int y, int s, float bias) {
        for (int j = 0; j < s; ++j)
            for (int i = 0; i < s; ++i) {
                // A 2-pixel rim and two diagonal braces (i = j and i + j = s − 1) are lighter than
                // the panels. Panels alternate slightly in 3-row planks, and the top and left
                // edges catch extra light.
                bool rim = i < 2 || j < 2 || i >= s - 2 || j >= s - 2;
                bool brace = std::abs(i - j) < 1 || std::abs(i + j - (s - 1)) < 1;
                float b = rim || brace ? 0.75f : 0.45f + 0.1f * ((j / 3) % 2);
                if (j == 0 || i == 0)
                    b += 0.2f;
                c.Put(x + i, y + j, RampPick(Sub(Pal::Wood, 1, 5), b + bias, x + i, y + j));
            }
    };
    crate(4, 13, 13, 0.0f);
    crate(16, 15, 12, -0.1f);
    crate(9, 3, 11, 0.1f);
    c.Outline(Pal::Ink);
    return c;
}

Canvas Urn()
{
    Canvas c(T, T);
    Shapes::DropShadow(c, 16, 27, 10, 3);
    c.FillRect(11, 22, 10, 4, Pal::Slate[4]);
    c.FillRect(11, 22, 10, 1, Pal::Slate[5]);
    Shapes::ShadedEllipse(c, 16, 15, 7, 7.5f, Sub(Pal::Bone, 0, 3), 0.1f, 171);
    c.FillRect(13, 6, 6, 3, Pal::Bone[2]);
    c.FillRect(12, 5, 8, 1, Pal::Bone[3]);
    // The painted band follows the urn's outline because it is only drawn on opaque pixels.
    for (int x = 10; x < 23; ++x)
        if (c.Get(x, 14).a)
            c.Put(x, 14, Pal::Blood[2]);
    c.Put(14, 12, Pal::Bone[3]);
    c.Outline(Pal::Ink);
    return c;
}

Canvas Pillar()
{
    Canvas c(T, 2 * T);
    Shapes::DropShadow(c, 16, 60, 12, 3.5f);
    Shapes::ShadedColumn(c, 10, 10, 12, 46, Pal::Slate, 0.1f);
    // Flutes at x 12, 15 and 18, spanning the shaft between capital and base.
    for (int x = 12; x < 21; x += 3)
        c.FillRect(x, 12, 1, 42, Pal::Slate[2]);
    // Capital and base.
    Shapes::ShadedColumn(c, 6, 4, 20, 6, Pal::Slate, 0.2f);
    c.FillRect(6, 4, 20, 1, Pal::Slate[6]);
    Shapes::ShadedColumn(c, 7, 54, 18, 6, Pal::Slate, 0.1f);
    c.FillRect(7, 54, 18, 1, Pal::Slate[5]);
    // Cracks and moss.
    c.Line(17, 20, 14, 28, Pal::Slate[1]);
    c.Line(14, 28, 16, 33, Pal::Slate[1]);
    c.FillRect(10, 44, 4, 8, Pal::Moss[2]);
    c.FillRect(11, 41, 2, 3, Pal::Moss[1]);
    c.Outline(Pal::Ink);
    return c;
}

Canvas Crystal(const Pal::Ramp& ramp, int size, std::uint32_t seed)
{
    Canvas c(T, T);
    Shapes::DropShadow(c, 16, 27, 11, 3.5f);
    Rng rng(seed);
    // Spike count is 3 + size. Spikes are spaced 4 pixels apart around x = 16 and grow shorter by
    // 2 pixels per step from the middle. For size 1, n = 4 and the first spike's height is 8 + r +
    // 3 − 4.
    const int n = 3 + size;
    for (int i = 0; i < n; ++i) {
        float x = 16 + (i - n / 2.0f) * 4.0f + rng.Signed();
        float h = 8 + rng.Range(0, 6) + size * 3 - std::abs(i - n / 2.0f) * 2;
        Shapes::ShadedSpike(c, x, 27, 3.2f, h, ramp, 0.05f * i);
    }
    c.Outline(Pal::Ink);
    // The glint is added after outlining so it gets no ink border.
    Shapes::Glint(c, 14, 12, Pal::White, 1);
    return c;
}

Canvas IceBlock()
{
    Canvas c(T, T);
    Shapes::DropShadow(c, 16, 27, 13, 3.5f);
    // The whole block is drawn first, then a light top face and a darker right face over it.
    c.FillPolygon({{5, 12}, {12, 7}, {27, 8}, {27, 24}, {20, 28}, {5, 26}}, Pal::Ice[4]);
    c.FillPolygon({{5, 12}, {12, 7}, {27, 8}, {20, 13}}, Pal::Ice[6]);
    c.FillPolygon({{20, 13}, {27, 8}, {27, 24}, {20, 28}}, Pal::Ice[3]);
    c.Line(7, 15, 12, 22, Pal::Ice[6]);
    c.Line(12, 22, 16, 20, Pal::Ice[6]);
    c.Outline(Pal::Ink);
    Shapes::Glint(c, 10, 10, Pal::White, 1);
    return c;
}

Canvas SnowPatch()
{
    Canvas c(T, T);
    Shapes::ShadedEllipse(c, 14, 18, 10, 5, Sub(Pal::Ice, 5, 7), 0.1f, 181);
    Shapes::ShadedEllipse(c, 21, 21, 6, 3.5f, Sub(Pal::Ice, 5, 7), 0.1f, 182);
    Shapes::ShadedEllipse(c, 9, 22, 4, 2.5f, Sub(Pal::Ice, 5, 7), 0.1f, 183);
    c.Outline(sf::Color::Transparent, 0.8f);
    return c;
}

Canvas FrozenShrub()
{
    Canvas c(T, T);
    Shapes::DropShadow(c, 16, 27, 10, 3);
    c.Line(16, 27, 16, 10, Pal::Wood[1]);
    c.Line(16, 18, 10, 11, Pal::Wood[1]);
    c.Line(16, 15, 22, 8, Pal::Wood[1]);
    c.Line(16, 22, 23, 17, Pal::Wood[1]);
    c.Line(12, 13, 9, 14, Pal::Wood[1]);
    for (auto p : {Point{10, 10}, Point{16, 9}, Point{22, 7}, Point{23, 16}})
        c.FillEllipse(p.x, p.y, 2.5f, 1.5f, Pal::Ice[6]);
    c.Outline(Pal::Ink);
    return c;
}

Canvas WallDecoration(int kind)
{
    // 32 x 64: the upper half hangs on the face row above the lowest one.
    Canvas c(T, 2 * T);
    switch (kind) {
    case 0: { // cracks with a glowing crystal vein
        int x = 14, y = 10;
        Rng rng(191);
        while (y < 56) {
            int nx = x + rng.Range(-3, 3), ny = y + rng.Range(3, 6);
            c.Line(x, y, nx, ny, Pal::Ink);
            c.Line(x + 1, y, nx + 1, ny, sf::Color(255, 255, 255, 60), true);
            if (rng.Unit() > 0.6f) {
                int bx = nx + rng.Range(-6, 6);
                c.Line(nx, ny, bx, ny + rng.Range(2, 5), Pal::Ink);
            }
            x = nx;
            y = ny;
        }
        c.FillEllipse(15, 33, 2, 3, Pal::Hex(0x6fe3d0));
        c.Put(15, 32, Pal::White);
        break;
    }
    case 1: // chains with shackles
        for (int s = 0; s < 2; ++s) {
            int x = 10 + s * 12;
            c.FillRect(x - 1, 6, 4, 3, Pal::Steel[1]);
            for (int y = 9; y < 40 + s * 6; y += 3) {
                bool side = (y / 3) % 2;
                c.FillRect(x + (side ? 0 : 1), y, side ? 2 : 1, 3, side ? Pal::Steel[3] : Pal::Steel[2]);
            }
            c.FrameRect(x - 2, 40 + s * 6, 6, 4, Pal::Steel[3]);
        }
        c.Outline(Pal::Ink);
        break;
    case 2: { // torch in a sconce, with a warm glow on the wall
        for (int y = 0; y < 2 * T; ++y)
            for (int x = 0; x < T; ++x) {
                // Vertical distance is scaled by 0.8, so the glow reaches about 18.75 rows up and
                // down but only 15 pixels across. Alpha falls linearly from 70 at (16, 20) to 0.
                float d = std::hypot(x + 0.5f - 16, (y + 0.5f - 20) * 0.8f);
                if (d < 15)
                    c.Put(x, y, sf::Color(255, 170, 60, static_cast<sf::Uint8>(70 * (1 - d / 15))));
            }
        c.FillRect(14, 28, 4, 12, Pal::Wood[2]);
        c.FillRect(14, 28, 1, 12, Pal::Wood[4]);
        c.FillRect(11, 38, 10, 3, Pal::Steel[2]);
        c.FillRect(13, 41, 6, 2, Pal::Steel[1]);
        c.FillRect(15, 43, 2, 5, Pal::Steel[1]);
        c.FillEllipse(16, 24, 5, 7, Pal::Fire[2]);
        c.FillEllipse(16, 25, 3.5f, 5, Pal::Fire[3]);
        c.FillEllipse(16, 26, 2, 3, Pal::Fire[4]);
        c.Put(16, 17, Pal::Fire[2]);
        c.Put(15, 18, Pal::Fire[3]);
        break;
    }
    case 3: { // banner
        c.FillRect(6, 6, 20, 2, Pal::Wood[2]);
        c.Put(5, 6, Pal::Gold[3]);
        c.Put(26, 6, Pal::Gold[3]);
        for (int y = 8; y < 50; ++y)
            for (int x = 8; x < 24; ++x) {
                // Below row 44 a V notch is cut into the banner's tail: a pixel is skipped when |x
                // − 15.5| < y − 44. At y = 47 that skips x 13–18. Above that, notch is −1 and
                // nothing is skipped.
                int notch = y > 44 ? (y - 44) * 2 : -1;
                if (std::abs(x - 15.5f) < notch / 2.0f)
                    continue;
                float fold = 0.5f + 0.35f * std::sin((x - 8) * 0.8f);
                c.Put(x, y, RampPick(Sub(Pal::Blood, 1, 4), fold, x, y));
            }
        c.FillRect(8, 10, 16, 1, Pal::Gold[2]);
        c.FillRect(8, 42, 16, 1, Pal::Gold[2]);
        // Emblem: a golden crown.
        c.FillRect(12, 25, 8, 4, Pal::Gold[3]);
        c.Put(12, 23, Pal::Gold[3]);
        c.Put(12, 24, Pal::Gold[3]);
        c.Put(16, 22, Pal::Gold[3]);
        c.FillRect(15, 23, 2, 2, Pal::Gold[3]);
        c.Put(19, 23, Pal::Gold[3]);
        c.Put(19, 24, Pal::Gold[3]);
        c.FillRect(12, 28, 8, 1, Pal::Gold[1]);
        c.Outline(Pal::Ink);
        break;
    }
    case 4: // skull niche
        // The alcove is filled with void colour, then framed in bone, with a skull inside it.
        c.FillRect(7, 26, 18, 16, Pal::Void);
        c.FillEllipse(16, 26, 9, 7, Pal::Void);
        c.FrameRect(6, 26, 20, 17, Pal::Bone[1]);
        c.FillRect(6, 42, 20, 2, Pal::Bone[2]);
        c.FillEllipse(16, 35, 4.5f, 4, Pal::Bone[3]);
        c.FillRect(14, 38, 5, 3, Pal::Bone[2]);
        c.FillRect(13, 34, 2, 2, Pal::Ink);
        c.FillRect(17, 34, 2, 2, Pal::Ink);
        c.Put(16, 37, Pal::Ink);
        c.Put(16, 32, Pal::Bone[3]);
        break;
    case 5: // barred window into the dark
        c.FillRect(8, 20, 16, 18, Pal::Void);
        c.FillEllipse(16, 20, 8, 5, Pal::Void);
        for (int x = 10; x < 24; x += 4)
            c.FillRect(x, 15, 2, 23, Pal::Steel[2]);
        c.FillRect(8, 27, 16, 2, Pal::Steel[2]);
        c.FillRect(6, 38, 20, 3, Pal::Slate[4]);
        c.Outline(Pal::Ink);
        break;
    }
    return c;
}

Canvas StairsUp()
{
    // Stone steps climbing away from the viewer between two low walls; the
    // upper steps catch more light.
    Canvas c(T, T);
    Shapes::DropShadow(c, 16, 29.5f, 14, 2.5f, 110);
    // s = 0 is the nearest, lowest step, at y = 24; s = 4 is at y = 4. lift rises from 0 to 1 and
    // brightens higher steps. Each step is 5 rows: a bright nosing, two face rows, then two
    // progressively darker shadow rows.
    for (int s = 0; s < 5; ++s) {
        int y = 24 - s * 5; // top of this step's tread
        float lift = s / 4.0f;
        for (int x = 7; x < 25; ++x) {
            float n = Hash2(x / 3, s, 211);
            c.Put(x, y, Mix(Pal::Bone[3], Pal::White, 0.3f * lift));
            c.Put(x, y + 1, RampPick(Sub(Pal::Bone, 1, 3), 0.55f + 0.35f * lift + 0.1f * n, x, y + 1));
            c.Put(x, y + 2, RampPick(Sub(Pal::Bone, 1, 3), 0.45f + 0.35f * lift, x, y + 2));
            c.Put(x, y + 3, Pal::Bone[0]);
            c.Put(x, y + 4, Mix(Pal::Bone[0], Pal::Ink, 0.5f));
        }
    }
    // Side walls with lit caps.
    for (int side = 0; side < 2; ++side) {
        // Walls on x 3–6 and 25–28. The left wall is lit (0.7) and the right shaded (0.35), with
        // slate joints every 6 rows from y = 8.
        int x0 = side == 0 ? 3 : 25;
        for (int y = 3; y < 29; ++y)
            for (int x = x0; x < x0 + 4; ++x)
                c.Put(x, y, RampPick(Sub(Pal::Slate, 2, 5), (side == 0 ? 0.7f : 0.35f) + 0.2f * Hash2(x, y / 4, 212), x, y));
        c.FillRect(x0, 3, 4, 1, Pal::Slate[6]);
        for (int y = 8; y < 29; y += 6)
            c.FillRect(x0, y, 4, 1, Pal::Slate[2]);
    }
    c.Outline(Pal::Ink);
    return c;
}

Canvas StairsDown()
{
    // Opaque: in the village it stands on no ground at all.
    Canvas c(T, T, Pal::Slate[4]);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // The frame is 4 pixels wide on three sides and 3 at the bottom, with stone joints on
            // every eighth row and column.
            bool frame = x < 4 || y < 4 || x >= T - 4 || y >= T - 3;
            if (frame) {
                float n = Hash2(x / 4, y / 4, 201);
                sf::Color s = RampPick(Sub(Pal::Slate, 3, 6), 0.3f + 0.5f * n, x, y);
                if (x % 8 == 0 || y % 8 == 0)
                    s = Pal::Slate[2];
                c.Put(x, y, s);
            }
        }
    // Steps going down into the dark.
    for (int s = 0; s < 6; ++s) {
        int y = 4 + s * 4;
        // Six 4-row steps from y = 4 to 27, each blended further toward the void colour. Step s =
        // 5 reaches it fully, so the stair seems to drop into darkness.
        sf::Color step = Mix(Pal::Slate[4], Pal::Void, s / 5.0f);
        c.FillRect(4, y, 24, 4, step);
        c.FillRect(4, y, 24, 1, Mix(Pal::Slate[6], Pal::Void, s / 5.5f));
        c.FillRect(4, y + 3, 24, 1, Mix(Pal::Slate[1], Pal::Void, s / 5.0f));
    }
    c.FillRect(4, 4, 2, 25, Pal::Slate[1]);
    c.FillRect(26, 4, 2, 25, Pal::Slate[1]);
    c.FrameRect(0, 0, T, T, Pal::Ink);
    c.FrameRect(3, 3, T - 6, T - 5, Pal::Slate[1]);
    return c;
}

Canvas Chest()
{
    Canvas c(T, T);
    Shapes::DropShadow(c, 16, 27, 13, 3.5f);
    // Body.
    for (int y = 14; y < 27; ++y)
        for (int x = 5; x < 27; ++x)
            c.Put(x, y, RampPick(Sub(Pal::Wood, 1, 4), 0.55f - (y - 14) * 0.02f + ((x / 5) % 2) * 0.05f, x, y));
    // Curved lid.
    for (int y = 6; y < 15; ++y)
        for (int x = 5; x < 27; ++x) {
            // The lid brightens toward its top, which reads as a curve. Its two top corners are
            // cleared so the lid looks rounded.
            float t = (y - 6) / 8.0f;
            c.Put(x, y, RampPick(Sub(Pal::Wood, 2, 5), 0.9f - 0.5f * t, x, y));
        }
    c.Put(5, 6, sf::Color::Transparent);
    c.Put(26, 6, sf::Color::Transparent);
    // Gold bands and the lock.
    for (int x : {7, 23})
        c.FillRect(x, 6, 2, 21, Pal::Gold[2]);
    c.FillRect(5, 14, 22, 2, Pal::Gold[2]);
    c.FillRect(5, 14, 22, 1, Pal::Gold[3]);
    c.FillRect(14, 12, 4, 6, Pal::Gold[3]);
    c.FillRect(15, 15, 2, 2, Pal::Ink);
    c.Put(14, 12, Pal::Gold[4]);
    c.Outline(Pal::Ink);
    return c;
}

void Decorations(Canvas& set)
{
    // Village.
    PutTall(set, 561, Tree());
    for (int id : {592, 593, 594, 595, 596, 597, 624, 625, 626, 627, 628})
        PutCell(set, id, Small(id));

    // Dungeon, first style (earthy caves).
    PutCell(set, 512, Boulder(Sub(Pal::Rock, 1, 5), 301, false));
    PutCell(set, 544, Scatter(Sub(Pal::Rock, 2, 5), 302, true));
    {
        Canvas s = Stalagmite(Sub(Pal::Rock, 1, 5), 20, 303);
        // Only the lower half of the 64-pixel stalagmite picture is copied. A spike 20 pixels tall
        // rising from row 59 ends at row 39, so it fits in one cell.
        PutCell(set, 576, s, T);
    }
    PutTall(set, 640, Stalagmite(Sub(Pal::Rock, 1, 5), 52, 304));
    PutCell(set, 578, Crates());
    PutCell(set, 579, Small(579));

    // Second style (crypt) and shared with the ice caves.
    PutCell(set, 513, Boulder(Sub(Pal::Slate, 2, 6), 311, false));
    PutCell(set, 545, Scatter(Sub(Pal::Slate, 3, 6), 312, false));
    PutCell(set, 577, Urn());
    PutTall(set, 641, Pillar());

    // Ice caves.
    const Pal::Ramp iceRamp = Sub(Pal::Ice, 2, 7);
    PutCell(set, 520, Crystal(iceRamp, 1, 321));
    PutCell(set, 552, SnowPatch());
    PutCell(set, 584, IceBlock());
    PutTall(set, 648, Stalagmite(iceRamp, 50, 322));
    PutCell(set, 580, Crystal(Sub(Pal::Violet, 2, 5), 2, 323));
    PutCell(set, 610, FrozenShrub());
    PutCell(set, 581, Crystal(Sub(Pal::Water, 1, 5), 0, 324));
    PutCell(set, 582, Boulder(Sub(Pal::Slate, 2, 6), 325, true));
    {
        Canvas s = Stalagmite(iceRamp, 22, 326);
        PutCell(set, 583, s, T);
    }

    // The six wall decorations fill cells 546–551, with their upper halves in 514–519.
    for (int k = 0; k < 6; ++k)
        PutTall(set, 546 + k, WallDecoration(k));

    PutCell(set, 896, StairsUp());
    PutCell(set, 897, StairsDown());
    PutCell(set, 928, Chest());
}
} // namespace

Canvas MakeTileSet()
{
    // Each builder below writes its own cell ids into the shared sheet.
    Canvas set(1024, 1024);
    GroundBlocks(set);
    WallTopBlocks(set);
    FaceBlocks(set);
    HouseBlocks(set);
    Door(set);
    Windows(set);
    Signs(set);
    Decorations(set);
    return set;
}

Canvas MakeTestTileSet(const Canvas& tileSet)
{
    Canvas test(1024, 1024, sf::Color(40, 40, 48));
    test.Draw(tileSet, 0, 0);
    // Draws a faint frame on each of the 1024 cells and labels it with its id on a dark box sized
    // to the text, so a map editor can look up tile numbers.
    for (int id = 0; id < 1024; ++id) {
        int x = (id % 32) * T, y = (id / 32) * T;
        test.FrameRect(x, y, T, T, sf::Color(255, 255, 255, 90));
        std::string n = std::to_string(id);
        int w = PixelFont::TextWidth(n);
        test.FillRect(x + 1, y + 1, w + 2, 9, sf::Color(0, 0, 0, 170), true);
        PixelFont::DrawText(test, x + 2, y + 2, n, sf::Color(255, 240, 120));
    }
    return test;
}
