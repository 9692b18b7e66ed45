#include "map/TileLayerCache.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cmath>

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

TileLayerCache::TileLayerCache(unsigned int chunkWidth, unsigned int chunkHeight, unsigned int across,
                               unsigned int down)
    : m_chunkWidth(std::max(1u, chunkWidth / kTile) * kTile),
      m_chunkHeight(std::max(1u, chunkHeight / kTile) * kTile),
      m_across(std::max(1u, across)),
      m_down(std::max(1u, down)),
      m_capacity(static_cast<std::size_t>(m_across) * m_down) {}

bool TileLayerCache::HasTiles(const sf::IntRect* tiles) const {
    for (const auto& layer : m_layers)
        if (tiles ? layer->HasTilesIn(*tiles) : layer->HasTiles()) return true;
    return false;
}

TileLayerCache::~TileLayerCache() = default;

void TileLayerCache::AddLayer(TileMap* layer) {
    if (!layer) return;
    m_layers.emplace_back(layer);
    m_loadsSeen.push_back(layer->GetLoadCount());
    m_texturesSeen.push_back(layer->getTexture());
}

std::size_t TileLayerCache::GetKeptPictures() const {
    std::size_t kept = 0;
    for (const auto& chunk : m_chunks) kept += chunk->drawn && chunk->pictured ? 1 : 0;
    return kept;
}

std::size_t TileLayerCache::GetKeptLooseTiles() const {
    std::size_t kept = 0;
    for (const auto& chunk : m_chunks) kept += chunk->drawn ? chunk->loose.size() : 0;
    return kept;
}

const TileLayerCache::TileSetCovers& TileLayerCache::CoversOf(const sf::Texture* texture) const {
    auto same = [texture](const TileSetCovers& known) {
        return known.texture == texture && (!texture || (known.handle == texture->getNativeHandle() &&
                                                         known.size == texture->getSize()));
    };
    // Reading a texture back costs the software driver tens of milliseconds:
    // the tile set's covers are read once for every scene that draws it.
    static std::vector<std::unique_ptr<const TileSetCovers>> read;
    for (const auto& known : read)
        if (same(*known)) return *known;
    auto made = std::make_unique<TileSetCovers>();
    made->texture = texture;
    if (texture) {
        made->handle = texture->getNativeHandle();
        made->size = texture->getSize();
        const sf::Image image = texture->copyToImage();
        made->across = image.getSize().x / 16u;
        made->down = image.getSize().y / 16u;
        made->covers.resize(static_cast<std::size_t>(made->across) * made->down);
        const sf::Uint8* pixels = image.getPixelsPtr();
        for (unsigned int y = 0; y < made->down; ++y)
            for (unsigned int x = 0; x < made->across; ++x) {
                bool clear = true, opaque = true, binary = true;
                for (unsigned int py = 0; py < 16; ++py)
                    for (unsigned int px = 0; px < 16; ++px) {
                        const sf::Uint8 a =
                            pixels[(static_cast<std::size_t>(y * 16 + py) * image.getSize().x + x * 16 + px) * 4 + 3];
                        clear = clear && a == 0;
                        opaque = opaque && a == 255;
                        binary = binary && (a == 0 || a == 255);
                    }
                made->covers[static_cast<std::size_t>(y) * made->across + x] =
                    clear ? Clear : opaque ? Opaque : binary ? Binary : Partial;
            }
    }
    // A few tile sets at most; the oldest goes first.
    if (read.size() >= 4) read.erase(read.begin());
    read.push_back(std::move(made));
    return *read.back();
}

