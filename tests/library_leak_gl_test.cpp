// A gl program's leak check and a library that kept memory when it was
// unloaded, after the program drew into a picture and let go of its GL
// context (the cases are shared with the unit program).
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#define LEAK_SUITE LibraryLeaksGl
#define LEAK_CHILD_SUITE DISABLED_LibraryLeaksGlChild
#include "tests/LibraryLeakCases.h"

void UseTheDisplay() {
    sf::RenderTexture canvas;
    ASSERT_TRUE(canvas.create(64, 64));
    canvas.clear(sf::Color::Blue);
    canvas.draw(sf::RectangleShape(sf::Vector2f(10.f, 10.f)));
    canvas.display();
    EXPECT_EQ(canvas.getTexture().copyToImage().getPixel(32, 32), sf::Color::Blue);
}
