/*
 * Holds one layer's quarter ids as groups of four per tile and turns them into textured quads only
 * when they are asked for. load reshapes the quarter grid and marks the quads stale. GetVertices
 * builds the whole layer once after each load, for the Whole mode. draw in the Batched mode,
 * DrawTileList and AppendTileList build fresh quads each call from just the tiles they cover,
 * reusing m_batch or the caller's vector. All of these go through AppendTile, which merges a
 * uniform tile into one quad.
 */
#include "map/TileMap.h"

#include <algorithm>
#include <cmath>

#include "map/ViewArea.h"

namespace {
constexpr int kTile = 32;
constexpr int kQuarter = 16;

// The texture rectangle has the same size as the quad, so tile-set pixels map one to one onto the
// layer's pixels.
void AppendQuad(std::vector<sf::Vertex>& out, float x, float y, float size, float u, float v, sf::Color color) {
    out.emplace_back(sf::Vector2f(x, y), color, sf::Vector2f(u, v));
    out.emplace_back(sf::Vector2f(x + size, y), color, sf::Vector2f(u + size, v));
    out.emplace_back(sf::Vector2f(x + size, y + size), color, sf::Vector2f(u + size, v + size));
    out.emplace_back(sf::Vector2f(x, y + size), color, sf::Vector2f(u, v + size));
}
}  // namespace

void TileMap::load(int** quarters, unsigned int width, unsigned int height, sf::Color color) {
    ++m_loads;
    m_columns = width;
    m_rows = height;
    m_color = color;
    // Without a texture (tests) the tile set's own width of 32 cells is assumed.
    m_cellsPerRow = m_texture && m_texture->getSize().x >= 32u ? static_cast<int>(m_texture->getSize().x / 32u)
                                                               : GetTileMapWith();
    m_ids.resize(static_cast<std::size_t>(width) * height * 4u);
    m_quarters = 0;
    // The grid is [column][row] in quarters; tile (x, y) takes quarters (2x, 2y), (2x, 2y+1),
    // (2x+1, 2y) and (2x+1, 2y+1). With width 10, tile (3, 2) starts at id (2 * 10 + 3) * 4 = 92.
    for (unsigned int x = 0; x < width; ++x) {
        const int* left = quarters[2 * x];
        const int* right = quarters[2 * x + 1];
        for (unsigned int y = 0; y < height; ++y) {
            std::int32_t* ids = &m_ids[(static_cast<std::size_t>(y) * width + x) * 4u];
            ids[0] = left[2 * y];
            ids[1] = left[2 * y + 1];
            ids[2] = right[2 * y];
            ids[3] = right[2 * y + 1];
            // Counting the drawn quarters here lets HasTiles and the draws test for an empty layer
            // without walking the ids.
            for (int q = 0; q < 4; ++q) m_quarters += ids[q] > 0 ? 1 : 0;
        }
    }
    m_vertices.clear();
    m_verticesStale = true;
}

void TileMap::AppendTile(unsigned int x, unsigned int y, std::vector<sf::Vertex>& out) const {
    const std::int32_t* ids = &m_ids[(static_cast<std::size_t>(y) * m_columns + x) * 4u];
    // When all four quarters show the same cell, that cell's four squares lie side by side in the
    // tile set. One 32 px quad then replaces four. With 32 cells a row, id 33 reads from u = 32, v
    // = 32.
    if (ids[0] == ids[1] && ids[0] == ids[2] && ids[0] == ids[3]) {
        const int g = ids[0];
        // Ids of 0 or below draw nothing, so an empty tile adds no quad.
        if (g <= 0) return;
        const sf::Vector2u source = GetSourceQuarter(g, 0, 0);
        AppendQuad(out, static_cast<float>(x * kTile), static_cast<float>(y * kTile), static_cast<float>(kTile),
                   static_cast<float>(source.x * kQuarter), static_cast<float>(source.y * kQuarter), m_color);
        return;
    }
    // The offsets follow the order of m_ids: top left, bottom left, top right, bottom right.
    static const unsigned int quarterOffset[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int q = 0; q < 4; ++q) {
        const int g = ids[q];
        if (g <= 0) continue;
        const unsigned int ox = quarterOffset[q][0];
        const unsigned int oy = quarterOffset[q][1];
        const sf::Vector2u source = GetSourceQuarter(g, ox, oy);
        // Quarter 2 of tile (3, 2) has offset (1, 0), so it lands at (7 * 16, 4 * 16) = (112, 64).
        AppendQuad(out, static_cast<float>((2 * x + ox) * kQuarter), static_cast<float>((2 * y + oy) * kQuarter),
                   static_cast<float>(kQuarter), static_cast<float>(source.x * kQuarter),
                   static_cast<float>(source.y * kQuarter), m_color);
    }
}

