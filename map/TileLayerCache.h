#pragma once
// Tile layers drawn one over the other from pictures: the map is cut into
// chunks, the layers' part in a chunk is drawn once into a picture, and a
// frame draws the few pictures in view. A frame then hands the driver a
// handful of quads instead of a thousand tile quads per layer. The pictures
// are places in one texture, so that a frame binds one texture and makes
// one draw: switching textures costs a software driver more than the quads.
// A frame makes one picture at most: the one missing in view, else one near
// the view, so walking seldom waits for one. A frame whose view misses more
// (a scene just entered) draws the layers as they are, and the pictures
// follow one a frame. The places of the least recently seen pictures are
// reused, which bounds the memory. A chunk with no tile, or none a picture
// would show, takes no place.
//
// The texture is lent by a store that keeps it for the next cache when this
// one goes: making one costs a software driver more than a frame.
//
// A picture holds the layers blended one by one over transparent black, so
// its colours are premultiplied by its alpha, and it is composited over the
// target with the premultiplied "over" operator (source plus (1 - source
// alpha) x destination). That gives the pixels of the layers blended on the
// target where some layer is opaque (every step after it is the same) or
// where at most one layer is partly transparent (one rounding either way).
// Each 16 px quarter of a chunk is checked for that against the covers the
// tile set kept when it was decoded; a tile where it fails is left out of
// the picture and drawn from the tile set, layer by layer, every frame.
// Where a picture cannot land on the target's pixels as the tiles would (a
// view between pixels, scaled or rotated, a layer moved), the layers are
// drawn as they are; the game's camera stays on whole pixels.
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

    // Drawn in the order added, over the ones before.
    void AddLayer(std::unique_ptr<TileMap> layer);

    // Off, the layers are drawn one by one every frame (the same pixels).
    void SetCached(bool cached) { m_cached = cached; }

    // Pictures drawn so far, and how many are kept now.
    int GetChunkRenders() const { return m_renders; }
    std::size_t GetKeptPictures() const;
    // Tiles of the chunks kept that are drawn from the tile set each frame
    // (a picture would differ there).
    std::size_t GetKeptLooseTiles() const;
    // The texture that holds them (null before the first picture).
    const sf::Texture* GetPictureTexture() const;

    // Frees every picture texture, the ones kept for later caches and the
    // ones lent to caches now (which make theirs again when next drawn).
    // Called before the GL context that made them goes.
    static void ReleasePictures();
    // Makes up to `count` picture textures of the size a cache made with the
    // default chunks takes, kept for the next caches (at most as many as the
    // store keeps), so that a first map scene does not make its own.
    static void PreparePictures(std::size_t count);
    // Picture textures made so far, and how many the store keeps for later
    // caches.
    static int GetPictureTexturesMade();
    static std::size_t GetSparePictureTextures();

    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    struct Chunk {
        // The picture would differ at these tiles: they are not in it, but
        // drawn from the tile set.
        std::vector<sf::Vector2i> loose;
        bool pictured = false;  // some tile is in the picture, at its place
        int column = 0;
        int row = 0;
        std::uint64_t seen = 0;  // the frame that last wanted it
        bool drawn = false;
        bool empty = false;  // no layer has a tile here: nothing to show
        int place = -1;      // of the across x down in the texture; -1: none
    };

    void DrawLayers(sf::RenderTarget& target, const sf::RenderStates& states) const;
    // Whether a layer has a tile (in tiles, when given).
    bool HasTiles(const sf::IntRect* tiles) const;
    // Forgets every picture of a layer loaded again or given a new texture,
    // and every one of a texture the store took back.
    void DropOutdated() const;
    void ForgetChunks() const;
    // The kept chunk at (column, row), or null.
    Chunk* Find(int column, int row) const;
    // A chunk to draw into: a new one, or the least recently wanted one not
    // wanted this frame; null when there is none.
    Chunk* Take(int column, int row) const;
    // A place for a picture: a free one, or the one of the least recently
    // wanted picture not wanted this frame; -1 when there is none.
    int TakePlace() const;
    // Sorts the chunk's tiles into the picture's and the loose ones and
    // gives it a place; its picture waits for DrawPending. False when no
    // picture could be made.
    bool Prepare(Chunk& chunk) const;
    // Draws the pictures prepared, all in one batch per layer. False when
    // no texture could be had for them (then none will be made).
    bool DrawPending() const;
    // Forgets the pictures prepared from the one at `from` on: they are not
    // drawn, and give their places back.
    void DropPending(std::size_t from) const;
    // How the layer covers a pixel of its 16 px quarter (qx, qy).
    Texture::Cover CoverAt(const TileMap& layer, const Texture* tileSet, unsigned int qx, unsigned int qy) const;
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
    // Lent by the store while its loan is the store's current one.
    mutable sf::RenderTexture* m_atlas = nullptr;
    mutable std::uint64_t m_atlasLoan = 0;
    // Places never handed out start at m_placesMade; the free ones below it.
    mutable unsigned int m_placesMade = 0;
    mutable std::vector<int> m_freePlaces;
    // Reused by every frame: the chunks shown, their quads, loose tiles, and
    // each layer's tile set (null for a texture that kept no covers).
    mutable std::vector<const Chunk*> m_shown;
    mutable std::vector<sf::Vertex> m_quads;
    mutable std::vector<sf::Vector2i> m_tiles;
    mutable std::vector<const Texture*> m_tileSets;
    // The pictures prepared and not drawn yet, each with its tiles.
    struct Pending {
        Chunk* chunk;
        std::size_t begin, end;  // in m_pendingTiles
    };
    mutable std::vector<Pending> m_pending;
    mutable std::vector<sf::Vector2i> m_pendingTiles;
    bool m_cached = true;
    mutable std::vector<std::unique_ptr<Chunk>> m_chunks;
    mutable std::vector<std::uint32_t> m_loadsSeen;
    mutable std::vector<const sf::Texture*> m_texturesSeen;
    mutable std::uint64_t m_frame = 0;
    mutable int m_renders = 0;
    // A picture could not be made here: the layers are drawn as they are.
    mutable bool m_refused = false;
};
