// Renders the generated pictures for looking at them: every texture at 2x on
// one sheet with its name, the used rows of the tile set at 3x, and sample
// maps of each dungeon style and of the village, composed with the same
// quarter rules, layers and wall transparency as the game.
// Usage: contact_sheet <run-time folder> <output folder>
#include "Canvas.h"
#include "PixelFont.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {
const std::vector<std::string> kTextures = {
    "TileMap.png", "TileMap-Test.png", "hero.png", "enemy.png", "boss.png", "bat.png", "deadWizard.png",
    "stone-golem.png", "wind-eye.png", "water-slime.png", "ice-golem.png", "ice-spirit.png", "mage.png",
    "barbarian.png", "paladin.png", "thief.png", "cleric.png", "wizard.png", "vampire.png", "rogue.png", "lock.png",
    "target.png", "time_arrow.png", "fireball.png", "water.png", "stone.png", "wind.png", "sword.png",
    "battle-background.png", "game-over.png", "menu.png", "menu-selected.png", "equipment-menu.png",
    "equipment-selected.png", "status-menu.png", "description-box.png", "hero-minimap.png"};

// Reads a picture into a Canvas pixel by pixel. If the file fails to load, it returns an 8x8
// magenta canvas, so the run goes on and the missing picture shows up as a small magenta square.
Canvas Load(const std::string& path)
{
    sf::Image img;
    if (!img.loadFromFile(path))
        return Canvas(8, 8, sf::Color::Magenta);
    Canvas c(static_cast<int>(img.getSize().x), static_cast<int>(img.getSize().y));
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            c.Put(x, y, img.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)));
    return c;
}

// Nearest-neighbour enlargement: each output pixel copies source pixel (x / s, y / s). With s = 2,
// output pixel (5,3) takes source (2,1). s must be positive.
Canvas Scaled(const Canvas& c, int s)
{
    Canvas out(c.Width() * s, c.Height() * s);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x)
            out.Put(x, y, c.Get(x / s, y / s));
    return out;
}

// 8-pixel squares in two greys, chosen by the parity of x/8 + y/8. Pixel (9,0) gives 1 + 0, which
// is odd, so it gets the darker (70,70,80). It is drawn behind pictures so their transparent
// pixels can be seen.
Canvas Checker(int w, int h)
{
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.Put(x, y, ((x / 8 + y / 8) % 2) ? sf::Color(70, 70, 80) : sf::Color(90, 90, 100));
    return c;
}

// ---- a small copy of the map fills, enough to lay out sample maps

struct SampleMap {
    // Size in tiles; the drawn map is 32 pixels per tile.
    int w, h;
    // One type per tile, row-major.
    std::vector<int> type;
    // Five layers. Each tile is split into 2x2 quarters, giving 4*w*h entries per layer. Id 0
    // means empty, because DrawLayer skips it.
    std::vector<std::vector<int>> layers; // quarter ids, 2w x 2h each
    SampleMap(int w_, int h_) : w(w_), h(h_), type(w_ * h_, 0), layers(5, std::vector<int>(4 * w_ * h_, 0)) {}
    // Any tile outside the map reads as type 0, so map edges behave like walls in the dungeon
    // samples.
    int Type(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : type[y * w + x]; }
    // Writes outside the quarter grid are dropped silently. WallFaces, WallsBelow, Autotile and
    // Item rely on this when they write rows above or below the map.
    void SetQ(int layer, int qx, int qy, int id)
    {
        if (layer < 0 || qx < 0 || qy < 0 || qx >= 2 * w || qy >= 2 * h)
            return;
        layers[layer][qy * 2 * w + qx] = id;
    }
    // No bounds check; callers loop only over 0..2w-1 and 0..2h-1.
    int GetQ(int layer, int qx, int qy) const { return layers[layer][qy * 2 * w + qx]; }
    void SetTile(int layer, int x, int y, int tl, int tr, int bl, int br)
    {
        SetQ(layer, 2 * x, 2 * y, tl);
        SetQ(layer, 2 * x + 1, 2 * y, tr);
        SetQ(layer, 2 * x, 2 * y + 1, bl);
        SetQ(layer, 2 * x + 1, 2 * y + 1, br);
    }
    void SetAll(int layer, int x, int y, int id) { SetTile(layer, x, y, id, id, id, id); }

