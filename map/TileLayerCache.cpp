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

// The picture textures, each lent to one cache at a time and kept for the
// next one when that cache goes. A loan is good while its number is the
// store's: a release ends them all.
struct PictureStore {
    std::vector<std::unique_ptr<sf::RenderTexture>> lent;
    std::vector<std::unique_ptr<sf::RenderTexture>> spare;
    std::uint64_t loan = 1;
    int made = 0;
};

// A map scene and the levels kept above and below it hold two each; more
// spare ones than a scene needs only hold memory.
constexpr std::size_t kSpareTextures = 4;

PictureStore& Store() {
    // Never destroyed: a texture must go before the GL context, which a
    // destructor at exit would run after. ReleasePictures frees them.
    static auto* store = new PictureStore();
    return *store;
}

// A texture of that size lent for the current loan; null when none can be made.
sf::RenderTexture* Lend(unsigned int width, unsigned int height) {
    PictureStore& store = Store();
    for (auto it = store.spare.begin(); it != store.spare.end(); ++it)
        if ((*it)->getSize() == sf::Vector2u(width, height)) {
            store.lent.push_back(std::move(*it));
            store.spare.erase(it);
            return store.lent.back().get();
        }
    if (width > sf::Texture::getMaximumSize() || height > sf::Texture::getMaximumSize()) return nullptr;
    auto texture = std::make_unique<sf::RenderTexture>();
    if (!texture->create(width, height)) return nullptr;
    ++store.made;
    store.lent.push_back(std::move(texture));
    return store.lent.back().get();
}

void GiveBack(sf::RenderTexture* texture) {
    PictureStore& store = Store();
    for (auto it = store.lent.begin(); it != store.lent.end(); ++it)
        if (it->get() == texture) {
            if (store.spare.size() < kSpareTextures) store.spare.push_back(std::move(*it));
            store.lent.erase(it);
            return;
        }
}
}  // namespace

void TileLayerCache::ReleasePictures() {
    PictureStore& store = Store();
    store.lent.clear();
    store.spare.clear();
    ++store.loan;
}

void TileLayerCache::PreparePictures(std::size_t count) {
    const TileLayerCache sized;
    const unsigned int width = sized.m_chunkWidth * sized.m_across;
    const unsigned int height = sized.m_chunkHeight * sized.m_down;
    PictureStore& store = Store();
    count = std::min(count, kSpareTextures);
    while (store.spare.size() < count) {
        auto texture = std::make_unique<sf::RenderTexture>();
        if (!texture->create(width, height)) return;
        ++store.made;
        store.spare.push_back(std::move(texture));
    }
}

int TileLayerCache::GetPictureTexturesMade() { return Store().made; }

std::size_t TileLayerCache::GetSparePictureTextures() { return Store().spare.size(); }

const sf::Texture* TileLayerCache::GetPictureTexture() const {
    return m_atlas && m_atlasLoan == Store().loan ? &m_atlas->getTexture() : nullptr;
}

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

TileLayerCache::~TileLayerCache() {
    if (m_atlas && m_atlasLoan == Store().loan) GiveBack(m_atlas);
}

