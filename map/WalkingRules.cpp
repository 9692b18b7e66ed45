#include "map/WalkingRules.h"

#include <algorithm>
#include <cmath>

#include "map/TileMap.h"

namespace WalkingRules {

namespace {
// Longest single step of a move; a 16 px box can then never pass a 32 px wall.
constexpr float kMaxStep = 16.f;
// A move longer than this many steps (a frame of many seconds) is cut short.
constexpr int kMaxSteps = 4096;
}  // namespace

Enums::Direction ChooseFacing(Enums::Direction current, bool left, bool right, bool up, bool down) {
    if ((left && current == Enums::Left) || (right && current == Enums::Right) || (up && current == Enums::Up) ||
        (down && current == Enums::Down))
        return current;
    if (left) return Enums::Left;
    if (right) return Enums::Right;
    if (up) return Enums::Up;
    if (down) return Enums::Down;
    return current;
}

sf::Vector2f MoveWithCollision(const Map& map, sf::FloatRect box, float dx, float dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.f && dy == 0.f)) return {0.f, 0.f};
    const float longest = std::max(std::fabs(dx), std::fabs(dy));
    const int steps = std::clamp(static_cast<int>(std::ceil(longest / kMaxStep)), 1, kMaxSteps);
    const float sx = dx / static_cast<float>(steps);
    const float sy = dy / static_cast<float>(steps);
    const sf::Vector2f tries[3] = {{sx, sy}, {sx, 0.f}, {0.f, sy}};
    sf::Vector2f moved(0.f, 0.f);
    for (int step = 0; step < steps; ++step) {
        bool stepped = false;
        for (const sf::Vector2f& attempt : tries) {
            sf::FloatRect shifted = box;
            shifted.left += attempt.x;
            shifted.top += attempt.y;
            if (map.DoesCollide(shifted)) continue;
            box = shifted;
            moved += attempt;
            stepped = true;
            break;
        }
        // The same box and step would be blocked again.
        if (!stepped) break;
    }
    return moved;
}

MapEvent* OfferEvents(EventList& events, sf::FloatRect box, Enums::Direction facing, float seconds,
                      const std::function<bool()>& acceptPressed, bool mayActivate) {
    // Events hold on through the snapshot even if one of them changes the list.
    const EventList offered = events;
    std::vector<char> answered(offered.size(), 0);
    for (std::size_t i = 0; i < offered.size(); ++i)
        answered[i] = offered[i]->ActivateAt(box, facing, seconds) ? 1 : 0;

    // One activation a tick: a battle started by contact goes first, and no
    // second event acts on a scene stack the first one has changed.
    MapEvent* chosen = nullptr;
    if (mayActivate) {
        for (std::size_t i = 0; i < offered.size() && !chosen; ++i)
            if (answered[i] && !offered[i]->NeedButtonPress()) chosen = offered[i].get();
        if (!chosen) {
            for (std::size_t i = 0; i < offered.size() && !chosen; ++i)
                if (answered[i] && offered[i]->NeedButtonPress()) chosen = offered[i].get();
            if (chosen && !acceptPressed()) chosen = nullptr;
        }
    }
    if (chosen) chosen->Activate();
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const std::shared_ptr<MapEvent>& event) { return !event || event->IsFinished(); }),
                 events.end());
    return chosen;
}

bool IsReachableHeroPosition(int width, int height, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // Walking keeps the feet box, not the sprite, inside the map, so the
    // sprite reaches beyond the top and left edges. A box saved on an edge
    // may come back a rounding step beyond it.
    constexpr float kRounding = 1.f / 64.f;
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    const float left = x + kHeroBoxLeft;
    const float top = y + kHeroBoxTop;
    return left >= -kRounding && top >= -kRounding &&
           left + kHeroBoxSize <= static_cast<float>(width) * tile + kRounding &&
           top + kHeroBoxSize <= static_cast<float>(height) * tile + kRounding;
}

}  // namespace WalkingRules