    // The autotile quarter rule; `shift` writes the result that many rows up.
    void Autotile(int t, int layer, int base, int shift = 0, int below = 0)
    {
        // Rows at or past the bottom count as type `below` for every x. Only rows reached through
        // the shifted loop or y + sy get there.
        auto same = [&](int x, int y) {
            if (y >= h)
                return below == t;
            return Type(x, y) == t;
        };
        // The loop runs shift extra rows past the bottom, so shifted results still reach the last
        // map rows. Results for the first shift rows land at negative y and are dropped by SetQ.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h + shift; ++y) {
                if (!same(x, y))
                    continue;
                // Picks a corner quarter's id from base: +2 if the horizontal neighbour toward
                // that corner differs, +1 if the vertical one differs. Example: the top-left
                // quarter with a different left neighbour and the same top one gets base+2; with
                // both different it gets base+3.
                auto q = [&](int sx, int sy) {
                    int id = base;
                    if (!same(x + sx, y))
                        id += 2;
                    if (!same(x, y + sy))
                        id += 1;
                    // A differing diagonal with both sides the same gives the inner corner,
                    // base+4. This only applies when the diagonal lies inside the map, so
                    // out-of-map diagonals never make inner corners.
                    bool diagInside = x + sx >= 0 && x + sx < w && y + sy >= 0 && y + sy < h;
                    if (id == base && diagInside && !same(x + sx, y + sy))
                        id = base + 4;
                    return id;
                };
                SetTile(layer, x, y - shift, q(-1, -1), q(1, -1), q(-1, 1), q(1, 1));
            }
    }
    // Gives every tile of type t the same id in all four quarters. Id 0 leaves those tiles blank.
    void Plain(int t, int layer, int id)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Type(x, y) == t)
                    SetAll(layer, x, y, id);
    }
    void WallFaces(int t, int first, int other, int base, int count, int start)
    {
        // Marks a tile that is not t but has a t tile above it, i.e. the top edge of open ground
        // under a wall.
        auto pattern = [&](int x, int y) { return Type(x, y) != t && Type(x, y - 1) == t; };
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                if (!pattern(x, y))
                    continue;
                // l or r is 1 where the marked run ends on that side. It selects the edge variant
                // for the left or right quarter column.
                int l = pattern(x - 1, y) ? 0 : 1, r = pattern(x + 1, y) ? 0 : 1;
                for (int k = 0; k < count; ++k) {
                    // Face rows climb from start rows above the marked tile. With start 1 and
                    // count 2 at y = 5, row 4 gets base on layer `first` and row 3 gets base+2 on
                    // layer `other`.
                    int yy = y - start - k;
                    if (yy < 0)
                        continue;
                    int b = k == 0 ? base : base + 2;
                    SetTile(k == 0 ? first : other, x, yy, b + l, b + r, b + l, b + r);
                }
            }
    }
    void WallsBelow(int t, int layer, int base, int count, int start)
    {
        // Mirror of WallFaces: marks a tile that is not t but has a t tile below it.
        auto pattern = [&](int x, int y) { return Type(x, y) != t && Type(x, y + 1) == t; };
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                if (!pattern(x, y))
                    continue;
                int l = pattern(x - 1, y) ? 0 : 1, r = pattern(x + 1, y) ? 0 : 1;
                for (int k = 0; k < count; ++k) {
                    // k = 0 is the lowest row. With start 1, count 3 and y = 8, rows 11, 10 and 9
                    // get base, base+2 and base+2. Rows past the bottom are skipped.
                    int yy = y + start + count - 1 - k;
                    if (yy >= h)
                        continue;
                    int b = k == 0 ? base : base + 2;
                    SetTile(layer, x, yy, b + l, b + r, b + l, b + r);
                }
            }
    }
    // Item sizes as the fills use them, with layers A = 1, B = 2, C = 4.
    void Item(int id, int size, int x, int y)
    {
        // Ids index the tile set at 32 tiles per row, so id - 32 is the tile directly above it in
        // the set. Sizes not listed here write nothing.
        switch (size) {
        case 0: SetAll(1, x, y, id); break;
        case 2: SetAll(1, x, y, id); SetAll(2, x, y - 1, id - 32); break;
        case 3: SetAll(4, x, y, id); break;
        case 4: SetAll(1, x, y, id); SetAll(4, x, y - 1, id - 32); break;
        case 5: SetAll(4, x, y, id - 32); SetAll(4, x, y + 1, id); break;
        }
    }
};

