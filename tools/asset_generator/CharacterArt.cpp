/*
 * Paints the game's character pictures onto Canvas in painter's order: shadow, then cape and legs,
 * body, head, hair, headgear and weapon, each layer overwriting the last, then an ink outline. The
 * walking-hero, enemy and boss frames are small fixed-size canvases that are composited side by
 * side into sprite sheets. The battle heroes all come from one parameterised Humanoid routine
 * driven by a Look record, while each monster has its own routine. Some figures are drawn facing
 * right and mirrored with FlippedX after outlining. Every battle picture then gets a transparent
 * border.
 */
#include "CharacterArt.h"

#include "Noise.h"
#include "Palette.h"
#include "Shapes.h"

#include <cmath>

namespace {
using Pal::Ramp;

Ramp Sub(const Ramp& r, int from, int to)
{
    // Takes the inclusive range [from, to], so Sub(r, 1, 4) holds 4 colours. Both indices must
    // exist in r.
    return Ramp(r.begin() + from, r.begin() + to + 1);
}

// ------------------------------------------------------------ map hero

// One frame of the walking hero. dir: 0 up, 1 right, 2 down, 3 left.
Canvas HeroFrame(int dir, int frame)
{
    // 32 x 36 is the cell size MakeHeroSheet uses for its grid.
    Canvas c(32, 36);
    bool side = dir == 1 || dir == 3;
    // Frame 0 stands, while frames 1 and 2 lead with opposite legs. bob moves the upper body one
    // pixel down in both stepping frames, since y grows downwards.
    int step = frame == 0 ? 0 : (frame == 1 ? 1 : -1); // which leg leads
    int bob = frame == 0 ? 0 : 1;
    const sf::Color tunic = Pal::Water[2], tunicLight = Pal::Water[3], tunicDark = Pal::Water[1];
    const sf::Color cape = Pal::Blood[2], capeDark = Pal::Blood[1];
    const sf::Color hair = Pal::Wood[3], hairLight = Pal::Wood[4], hairDark = Pal::Wood[1];
    const sf::Color skin = Pal::Skin[3], skinDark = Pal::Skin[2];
    const sf::Color boot = Pal::Wood[1], trousers = Pal::Hex(0x3b3550);

    Shapes::DropShadow(c, 16, 33.5f, 7, 2.2f, 100);
    int top = 5 + bob; // head top
    // Legs.
    if (!side) {
        // In front and back views, the leading leg is drawn one pixel shorter and its boot one
        // pixel higher, which reads as a lifted foot.
        int l = step > 0 ? 1 : 0, r = step < 0 ? 1 : 0;
        c.FillRect(12, 25 + bob, 3, 7 - l, trousers);
        c.FillRect(17, 25 + bob, 3, 7 - r, trousers);
        c.FillRect(12, 31 - l + (bob ? 0 : 0), 4, 2, boot);
        c.FillRect(17, 31 - r, 4, 2, boot);
    } else {
        // In side views, the two legs move 2 pixels apart in opposite directions. At step 1, they
        // start at x 16 and 13; standing, they overlap at 14 and 15.
        int a = 2 * step;
        c.FillRect(14 + a, 25 + bob, 3, 6, trousers);
        c.FillRect(15 - a, 25 + bob, 3, 6, Shade(trousers, 0.8f));
        c.FillRect(14 + a, 31, 4, 2, boot);
        c.FillRect(15 - a, 31, 4, 2, Shade(boot, 0.85f));
    }
    // Cape behind the body (seen from the back and the sides).
    if (dir == 0)
        c.FillRect(10, 17 + bob, 12, 11, cape);
    if (side) {
        int cx = dir == 1 ? 10 : 18;
        c.FillRect(cx, 17 + bob, 4, 10 + (frame ? 1 : 0), capeDark);
    }
    // Body.
    int bw = side ? 8 : 10;
    // Centres the body on x 16: a width of 10 gives x 11 to 20, and a width of 8 gives 12 to 19.
    int bx = 16 - bw / 2;
    c.FillRect(bx, 17 + bob, bw, 9, tunic);
    c.FillRect(bx, 17 + bob, 2, 9, tunicLight);
    c.FillRect(bx + bw - 2, 17 + bob, 2, 9, tunicDark);
    c.FillRect(bx, 23 + bob, bw, 1, Pal::Wood[1]); // belt
    // The belt buckle shows only in the front view.
    if (dir == 2)
        c.Put(16, 23 + bob, Pal::Gold[3]);
    if (dir == 0) {
        // In the back view, the cape is repainted over the tunic, and the arms below also take the
        // cape colour.
        c.FillRect(bx + 1, 17 + bob, bw - 2, 8, cape);
        c.FillRect(bx + 1, 17 + bob, 2, 8, Pal::Blood[3]);
        c.FillRect(bx + bw - 3, 17 + bob, 2, 8, capeDark);
    }
    // Arms.
    int swing = step;
    if (!side) {
        c.FillRect(bx - 2, 18 + bob + (swing > 0 ? 1 : 0), 2, 6, dir == 0 ? cape : tunicDark);
        c.FillRect(bx + bw, 18 + bob + (swing < 0 ? 1 : 0), 2, 6, dir == 0 ? cape : tunicDark);
        if (dir == 2) {
            c.FillRect(bx - 2, 24 + bob + (swing > 0 ? 1 : 0), 2, 2, skin);
            c.FillRect(bx + bw, 24 + bob + (swing < 0 ? 1 : 0), 2, 2, skin);
        }
    } else {
        // The side arm moves 2 pixels with the step, and the sign is reversed for dir 3.
        int ax = 15 + 2 * swing * (dir == 1 ? 1 : -1);
        c.FillRect(ax, 18 + bob, 3, 6, tunicDark);
        c.FillRect(ax, 24 + bob, 3, 2, skin);
    }
    // Head.
    c.FillEllipse(16, top + 6.5f, 7, 6.5f, skin);
    if (dir == 0) {
        // The back view covers the head completely with a slightly larger hair ellipse, so no face
        // shows.
        c.FillEllipse(16, top + 6, 7.2f, 6.8f, hair);
        c.FillRect(10, top + 3, 3, 8, hairDark);
        c.FillRect(19, top + 3, 3, 8, hairDark);
        c.FillRect(13, top + 2, 5, 2, hairLight);
    } else if (dir == 2) {
        c.FillEllipse(16, top + 3.5f, 7.2f, 4.2f, hair);
        c.FillRect(9, top + 3, 2, 7, hair);
        c.FillRect(21, top + 3, 2, 7, hair);
        c.FillRect(11, top + 6, 2, 1, hairDark);
        c.FillRect(14, top + 2, 4, 1, hairLight);
        // Eyes and a little blush.
        c.FillRect(12, top + 8, 2, 2, Pal::Ink);
        c.FillRect(18, top + 8, 2, 2, Pal::Ink);
        // White top-left pixels act as catch-lights inside the 2 x 2 ink eyes.
        c.Put(12, top + 8, Pal::White);
        c.Put(18, top + 8, Pal::White);
        c.Put(11, top + 10, skinDark);
        c.Put(20, top + 10, skinDark);
    } else {
        // Right profile; the left facing is its mirror image.
        c.FillEllipse(15, top + 4, 7, 4.5f, hair);
        c.FillRect(9, top + 3, 5, 8, hair);
        c.FillRect(9, top + 7, 2, 4, hairDark);
        c.FillRect(13, top + 1, 5, 1, hairLight);
        c.FillRect(19, top + 8, 2, 2, Pal::Ink);
        c.Put(19, top + 8, Pal::White);
        c.Put(22, top + 9, skin);
        c.Put(21, top + 11, skinDark);
    }
    // The outline is applied before mirroring, so the left-facing frame is an exact mirror,
    // outline included.
    c.Outline(Pal::Ink);
    if (dir == 3)
        return c.FlippedX();
    return c;
}

// ------------------------------------------------------------ map monsters

Canvas EnemyFrame(int frame)
{
    // A hooded shade: readable on every floor, clearly not a hero.
    Canvas c(32, 32);
    // Frame 1 drops the head top to 9 and frame 2 raises it to 7, and the shadow radius changes by
    // ±0.5 with it.
    float squash = frame == 1 ? 1.0f : (frame == 2 ? -1.0f : 0.0f);
    Shapes::DropShadow(c, 16, 29.5f, 8 + squash * 0.5f, 2.2f, 110);
    float top = 8 + squash;
    // Body: a robe that widens to a ragged hem.
    std::vector<Point> body = {{16, top}, {23, top + 6}, {25, 27}, {22, 26}, {20, 28}, {17, 26},
                               {14, 28}, {11, 26},      {7, 27},  {9, top + 6}};
    c.FillPolygon(body, Pal::Violet[2]);
    c.FillPolygon({{16, top}, {12, top + 5}, {10, 26}, {8, 27}, {9, top + 6}}, Pal::Violet[3]);
    c.FillPolygon({{20, top + 5}, {23, top + 6}, {25, 27}, {22, 26}}, Pal::Violet[1]);
    // Hood opening with two glowing eyes.
    c.FillEllipse(16, top + 7, 5, 4.5f, Pal::Violet[0]);
    sf::Color eye = frame == 2 ? Pal::Gold[4] : Pal::Gold[3];
    // The float top is truncated to whole pixels for the rectangles.
    c.FillRect(13, static_cast<int>(top + 6), 2, 2, eye);
    c.FillRect(18, static_cast<int>(top + 6), 2, 2, eye);
    // Claws.
    c.FillRect(7, static_cast<int>(top + 12), 3, 3, Pal::Violet[4]);
    c.FillRect(22, static_cast<int>(top + 12) + (frame == 1 ? 1 : 0), 3, 3, Pal::Violet[4]);
    c.Outline(Pal::Ink);
    return c;
}

Canvas BossFrame(int frame)
{
    // A horned demon knight filling the whole tile.
    Canvas c(32, 32);
    Shapes::DropShadow(c, 16, 30, 13, 2, 120);
    // Frame 1 lifts the upper body one pixel, while the legs drawn at fixed y stay put.
    int lift = frame == 1 ? -1 : 0;
    // Cape.
    c.FillPolygon({{6, 12.0f + lift}, {26, 12.0f + lift}, {29, 30}, {3, 30}}, Pal::Blood[1]);
    c.FillPolygon({{6, 12.0f + lift}, {10, 12.0f + lift}, {7, 30}, {3, 30}}, Pal::Blood[2]);
    // Armoured body.
    c.FillRect(9, 13 + lift, 14, 12, Pal::Steel[1]);
    c.FillRect(9, 13 + lift, 4, 12, Pal::Steel[2]);
    c.FillRect(14, 15 + lift, 4, 6, Pal::Blood[3]);
    c.FillRect(10, 25, 4, 5, Pal::Steel[0]);
    c.FillRect(18, 25, 4, 5, Pal::Steel[0]);
    // Pauldrons.
    Shapes::ShadedEllipse(c, 8, 14.0f + lift, 4, 3, Sub(Pal::Steel, 1, 4));
    Shapes::ShadedEllipse(c, 24, 14.0f + lift, 4, 3, Sub(Pal::Steel, 1, 4));
    // Helmet with horns.
    Shapes::ShadedEllipse(c, 16, 8.0f + lift, 6, 5.5f, Sub(Pal::Steel, 0, 3));
    c.FillPolygon({{10, 6.0f + lift}, {6, 1.0f + lift}, {5, 4.0f + lift}, {9, 9.0f + lift}}, Pal::Bone[2]);
    c.FillPolygon({{22, 6.0f + lift}, {26, 1.0f + lift}, {27, 4.0f + lift}, {23, 9.0f + lift}}, Pal::Bone[2]);
    sf::Color eye = frame == 2 ? Pal::Fire[5] : Pal::Fire[4];
    c.FillRect(12, 8 + lift, 3, 1, eye);
    c.FillRect(17, 8 + lift, 3, 1, eye);
    // A great sword held in front.
    c.FillRect(25, 6 + lift, 2, 18, Pal::Steel[4]);
    c.FillRect(26, 6 + lift, 1, 18, Pal::Steel[2]);
    c.FillRect(23, 23 + lift, 6, 2, Pal::Gold[2]);
    c.FillRect(25, 25 + lift, 2, 3, Pal::Wood[1]);
    c.Outline(Pal::Ink);
    return c;
}

// ------------------------------------------------------------ battle figures

enum class Hat { None, Pointy, Hood, Helmet, Horned, Bandana, Circlet, TallMoon };
enum class Weapon { None, Staff, SwordShield, Axe, Dagger, Mace, Wand, TwinBlades };

// The indices Humanoid uses set minimum ramp lengths. skin needs 4 entries, body at least 4,
// capeRamp 4 (entries 0 to 3), and hatRamp 5 (up to entry 4 for the bandana). Unset fields keep
// the defaults below.
struct Look {
    Ramp skin = Pal::Skin;
    sf::Color hair = Pal::Wood[3];
    bool longHair = false;
    bool beard = false;
    sf::Color beardColour = Pal::White;
    Ramp body;               // tunic, robe or armour
    bool robe = false;       // a long robe instead of trousers
    bool bareChest = false;  // barbarian
    sf::Color trousers = Pal::Hex(0x3b3550);
    sf::Color boots = Pal::Wood[1];
    sf::Color belt = Pal::Wood[1];
    sf::Color trim = Pal::Gold[2];
    bool cape = false;
    Ramp capeRamp = Pal::Blood;
    Hat hat = Hat::None;
    Ramp hatRamp = Pal::Water;
    Weapon weapon = Weapon::None;
    sf::Color eyes = Pal::Ink;
    bool mask = false;
    bool collar = false;
    bool fangs = false;
};

// A hero in three-quarter view looking right, feet at y 36 of a 40 x 40 box.
Canvas Humanoid(const Look& k)
{
    // Every hero is drawn in one right-facing pose around the vertical axis cx. Layers are ordered
    // so that later ones overlap earlier ones.
    Canvas c(BattleSpriteSize, BattleSpriteSize);
    Shapes::DropShadow(c, 19, 36.5f, 10, 2.2f, 110);
    const sf::Color skin = k.skin[3], skinDark = k.skin[2];
    const int cx = 18;

    // Cape behind.
    if (k.cape) {
        c.FillPolygon({{cx - 5.0f, 17}, {cx + 3.0f, 17}, {cx + 2.0f, 35}, {cx - 10.0f, 35}}, k.capeRamp[1]);
        c.FillPolygon({{cx - 5.0f, 17}, {cx - 2.0f, 17}, {cx - 6.0f, 35}, {cx - 10.0f, 35}}, k.capeRamp[2]);
    }
    // Back arm (behind the body), holding the two-handed weapon's far end.
    c.FillRect(cx - 7, 19, 3, 8, Shade(k.bareChest ? skin : k.body[1], 0.85f));
    // Legs or robe.
    if (k.robe) {
        c.FillPolygon({{cx - 6.0f, 19}, {cx + 6.0f, 19}, {cx + 8.0f, 35}, {cx - 8.0f, 35}}, k.body[2]);
        c.FillPolygon({{cx - 6.0f, 19}, {cx - 3.0f, 19}, {cx - 5.0f, 35}, {cx - 8.0f, 35}}, k.body[3]);
        c.FillPolygon({{cx + 3.0f, 19}, {cx + 6.0f, 19}, {cx + 8.0f, 35}, {cx + 5.0f, 35}}, k.body[1]);
        c.FillRect(cx - 8, 34, 17, 1, k.trim);
        c.FillRect(cx - 5, 35, 4, 2, k.boots);
        c.FillRect(cx + 2, 35, 5, 2, k.boots);
    } else {
        // The far leg and boot are darkened and the near boot gets a lighter top row, which gives
        // depth without a second ramp.
        c.FillRect(cx - 5, 28, 4, 7, Shade(k.trousers, 0.8f));
        c.FillRect(cx + 1, 28, 4, 7, k.trousers);
        c.FillRect(cx - 6, 34, 5, 3, Shade(k.boots, 0.85f));
        c.FillRect(cx + 1, 34, 6, 3, k.boots);
        c.FillRect(cx + 1, 34, 6, 1, Shade(k.boots, 1.3f));
    }
    // Torso.
    if (k.bareChest) {
        // The bare torso is shaded with only the first four skin tones.
        Shapes::ShadedEllipse(c, cx, 23, 7, 6.5f, Sub(k.skin, 0, 3));
        c.Line(cx - 2, 21, cx + 2, 21, skinDark);
        c.Line(cx, 22, cx, 27, skinDark);
        c.FillRect(cx - 7, 26, 14, 3, k.body[2]); // fur kilt
        c.FillRect(cx - 7, 28, 14, 2, k.body[1]);
        // Every second pixel of the kilt's bottom row gets the lighter tone, which gives a fringed
        // hem.
        for (int x = cx - 7; x < cx + 7; x += 2)
            c.Put(x, 29, k.body[3]);
        c.FillRect(cx - 7, 25, 14, 1, k.belt);
    } else if (!k.robe) {
        Shapes::ShadedEllipse(c, cx, 23, 6.5f, 6.5f, k.body);
        c.FillRect(cx - 6, 27, 12, 1, k.belt);
        c.Put(cx + 1, 27, k.trim);
    } else {
        Shapes::ShadedEllipse(c, cx, 22, 6, 5, k.body);
        c.FillRect(cx - 5, 25, 11, 1, k.belt);
        c.Line(cx + 1, 19, cx + 1, 33, k.trim);
    }
    if (k.collar) {
        c.FillPolygon({{cx - 6.0f, 14}, {cx - 2.0f, 18}, {cx - 6.0f, 20}}, k.capeRamp[2]);
        c.FillPolygon({{cx + 6.0f, 14}, {cx + 2.0f, 18}, {cx + 6.0f, 20}}, k.capeRamp[0]);
    }

    // Head: a big rounded head looking right.
    const float hy = 11.5f;
    c.FillEllipse(cx + 1, hy, 6.5f, 6.5f, skin);
    c.FillRect(cx + 4, static_cast<int>(hy) + 4, 3, 2, skinDark); // jaw shade
    // Hair.
    if (k.hat != Hat::Hood && k.hat != Hat::Helmet) {
        c.FillEllipse(cx, hy - 3, 6.8f, 4, k.hair);
        c.FillRect(cx - 6, static_cast<int>(hy) - 3, 5, k.longHair ? 13 : 7, k.hair);
        c.FillRect(cx - 4, static_cast<int>(hy) - 6, 6, 1, Shade(k.hair, 1.35f));
    }
    // Eye and nose.
    c.FillRect(cx + 4, static_cast<int>(hy), 2, 2, k.eyes);
    // The catch-light is added only for the default ink eyes, so coloured eyes (such as the
    // vampire's) stay solid. The comparison is exact colour equality.
    if (k.eyes == Pal::Ink)
        c.Put(cx + 4, static_cast<int>(hy), Pal::White);
    c.Put(cx + 7, static_cast<int>(hy) + 2, skin);
    if (k.beard) {
        c.FillPolygon({{cx - 1.0f, hy + 2}, {cx + 7.0f, hy + 2}, {cx + 5.0f, hy + 12}, {cx + 1.0f, hy + 9}},
                      k.beardColour);
        c.Line(cx + 2, static_cast<int>(hy) + 4, cx + 3, static_cast<int>(hy) + 9, Shade(k.beardColour, 0.8f));
    }
    if (k.mask)
        c.FillRect(cx + 1, static_cast<int>(hy) + 3, 7, 4, k.hatRamp[1]);
    if (k.fangs) {
        c.FillRect(cx + 3, static_cast<int>(hy) + 4, 4, 1, Pal::Blood[1]);
        c.Put(cx + 4, static_cast<int>(hy) + 5, Pal::White);
        c.Put(cx + 6, static_cast<int>(hy) + 5, Pal::White);
        // A widow's peak of slick hair.
        c.FillPolygon({{cx - 1.0f, hy - 6}, {cx + 6.0f, hy - 5}, {cx + 3.0f, hy - 2}}, k.hair);
    }

    // Headgear.
    switch (k.hat) {
    case Hat::Pointy:
    case Hat::TallMoon: {
        // TallMoon reuses the pointy cone but puts its tip at y 0 instead of 1.5. It adds a gold
        // disc, with one pixel of the disc repainted in the hat colour.
        bool tall = k.hat == Hat::TallMoon;
        float tipX = cx - 7.0f, tipY = tall ? 0.0f : 1.5f;
        c.FillPolygon({{cx - 7.0f, hy - 3}, {cx + 9.0f, hy - 3}, {cx + 2.0f, hy - 9}, {tipX, tipY}}, k.hatRamp[2]);
        c.FillPolygon({{cx - 7.0f, hy - 3}, {cx - 2.0f, hy - 3}, {cx, hy - 8}, {tipX, tipY}}, k.hatRamp[3]);
        c.FillRect(cx - 9, static_cast<int>(hy) - 3, 20, 2, k.hatRamp[1]);
        c.FillRect(cx - 6, static_cast<int>(hy) - 4, 13, 1, k.trim);
        if (tall) {
            c.FillEllipse(cx + 1, hy - 7, 1.6f, 1.6f, Pal::Gold[3]);
            c.Put(cx + 2, static_cast<int>(hy) - 8, k.hatRamp[2]);
        } else {
            c.Put(cx - 1, static_cast<int>(hy) - 7, Pal::Gold[4]);
            c.Put(cx + 3, static_cast<int>(hy) - 6, Pal::Gold[4]);
        }
        break;
    }
    case Hat::Hood:
        // The hood ellipse covers the face drawn earlier, so the face, eye and mask are painted
        // again on top of it.
        c.FillEllipse(cx, hy - 1, 7.5f, 7.5f, k.hatRamp[2]);
        c.FillEllipse(cx - 2, hy - 2, 4, 5, k.hatRamp[3]);
        c.FillEllipse(cx + 3.5f, hy + 1, 4.2f, 5, skin);
        c.FillRect(cx + 4, static_cast<int>(hy), 2, 2, k.eyes);
        if (k.eyes == Pal::Ink)
            c.Put(cx + 4, static_cast<int>(hy), Pal::White);
        if (k.mask)
            c.FillRect(cx + 1, static_cast<int>(hy) + 3, 7, 4, k.hatRamp[1]);
        c.FillPolygon({{cx - 6.0f, hy + 4}, {cx - 1.0f, hy + 5}, {cx - 8.0f, hy + 12}}, k.hatRamp[1]);
        break;
    case Hat::Helmet:
        // The helmet replaces the head entirely, and its plume takes colours from capeRamp.
        Shapes::ShadedEllipse(c, cx + 1, hy - 1, 7, 6.5f, Sub(Pal::Steel, 1, 5));
        c.FillRect(cx + 2, static_cast<int>(hy) - 1, 6, 2, Pal::Ink); // visor slit
        c.FillRect(cx - 1, static_cast<int>(hy) - 8, 2, 14, k.trim);
        c.FillRect(cx - 3, static_cast<int>(hy) - 10, 3, 3, k.capeRamp[3]); // plume
        c.FillRect(cx - 6, static_cast<int>(hy) - 11, 4, 3, k.capeRamp[2]);
        break;
    case Hat::Horned:
        c.FillRect(cx - 6, static_cast<int>(hy) - 6, 13, 4, Pal::Steel[3]);
        c.FillRect(cx - 6, static_cast<int>(hy) - 6, 13, 1, Pal::Steel[4]);
        c.FillPolygon({{cx - 5.0f, hy - 5}, {cx - 9.0f, hy - 12}, {cx - 7.0f, hy - 12}, {cx - 2.0f, hy - 6}},
                      Pal::Bone[3]);
        c.FillPolygon({{cx + 6.0f, hy - 5}, {cx + 9.0f, hy - 12}, {cx + 11.0f, hy - 11}, {cx + 7.0f, hy - 4}},
                      Pal::Bone[2]);
        break;
    case Hat::Bandana:
        c.FillRect(cx - 6, static_cast<int>(hy) - 4, 13, 3, k.hatRamp[3]);
        c.FillRect(cx - 6, static_cast<int>(hy) - 4, 13, 1, k.hatRamp[4]);
        c.FillPolygon({{cx - 6.0f, hy - 3}, {cx - 11.0f, hy}, {cx - 10.0f, hy + 2}, {cx - 6.0f, hy - 1}},
                      k.hatRamp[2]);
        break;
    case Hat::Circlet:
        c.FillRect(cx - 5, static_cast<int>(hy) - 4, 12, 1, Pal::Gold[3]);
        c.FillRect(cx + 4, static_cast<int>(hy) - 5, 2, 2, Pal::Water[4]);
        break;
    case Hat::None:
        break;
    }

    // Front arm and weapon.
    const sf::Color sleeve = k.bareChest ? skin : k.body[2];
    switch (k.weapon) {
    case Weapon::Staff:
    case Weapon::Wand: {
        bool wand = k.weapon == Weapon::Wand;
        int sx = cx + 8;
        if (!wand) {
            c.FillRect(sx, 8, 2, 28, Pal::Wood[3]);
            c.FillRect(sx, 8, 1, 28, Pal::Wood[4]);
            // With the default trim, the orb is fire-coloured. Otherwise it takes the trim colour,
            // as the wizard's cyan trim does.
            sf::Color orb = k.trim == Pal::Gold[2] ? Pal::Fire[4] : k.trim;
            c.FillEllipse(sx + 1, 6, 3, 3, orb);
            c.Put(sx, 5, Pal::White);
        } else {
            c.Line(sx - 1, 24, sx + 4, 16, Pal::Wood[2]);
            Shapes::Glint(c, sx + 4, 15, Pal::Gold[4], 2);
        }
        // The sleeve and hand are painted after the staff or wand, so the hand covers the shaft.
        c.FillRect(cx + 3, 20, 5, 3, sleeve);
        c.FillRect(sx - 1, 21, 3, 3, skin);
        break;
    }
    case Weapon::SwordShield:
        // Sword raised behind, shield in front.
        c.FillRect(cx - 9, 4, 2, 16, Pal::Steel[4]);
        c.FillRect(cx - 8, 4, 1, 16, Pal::Steel[2]);
        c.FillRect(cx - 11, 19, 6, 2, k.trim);
        c.FillRect(cx - 9, 21, 2, 3, Pal::Wood[1]);
        // The shield is a darker pentagon with a slightly smaller steel one inside, which leaves a
        // one-pixel rim. A cross in the cape colour is drawn over it.
        c.FillPolygon({{cx + 4.0f, 18}, {cx + 12.0f, 18}, {cx + 12.0f, 27}, {cx + 8.0f, 32}, {cx + 4.0f, 27}},
                      k.capeRamp[2]);
        c.FillPolygon({{cx + 5.0f, 19}, {cx + 11.0f, 19}, {cx + 11.0f, 27}, {cx + 8.0f, 31}, {cx + 5.0f, 27}},
                      Pal::Steel[4]);
        c.FillRect(cx + 7, 20, 2, 9, k.capeRamp[2]);
        c.FillRect(cx + 5, 23, 6, 2, k.capeRamp[2]);
        break;
    case Weapon::Axe:
        c.FillRect(cx + 8, 6, 2, 30, Pal::Wood[2]);
        c.FillPolygon({{cx + 10.0f, 6}, {cx + 16.0f, 3}, {cx + 17.0f, 13}, {cx + 10.0f, 11}}, Pal::Steel[3]);
        c.FillPolygon({{cx + 15.0f, 4}, {cx + 16.0f, 3}, {cx + 17.0f, 13}, {cx + 15.0f, 12}}, Pal::Steel[5]);
        c.FillRect(cx + 3, 20, 5, 3, skin);
        c.FillRect(cx + 7, 20, 4, 3, skinDark);
        break;
    case Weapon::Dagger:
        c.FillRect(cx + 3, 21, 5, 3, sleeve);
        c.FillRect(cx + 7, 21, 3, 3, skin);
        c.Line(cx + 10, 22, cx + 15, 18, Pal::Steel[5]);
        c.Line(cx + 10, 23, cx + 15, 19, Pal::Steel[3]);
        c.Put(cx + 9, 21, Pal::Gold[2]);
        break;
    case Weapon::TwinBlades:
        c.FillRect(cx + 3, 21, 5, 3, sleeve);
        c.FillRect(cx + 7, 21, 3, 3, skin);
        c.Line(cx + 9, 20, cx + 9, 12, Pal::Steel[5]);
        c.Line(cx + 10, 20, cx + 10, 13, Pal::Steel[3]);
        c.FillRect(cx + 7, 20, 5, 1, Pal::Gold[2]);
        // The second blade, in the back hand, is a single line drawn last.
        c.Line(cx - 8, 26, cx - 13, 20, Pal::Steel[4]);
        break;
    case Weapon::Mace:
        c.FillRect(cx + 3, 21, 5, 3, sleeve);
        c.FillRect(cx + 7, 21, 3, 3, skin);
        c.FillRect(cx + 9, 12, 2, 11, Pal::Wood[3]);
        Shapes::ShadedEllipse(c, cx + 10, 11, 3.5f, 3.5f, Sub(Pal::Gold, 0, 4));
        c.Put(cx + 10, 7, Pal::Gold[3]);
        c.Put(cx + 14, 11, Pal::Gold[3]);
        c.Put(cx + 6, 11, Pal::Gold[2]);
        break;
    case Weapon::None:
        c.FillRect(cx + 3, 20, 4, 6, sleeve);
        c.FillRect(cx + 3, 26, 3, 2, skin);
        break;
    }
    // The outline uses the ink colour, so every hero gets the same dark line.
    c.Outline(Pal::Ink);
    return c;
}

// ------------------------------------------------------------ monsters

Canvas Bat()
{
    Canvas c(BattleSpriteSize, BattleSpriteSize);
    Shapes::DropShadow(c, 20, 36.5f, 8, 1.8f, 80);
    const Ramp wing = Sub(Pal::Violet, 0, 3);
    // Wings: scalloped membranes on both sides.
    auto wingShape = [&](float dir) {
        std::vector<Point> p = {{20, 16}, {20 + dir * 17, 6}, {20 + dir * 18, 14}, {20 + dir * 15, 13},
                                {20 + dir * 14, 21}, {20 + dir * 10, 17}, {20 + dir * 8, 24}, {20 + dir * 4, 20}};
        c.FillPolygon(p, wing[1]);
        c.Line(20, 16, static_cast<int>(20 + dir * 17), 6, wing[3]);
        c.Line(static_cast<int>(20 + dir * 8), 12, static_cast<int>(20 + dir * 14), 21, wing[0]);
        c.Line(static_cast<int>(20 + dir * 5), 15, static_cast<int>(20 + dir * 8), 24, wing[0]);
    };
    wingShape(-1);
    wingShape(1);
    // The body is painted after both wings, so it covers their roots.
    Shapes::ShadedEllipse(c, 20, 19, 6, 7, Sub(Pal::Violet, 1, 4));
    // Ears, eyes, fangs.
    c.FillPolygon({{15, 14}, {16, 8}, {18, 13}}, Pal::Violet[3]);
    c.FillPolygon({{22, 13}, {24, 8}, {25, 14}}, Pal::Violet[2]);
    c.FillRect(16, 17, 2, 2, Pal::Blood[4]);
    c.FillRect(21, 17, 2, 2, Pal::Blood[4]);
    c.Put(16, 17, Pal::White);
    c.Put(21, 17, Pal::White);
    c.Put(18, 22, Pal::White);
    c.Put(21, 22, Pal::White);
    c.FillRect(17, 21, 5, 1, Pal::Violet[0]);
    c.Outline(Pal::Ink);
    return c;
}

Canvas DeadWizard()
{
    Canvas c(BattleSpriteSize, BattleSpriteSize);
    Shapes::DropShadow(c, 20, 36.5f, 11, 2.2f, 110);
    // Tattered robe.
    std::vector<Point> robe = {{14, 14}, {27, 14}, {31, 35}, {28, 33}, {25, 36}, {22, 33}, {19, 36},
                               {16, 33}, {13, 36}, {10, 34}};
    c.FillPolygon(robe, Pal::Hex(0x2c2f3d));
    c.FillPolygon({{14, 14}, {18, 14}, {15, 35}, {10, 34}}, Pal::Hex(0x434a5e));
    c.FillPolygon({{24, 14}, {27, 14}, {31, 35}, {27, 33}}, Pal::Hex(0x1d1f29));
    c.FillRect(17, 22, 8, 1, Pal::Hex(0x6fe36f));
    // Hood and skull.
    c.FillEllipse(21, 11, 8, 8, Pal::Hex(0x2c2f3d));
    c.FillEllipse(19, 10, 4, 5, Pal::Hex(0x434a5e));
    c.FillEllipse(19.5f, 12, 4.8f, 5, Pal::Bone[3]);
    c.FillRect(17, 15, 5, 2, Pal::Bone[2]);
    c.FillRect(16, 11, 2, 2, Pal::Hex(0x6fe36f));
    c.FillRect(20, 11, 2, 2, Pal::Hex(0x6fe36f));
    c.Put(19, 14, Pal::Ink);
    for (int x = 17; x < 22; x += 2)
        c.Put(x, 16, Pal::Ink);
    // Bony hand on a staff topped with a skull.
    c.FillRect(9, 6, 2, 30, Pal::Wood[1]);
    c.FillEllipse(10, 5, 3, 2.8f, Pal::Bone[3]);
    c.Put(9, 5, Pal::Ink);
    c.Put(11, 5, Pal::Ink);
    c.FillRect(10, 20, 4, 2, Pal::Bone[3]);
    Shapes::Glint(c, 10, 2, Pal::Hex(0x9dffa0), 1);
    c.Outline(Pal::Ink);
    // Drawn facing one way and mirrored after outlining.
    return c.FlippedX();
}

// One body plan serves both golems. The ramp and glow colours come from the caller, and ice swaps
// the moss patches for crystal spikes.
Canvas Golem(const Ramp& ramp, sf::Color glow, bool ice)
{
    Canvas c(BattleSpriteSize, BattleSpriteSize);
    Shapes::DropShadow(c, 20, 36.5f, 14, 2.4f, 120);
    // Legs, body of boulders, big arms.
    Shapes::ShadedEllipse(c, 14, 32, 4.5f, 4.5f, ramp, 0.2f, 401, -0.1f);
    Shapes::ShadedEllipse(c, 26, 32, 4.5f, 4.5f, ramp, 0.2f, 402, -0.15f);
    Shapes::ShadedEllipse(c, 20, 21, 11, 10, ramp, 0.25f, 403);
    Shapes::ShadedEllipse(c, 7, 22, 5, 7, ramp, 0.2f, 404, 0.05f);
    Shapes::ShadedEllipse(c, 33, 23, 5, 7, ramp, 0.2f, 405, -0.1f);
    Shapes::ShadedEllipse(c, 6, 30, 4, 3.5f, ramp, 0.2f, 406);
    Shapes::ShadedEllipse(c, 34, 31, 4, 3.5f, ramp, 0.2f, 407, -0.1f);
    Shapes::ShadedEllipse(c, 20, 9, 6, 5, ramp, 0.2f, 408, 0.05f);
    // Glowing eyes and cracks.
    c.FillRect(16, 8, 3, 2, glow);
    c.FillRect(22, 8, 3, 2, glow);
    c.Line(16, 18, 19, 23, glow);
    c.Line(19, 23, 17, 27, glow);
    c.Line(24, 17, 23, 22, Shade(glow, 0.7f));
    if (ice) {
        // Crystal spikes on the shoulders and head.
        Shapes::ShadedSpike(c, 8, 17, 2.5f, 8, Sub(Pal::Ice, 4, 7));
        Shapes::ShadedSpike(c, 12, 14, 2, 6, Sub(Pal::Ice, 4, 7));
        Shapes::ShadedSpike(c, 32, 18, 2.5f, 8, Sub(Pal::Ice, 4, 7));
        Shapes::ShadedSpike(c, 20, 5, 2, 5, Sub(Pal::Ice, 4, 7));
    } else {
        c.FillRect(10, 16, 3, 2, Pal::Moss[2]);
        c.FillRect(25, 12, 4, 2, Pal::Moss[2]);
    }
    c.Outline(Pal::Ink);
    return c.FlippedX();
}

Canvas WindEye()
{
    Canvas c(BattleSpriteSize, BattleSpriteSize);
    Shapes::DropShadow(c, 20, 36.5f, 7, 1.8f, 70);
    // Swirling gusts around the eye.
    for (int k = 0; k < 3; ++k) {
        // Three rings, each sampled at 150 points over 0.8 of a turn (6.2832 radians being a full
        // turn), each ring rotated by 2.1 radians. Radii are 13, 15.5 and 18, flattened vertically
        // to 0.55.
        float r = 13.0f + k * 2.5f;
        for (int a = 0; a < 150; ++a) {
            float t = a / 150.0f * 6.2832f * 0.8f + k * 2.1f;
            int x = static_cast<int>(20 + std::cos(t) * r), y = static_cast<int>(18 + std::sin(t) * r * 0.55f);
            c.Put(x, y, k == 1 ? Pal::Leaf[5] : Pal::Hex(0xd9f5e4));
        }
    }
    Shapes::ShadedEllipse(c, 20, 18, 10, 10, Sub(Pal::Bone, 1, 3));
    // Five short parallel strokes, each one pixel right and two pixels lower than the last.
    for (int i = 0; i < 5; ++i) // blood vessels
        c.Line(11 + i, 14 + i * 2, 14 + i, 15 + i * 2, Pal::Blood[3]);
    Shapes::ShadedEllipse(c, 16, 18, 5, 5.5f, Sub(Pal::Leaf, 1, 5));
    c.FillEllipse(15, 18, 2.5f, 3.5f, Pal::Ink);
    c.FillRect(16, 15, 2, 2, Pal::White);
    // Lid.
    for (int x = 10; x < 31; ++x)
        for (int y = 7; y < 12; ++y)
            if (c.Get(x, y).a && (y - 7) < 2 + std::abs(x - 20) / 4)
                c.Put(x, y, Pal::Violet[2]);
    c.Outline(Pal::Ink);
    return c;
}

Canvas WaterSlime()
{
    Canvas c(BattleSpriteSize, BattleSpriteSize);
    Shapes::DropShadow(c, 20, 35.5f, 14, 2.4f, 100);
    // A drop-shaped body, flat at the bottom.
    for (int y = 8; y < 36; ++y)
        for (int x = 3; x < 38; ++x) {
            // t runs from 0 at the top row to about 1 at the bottom.
            float t = (y - 8) / 28.0f;
            // The half-width grows from 3 to 12 over the top 35% of the height, then widens slowly
            // to 17.2. The rows below 32 lose 2, 4 and 6 pixels, which rounds the base.
            float hw = t < 0.35f ? 3 + t / 0.35f * 9 : 12 + (t - 0.35f) * 8;
            if (y > 32)
                hw -= (y - 32) * 2.0f;
            float dx = x + 0.5f - 20;
            if (std::abs(dx) > hw)
                continue;
            // Brightness is higher towards the left, the top and the centre line, and RampPick
            // dithers it between neighbouring water tones.
            float b = 0.55f - 0.35f * (dx / hw) - 0.3f * t + 0.25f * (1 - std::abs(dx) / hw);
            c.Put(x, y, RampPick(Sub(Pal::Water, 1, 5), b, x, y));
        }
    c.FillEllipse(14, 16, 2, 4, Pal::Water[5]);
    c.Put(14, 22, Pal::Water[5]);
    // Eyes and a grin.
    c.FillRect(13, 21, 3, 4, Pal::Ink);
    c.FillRect(21, 21, 3, 4, Pal::Ink);
    c.Put(13, 21, Pal::White);
    c.Put(21, 21, Pal::White);
    c.Line(15, 28, 22, 28, Pal::Water[0]);
    c.Put(14, 27, Pal::Water[0]);
    c.Put(23, 27, Pal::Water[0]);
    // Bubbles inside.
    c.FillEllipse(26, 27, 1.5f, 1.5f, Pal::Water[4]);
    c.Put(29, 22, Pal::Water[4]);
    // The outline uses the darkest water tone instead of ink.
    c.Outline(Pal::Water[0]);
    return c;
}

Canvas IceSpirit()
{
    Canvas c(BattleSpriteSize, BattleSpriteSize);
    // A floating wisp with a trailing tail and cold sparkles.
    for (int y = 0; y < BattleSpriteSize; ++y)
        for (int x = 0; x < BattleSpriteSize; ++x) {
            // The halo has alpha 60 at its centre, fading linearly to 0 at a distance of 15
            // pixels, and is drawn with Put onto the empty canvas.
            float d = std::hypot((x + 0.5f - 19) / 15.0f, (y + 0.5f - 17) / 15.0f);
            if (d < 1)
                c.Put(x, y, sf::Color(160, 230, 255, static_cast<sf::Uint8>(60 * (1 - d))));
        }
    std::vector<Point> tail = {{12, 18}, {27, 18}, {25, 27}, {30, 36}, {21, 31}, {17, 37}, {15, 29}, {9, 33}};
    c.FillPolygon(tail, Pal::Ice[5]);
    c.FillPolygon({{12, 18}, {16, 18}, {15, 29}, {9, 33}}, Pal::Ice[6]);
    Shapes::ShadedEllipse(c, 19, 15, 9, 9, Sub(Pal::Ice, 4, 7));
    c.FillRect(14, 14, 3, 4, Pal::Ice[1]);
    c.FillRect(20, 14, 3, 4, Pal::Ice[1]);
    c.FillEllipse(18, 21, 2, 1.5f, Pal::Ice[2]);
    // Little horns of frost.
    Shapes::ShadedSpike(c, 13, 9, 2, 6, Sub(Pal::Ice, 5, 7));
    Shapes::ShadedSpike(c, 25, 9, 2, 6, Sub(Pal::Ice, 5, 7));
    // The glints are added after the outline, so they stay unoutlined.
    c.Outline(Pal::Ice[2]);
    Shapes::Glint(c, 6, 10, Pal::White, 1);
    Shapes::Glint(c, 33, 24, Pal::White, 1);
    Shapes::Glint(c, 31, 7, Pal::Ice[6], 1);
    return c.FlippedX();
}

// Keeps a clear one-pixel border, so that the edge-clamping of a larger
// rectangle shows nothing.
Canvas Bordered(Canvas c)
{
    // Clears the four edges of a picture assumed to be BattleSpriteSize square. Put ignores any
    // part that falls outside.
    for (int i = 0; i < BattleSpriteSize; ++i) {
        c.Put(i, 0, sf::Color::Transparent);
        c.Put(i, BattleSpriteSize - 1, sf::Color::Transparent);
        c.Put(0, i, sf::Color::Transparent);
        c.Put(BattleSpriteSize - 1, i, sf::Color::Transparent);
    }
    return c;
}
} // namespace

