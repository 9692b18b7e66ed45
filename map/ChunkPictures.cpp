#include "map/ChunkPictures.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cmath>

#include "map/PictureExactness.h"
#include "map/ViewArea.h"

namespace {
constexpr unsigned int kTile = 32;

bool IsIdentity(const sf::Transform& transform) {
    const float* m = transform.getMatrix();
    return m[0] == 1.f && m[1] == 0.f && m[4] == 0.f && m[5] == 1.f && m[12] == 0.f && m[13] == 0.f;
}

// Moves without scaling or turning.
bool IsShift(const sf::Transform& transform) {
    const float* m = transform.getMatrix();
    return m[0] == 1.f && m[1] == 0.f && m[4] == 0.f && m[5] == 1.f;
}
}  // namespace

ChunkPictures::ChunkPictures(unsigned int chunkWidth, unsigned int chunkHeight, unsigned int across,
                             unsigned int down)
    : m_chunkWidth(std::max(1u, chunkWidth / kTile) * kTile),
      m_chunkHeight(std::max(1u, chunkHeight / kTile) * kTile),
      m_atlas(m_chunkWidth, m_chunkHeight, across, down) {}

bool ChunkPictures::HasTiles(const sf::IntRect* tiles) const {
    for (const auto& layer : m_layers)
        if (tiles ? layer->HasTilesIn(*tiles) : layer->HasTiles()) return true;
    return false;
}

void ChunkPictures::AddLayer(std::unique_ptr<TileMap> layer) {
    if (!layer) return;
    m_loadsSeen.push_back(layer->GetLoadCount());
    m_texturesSeen.push_back(layer->getTexture());
    m_layers.push_back(std::move(layer));
}

std::size_t ChunkPictures::GetKeptPictures() const {
    std::size_t kept = 0;
    for (const auto& chunk : m_chunks) kept += chunk->drawn && chunk->pictured ? 1 : 0;
    return kept;
}

std::size_t ChunkPictures::GetKeptLooseTiles() const {
    std::size_t kept = 0;
    for (const auto& chunk : m_chunks) kept += chunk->drawn ? chunk->loose.size() : 0;
    return kept;
}

void ChunkPictures::DrawLayers(sf::RenderTarget& target, const sf::RenderStates& states) const {
    for (const auto& layer : m_layers) target.draw(*layer, states);
}

void ChunkPictures::ForgetChunks() {
    m_chunks.clear();
    m_atlas.FreeAll();
}

void ChunkPictures::DropOutdated() {
    bool outdated = false;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_loadsSeen[i] == m_layers[i]->GetLoadCount() && m_texturesSeen[i] == m_layers[i]->getTexture())
            continue;
        m_loadsSeen[i] = m_layers[i]->GetLoadCount();
        m_texturesSeen[i] = m_layers[i]->getTexture();
        outdated = true;
    }
    if (m_atlas.LoseReleased()) outdated = true;
    if (outdated) ForgetChunks();
}

ChunkPictures::Chunk* ChunkPictures::Find(int column, int row) {
    for (auto& chunk : m_chunks)
        if (chunk->drawn && chunk->column == column && chunk->row == row) return chunk.get();
    return nullptr;
}

ChunkPictures::Chunk* ChunkPictures::Take(int column, int row) {
    Chunk* taken = nullptr;
    for (auto& chunk : m_chunks) {
        if (chunk->drawn && chunk->seen == m_frame) continue;
        if (!taken || !chunk->drawn || (taken->drawn && chunk->seen < taken->seen)) taken = chunk.get();
    }
    // Chunks without a picture hold next to nothing: twice as many as the
    // places are kept.
    if (m_chunks.size() < 2 * m_atlas.GetCapacity() && (!taken || taken->drawn)) {
        m_chunks.push_back(std::make_unique<Chunk>());
        taken = m_chunks.back().get();
    }
    if (!taken) return nullptr;
    if (taken->place >= 0) m_atlas.GiveBack(taken->place);
    taken->place = -1;
    taken->pictured = false;
    taken->column = column;
    taken->row = row;
    taken->drawn = false;
    return taken;
}

int ChunkPictures::TakePlace() {
    const int spare = m_atlas.TakeFree();
    if (spare >= 0) return spare;
    Chunk* oldest = nullptr;
    for (auto& chunk : m_chunks)
        if (chunk->place >= 0 && chunk->seen != m_frame && (!oldest || chunk->seen < oldest->seen))
            oldest = chunk.get();
    if (!oldest) return -1;
    const int place = oldest->place;
    oldest->place = -1;
    oldest->pictured = false;
    oldest->drawn = false;
    return place;
}

