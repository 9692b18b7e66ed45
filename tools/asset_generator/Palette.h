/*
 * Defines the colour set every generated picture draws from: a few single colours and many ramps,
 * each ordered from dark to light. Drawing code picks a shade by index or by brightness, and At
 * clamps the index so any brightness maps to an end shade instead of reading outside the ramp. The
 * values are C++17 inline variables, so each header that includes this shares one definition.
 */
#pragma once
// The game's palette: colour ramps ordered dark to light, shared by every
// picture so the tiles, sprites and menus read as one style. Light comes
// from the top left everywhere.
#include <SFML/Graphics/Color.hpp>
#include <vector>

namespace Pal {
using Ramp = std::vector<sf::Color>;

// Splits a packed 0xRRGGBB value into bytes, highest byte red: Hex(0x123456) gives red 0x12, green
// 0x34, blue 0x56, opaque unless an alpha is passed.
inline sf::Color Hex(unsigned rgb, unsigned char a = 255)
{
    return sf::Color((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, a);
}

inline const sf::Color Ink = Hex(0x1a1020);      // outlines
inline const sf::Color Void = Hex(0x07060b);     // the darkness beyond walls
inline const sf::Color White = Hex(0xfbf7ef);

// Ramps differ in length, from four entries (Moss, Bone, Skin) to eight (Ice), so an index valid
// on one ramp can fall past the end of another; go through At when the index is computed.
inline const Ramp Earth = {Hex(0x2b1e16), Hex(0x4a3424), Hex(0x6b4c33), Hex(0x8a6644), Hex(0xa88158), Hex(0xc7a277)};
inline const Ramp Rock = {Hex(0x1f1612), Hex(0x35261d), Hex(0x4f3a2b), Hex(0x6d5139), Hex(0x8e6c4b), Hex(0xb08c63)};
inline const Ramp Slate = {Hex(0x15171f), Hex(0x242836), Hex(0x363c4f), Hex(0x4d566b), Hex(0x6b7689), Hex(0x929db0), Hex(0xbcc5d3)};
inline const Ramp Moss = {Hex(0x1f2e1a), Hex(0x34502a), Hex(0x4e7436), Hex(0x6e9446)};
inline const Ramp Ice = {Hex(0x0b1a2e), Hex(0x143457), Hex(0x1f5582), Hex(0x3a80b0), Hex(0x66add3), Hex(0x9dd6ee), Hex(0xd4f1fa), Hex(0xffffff)};
inline const Ramp Grass = {Hex(0x1b3318), Hex(0x28491f), Hex(0x386329), Hex(0x4b7f33), Hex(0x65a040), Hex(0x88bf55), Hex(0xb0d873)};
inline const Ramp Wood = {Hex(0x2e1c12), Hex(0x4a2d1b), Hex(0x6b4226), Hex(0x8c5a33), Hex(0xb07a48), Hex(0xcf9d66)};
inline const Ramp Roof = {Hex(0x3b1414), Hex(0x6a2320), Hex(0x93352a), Hex(0xb84d35), Hex(0xd8714a), Hex(0xeb9a68)};
inline const Ramp Gold = {Hex(0x5c3d0c), Hex(0x9b6b16), Hex(0xd19d2a), Hex(0xf5d25a), Hex(0xfff4b0)};
inline const Ramp Plaster = {Hex(0x6f6352), Hex(0x8f8270), Hex(0xb8a98f), Hex(0xd9cbb0), Hex(0xefe4cc)};
inline const Ramp Steel = {Hex(0x22232c), Hex(0x3c3f4c), Hex(0x5d6272), Hex(0x8a90a0), Hex(0xbcc2cf), Hex(0xeef1f6)};
inline const Ramp Bone = {Hex(0x5b5347), Hex(0x8c8372), Hex(0xbdb39c), Hex(0xe6dfca)};
inline const Ramp Skin = {Hex(0x7a4a35), Hex(0xb0704f), Hex(0xd99e78), Hex(0xf2c9a0)};
inline const Ramp Fire = {Hex(0x6b1308), Hex(0xb3280c), Hex(0xe85a14), Hex(0xf99d2a), Hex(0xffd75e), Hex(0xfff6c4)};
inline const Ramp Water = {Hex(0x0d2450), Hex(0x1a4690), Hex(0x2e6fcf), Hex(0x56a0ef), Hex(0x94cff8), Hex(0xdff4ff)};
inline const Ramp Parchment = {Hex(0x8a6a45), Hex(0xb8955f), Hex(0xd9bd8a), Hex(0xecdcb4), Hex(0xf7eed6)};
inline const Ramp Violet = {Hex(0x1e1030), Hex(0x3a1d5a), Hex(0x5b2e86), Hex(0x8147b0), Hex(0xac74d6), Hex(0xd6b0f0)};
inline const Ramp Blood = {Hex(0x2a0509), Hex(0x560b14), Hex(0x8c1521), Hex(0xc22a2f), Hex(0xe75a4e)};
inline const Ramp Leaf = {Hex(0x14301c), Hex(0x1f4a26), Hex(0x2f6b32), Hex(0x46903f), Hex(0x6cb352), Hex(0x9bd46d)};

// Index into a ramp with clamping.
inline sf::Color At(const Ramp& r, int i)
{
    // Clamps at both ends, so At(Moss, 5) returns Moss[3], its lightest shade, and At(r, -2)
    // returns r[0], its darkest.
    if (i < 0)
        i = 0;
    if (i >= static_cast<int>(r.size()))
        i = static_cast<int>(r.size()) - 1;
    return r[static_cast<size_t>(i)];
}
} // namespace Pal
