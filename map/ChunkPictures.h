#pragma once
// Tile layers drawn one over the other from pictures of the map's chunks, a
// frame's step choosing them (Prepare) and the draw drawing what it chose.
// Owns the layers and the PictureAtlas the pictures sit in.
//
// The layers' part in a chunk is drawn once into a picture, and a frame
// draws the few pictures in view: it hands the driver a handful of quads
// instead of a thousand tile quads per layer. The pictures are places in one
// texture, so that a frame binds one texture and makes one draw: switching
// textures costs a software driver more than the quads.
//
// A frame is two steps: Prepare, for the view and transform it will be drawn
// with, chooses the chunks in view, makes at most one picture (the one
// missing in view, else one near the view, so walking seldom waits for one)
// and forgets outdated ones; draw then draws what Prepare chose. A frame
// whose view misses more (a scene just entered) draws the layers as they
// are, and the pictures follow one a frame. The places of the least recently
// seen pictures are reused, which bounds the memory. A chunk with no tile,
// or none a picture would show, takes no place.
//
// A tile where a picture would differ (PictureExactness) is left out of it
// and drawn from the tile set, layer by layer, every frame. Where a picture
// cannot land on the target's pixels as the tiles would (a view between
// pixels, scaled or rotated, a layer moved), the layers are drawn as they
// are; the game's camera stays on whole pixels.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "map/PictureAtlas.h"
#include "map/TileMap.h"

class ChunkPictures : public sf::Drawable {
public:
    // Chunks of width x height pixels (cut down to whole tiles), across x
    // down of them kept.
    ChunkPictures(unsigned int chunkWidth, unsigned int chunkHeight, unsigned int across, unsigned int down);

    // Drawn in the order added, over the ones before.
    void AddLayer(std::unique_ptr<TileMap> layer);
    // Off, the layers are drawn one by one every frame (the same pixels).
    void SetCached(bool cached) { m_cached = cached; }

    // Pictures drawn so far, and how many are kept now.
    int GetChunkRenders() const { return m_renders; }
    std::size_t GetKeptPictures() const;
    // Tiles of the chunks kept that are drawn from the tile set each frame.
    std::size_t GetKeptLooseTiles() const;
    // The texture that holds them (null before the first picture).
    const sf::Texture* GetPictureTexture() const { return m_atlas.GetTexture(); }

    // The frame's work for a draw on target under states: what to draw, and
    // the picture it needs drawn into the atlas.
    void Prepare(const sf::RenderTarget& target, const sf::RenderStates& states);
    // What the last Prepare chose, to the same view under the same states.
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
        int place = -1;      // in the atlas; -1: none
    };
    // What a frame draws.
    enum class Show {
        Nothing,
        Layers,    // the layers as they are
        Pictures,  // m_quads from the atlas, then m_tiles from the tile sets
    };

    void DrawLayers(sf::RenderTarget& target, const sf::RenderStates& states) const;
    // Whether a layer has a tile (in tiles, when given).
    bool HasTiles(const sf::IntRect* tiles) const;
    // Forgets every picture of a layer loaded again or given a new texture,
    // and every one of a texture the store took back.
    void DropOutdated();
    void ForgetChunks();
    // The kept chunk at (column, row), or null.
    Chunk* Find(int column, int row);
    // A chunk to draw into: a new one, or the least recently wanted one not
    // wanted this frame; null when there is none.
    Chunk* Take(int column, int row);
    // A place for a picture: a free one, or the one of the least recently
    // wanted picture not wanted this frame; -1 when there is none.
    int TakePlace();
    // Sorts the chunk's tiles into the picture's and the loose ones and
    // gives it a place; its picture waits for DrawPending. False when no
    // picture could be made.
    bool Sort(Chunk& chunk);
    // Draws the pictures prepared, all in one batch per layer. False when
    // no texture could be had for them (then none will be made).
    bool DrawPending();
    // Forgets the pictures prepared from the one at `from` on: they are not
    // drawn, and give their places back.
    void DropPending(std::size_t from);
    // The chunk's place in the texture, in its pixels.
    sf::Vector2f PlaceOf(const Chunk& chunk) const { return m_atlas.PlaceOf(chunk.place); }
    // The chunk, drawn if it was not kept; null when it could not be.
    Chunk* Want(int column, int row, bool& rendered);

    std::vector<std::unique_ptr<TileMap>> m_layers;
    unsigned int m_chunkWidth;
    unsigned int m_chunkHeight;
    PictureAtlas m_atlas;
    bool m_cached = true;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<std::uint32_t> m_loadsSeen;
    std::vector<const sf::Texture*> m_texturesSeen;
    std::uint64_t m_frame = 0;
    int m_renders = 0;
    // A picture could not be made here: the layers are drawn as they are.
    bool m_refused = false;

    // The pictures prepared and not drawn yet, each with its tiles.
    struct Pending {
        Chunk* chunk;
        std::size_t begin, end;  // in m_pendingTiles
    };
    std::vector<Pending> m_pending;
    std::vector<sf::Vector2i> m_pendingTiles;
    // Reused by every frame: the chunks in view, the quads drawn into the
    // atlas.
    std::vector<const Chunk*> m_shown;
    std::vector<sf::Vertex> m_pictureQuads;

    // What Prepare chose for draw: the pictures' quads on the target and the
    // loose tiles in view.
    Show m_show = Show::Nothing;
    std::vector<sf::Vertex> m_quads;
    std::vector<sf::Vector2i> m_tiles;
};
