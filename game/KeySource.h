#pragma once
// Where the game controller asks whether a key is down. The real source asks
// the keyboard; tests put in a fake so single-press logic runs without a
// display. Codes outside the keyboard's range are keys that are never down.
#include <SFML/Window/Keyboard.hpp>
#include <set>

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

// A key source for tests: the keys in the set are down.
class FakeKeySource : public IKeySource {
public:
    bool IsKeyDown(sf::Keyboard::Key key) const override { return m_down.count(key) > 0; }
    void Press(sf::Keyboard::Key key) { m_down.insert(key); }
    void Release(sf::Keyboard::Key key) { m_down.erase(key); }
    void ReleaseAll() { m_down.clear(); }

private:
    std::set<sf::Keyboard::Key> m_down;
};
