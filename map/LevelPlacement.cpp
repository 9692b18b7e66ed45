/*
 * Chooses the start and end tiles of a generated map, and free tiles for things placed later.
 * Start and end go in two different rooms, dead ends when there are at least two, and on different
 * tiles when only one room exists. FreePosition falls back to the map's start at the time of the
 * call, so it should run after PlaceStartAndEnd.
 */
#include "map/LevelPlacement.h"

#include <vector>

#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "map/Map.h"
#include "map/MapRoom.h"

namespace {
// Position draws in one room after which the first free tile is taken.
constexpr int kPositionTries = 100000;

// A linear scan over the room's positions, used so that random draws are only tried where a free
// tile exists.
bool HasFreeTile(const Map& map, const MapRoom& room) {
    for (const auto& p : room.GetPositions())
        if (!map.DoesCollide(p.first, p.second)) return true;
    return false;
}
}  // namespace

void LevelPlacement::PlaceStartAndEnd(Map& map) {
    auto& rooms = map.GetAllRooms();
    if (rooms.empty()) throw GenericException("No rooms on this map to place starting or end position!");
    MapRoom* startRoom = nullptr;
    MapRoom* endRoom = nullptr;
    if (rooms.size() == 1) {
        startRoom = endRoom = &rooms.begin()->second;
    } else {
        std::vector<MapRoom*> all, deadEnds;
        for (auto& [nr, room] : rooms) {
            all.push_back(&room);
            if (room.GetNumberOfAdjacentRooms() == 1) deadEnds.push_back(&room);
        }
        // Dead ends are used only when there are at least two, because start and end need distinct
        // rooms.
        const std::vector<MapRoom*>& pool = deadEnds.size() > 1 ? deadEnds : all;
        const int n = static_cast<int>(pool.size());
        // j is drawn from n-1 and shifted past i, giving two distinct indices: n=4, i=1, a drawn 1
        // becomes 2. n is at least 2 here.
        const int i = CRandom::Rand() % n;
        int j = CRandom::Rand() % (n - 1);
        if (j >= i) ++j;
        startRoom = pool[i];
        endRoom = pool[j];
    }
    if (!startRoom) throw GenericException("No starting position found!");
    if (!endRoom) throw GenericException("No end position found!");

    const std::pair<int, int> start = startRoom->GetRandomPosition();
    // A colliding start tile aborts generation instead of being drawn again.
    if (map.DoesCollide(start.first, start.second)) throw GenericException("Invalid starting position found!");
    map.SetStart(start.first, start.second, map.GetRoomNr(start.first, start.second));
    map.SetTileToType(start.first, start.second, 4);

    std::pair<int, int> end = endRoom->GetRandomPosition();
    // Stairs up and down on one tile would leave the level without a way
    // down: draw again in the room while it has another tile.
    if (end == start && endRoom->GetPositions().size() > 1) {
        for (int attempt = 0; end == start; ++attempt) {
            if (attempt >= kPositionTries) {
                // After the tries run out, the first listed tile that is not the start is taken;
                // the room has more than one tile.
                end = endRoom->GetPositions()[endRoom->GetPositions()[0] == start ? 1 : 0];
                break;
            }
            end = endRoom->GetRandomPosition();
        }
    }
    if (map.DoesCollide(end.first, end.second)) throw GenericException("Invalid end position found!");
    map.SetEnd(end.first, end.second, map.GetRoomNr(end.first, end.second));
    map.SetTileToType(end.first, end.second, 4);
}

const std::pair<int, int>& LevelPlacement::FreePosition(Map& map, bool deadEndOnly) {
    // The fallback is reset on each call, so the returned reference can change on the next call.
    m_fallbackPosition = {map.GetStartX(), map.GetStartY()};
    auto& rooms = map.GetAllRooms();
    if (rooms.empty()) return m_fallbackPosition;
    std::vector<MapRoom*> all, deadEnds;
    for (auto& [nr, room] : rooms) {
        all.push_back(&room);
        if (room.GetNumberOfAdjacentRooms() == 1) deadEnds.push_back(&room);
    }
    int n = static_cast<int>(all.size());
    if (deadEndOnly && !deadEnds.empty()) n = static_cast<int>(deadEnds.size());
    const int k = CRandom::Rand() % n;
    // When every room is a dead end both lists hold the same rooms, so all is used; n equals the
    // candidates' size either way, so k stays in range.
    const bool fromDeadEnds = deadEndOnly && !deadEnds.empty() && deadEnds.size() != all.size();
    const std::vector<MapRoom*>& candidates = fromDeadEnds ? deadEnds : all;

    MapRoom* room = nullptr;
    // Walks cyclically from the random index, so the first room with a free tile after it is
    // chosen.
    for (std::size_t i = 0; i < candidates.size() && !room; ++i) {
        MapRoom* candidate = candidates[(k + i) % candidates.size()];
        if (HasFreeTile(map, *candidate)) room = candidate;
    }
    // If no candidate has a free tile, any room with one is used, even when dead ends were asked
    // for.
    for (std::size_t i = 0; i < all.size() && !room; ++i)
        if (HasFreeTile(map, *all[i])) room = all[i];
    if (!room) return m_fallbackPosition;

    for (int attempt = 0; attempt < kPositionTries; ++attempt) {
        std::pair<int, int>& position = room->GetRandomPosition();
        if (!map.DoesCollide(position.first, position.second)) return position;
    }
    // This scan always finds a tile, because HasFreeTile chose this room.
    for (const auto& position : room->GetPositions())
        if (!map.DoesCollide(position.first, position.second)) return position;
    return m_fallbackPosition;
}