void DrawLayer(Canvas& out, const SampleMap& m, const Canvas& tiles, int layer, int alpha)
{
    for (int qy = 0; qy < 2 * m.h; ++qy)
        for (int qx = 0; qx < 2 * m.w; ++qx) {
            int id = m.GetQ(layer, qx, qy);
            if (id == 0)
                continue;
            // Column id % 32 and row id / 32 select the 32x32 tile; qx % 2 and qy % 2 pick the
            // matching 16x16 corner. Id 33 at qx = 3, qy = 0 reads from (48, 32).
            int sx = (id % 32) * 32 + (qx % 2) * 16, sy = (id / 32) * 32 + (qy % 2) * 16;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    sf::Color c = tiles.Get(sx + x, sy + y);
                    // Scales each pixel's alpha: with alpha 204, an opaque 255 becomes 204.
                    c.a = static_cast<sf::Uint8>(c.a * alpha / 255);
                    out.Blend(qx * 16 + x, qy * 16 + y, c);
                }
        }
}

struct Figure {
    // A source rectangle (sx, sy, w, h) in sheet, drawn with its corner at pixel (x, y).
    Canvas sheet;
    int sx, sy, w, h, x, y;
};

Canvas Compose(const SampleMap& m, const Canvas& tiles, const std::vector<int>& under, const std::vector<int>& over,
               int wallLayer, int wallAlpha, const std::vector<Figure>& figures)
{
    // Draw order is under layers at full alpha, then figures, then over layers. Only wallLayer
    // uses wallAlpha; -1 matches no layer, so nothing fades.
    Canvas out(m.w * 32, m.h * 32, sf::Color::Black);
    for (int l : under)
        DrawLayer(out, m, tiles, l, 255);
    for (const Figure& f : figures)
        out.DrawPart(f.sheet, f.sx, f.sy, f.w, f.h, f.x, f.y);
    for (int l : over)
        DrawLayer(out, m, tiles, l, l == wallLayer ? wallAlpha : 255);
    return out;
}

