#include "map/TileMap.h"

namespace {
void AppendQuad(sf::VertexArray& vertices, std::size_t& used, float x, float y, float size, float u, float v,
                float texSize, sf::Color color) {
    sf::Vertex* quad = &vertices[used];
    quad[0] = sf::Vertex({x, y}, color, {u, v});
    quad[1] = sf::Vertex({x + size, y}, color, {u + texSize, v});
    quad[2] = sf::Vertex({x + size, y + size}, color, {u + texSize, v + texSize});
    quad[3] = sf::Vertex({x, y + size}, color, {u, v + texSize});
    used += 4;
}
}  // namespace

void TileMap::load(int** quarters, unsigned int width, unsigned int height, sf::Color color) {
    m_vertices.setPrimitiveType(sf::Quads);
    // Size the array to the quads it gets: most layers are mostly empty, and
    // every vertex of a larger array would be built (and its page touched).
    std::size_t quads = 0;
    for (unsigned int x = 0; x < width; ++x) {
        for (unsigned int y = 0; y < height; ++y) {
            const int ids[4] = {quarters[2 * x][2 * y], quarters[2 * x][2 * y + 1], quarters[2 * x + 1][2 * y],
                                quarters[2 * x + 1][2 * y + 1]};
            if (ids[0] == ids[1] && ids[0] == ids[2] && ids[0] == ids[3])
                quads += ids[0] > 0 ? 1 : 0;
            else
                for (int id : ids) quads += id > 0 ? 1 : 0;
        }
    }
    m_vertices.clear();
    m_vertices.resize(quads * 4u);
    std::size_t used = 0;
    // Without a texture (tests) the tile set's own width of 32 cells is assumed.
    const int cellsPerRow = m_texture && m_texture->getSize().x >= 32u
                                ? static_cast<int>(m_texture->getSize().x / 32u)
                                : GetTileMapWith();
    const float tile = static_cast<float>(m_tileWidth);
    const float quarter = static_cast<float>(m_quarterWidth);
    for (unsigned int x = 0; x < width; ++x) {
        for (unsigned int y = 0; y < height; ++y) {
            const int ids[4] = {quarters[2 * x][2 * y], quarters[2 * x][2 * y + 1], quarters[2 * x + 1][2 * y],
                                quarters[2 * x + 1][2 * y + 1]};  // TL, BL, TR, BR: the drawing order
            if (ids[0] == ids[1] && ids[0] == ids[2] && ids[0] == ids[3]) {
                const int g = ids[0];
                if (g <= 0) continue;
                AppendQuad(m_vertices, used, x * tile, y * tile, tile, static_cast<float>((g % cellsPerRow) * m_tileWidth),
                           static_cast<float>((g / cellsPerRow) * m_tileHeight), tile, color);
                continue;
            }
            static const int quarterOffset[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
            for (int q = 0; q < 4; ++q) {
                const int g = ids[q];
                if (g <= 0) continue;
                const int ox = quarterOffset[q][0];
                const int oy = quarterOffset[q][1];
                const unsigned int qx = 2 * x + ox;
                const unsigned int qy = 2 * y + oy;
                AppendQuad(m_vertices, used, qx * quarter, qy * quarter, quarter,
                           static_cast<float>((2 * (g % cellsPerRow) + ox) * m_quarterWidth),
                           static_cast<float>((2 * (g / cellsPerRow) + oy) * m_quarterHeight), quarter, color);
            }
        }
    }
    m_vertices.resize(used);
}

void TileMap::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    states.transform *= getTransform();
    states.texture = m_texture;
    target.draw(m_vertices, states);
}