TileLayerCache::Cover TileLayerCache::CoverAt(const TileMap& layer, unsigned int qx, unsigned int qy) const {
    const int id = layer.GetQuarterId(qx, qy);
    const sf::Uint8 tint = layer.GetColor().a;
    if (id <= 0 || tint == 0) return Clear;
    const sf::Texture* texture = layer.getTexture();
    Cover cover = Opaque;  // untextured quads
    if (texture) {
        // The cell's quarter the layer draws there (as TileMap lays cells out).
        const TileSetCovers& covers = CoversOf(texture);
        const unsigned int cellsPerRow = texture->getSize().x >= 32u ? texture->getSize().x / 32u : 32u;
        const unsigned int cell = static_cast<unsigned int>(id);
        const unsigned int x = 2 * (cell % cellsPerRow) + qx % 2;
        const unsigned int y = 2 * (cell / cellsPerRow) + qy % 2;
        cover = x < covers.across && y < covers.down
                    ? static_cast<Cover>(covers.covers[static_cast<std::size_t>(y) * covers.across + x])
                    : Partial;
    }
    return tint == 255 || cover == Clear ? cover : Partial;
}

bool TileLayerCache::TogetherIsExact(int x, int y) const {
    for (int qy = 2 * y; qy < 2 * y + 2; ++qy)
        for (int qx = 2 * x; qx < 2 * x + 2; ++qx) {
            int partial = 0;
            bool opaque = false;
            for (const auto& layer : m_layers) {
                const Cover cover = CoverAt(*layer, static_cast<unsigned int>(qx), static_cast<unsigned int>(qy));
                opaque = opaque || cover == Opaque;
                partial += cover == Partial ? 1 : 0;
            }
            // A pixel of a binary quarter is opaque or clear: it never hurts.
            if (!opaque && partial > 1) return false;
        }
    return true;
}

sf::Vector2f TileLayerCache::PlaceOf(const Chunk& chunk) const {
    return {static_cast<float>(chunk.place % m_across * m_chunkWidth),
            static_cast<float>(chunk.place / m_across * m_chunkHeight)};
}

void TileLayerCache::DrawLayers(sf::RenderTarget& target, const sf::RenderStates& states) const {
    for (const auto& layer : m_layers) target.draw(*layer, states);
}

void TileLayerCache::DropOutdated() const {
    bool outdated = false;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_loadsSeen[i] == m_layers[i]->GetLoadCount() && m_texturesSeen[i] == m_layers[i]->getTexture())
            continue;
        m_loadsSeen[i] = m_layers[i]->GetLoadCount();
        m_texturesSeen[i] = m_layers[i]->getTexture();
        outdated = true;
    }
    if (outdated)
        for (auto& chunk : m_chunks) chunk->drawn = false;
}

TileLayerCache::Chunk* TileLayerCache::Find(int column, int row) const {
    for (auto& chunk : m_chunks)
        if (chunk->drawn && chunk->column == column && chunk->row == row) return chunk.get();
    return nullptr;
}

TileLayerCache::Chunk* TileLayerCache::Take(int column, int row) const {
    Chunk* taken = nullptr;
    for (auto& chunk : m_chunks) {
        if (chunk->drawn && chunk->seen == m_frame) continue;
        if (!taken || !chunk->drawn || (taken->drawn && chunk->seen < taken->seen)) taken = chunk.get();
    }
    if (m_chunks.size() < m_capacity && (!taken || taken->drawn)) {
        m_chunks.push_back(std::make_unique<Chunk>());
        taken = m_chunks.back().get();
        taken->place = static_cast<unsigned int>(m_chunks.size() - 1);
    }
    if (!taken) return nullptr;
    taken->column = column;
    taken->row = row;
    taken->drawn = false;
    return taken;
}