Canvas MakeHeroSheet()
{
    // The grid has 4 rows of 36 pixels, one per direction, and 3 columns of 32 pixels, one per
    // frame. Frames are blended onto a transparent sheet.
    Canvas sheet(96, 144);
    for (int dir = 0; dir < 4; ++dir)
        for (int f = 0; f < 3; ++f)
            sheet.Draw(HeroFrame(dir, f), f * 32, dir * 36);
    return sheet;
}

Canvas MakeEnemySheet()
{
    // Three 32-pixel frames in one row. MakeBossSheet below uses the same layout.
    Canvas sheet(96, 32);
    for (int f = 0; f < 3; ++f)
        sheet.Draw(EnemyFrame(f), f * 32, 0);
    return sheet;
}

Canvas MakeBossSheet()
{
    Canvas sheet(96, 32);
    for (int f = 0; f < 3; ++f)
        sheet.Draw(BossFrame(f), f * 32, 0);
    return sheet;
}

std::vector<NamedPicture> MakeBattleSprites()
{
    // Monsters are added first, then the heroes, each with a Look whose other fields keep their
    // defaults.
    std::vector<NamedPicture> out;
    out.push_back({"bat.png", Bat()});
    out.push_back({"deadWizard.png", DeadWizard()});
    out.push_back({"stone-golem.png", Golem(Sub(Pal::Rock, 1, 5), Pal::Fire[3], false)});
    out.push_back({"wind-eye.png", WindEye()});
    out.push_back({"water-slime.png", WaterSlime()});
    out.push_back({"ice-golem.png", Golem(Sub(Pal::Ice, 2, 7), Pal::Hex(0x3fd0ff), true)});
    out.push_back({"ice-spirit.png", IceSpirit()});

    Look mage;
    mage.body = Sub(Pal::Water, 0, 4);
    mage.robe = true;
    mage.hat = Hat::Pointy;
    mage.hatRamp = Sub(Pal::Water, 0, 4);
    mage.weapon = Weapon::Wand;
    mage.hair = Pal::Gold[2];
    out.push_back({"mage.png", Humanoid(mage)});

    Look barbarian;
    barbarian.body = Sub(Pal::Wood, 1, 5);
    barbarian.bareChest = true;
    barbarian.hair = Pal::Fire[1];
    barbarian.longHair = true;
    barbarian.beard = true;
    barbarian.beardColour = Pal::Fire[1];
    barbarian.hat = Hat::Horned;
    barbarian.weapon = Weapon::Axe;
    barbarian.trousers = Pal::Wood[2];
    out.push_back({"barbarian.png", Humanoid(barbarian)});

    Look paladin;
    paladin.body = Sub(Pal::Steel, 1, 5);
    paladin.hat = Hat::Helmet;
    paladin.cape = true;
    paladin.capeRamp = Sub(Pal::Water, 0, 4);
    paladin.weapon = Weapon::SwordShield;
    paladin.trousers = Pal::Steel[2];
    paladin.boots = Pal::Steel[1];
    out.push_back({"paladin.png", Humanoid(paladin)});

    Look thief;
    thief.body = Sub(Pal::Leaf, 0, 4);
    thief.hat = Hat::Hood;
    thief.hatRamp = Sub(Pal::Leaf, 0, 4);
    thief.mask = true;
    thief.weapon = Weapon::Dagger;
    thief.trousers = Pal::Hex(0x2a2a33);
    out.push_back({"thief.png", Humanoid(thief)});

    Look cleric;
    cleric.body = Sub(Pal::Bone, 0, 3);
    cleric.robe = true;
    cleric.hat = Hat::Circlet;
    cleric.hair = Pal::Gold[3];
    cleric.longHair = true;
    cleric.weapon = Weapon::Mace;
    out.push_back({"cleric.png", Humanoid(cleric)});

    Look wizard;
    wizard.body = Sub(Pal::Violet, 1, 5);
    wizard.robe = true;
    wizard.hat = Hat::TallMoon;
    wizard.hatRamp = Sub(Pal::Violet, 1, 5);
    wizard.beard = true;
    wizard.hair = Pal::Bone[3];
    wizard.longHair = true;
    wizard.weapon = Weapon::Staff;
    wizard.trim = Pal::Hex(0x8ff0ff);
    out.push_back({"wizard.png", Humanoid(wizard)});

    Look vampire;
    // This skin ramp has exactly the 4 entries Humanoid reads.
    vampire.skin = {Pal::Hex(0x4f4a66), Pal::Hex(0x7d7696), Pal::Hex(0x9e98b5), Pal::Hex(0xcfcadf)};
    vampire.body = {Pal::Hex(0x1a0d14), Pal::Hex(0x2e1522), Pal::Hex(0x47203a), Pal::Hex(0x63304f),
                    Pal::Hex(0x80466a)};
    vampire.fangs = true;
    vampire.trim = Pal::Blood[3];
    vampire.hair = Pal::Hex(0x17121c);
    vampire.cape = true;
    vampire.capeRamp = Sub(Pal::Blood, 0, 4);
    vampire.collar = true;
    vampire.eyes = Pal::Blood[4];
    vampire.trousers = Pal::Hex(0x221626);
    vampire.weapon = Weapon::None;
    out.push_back({"vampire.png", Humanoid(vampire)});

    Look rogue;
    rogue.body = Sub(Pal::Wood, 1, 5);
    rogue.hat = Hat::Bandana;
    rogue.hatRamp = Sub(Pal::Blood, 0, 4);
    rogue.hair = Pal::Wood[1];
    rogue.weapon = Weapon::TwinBlades;
    rogue.trousers = Pal::Hex(0x3b3550);
    out.push_back({"rogue.png", Humanoid(rogue)});

    // The border is applied to every picture here, so the routines above need not keep their edges
    // clear.
    for (NamedPicture& p : out)
        p.picture = Bordered(p.picture);
    return out;
}
