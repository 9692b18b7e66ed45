#pragma once
// A numbered room of a dungeon map: its tiles in the order they were added
// (column order, as the room numbering adds them) and the rooms it touches.
// Adjacent rooms are not owned; they live in the same map's room table.
#include <utility>
#include <vector>

class MapRoom {
public:
    explicit MapRoom(int nr) : m_number(nr) {}
    virtual ~MapRoom() = default;

    void AddPosition(int x, int y) { m_positions.emplace_back(x, y); }
    void ReservePositions(std::size_t n) { m_positions.reserve(m_positions.size() + n); }
    // One draw of the C-style generator picks the stored position.
    std::pair<int, int>& GetRandomPosition();
    int GetNumberOfAdjacentRooms() const { return static_cast<int>(m_adjacentRooms.size()); }
    // Records other as adjacent unless it already is.
    void IsAdjacentTo(MapRoom* other);

    int GetNumber() const { return m_number; }
    const std::vector<std::pair<int, int>>& GetPositions() const { return m_positions; }
    const std::vector<MapRoom*>& GetAdjacentRooms() const { return m_adjacentRooms; }

private:
    std::vector<MapRoom*> m_adjacentRooms;
    std::vector<std::pair<int, int>> m_positions;
    int m_number;
};