bool TileLayerCache::Render(Chunk& chunk) const {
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
    // The tiles the picture holds.
    m_tiles.clear();
    for (int y = tiles.top; y < tiles.top + tiles.height; ++y)
        for (int x = tiles.left; x < tiles.left + tiles.width; ++x) {
            if (!TogetherIsExact(x, y))
                chunk.loose.emplace_back(x, y);
            else
                m_tiles.emplace_back(x, y);
        }
    chunk.pictured = !m_tiles.empty();
    if (!chunk.pictured) return true;
    if (!m_atlas) {
        const std::size_t width = static_cast<std::size_t>(m_across) * m_chunkWidth;
        const std::size_t height = static_cast<std::size_t>(m_down) * m_chunkHeight;
        auto atlas = std::make_unique<sf::RenderTexture>();
        if (width > sf::Texture::getMaximumSize() || height > sf::Texture::getMaximumSize() ||
            !atlas->create(static_cast<unsigned int>(width), static_cast<unsigned int>(height))) {
            chunk.drawn = false;
            return false;
        }
        m_atlas = std::move(atlas);
    }
    // The chunk's world seen through its place alone: nothing outside the
    // place is touched.
    sf::RenderTexture& picture = *m_atlas;
    const sf::Vector2f place = PlaceOf(chunk);
    const sf::Vector2f size(static_cast<float>(m_chunkWidth), static_cast<float>(m_chunkHeight));
    const sf::Vector2f whole(picture.getSize());
    sf::View view(sf::FloatRect(static_cast<float>(left), static_cast<float>(top), size.x, size.y));
    view.setViewport(sf::FloatRect(place.x / whole.x, place.y / whole.y, size.x / whole.x, size.y / whole.y));
    picture.setView(view);
    sf::RectangleShape nothing(size);
    nothing.setPosition(static_cast<float>(left), static_cast<float>(top));
    nothing.setFillColor(sf::Color::Transparent);
    picture.draw(nothing, sf::RenderStates(sf::BlendNone));
    // Blended one by one as on the target, over nothing.
    for (const auto& layer : m_layers) layer->DrawTileList(picture, sf::RenderStates::Default, m_tiles);
    picture.display();
    ++m_renders;
    return true;
}

TileLayerCache::Chunk* TileLayerCache::Want(int column, int row, bool& rendered) const {
    Chunk* chunk = Find(column, row);
    if (!chunk) {
        chunk = Take(column, row);
        if (!chunk || !Render(*chunk)) return nullptr;
        rendered = true;
    }
    chunk->seen = m_frame;
    return chunk;
}

void TileLayerCache::draw(sf::RenderTarget& target, sf::RenderStates states) const {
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
        DrawLayers(target, states);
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
    if (static_cast<std::size_t>(c1 - c0) * (r1 - r0) > m_capacity) {
        DrawLayers(target, states);
        return;
    }

    // Every picture in view first, then the drawing, in one draw.
    m_shown.clear();
    bool rendered = false;
    for (unsigned int r = r0; r < r1; ++r)
        for (unsigned int c = c0; c < c1; ++c) {
            const Chunk* chunk = Want(static_cast<int>(c), static_cast<int>(r), rendered);
            if (!chunk) {
                m_refused = true;
                DrawLayers(target, states);
                return;
            }
            if (!chunk->empty) m_shown.push_back(chunk);
        }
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
    if (!m_quads.empty()) {
        sf::RenderStates over = states;
        // A picture over nothing holds colour times alpha.
        over.blendMode = sf::BlendMode(sf::BlendMode::One, sf::BlendMode::OneMinusSrcAlpha);
        over.texture = GetPictureTexture();
        target.draw(m_quads.data(), m_quads.size(), sf::Quads, over);
    }
    // The loose tiles, layer by layer over the pictures (never under one:
    // a picture is clear there).
    m_tiles.clear();
    for (const Chunk* chunk : m_shown) m_tiles.insert(m_tiles.end(), chunk->loose.begin(), chunk->loose.end());
    if (!m_tiles.empty())
        for (const auto& layer : m_layers) layer->DrawTileList(target, sf::RenderStates(states.transform), m_tiles);
    if (rendered) return;

    // One picture ahead: the first missing one within a quarter chunk of the
    // view (4 x 4 chunks at most, within what is kept). Those
    // kept there count as wanted, so that none is taken for it.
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
}
