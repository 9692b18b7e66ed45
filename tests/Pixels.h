#pragma once
// The one way tests compare pictures.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace test {

// How many pixels of the rectangle differ between two pictures: a pixel
// differs when a colour channel is more than `tolerance` apart. Alpha counts
// only with no tolerance: the tolerant callers compare screenshots of the
// window, whose alpha the X server need not keep. Counting stops once past
// `stopPast`, for callers that only ask whether it is more.
inline int Differences(const sf::Image& a, const sf::Image& b, sf::IntRect area, int tolerance = 0,
                       int stopPast = INT_MAX) {
    const sf::Uint8* pa = a.getPixelsPtr();
    const sf::Uint8* pb = b.getPixelsPtr();
    const std::size_t wa = a.getSize().x, wb = b.getSize().x;
    int count = 0;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x) {
            const sf::Uint8* p = pa + 4 * (static_cast<std::size_t>(y) * wa + static_cast<std::size_t>(x));
            const sf::Uint8* q = pb + 4 * (static_cast<std::size_t>(y) * wb + static_cast<std::size_t>(x));
            const bool differ = tolerance == 0 ? p[0] != q[0] || p[1] != q[1] || p[2] != q[2] || p[3] != q[3]
                                               : std::abs(p[0] - q[0]) > tolerance || std::abs(p[1] - q[1]) > tolerance ||
                                                     std::abs(p[2] - q[2]) > tolerance;
            if (differ && ++count > stopPast) return count;
        }
    return count;
}

// The same over the whole of two pictures; of different sizes, every pixel
// of the larger differs.
inline int Differences(const sf::Image& a, const sf::Image& b, int tolerance = 0) {
    if (a.getSize() != b.getSize())
        return static_cast<int>(std::max(a.getSize().x * a.getSize().y, b.getSize().x * b.getSize().y));
    return Differences(a, b, sf::IntRect(0, 0, static_cast<int>(a.getSize().x), static_cast<int>(a.getSize().y)),
                       tolerance);
}

}  // namespace test