SampleMap DungeonSample(const std::vector<std::string>& rows)
{
    // Width comes from the first row, so every row must be at least that long. '#' becomes type 0
    // (wall); any other character becomes type 1 (floor).
    SampleMap m(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            m.type[y * m.w + x] = rows[y][x] == '#' ? 0 : 1;
    return m;
}

// A 20x14 layout; its border rows and columns are all wall.
const std::vector<std::string> kDungeonRows = {
    "####################", "####################", "####################", "####.......#########",
    "###...........######", "##.....##.......####", "##.....##........###", "##...............###",
    "####.......#.....###", "#####..............#", "######...######....#", "######...######....#",
    "####################", "####################"};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: contact_sheet <run-time folder> <output folder>\n";
        return 2;
    }
    namespace fs = std::filesystem;
    // Pictures are read from the texture subfolder of the run-time folder.
    fs::path in = fs::path(argv[1]) / "texture", out = argv[2];
    fs::create_directories(out);

    // All pictures but the two tile sets, at 2x, with captions.
    {
        Canvas sheet(1400, 2300, sf::Color(30, 30, 36));
        int x = 10, y = 10, rowH = 0;
        // Starts at 2 to skip the two tile sets.
        for (size_t i = 2; i < kTextures.size(); ++i) {
            Canvas raw = Load((in / kTextures[i]).string());
            // Pictures 600 pixels wide or more are treated as full screens and saved separately.
            if (raw.Width() >= 600) {
                // Full screens get a sheet of their own at 2x.
                Canvas big = Scaled(raw, 2);
                Canvas bg = Checker(big.Width(), big.Height());
                bg.Draw(big, 0, 0);
                bg.Save((out / ("screen_" + kTextures[i])).string());
                continue;
            }
            // The minimap marker is enlarged 8x instead of 2x.
            Canvas pic = Scaled(raw, kTextures[i] == "hero-minimap.png" ? 8 : 2);
            // Wraps to a new row when the picture would pass the right margin. Rows are 24 pixels
            // apart beyond the tallest entry, which leaves room for captions.
            if (x + pic.Width() > sheet.Width() - 10) {
                x = 10;
                y += rowH + 24;
                rowH = 0;
            }
            Canvas bg = Checker(pic.Width(), pic.Height());
            sheet.Draw(bg, x, y + 12);
            sheet.Draw(pic, x, y + 12);
            // The caption is the list index plus the name without its last four characters,
            // ".png".
            PixelFont::DrawText(sheet, x, y, std::to_string(i) + " " + kTextures[i].substr(0, kTextures[i].size() - 4),
                                sf::Color(230, 230, 160));
            // Advances by the wider of the picture and the full name's width plus 20, then a
            // 14-pixel gap.
            x += std::max(pic.Width(), PixelFont::TextWidth(kTextures[i]) + 20) + 14;
            rowH = std::max(rowH, pic.Height() + 12);
        }
        // Keeps only the used height, capped at the sheet's 2300.
        sheet.Crop(0, 0, 1400, std::min(2300, y + rowH + 30)).Save((out / "pictures.png").string());
    }

    // The figures at 4x, to judge single pixels.
    {
        Canvas sheet(1600, 720, sf::Color(60, 60, 70));
        sheet.Draw(Scaled(Load((in / "hero.png").string()), 4), 0, 0);
        sheet.Draw(Scaled(Load((in / "enemy.png").string()), 4), 400, 0);
        sheet.Draw(Scaled(Load((in / "boss.png").string()), 4), 400, 140);
        // Entries 5 to 20 (bat.png through lock.png) go in rows of seven on a 165-pixel grid. k =
        // 8 lands at (565, 455).
        for (int i = 5; i <= 20; ++i) {
            int k = i - 5;
            sheet.Draw(Scaled(Load((in / kTextures[i]).string()), 4), 400 + (k % 7) * 165, 290 + (k / 7) * 165);
        }
        sheet.Save((out / "figures_4x.png").string());
    }

    Canvas tiles = Load((in / "TileMap.png").string());
    // The used rows of the tile set at 3x over a checker.
    {
        // Ten tile-set rows, each cut 22 tiles (704 pixels) wide and stacked in this order before
        // scaling 3x.
        const int rows[] = {0, 8, 9, 16, 17, 18, 19, 20, 28, 29};
        Canvas strip(22 * 32, 10 * 32);
        for (int r = 0; r < 10; ++r)
            strip.DrawPart(tiles, 0, rows[r] * 32, 22 * 32, 32, 0, r * 32);
        Canvas big = Scaled(strip, 3);
        Canvas bg = Checker(big.Width(), big.Height());
        bg.Draw(big, 0, 0);
        bg.Save((out / "tileset_used.png").string());
    }

    Canvas hero = Load((in / "hero.png").string());
    Canvas enemy = Load((in / "enemy.png").string());
    Canvas boss = Load((in / "boss.png").string());
    // Places figures relative to tile (hx, hy). The 36-pixel-high hero frame is shifted 14 pixels
    // up from the tile top.
    auto figures = [&](int hx, int hy) {
        return std::vector<Figure>{{hero, 0, 72, 32, 36, hx * 32, hy * 32 - 14},
                                   {enemy, 0, 0, 32, 32, (hx + 4) * 32, hy * 32},
                                   {boss, 0, 0, 32, 32, (hx + 7) * 32, (hy + 2) * 32},
                                   {hero, 0, 0, 32, 32, (hx + 2) * 32, (hy - 2) * 32}};
    };

    // Dungeon styles with walls above the figures (alpha 204).
    for (int style = 0; style < 2; ++style) {
        SampleMap m = DungeonSample(kDungeonRows);
        // Per style, g is the floor autotile base, f the wall face base and t the wall top base.
        int g = style == 0 ? 1 : 11, f = style == 0 ? 256 : 268, t = style == 0 ? 288 : 293;
        m.Autotile(1, 0, g);
        m.Plain(0, 0, 0);
        // Puts the first face row on layer 0 and the second on layer 3.
        m.WallFaces(0, 0, 3, f, 2, 1);
        // Wall tops go on layer 3, shifted two rows up. Since below equals t (0), rows past the
        // bottom count as wall.
        m.Autotile(0, 3, t, 2, 0);
        // Decorations of the style's list, the stairs and the chest.
        int ids[4] = {style == 0 ? 512 : 513, style == 0 ? 544 : 545, style == 0 ? 576 : 577, 578};
        m.Item(ids[0], 0, 3, 6);
        m.Item(ids[1], 0, 12, 5);
        m.Item(ids[2], 0, 15, 7);
        m.Item(ids[3], 0, 10, 3);
        m.Item(579, 0, 4, 3);
        m.Item(style == 0 ? 640 : 641, 2, 13, 8);
        m.Item(896, 0, 5, 5);
        m.Item(897, 0, 17, 10);
        m.Item(928, 0, 16, 9);
        m.Item(546, 4, 6, 2);
        m.Item(547, 4, 8, 2);
        m.Item(548, 4, 10, 3);
        m.Item(549, 4, 12, 3);
        m.Item(550, 4, 14, 4);
        m.Item(551, 4, 7, 4);
        // Layers 2 to 4 go over the figures, with wall layer 3 at alpha 204.
        Canvas c = Compose(m, tiles, {0, 1}, {2, 3, 4}, 3, 204, figures(6, 7));
        Scaled(c, 2).Save((out / (style == 0 ? "map_style1.png" : "map_style2.png")).string());
    }

    // Ice: walls below, drawn under the ground.
    {
        SampleMap m = DungeonSample(kDungeonRows);
        m.Autotile(1, 0, 16);
        m.Plain(0, 0, 0);
        // Three wall rows hang below each edge, starting one row down, all on layer 3.
        m.WallsBelow(0, 3, 272, 3, 1);
        const int ids[] = {513, 545, 520, 552, 584, 580, 610, 581, 582, 583};
        const int pos[][2] = {{3, 6}, {12, 5}, {15, 7}, {10, 3}, {4, 4}, {16, 8}, {3, 7}, {14, 6}, {11, 9}, {18, 9}};
        for (int i = 0; i < 10; ++i)
            m.Item(ids[i], 0, pos[i][0], pos[i][1]);
        m.Item(648, 2, 13, 8);
        m.Item(896, 0, 5, 5);
        m.Item(897, 0, 17, 10);
        m.Item(928, 0, 16, 9);
        // Size 5 puts id - 32 on row 12 and id on row 13, both on layer 4.
        m.Item(546, 5, 7, 12);
        m.Item(547, 5, 10, 12);
        // Layers 3 and 4 become tile maps 5 and 6, under the ground.
        SampleMap u = m;
        Canvas c(m.w * 32, m.h * 32, sf::Color::Black);
        // Layers 3 and 4 are drawn first so the ground covers them; only layer 2 goes over the
        // figures.
        DrawLayer(c, m, tiles, 3, 255);
        DrawLayer(c, m, tiles, 4, 255);
        DrawLayer(c, m, tiles, 0, 255);
        DrawLayer(c, m, tiles, 1, 255);
        for (const Figure& f : figures(6, 7))
            c.DrawPart(f.sheet, f.sx, f.sy, f.w, f.h, f.x, f.y);
        DrawLayer(c, m, tiles, 2, 255);
        Scaled(c, 2).Save((out / "map_ice.png").string());
    }

    // Village: grass, streets, two houses with door, windows, sign and roof.
    {
        SampleMap m(22, 16);
        // Marks a 6x3 block as type 1, puts a door on the bottom row and windows cycling through
        // ids 562 to 565, and places the sign on layer 4 in the top row above the door column.
        auto house = [&](int hx, int hy, int door, std::vector<int> windows, int sign) {
            for (int y = hy; y < hy + 3; ++y)
                for (int x = hx; x < hx + 6; ++x)
                    m.type[y * m.w + x] = 1;
            m.Item(560, 4, door, hy + 2);
            for (size_t i = 0; i < windows.size(); ++i)
                m.Item(562 + static_cast<int>(i) % 4, 4, windows[i], hy + 2);
            m.Item(sign, 3, door, hy);
        };
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x)
                m.type[y * m.w + x] = 0;
        // Streets first (type 2), then the houses over them where they meet.
        for (int x = 0; x < 22; ++x)
            m.type[9 * m.w + x] = 2;
        // The vertical street runs down column 11 from the horizontal street at row 9.
        for (int y = 9; y < 16; ++y)
            m.type[y * m.w + 11] = 2;
        // Short paths at columns 5 and 15 connect each house's door, on row 6, to the street on
        // row 9.
        for (int y = 7; y < 9; ++y) {
            m.type[y * m.w + 5] = 2;
            m.type[y * m.w + 15] = 2;
        }
        // No fill below handles type 5, so this tile's layer 0 stays empty, and grass and street
        // edges treat it as different.
        m.type[15 * m.w + 11] = 5;
        house(3, 4, 5, {4, 7}, 656);
        house(13, 4, 15, {14, 16, 17}, 658);
        m.Autotile(0, 0, 6);
        m.Autotile(2, 0, 1);
        m.Plain(1, 0, 0);
        // Marks the row under each house. With start 1 and count 3, the faces fill the house's
        // three rows: the first on layer 0 from 260, the rest on layer 3 from 262.
        m.WallFaces(1, 0, 3, 260, 3, 1);
        // Start 4 and count 2 fill the two rows above each house on layer 3, from 264 and 266.
        m.WallFaces(1, 3, 3, 264, 2, 4);
        m.Item(897, 0, 11, 15);
        m.Item(561, 2, 1, 3);
        m.Item(561, 2, 20, 12);
        m.Item(561, 2, 9, 2);
        const int ids[] = {592, 593, 594, 595, 596, 597, 624, 625, 626, 627, 628};
        const int pos[][2] = {{1, 11}, {4, 12}, {7, 13}, {2, 14}, {8, 11}, {14, 12}, {16, 13}, {18, 11},
                              {19, 14}, {6, 14}, {13, 14}};
        for (int i = 0; i < 11; ++i)
            m.Item(ids[i], 0, pos[i][0], pos[i][1]);
        std::vector<Figure> figs = {{hero, 0, 72, 32, 36, 11 * 32, 10 * 32 - 14},
                                    {hero, 32, 36, 32, 36, 5 * 32, 8 * 32 - 14}};
        // Wall layer -1, so every over layer is drawn opaque.
        Canvas c = Compose(m, tiles, {0, 1}, {2, 3, 4}, -1, 255, figs);
        Scaled(c, 2).Save((out / "map_village.png").string());
    }
    std::cout << "contact sheets written to " << out << "\n";
    return 0;
}
