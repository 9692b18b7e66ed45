#pragma once
// Where the game controller asks whether a key is down. The real source asks
// the keyboard; tests put in a fake so single-press logic runs without a
// display. Codes outside the keyboard's range are keys that are never down.
#include <SFML/Window/Keyboard.hpp>

class IKeySource {
public:
    virtual ~IKeySource() = default;
    virtual bool IsKeyDown(sf::Keyboard::Key key) const = 0;
};

class KeyboardKeySource : public IKeySource {
public:
    bool IsKeyDown(sf::Keyboard::Key key) const override {
        if (key < 0 || key >= sf::Keyboard::KeyCount) return false;
        return sf::Keyboard::isKeyPressed(key);
    }
};
