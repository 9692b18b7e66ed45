#pragma once
// An RGBA picture being painted by the asset generator, with the few drawing
// primitives pixel art needs. Coordinates are pixels, (0, 0) top left; every
// write outside the picture is ignored. "put" overwrites, "blend" composites
// with the colour's alpha over what is there.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <string>
#include <vector>

struct Point {
    float x, y;
};

// Darker / lighter shades and mixes used everywhere in the art.
sf::Color Mix(sf::Color a, sf::Color b, float t);
sf::Color Shade(sf::Color c, float factor); // < 1 darker, > 1 lighter, alpha kept
sf::Color WithAlpha(sf::Color c, sf::Uint8 alpha);

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, sf::Color fill = sf::Color::Transparent);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    sf::Color Get(int x, int y) const;
    // Reads with wrap-around, for textures that must tile.
    sf::Color GetWrapped(int x, int y) const;
    void Put(int x, int y, sf::Color c);
    void Blend(int x, int y, sf::Color c);
    bool Opaque(int x, int y) const { return Inside(x, y) && Get(x, y).a > 0; }

    void FillRect(int x, int y, int w, int h, sf::Color c, bool blend = false);
    void FrameRect(int x, int y, int w, int h, sf::Color c);
    // Filled ellipse with centre and radii in pixels (pixel centres are at +0.5).
    void FillEllipse(float cx, float cy, float rx, float ry, sf::Color c, bool blend = false);
    void Line(int x0, int y0, int x1, int y1, sf::Color c, bool blend = false);
    void FillPolygon(const std::vector<Point>& points, sf::Color c, bool blend = false);

    // Copies another canvas over this one, compositing by alpha.
    void Draw(const Canvas& source, int dx, int dy);
    void DrawPart(const Canvas& source, int sx, int sy, int w, int h, int dx, int dy);
    Canvas Crop(int x, int y, int w, int h) const;
    Canvas FlippedX() const;

    // Surrounds every opaque shape with a one-pixel line: transparent pixels
    // with an opaque 4-neighbour get the colour (or a darkened copy of that
    // neighbour when the colour's alpha is 0).
    void Outline(sf::Color c, float darken = 0.35f);
    // Darkens the opaque pixels of the bottom/right rim of shapes: cheap
    // volume for sprites lit from the top left.
    void RimShade(float factor);

    // Applies f(x, y, colour) -> colour to every pixel.
    template <class F>
    void Map(F f)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                Put(x, y, f(x, y, Get(x, y)));
    }

    sf::Image ToImage() const;
    bool Save(const std::string& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<sf::Color> m_pixels;
};

// Ordered 4x4 Bayer threshold in [0, 1) for dithering between two shades.
float Bayer(int x, int y);
// Picks one colour of a ramp (dark to light) for a brightness 0..1, dithered.
sf::Color RampPick(const std::vector<sf::Color>& ramp, float brightness, int x, int y);