bool ChunkPictures::Sort(Chunk& chunk) {
    const int tile = TileMap::GetTileWidth();
    const int left = chunk.column * static_cast<int>(m_chunkWidth);
    const int top = chunk.row * static_cast<int>(m_chunkHeight);
    // Chunks are whole tiles wide and high: no tile lies in two of them.
    const sf::IntRect tiles(left / tile, top / tile, static_cast<int>(m_chunkWidth) / tile,
                            static_cast<int>(m_chunkHeight) / tile);
    chunk.empty = !HasTiles(&tiles);
    chunk.drawn = true;
    chunk.loose.clear();
    chunk.pictured = false;
    if (chunk.empty) return true;
    // The tiles the picture holds, after those of the chunks before it
    // this frame.
    const std::size_t begin = m_pendingTiles.size();
    PictureExactness(m_layers).Sort(tiles, m_pendingTiles, chunk.loose);
    if (m_pendingTiles.size() == begin) return true;
    chunk.place = TakePlace();
    if (chunk.place < 0) {
        m_pendingTiles.resize(begin);
        chunk.drawn = false;
        return false;
    }
    chunk.pictured = true;
    m_pending.push_back({&chunk, begin, m_pendingTiles.size()});
    return true;
}

bool ChunkPictures::DrawPending() {
    if (m_pending.empty()) return true;
    sf::RenderTexture* texture = m_atlas.Lend();
    if (!texture) {
        DropPending(0);
        m_refused = true;
        return false;
    }
    // All of them at once: each draw and hand-over costs the driver more
    // than the pixels of a chunk. A chunk is whole tiles, so its tiles moved
    // to its place touch nothing outside it.
    sf::RenderTexture& picture = *texture;
    picture.setView(picture.getDefaultView());
    const float w = static_cast<float>(m_chunkWidth), h = static_cast<float>(m_chunkHeight);
    m_pictureQuads.clear();
    for (const Pending& pending : m_pending) {
        const sf::Vector2f place = PlaceOf(*pending.chunk);
        for (const sf::Vector2f corner : {sf::Vector2f(0.f, 0.f), sf::Vector2f(w, 0.f), sf::Vector2f(w, h), sf::Vector2f(0.f, h)})
            m_pictureQuads.emplace_back(place + corner, sf::Color::Transparent);
    }
    picture.draw(m_pictureQuads.data(), m_pictureQuads.size(), sf::Quads, sf::RenderStates(sf::BlendNone));
    // Blended one by one as on the target, over nothing.
    for (const auto& layer : m_layers) {
        m_pictureQuads.clear();
        for (const Pending& pending : m_pending) {
            const sf::Vector2f origin(static_cast<float>(pending.chunk->column) * w,
                                      static_cast<float>(pending.chunk->row) * h);
            layer->AppendTileList(m_pendingTiles.data() + pending.begin, m_pendingTiles.data() + pending.end,
                                  PlaceOf(*pending.chunk) - origin, m_pictureQuads);
        }
        if (m_pictureQuads.empty()) continue;
        sf::RenderStates states;
        states.texture = layer->getTexture();
        picture.draw(m_pictureQuads.data(), m_pictureQuads.size(), sf::Quads, states);
    }
    picture.display();
    m_renders += static_cast<int>(m_pending.size());
    m_pending.clear();
    m_pendingTiles.clear();
    return true;
}

void ChunkPictures::DropPending(std::size_t from) {
    if (from >= m_pending.size()) return;
    m_pendingTiles.resize(m_pending[from].begin);
    for (std::size_t i = from; i < m_pending.size(); ++i) {
        Chunk& chunk = *m_pending[i].chunk;
        m_atlas.GiveBack(chunk.place);
        chunk.place = -1;
        chunk.pictured = false;
        chunk.drawn = false;
    }
    m_pending.resize(from);
}

ChunkPictures::Chunk* ChunkPictures::Want(int column, int row, bool& rendered) {
    Chunk* chunk = Find(column, row);
    if (!chunk) {
        chunk = Take(column, row);
        if (!chunk || !Sort(*chunk)) return nullptr;
        rendered = true;
    }
    chunk->seen = m_frame;
    return chunk;
}

