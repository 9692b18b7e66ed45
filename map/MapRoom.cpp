/*
 * Picks a random tile of a room and records each adjacent room once.
 */
#include "map/MapRoom.h"

#include <algorithm>

#include "core/CRandom.h"
#include "core/Exceptions.h"

std::pair<int, int>& MapRoom::GetRandomPosition() {
    // The draw precedes the empty test, so each call uses one draw, even one that throws.
    const int r = CRandom::Rand();
    if (m_positions.empty()) throw GenericException("MapRoom::GetRandomPosition on an empty room!");
    return m_positions[static_cast<std::size_t>(r) % m_positions.size()];
}

void MapRoom::IsAdjacentTo(MapRoom* other) {
    if (!other || std::find(m_adjacentRooms.begin(), m_adjacentRooms.end(), other) != m_adjacentRooms.end()) return;
    m_adjacentRooms.push_back(other);
}
