#pragma once
// Tile layers drawn one over the other from pictures: the map is cut into
// chunks, the layers' part in a chunk is drawn once into a picture, and a
// frame draws the few pictures in view. A frame then hands the driver a
// handful of quads instead of a thousand tile quads per layer. The pictures
// are places in one texture, so that a frame binds one texture and makes
// one draw: switching textures costs a software driver more than the quads.
// Chunks near the view are drawn ahead, one a frame, so walking seldom waits
// for one; the places of the least recently seen chunks are reused, which
// bounds the memory; a chunk with no tile takes no place.
//
// A picture holds every layer blended in as on the target, over nothing,
// and is laid over the target as colour plus (1 - alpha) x below: the same
// pixels as the layers blended one by one where a layer is opaque (every
// step after it is the target's own) or where at most one layer is partly
// transparent (one rounding either way). Each 16 px quarter of a chunk is
// checked for that against the tile set's alpha; a tile where it fails is
// left out of the picture and drawn from the tile set, layer by layer,
// every frame. Where a picture cannot land on the target's pixels as the
// tiles would (a view between pixels, scaled or rotated, a layer moved), the
// layers are drawn as they are; the game's camera stays on whole pixels.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "map/TileMap.h"

class TileLayerCache : public sf::Drawable {
public:
    // Chunks of width x height pixels (cut down to whole tiles), across x
    // down of them kept: at least the 3 x 3 a view of the game's window can
    // need.
    explicit TileLayerCache(unsigned int chunkWidth = 320, unsigned int chunkHeight = 256, unsigned int across = 4,
                            unsigned int down = 4);
    ~TileLayerCache() override;

    // Drawn in the order added, over the ones before. The cache owns it.
    void AddLayer(TileMap* layer);

    // Off, the layers are drawn one by one every frame (the same pixels).
    void SetCached(bool cached) { m_cached = cached; }

    // Pictures drawn so far, and how many are kept now.
    int GetChunkRenders() const { return m_renders; }
    std::size_t GetKeptPictures() const;
    // Tiles of the chunks kept that are drawn from the tile set each frame
    // (a picture would differ there).
    std::size_t GetKeptLooseTiles() const;
    // The texture that holds them (null before the first picture).
    const sf::Texture* GetPictureTexture() const { return m_atlas ? &m_atlas->getTexture() : nullptr; }

    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    struct Chunk {
        // The picture would differ at these tiles: they are not in it, but
        // drawn from the tile set.
        std::vector<sf::Vector2i> loose;
        bool pictured = false;  // some tile is in the picture
        int column = 0;
        int row = 0;
        std::uint64_t seen = 0;  // the frame that last wanted it
        bool drawn = false;
        bool empty = false;  // no layer has a tile here: nothing to show
        unsigned int place = 0;  // of the across x down in the texture
    };

    void DrawLayers(sf::RenderTarget& target, const sf::RenderStates& states) const;
    // Whether a layer has a tile (in tiles, when given).
    bool HasTiles(const sf::IntRect* tiles) const;
    // Forgets every picture of a layer loaded again or given a new texture.
    void DropOutdated() const;
    // The kept chunk at (column, row), or null.
    Chunk* Find(int column, int row) const;
    // A chunk to draw into: a new one, or the least recently wanted one not
    // wanted this frame; null when there is none.
    Chunk* Take(int column, int row) const;
    // False when no picture could be made.
    bool Render(Chunk& chunk) const;
    // How a 16 px quarter of the tile set (or of a layer) covers a pixel.
    enum Cover : std::uint8_t { Clear, Opaque, Binary, Partial };
    struct TileSetCovers {
        const sf::Texture* texture = nullptr;  // with its name and size: the same texture
        unsigned int handle = 0;
        sf::Vector2u size;
        unsigned int across = 0;  // quarters in a row of the texture
        unsigned int down = 0;
        std::vector<std::uint8_t> covers;
    };
    const TileSetCovers& CoversOf(const sf::Texture* texture) const;
    Cover CoverAt(const TileMap& layer, unsigned int qx, unsigned int qy) const;
    // Whether the layers drawn together over nothing give the pixels of the
    // layers drawn one by one on the target, at every quarter of tile (x, y).
    bool TogetherIsExact(int x, int y) const;
    // The chunk's place in the texture, in its pixels.
    sf::Vector2f PlaceOf(const Chunk& chunk) const;
    // The chunk, drawn if it was not kept; null when it could not be.
    Chunk* Want(int column, int row, bool& rendered) const;

    std::vector<std::unique_ptr<TileMap>> m_layers;
    unsigned int m_chunkWidth;
    unsigned int m_chunkHeight;
    unsigned int m_across;
    unsigned int m_down;
    std::size_t m_capacity;
    mutable std::unique_ptr<sf::RenderTexture> m_atlas;
    // Reused by every frame: the chunks shown, their quads, loose tiles.
    mutable std::vector<const Chunk*> m_shown;
    mutable std::vector<sf::Vertex> m_quads;
    mutable std::vector<sf::Vector2i> m_tiles;
    bool m_cached = true;
    mutable std::vector<std::unique_ptr<Chunk>> m_chunks;
    mutable std::vector<std::uint32_t> m_loadsSeen;
    mutable std::vector<const sf::Texture*> m_texturesSeen;
    mutable std::uint64_t m_frame = 0;
    mutable int m_renders = 0;
    // A picture could not be made here: the layers are drawn as they are.
    mutable bool m_refused = false;
};