void ChunkPictures::Prepare(const sf::RenderTarget& target, const sf::RenderStates& states) {
    m_show = Show::Nothing;
    if (m_layers.empty()) return;
    const sf::View& view = target.getView();
    const sf::IntRect pixels = target.getViewport(view);
    const maparea::ViewArea area = maparea::LocalViewArea(target, states.transform);
    // A picture's pixel lands on one target pixel, as the tiles' would, only
    // when the view shows the plane one to one from a whole pixel.
    bool exact = m_cached && !m_refused && area.bounded && IsShift(states.transform) && view.getRotation() == 0.f &&
                 view.getSize() == sf::Vector2f(static_cast<float>(pixels.width), static_cast<float>(pixels.height)) &&
                 area.left == std::floor(area.left) && area.top == std::floor(area.top);
    unsigned int width = 0;
    unsigned int height = 0;
    for (const auto& layer : m_layers) {
        exact = exact && IsIdentity(layer->getTransform());
        if (!layer->HasTiles()) continue;
        width = std::max(width, layer->GetColumns() * static_cast<unsigned int>(TileMap::GetTileWidth()));
        height = std::max(height, layer->GetRows() * static_cast<unsigned int>(TileMap::GetTileWidth()));
    }
    if (!exact) {
        m_show = Show::Layers;
        return;
    }
    if (width == 0 || height == 0 || !HasTiles(nullptr)) return;
    DropOutdated();
    ++m_frame;

    const unsigned int columns = (width + m_chunkWidth - 1) / m_chunkWidth;
    const unsigned int rows = (height + m_chunkHeight - 1) / m_chunkHeight;
    const float chunkWidth = static_cast<float>(m_chunkWidth);
    const float chunkHeight = static_cast<float>(m_chunkHeight);
    unsigned int c0, c1, r0, r1;
    maparea::CoveredCells(area.left, area.right, area.marginX, chunkWidth, columns, c0, c1);
    maparea::CoveredCells(area.top, area.bottom, area.marginY, chunkHeight, rows, r0, r1);
    if (c0 >= c1 || r0 >= r1) return;
    if (static_cast<std::size_t>(c1 - c0) * (r1 - r0) > m_atlas.GetCapacity()) {
        m_show = Show::Layers;
        return;
    }

    // Every picture in view first, then the drawing, in one draw.
    m_shown.clear();
    bool rendered = false;
    for (unsigned int r = r0; r < r1; ++r)
        for (unsigned int c = c0; c < c1; ++c) {
            const Chunk* chunk = Want(static_cast<int>(c), static_cast<int>(r), rendered);
            if (!chunk) {
                DropPending(0);
                m_refused = true;
                m_show = Show::Layers;
                return;
            }
            if (!chunk->empty) m_shown.push_back(chunk);
        }
    // One new picture a frame: when the view needs more (a scene entered, a
    // jump), this frame draws the layers as they are, which the pictures
    // would show alike, and the others follow in the next frames. The first
    // frame a cache draws, a scene's first, makes none, not even one alone:
    // it would be the one to take the picture texture.
    if (m_pending.size() > 1 || (m_frame == 1 && !m_pending.empty())) {
        DropPending(m_frame == 1 ? 0 : 1);
        DrawPending();
        m_show = Show::Layers;
        return;
    }
    if (!DrawPending()) {
        m_show = Show::Layers;
        return;
    }
    m_show = Show::Pictures;
    m_quads.clear();
    for (const Chunk* chunk : m_shown) {
        if (!chunk->pictured) continue;
        const float left = static_cast<float>(chunk->column) * chunkWidth;
        const float top = static_cast<float>(chunk->row) * chunkHeight;
        // Only the map's part of a chunk at its edge.
        const float w = std::min(chunkWidth, static_cast<float>(width) - left);
        const float h = std::min(chunkHeight, static_cast<float>(height) - top);
        const sf::Vector2f place = PlaceOf(*chunk);
        m_quads.emplace_back(sf::Vector2f(left, top), place);
        m_quads.emplace_back(sf::Vector2f(left + w, top), place + sf::Vector2f(w, 0.f));
        m_quads.emplace_back(sf::Vector2f(left + w, top + h), place + sf::Vector2f(w, h));
        m_quads.emplace_back(sf::Vector2f(left, top + h), place + sf::Vector2f(0.f, h));
    }
    m_tiles.clear();
    for (const Chunk* chunk : m_shown) m_tiles.insert(m_tiles.end(), chunk->loose.begin(), chunk->loose.end());
    if (rendered) return;

    // One picture ahead: the first missing one within a quarter chunk of the
    // view (4 x 4 chunks at most, within what is kept). Those kept there
    // count as wanted, so that none is taken for it; the ones in view keep
    // their places, so what draw shows stays as chosen above.
    unsigned int a0, a1, b0, b1;
    maparea::CoveredCells(area.left - chunkWidth / 4.f, area.right + chunkWidth / 4.f, area.marginX, chunkWidth,
                          columns, a0, a1);
    maparea::CoveredCells(area.top - chunkHeight / 4.f, area.bottom + chunkHeight / 4.f, area.marginY, chunkHeight,
                          rows, b0, b1);
    int aheadColumn = -1;
    int aheadRow = -1;
    for (unsigned int r = b0; r < b1; ++r)
        for (unsigned int c = a0; c < a1; ++c) {
            if (Chunk* kept = Find(static_cast<int>(c), static_cast<int>(r))) {
                kept->seen = m_frame;
            } else if (aheadColumn < 0) {
                aheadColumn = static_cast<int>(c);
                aheadRow = static_cast<int>(r);
            }
        }
    if (aheadColumn >= 0) Want(aheadColumn, aheadRow, rendered);
    DrawPending();
}

void ChunkPictures::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (m_show == Show::Layers) DrawLayers(target, states);
    if (m_show != Show::Pictures) return;
    if (!m_quads.empty()) {
        sf::RenderStates over = states;
        // Premultiplied alpha, composited "over".
        over.blendMode = sf::BlendMode(sf::BlendMode::One, sf::BlendMode::OneMinusSrcAlpha);
        over.texture = GetPictureTexture();
        target.draw(m_quads.data(), m_quads.size(), sf::Quads, over);
    }
    // The loose tiles, layer by layer over the pictures (never under one:
    // a picture is clear there).
    if (!m_tiles.empty())
        for (const auto& layer : m_layers) layer->DrawTileList(target, sf::RenderStates(states.transform), m_tiles);
}