void TileLayerCache::AddLayer(std::unique_ptr<TileMap> layer) {
    if (!layer) return;
    m_loadsSeen.push_back(layer->GetLoadCount());
    m_texturesSeen.push_back(layer->getTexture());
    m_layers.push_back(std::move(layer));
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

Texture::Cover TileLayerCache::CoverAt(const TileMap& layer, const Texture* tileSet, unsigned int qx,
                                       unsigned int qy) const {
    const int id = layer.GetQuarterId(qx, qy);
    const sf::Uint8 tint = layer.GetColor().a;
    if (id <= 0 || tint == 0) return Texture::Cover::Clear;
    Texture::Cover cover = Texture::Cover::Opaque;  // untextured quads
    if (layer.getTexture()) {
        // A texture that kept no covers may hold anything.
        cover = Texture::Cover::Partial;
        if (tileSet) {
            const sf::Vector2u source = layer.GetSourceQuarter(id, qx % 2, qy % 2);
            cover = tileSet->GetCover(source.x, source.y);
        }
    }
    return tint == 255 || cover == Texture::Cover::Clear ? cover : Texture::Cover::Partial;
}

bool TileLayerCache::TogetherIsExact(int x, int y) const {
    for (int qy = 2 * y; qy < 2 * y + 2; ++qy)
        for (int qx = 2 * x; qx < 2 * x + 2; ++qx) {
            int partial = 0;
            bool opaque = false;
            for (std::size_t i = 0; i < m_layers.size(); ++i) {
                const Texture::Cover cover =
                    CoverAt(*m_layers[i], m_tileSets[i], static_cast<unsigned int>(qx), static_cast<unsigned int>(qy));
                opaque = opaque || cover == Texture::Cover::Opaque;
                partial += cover == Texture::Cover::Partial ? 1 : 0;
            }
            // A pixel of a binary quarter is opaque or clear: it never hurts.
            if (!opaque && partial > 1) return false;
        }
    return true;
}

sf::Vector2f TileLayerCache::PlaceOf(const Chunk& chunk) const {
    const unsigned int place = static_cast<unsigned int>(chunk.place);
    return {static_cast<float>(place % m_across * m_chunkWidth), static_cast<float>(place / m_across * m_chunkHeight)};
}

void TileLayerCache::DrawLayers(sf::RenderTarget& target, const sf::RenderStates& states) const {
    for (const auto& layer : m_layers) target.draw(*layer, states);
}

void TileLayerCache::ForgetChunks() const {
    m_chunks.clear();
    m_freePlaces.clear();
    m_placesMade = 0;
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
    if (m_atlas && m_atlasLoan != Store().loan) {
        m_atlas = nullptr;
        outdated = true;
    }
    if (outdated) ForgetChunks();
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
    // Chunks without a picture hold next to nothing: twice as many as the
    // places are kept.
    if (m_chunks.size() < 2 * m_capacity && (!taken || taken->drawn)) {
        m_chunks.push_back(std::make_unique<Chunk>());
        taken = m_chunks.back().get();
    }
    if (!taken) return nullptr;
    if (taken->place >= 0) m_freePlaces.push_back(taken->place);
    taken->place = -1;
    taken->pictured = false;
    taken->column = column;
    taken->row = row;
    taken->drawn = false;
    return taken;
}

int TileLayerCache::TakePlace() const {
    if (!m_freePlaces.empty()) {
        const int place = m_freePlaces.back();
        m_freePlaces.pop_back();
        return place;
    }
    if (m_placesMade < m_capacity) return static_cast<int>(m_placesMade++);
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

bool TileLayerCache::Prepare(Chunk& chunk) const {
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
    m_tileSets.clear();
    for (const auto& layer : m_layers) m_tileSets.push_back(layer->GetTileSet());
    const std::size_t begin = m_pendingTiles.size();
    for (int y = tiles.top; y < tiles.top + tiles.height; ++y)
        for (int x = tiles.left; x < tiles.left + tiles.width; ++x) {
            if (!TogetherIsExact(x, y))
                chunk.loose.emplace_back(x, y);
            else
                m_pendingTiles.emplace_back(x, y);
        }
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

bool TileLayerCache::DrawPending() const {
    if (m_pending.empty()) return true;
    // Lent at the first picture drawn: a scene's first frame needs none.
    if (!m_atlas) {
        const std::size_t width = static_cast<std::size_t>(m_across) * m_chunkWidth;
        const std::size_t height = static_cast<std::size_t>(m_down) * m_chunkHeight;
        m_atlas = width <= sf::Texture::getMaximumSize() && height <= sf::Texture::getMaximumSize()
                      ? Lend(static_cast<unsigned int>(width), static_cast<unsigned int>(height))
                      : nullptr;
        m_atlasLoan = Store().loan;
        if (!m_atlas) {
            DropPending(0);
            m_refused = true;
            return false;
        }
    }
    // All of them at once: each draw and hand-over costs the driver more
    // than the pixels of a chunk. A chunk is whole tiles, so its tiles moved
    // to its place touch nothing outside it.
    sf::RenderTexture& picture = *m_atlas;
    picture.setView(picture.getDefaultView());
    const float w = static_cast<float>(m_chunkWidth), h = static_cast<float>(m_chunkHeight);
    m_quads.clear();
    for (const Pending& pending : m_pending) {
        const sf::Vector2f place = PlaceOf(*pending.chunk);
        for (const sf::Vector2f corner : {sf::Vector2f(0.f, 0.f), sf::Vector2f(w, 0.f), sf::Vector2f(w, h), sf::Vector2f(0.f, h)})
            m_quads.emplace_back(place + corner, sf::Color::Transparent);
    }
    picture.draw(m_quads.data(), m_quads.size(), sf::Quads, sf::RenderStates(sf::BlendNone));
    // Blended one by one as on the target, over nothing.
    for (const auto& layer : m_layers) {
        m_quads.clear();
        for (const Pending& pending : m_pending) {
            const sf::Vector2f origin(static_cast<float>(pending.chunk->column) * w,
                                      static_cast<float>(pending.chunk->row) * h);
            layer->AppendTileList(m_pendingTiles.data() + pending.begin, m_pendingTiles.data() + pending.end,
                                  PlaceOf(*pending.chunk) - origin, m_quads);
        }
        if (m_quads.empty()) continue;
        sf::RenderStates states;
        states.texture = layer->getTexture();
        picture.draw(m_quads.data(), m_quads.size(), sf::Quads, states);
    }
    picture.display();
    m_renders += static_cast<int>(m_pending.size());
    m_pending.clear();
    m_pendingTiles.clear();
    return true;
}

void TileLayerCache::DropPending(std::size_t from) const {
    if (from >= m_pending.size()) return;
    m_pendingTiles.resize(m_pending[from].begin);
    for (std::size_t i = from; i < m_pending.size(); ++i) {
        Chunk& chunk = *m_pending[i].chunk;
        m_freePlaces.push_back(chunk.place);
        chunk.place = -1;
        chunk.pictured = false;
        chunk.drawn = false;
    }
    m_pending.resize(from);
}

TileLayerCache::Chunk* TileLayerCache::Want(int column, int row, bool& rendered) const {
    Chunk* chunk = Find(column, row);
    if (!chunk) {
        chunk = Take(column, row);
        if (!chunk || !Prepare(*chunk)) return nullptr;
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
                DropPending(0);
                m_refused = true;
                DrawLayers(target, states);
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
        DrawLayers(target, states);
        return;
    }
    if (!DrawPending()) {
        DrawLayers(target, states);
        return;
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
        // Premultiplied alpha, composited "over".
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
    DrawPending();
}
