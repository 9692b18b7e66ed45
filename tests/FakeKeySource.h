#pragma once
// A key source for tests: the keys in the set are down.
#include <SFML/Window/Keyboard.hpp>
#include <set>

#include "game/KeySource.h"

class FakeKeySource : public IKeySource {
public:
    bool IsKeyDown(sf::Keyboard::Key key) const override { return m_down.count(key) > 0; }
    void Press(sf::Keyboard::Key key) { m_down.insert(key); }
    void Release(sf::Keyboard::Key key) { m_down.erase(key); }
    void ReleaseAll() { m_down.clear(); }

private:
    std::set<sf::Keyboard::Key> m_down;
};