const sf::VertexArray& TileMap::GetVertices() const {
    if (m_verticesStale) {
        m_verticesStale = false;
        std::vector<sf::Vertex> quads;
        // Four vertices per drawn quarter is an upper bound, since a uniform tile yields one quad
        // for its four quarters.
        quads.reserve(m_quarters * 4u);
        for (unsigned int x = 0; x < m_columns; ++x)
            for (unsigned int y = 0; y < m_rows; ++y) AppendTile(x, y, quads);
        m_vertices.clear();
        m_vertices.resize(quads.size());
        for (std::size_t i = 0; i < quads.size(); ++i) m_vertices[i] = quads[i];
    }
    return m_vertices;
}

bool TileMap::HasTilesIn(const sf::IntRect& tiles) const {
    const int x0 = std::max(0, tiles.left), y0 = std::max(0, tiles.top);
    const int x1 = std::min(static_cast<int>(m_columns), tiles.left + tiles.width);
    const int y1 = std::min(static_cast<int>(m_rows), tiles.top + tiles.height);
    for (int y = y0; y < y1; ++y) {
        // The four ids of a row's tiles are contiguous, so each row is one run of (x1 - x0) * 4
        // ids from x0.
        const std::int32_t* ids = &m_ids[(static_cast<std::size_t>(y) * m_columns + static_cast<std::size_t>(x0)) * 4u];
        for (int i = 0; i < (x1 - x0) * 4; ++i)
            if (ids[i] > 0) return true;
    }
    return false;
}

sf::IntRect TileMap::VisibleTiles(const sf::RenderTarget& target, const sf::Transform& transform) const {
    const maparea::ViewArea area = maparea::LocalViewArea(target, transform);
    // An unbounded view can show any tile, so the whole layer is taken.
    if (!area.bounded) return sf::IntRect(0, 0, static_cast<int>(m_columns), static_cast<int>(m_rows));
    unsigned int x0, x1, y0, y1;
    maparea::CoveredCells(area.left, area.right, area.marginX, static_cast<float>(kTile), m_columns, x0, x1);
    maparea::CoveredCells(area.top, area.bottom, area.marginY, static_cast<float>(kTile), m_rows, y0, y1);
    if (x0 >= x1 || y0 >= y1) return sf::IntRect();
    return sf::IntRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                       static_cast<int>(y1 - y0));
}

void TileMap::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    states.transform *= getTransform();
    states.texture = m_texture;
    // The transform and texture go into states first, but an empty layer draws nothing.
    if (m_quarters == 0) return;
    if (m_mode == DrawMode::Whole) {
        target.draw(GetVertices(), states);
        return;
    }
    // Quads wholly outside the view give no pixel, and the quads of a layer
    // never overlap, so leaving those out draws the same picture.
    DrawRange(target, states, VisibleTiles(target, states.transform));
}

void TileMap::DrawRange(sf::RenderTarget& target, const sf::RenderStates& states, const sf::IntRect& tiles) const {
    const int x0 = std::max(0, tiles.left), y0 = std::max(0, tiles.top);
    const int x1 = std::min(static_cast<int>(m_columns), tiles.left + tiles.width);
    const int y1 = std::min(static_cast<int>(m_rows), tiles.top + tiles.height);
    // The rectangle is clamped to the layer first, so a partly outside or empty one is cut down or
    // skipped.
    if (x0 >= x1 || y0 >= y1 || m_quarters == 0) return;
    m_batch.clear();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) AppendTile(static_cast<unsigned int>(x), static_cast<unsigned int>(y), m_batch);
    // All tiles in range go to the target in one draw call.
    if (!m_batch.empty()) target.draw(m_batch.data(), m_batch.size(), sf::Quads, states);
}

void TileMap::DrawTileList(sf::RenderTarget& target, sf::RenderStates states,
                           const std::vector<sf::Vector2i>& tiles) const {
    states.transform *= getTransform();
    states.texture = m_texture;
    if (m_quarters == 0) return;
    m_batch.clear();
    // Tiles outside the layer are skipped without notice.
    for (const sf::Vector2i& tile : tiles)
        if (tile.x >= 0 && tile.y >= 0 && static_cast<unsigned int>(tile.x) < m_columns &&
            static_cast<unsigned int>(tile.y) < m_rows)
            AppendTile(static_cast<unsigned int>(tile.x), static_cast<unsigned int>(tile.y), m_batch);
    if (!m_batch.empty()) target.draw(m_batch.data(), m_batch.size(), sf::Quads, states);
}

void TileMap::AppendTileList(const sf::Vector2i* first, const sf::Vector2i* last, sf::Vector2f shift,
                             std::vector<sf::Vertex>& out) const {
    const std::size_t start = out.size();
    for (const sf::Vector2i* tile = first; tile != last; ++tile)
        if (tile->x >= 0 && tile->y >= 0 && static_cast<unsigned int>(tile->x) < m_columns &&
            static_cast<unsigned int>(tile->y) < m_rows)
            AppendTile(static_cast<unsigned int>(tile->x), static_cast<unsigned int>(tile->y), out);
    // Only the vertices this call appended are moved; what out held before stays as it was.
    for (std::size_t i = start; i < out.size(); ++i) out[i].position += shift;
}
