#pragma once
// The tile grid of one walkable map (a dungeon level or the village). Tiles
// are (x, y): x the column from the left, y the row from the top, both from 0;
// a tile is TileMap::GetTileWidth() = 32 px. Outside the map every tile
// collides and reads as type 0, writes there are ignored, so no index ever
// leaves the grid. Each tile owns four 16 px quarters in every image layer:
// [2x][2y] top left, [2x+1][2y] top right, [2x][2y+1] and [2x+1][2y+1] below.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <map>
#include <vector>

#include "map/MapRoom.h"

class TileMap;

class Map {
public:
    Map() = default;
    Map(int width, int height);
    // Rooms point at each other inside the room table: a copy would point
    // into the original, a move keeps the table's nodes.
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    Map(Map&&) = default;
    Map& operator=(Map&&) = default;
    virtual ~Map() = default;

    // Sizes and clears the tile-type and room grids; negative sizes become 0.
    void InitSize(int width, int height);
    // Appends n image layers of empty quarters.
    void init(unsigned int n);

    unsigned int GetWidth() const { return m_width; }
    unsigned int GetHeight() const { return m_height; }
    unsigned int GetNumberOfLayers() const { return m_numberLayers; }

    void SetTileToType(unsigned int x, unsigned int y, int type) {
        if (x < m_width && y < m_height) m_tileTypes[Index(x, y)] = type;
    }
    int GetTileType(unsigned int x, unsigned int y) const {
        return x < m_width && y < m_height ? m_tileTypes[Index(x, y)] : 0;
    }
    // The types of column x (x below the width), rows from the top, for
    // passes over the whole grid.
    int* GetTypeColumn(unsigned int x) { return m_tileTypes.data() + Index(x, 0); }
    const int* GetTypeColumn(unsigned int x) const { return m_tileTypes.data() + Index(x, 0); }
    void AddCollidingType(int type);
    bool IsCollidingType(int type) const {
        if (type >= 0 && static_cast<std::size_t>(type) < m_collidingLookup.size()) return m_collidingLookup[type] != 0;
        return m_hasNegativeColliding && IsInCollidingList(type);
    }
    // Negative coordinates arrive as huge unsigned values and so collide too.
    bool DoesCollide(unsigned int x, unsigned int y) const {
        return x >= m_width || y >= m_height || IsCollidingType(m_tileTypes[Index(x, y)]);
    }
    // Every tile under the pixel rectangle, right and bottom edges included.
    // A rectangle that is not finite collides.
    bool DoesCollide(sf::Rect<float> rect) const;
    // True if a tile on the line walk between the two tiles collides.
    bool DoesCollide(unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1) const;

    // Inline: the fills call it for nearly every tile of a level.
    void SetTileId(unsigned int x, unsigned int y, int topLeft, int topRight, int bottomLeft, int bottomRight, int layer) {
        if (x >= m_width || y >= m_height || layer < 0 || static_cast<std::size_t>(layer) >= m_layers.size()) return;
        int* top = m_layers[layer].quarters.data() + QuarterIndex(2 * x, 2 * y);
        int* right = top + 2u * m_height;
        top[0] = topLeft;
        right[0] = topRight;
        top[1] = bottomLeft;
        right[1] = bottomRight;
    }
    void SetTileId(unsigned int x, unsigned int y, int id, int layer) { SetTileId(x, y, id, id, id, id, layer); }
    // The top-left quarter; a tile is free in a layer when this is 0.
    int GetTileId(unsigned int x, unsigned int y, int layer) const {
        if (x >= m_width || y >= m_height) return 0;
        return GetQuarterId(2 * x, 2 * y, layer);
    }
    // One quarter of a layer, by quarter column and row (0 outside).
    int GetQuarterId(unsigned int qx, unsigned int qy, int layer) const {
        if (qx >= 2 * m_width || qy >= 2 * m_height || layer < 0 || static_cast<std::size_t>(layer) >= m_layers.size())
            return 0;
        return m_layers[layer].quarters[QuarterIndex(qx, qy)];
    }

    void SetRoomNr(unsigned int x, unsigned int y, int nr);
    // Every tile's room at once from a grid of labels, tile (x, y) at
    // labels[x * stride + y]: a label of at least first puts the tile in room
    // label - first + 1, the others are left alone. The same as SetRoomNr on
    // each such tile in column order, with one room look-up per room.
    void SetRoomNumbers(const int* labels, std::size_t stride, int first);
    int GetRoomNr(unsigned int x, unsigned int y) const {
        return x < m_width && y < m_height ? m_roomNumbers[Index(x, y)] : 0;
    }
    int GetHighestRoomNr() const { return m_highestRoomNr; }
    void RoomsAreAdjacent(int a, int b);
    std::map<int, MapRoom>& GetAllRooms() { return m_rooms; }
    const std::map<int, MapRoom>& GetAllRooms() const { return m_rooms; }

    void writeToTileMap(TileMap& tileMap, int layer, sf::Color color);

    int GetStartX() const { return m_startX; }
    int GetStartY() const { return m_startY; }
    int GetStartRoom() const { return m_startRoom; }
    int GetEndX() const { return m_endX; }
    int GetEndY() const { return m_endY; }
    int GetEndRoom() const { return m_endRoom; }
    void SetStart(int x, int y, int room) { m_startX = x; m_startY = y; m_startRoom = room; }
    void SetEnd(int x, int y, int room) { m_endX = x; m_endY = y; m_endRoom = room; }

private:
    // One image layer: a contiguous block of quarters with a column table, so
    // it can be handed on as int** without copying.
    struct Layer {
        std::vector<int> quarters;
        std::vector<int*> columns;
    };

    std::size_t Index(unsigned int x, unsigned int y) const { return static_cast<std::size_t>(x) * m_height + y; }
    std::size_t QuarterIndex(unsigned int qx, unsigned int qy) const { return static_cast<std::size_t>(qx) * 2u * m_height + qy; }
    bool IsInCollidingList(int type) const;

    int m_startX = -1;
    int m_startY = -1;
    int m_startRoom = 0;
    int m_endX = -1;
    int m_endY = -1;
    int m_endRoom = 0;
    std::vector<int> m_tileTypes;
    std::vector<int> m_collidingTypes;
    std::vector<char> m_collidingLookup;
    bool m_hasNegativeColliding = false;
    std::vector<int> m_roomNumbers;
    int m_highestRoomNr = 0;
    std::vector<Layer> m_layers;
    std::map<int, MapRoom> m_rooms;
    unsigned int m_numberLayers = 0;
    unsigned int m_width = 0;
    unsigned int m_height = 0;
};
