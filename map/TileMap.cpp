#include "map/TileMap.h"

#include <algorithm>
#include <cmath>

namespace {
// Rows of tiles in a band. Fewer draw calls against fewer quads outside the
// view handed to the driver with each.
constexpr unsigned int kBandRows = 2;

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

std::size_t TileMap::TileIndex(unsigned int x, unsigned int y) const {
    const unsigned int top = y - y % kBandRows;
    const unsigned int bandRows = std::min(kBandRows, m_rows - top);
    return static_cast<std::size_t>(top) * m_columns + static_cast<std::size_t>(x) * bandRows + (y - top);
}

void TileMap::load(int** quarters, unsigned int width, unsigned int height, sf::Color color) {
    m_vertices.setPrimitiveType(sf::Quads);
    m_bufferStale = true;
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
    m_tileStart.clear();
    m_tileStart.reserve(static_cast<std::size_t>(width) * height + 1u);
    m_columns = width;
    m_rows = height;
    // Without a texture (tests) the tile set's own width of 32 cells is assumed.
    const int cellsPerRow = m_texture && m_texture->getSize().x >= 32u
                                ? static_cast<int>(m_texture->getSize().x / 32u)
                                : GetTileMapWith();
    const float tile = static_cast<float>(m_tileWidth);
    const float quarter = static_cast<float>(m_quarterWidth);
    // The quads of a layer never overlap, so their order changes no pixel:
    // grouped by band, the tiles of a band in view are one range.
    for (unsigned int top = 0; top < height; top += kBandRows) {
        const unsigned int bottom = std::min(height, top + kBandRows);
        for (unsigned int x = 0; x < width; ++x) {
            for (unsigned int y = top; y < bottom; ++y) {
                m_tileStart.push_back(used);
                const int ids[4] = {quarters[2 * x][2 * y], quarters[2 * x][2 * y + 1], quarters[2 * x + 1][2 * y],
                                    quarters[2 * x + 1][2 * y + 1]};  // TL, BL, TR, BR: the drawing order
                if (ids[0] == ids[1] && ids[0] == ids[2] && ids[0] == ids[3]) {
                    const int g = ids[0];
                    if (g <= 0) continue;
                    AppendQuad(m_vertices, used, x * tile, y * tile, tile,
                               static_cast<float>((g % cellsPerRow) * m_tileWidth),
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
    }
    m_tileStart.push_back(used);
    m_vertices.resize(used);
}

bool TileMap::UploadBuffer() const {
    if (!m_bufferRefused && m_bufferStale) {
        m_bufferStale = false;
        // Quads from a vertex buffer are split into triangles along the other
        // diagonal than quads from memory are (seen with Mesa), which moves
        // pixels on the diagonals: the buffer holds the triangles the quads
        // from memory are drawn as.
        static const int corners[6] = {0, 1, 3, 1, 2, 3};
        const std::size_t quads = m_vertices.getVertexCount() / 4;
        std::vector<sf::Vertex> triangles;
        triangles.reserve(quads * 6);
        for (std::size_t q = 0; q < quads; ++q)
            for (int corner : corners) triangles.push_back(m_vertices[4 * q + corner]);
        if (!sf::VertexBuffer::isAvailable() || !m_buffer.create(triangles.size()) ||
            !m_buffer.update(triangles.data()))
            m_bufferRefused = true;
        else
            ++m_uploads;
    }
    return !m_bufferRefused;
}

void TileMap::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    states.transform *= getTransform();
    states.texture = m_texture;
    if (m_vertices.getVertexCount() == 0) return;
    if (m_mode == DrawMode::Whole) {
        target.draw(m_vertices, states);
        return;
    }
    // The view's rectangle in the layer's own coordinates. Quads wholly
    // outside it give no pixel, and the quads of a layer never overlap, so
    // leaving those out draws the same picture. A rotated view (the game
    // never rotates one) draws the whole layer.
    const sf::View& view = target.getView();
    if (view.getRotation() != 0.f) {
        target.draw(m_vertices, states);
        return;
    }
    const sf::Vector2f half = view.getSize() * 0.5f;
    const sf::Vector2f centre = view.getCenter();
    const sf::Transform toLocal = states.transform.getInverse();
    float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const sf::Vector2f& corner :
         {sf::Vector2f(centre.x - half.x, centre.y - half.y), sf::Vector2f(centre.x + half.x, centre.y - half.y),
          sf::Vector2f(centre.x - half.x, centre.y + half.y), sf::Vector2f(centre.x + half.x, centre.y + half.y)}) {
        const sf::Vector2f p = toLocal.transformPoint(corner);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) {
        target.draw(m_vertices, states);
        return;
    }
    // Tiles that cover a pixel centre in the rectangle. A quad lies within
    // its tile, and the pixel centres lie half a pixel inside the
    // rectangle's edges, so a tile that ends at an edge gives no pixel; a
    // quarter of a pixel absorbs rounding in the inverse transform.
    const sf::IntRect pixels = target.getViewport(view);
    const float marginX = pixels.width > 0 ? 0.25f * (right - left) / static_cast<float>(pixels.width) : 0.f;
    const float marginY = pixels.height > 0 ? 0.25f * (bottom - top) / static_cast<float>(pixels.height) : 0.f;
    const float tile = static_cast<float>(m_tileWidth);
    auto range = [tile](float from, float to, float margin, unsigned int count, unsigned int& first,
                        unsigned int& last) {
        const float n = static_cast<float>(count);
        first = static_cast<unsigned int>(std::clamp(std::floor((from + margin) / tile), 0.f, n));
        last = static_cast<unsigned int>(std::clamp(std::floor((to - margin) / tile) + 1.f, 0.f, n));
    };
    unsigned int x0, x1, y0, y1;
    range(left, right, marginX, m_columns, x0, x1);
    range(top, bottom, marginY, m_rows, y0, y1);
    if (x0 >= x1 || y0 >= y1) return;

    // Columns x0 to x1 of a band lie together in the quads' order; the band's
    // rows outside the view cost the driver a few quads but no pixel.
    const bool buffered = m_mode == DrawMode::Buffered && UploadBuffer();
    if (!buffered) m_batch.clear();
    for (unsigned int bandTop = y0 - y0 % kBandRows; bandTop < y1; bandTop += kBandRows) {
        const unsigned int bandRows = std::min(kBandRows, m_rows - bandTop);
        const std::size_t bandStart = static_cast<std::size_t>(bandTop) * m_columns;
        if (buffered) {
            const std::size_t begin = m_tileStart[bandStart + static_cast<std::size_t>(x0) * bandRows];
            const std::size_t end = m_tileStart[bandStart + static_cast<std::size_t>(x1) * bandRows];
            // Six buffer vertices for each quad's four.
            if (end > begin) target.draw(m_buffer, begin / 4 * 6, (end - begin) / 4 * 6, states);
            continue;
        }
        const unsigned int from = std::max(y0, bandTop) - bandTop;
        const unsigned int to = std::min(y1, bandTop + bandRows) - bandTop;
        for (unsigned int x = x0; x < x1; ++x) {
            const std::size_t column = bandStart + static_cast<std::size_t>(x) * bandRows;
            const std::size_t begin = m_tileStart[column + from];
            const std::size_t end = m_tileStart[column + to];
            for (std::size_t i = begin; i < end; ++i) m_batch.push_back(m_vertices[i]);
        }
    }
    if (!buffered && !m_batch.empty()) target.draw(m_batch.data(), m_batch.size(), sf::Quads, states);
}
