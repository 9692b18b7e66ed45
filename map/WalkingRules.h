#pragma once
// The rules a walkable map scene applies each tick, apart from any window so
// they can be checked alone: which way the hero faces, how far his box moves
// against the map's walls, which map event acts, and where his sprite may
// stand. They own nothing; the scene holds the map, the box and the events.
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <functional>
#include <memory>
#include <vector>

#include "core/Enums.h"
#include "map/Map.h"
#include "map/MapEvent.h"

namespace WalkingRules {

using EventList = std::vector<std::shared_ptr<MapEvent>>;

// The hero's collision box: his feet, inside the 32 by 36 sprite.
constexpr float kHeroBoxLeft = 8.f, kHeroBoxTop = 20.f, kHeroBoxSize = 16.f;

// The facing after this tick's held keys: kept while a held key points
// that way, else the first held of left, right, up, down.
Enums::Direction ChooseFacing(Enums::Direction current, bool left, bool right, bool up, bool down);
// The move the box can make: (dx, dy), else (dx, 0), else (0, dy), in
// steps of at most 16 px so a long frame never jumps a wall.
sf::Vector2f MoveWithCollision(const Map& map, sf::FloatRect box, float dx, float dy);
// Offers every event the box once, then activates at most one: the first
// that needs no key (an enemy's contact), else the first that needs the
// accept key if acceptPressed() says it is pressed (asked once, only
// then). Nothing is activated when mayActivate is false. Finished events
// leave the list. Returns the event activated.
MapEvent* OfferEvents(EventList& events, sf::FloatRect box, Enums::Direction facing, float seconds,
                      const std::function<bool()>& acceptPressed, bool mayActivate);
// Whether walking can bring the hero's sprite to (x, y) on a map of that
// size in tiles: his collision box lies inside the map.
bool IsReachableHeroPosition(int width, int height, float x, float y);

}  // namespace WalkingRules
