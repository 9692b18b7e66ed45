#pragma once
// Tile layers drawn from chunk pictures, as scenes hold and draw them: each
// draw runs the frame's step of its ChunkPictures for the target's view and
// transform, then draws what the step chose. Owns the ChunkPictures (and so
// the layers); the picture textures are the PictureStore's.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <cstddef>
#include <memory>

#include "map/ChunkPictures.h"
#include "map/TileMap.h"

class TileLayerCache : public sf::Drawable {
public:
    // The chunks a cache takes unless told otherwise, and how many it keeps:
    // at least the 3 x 3 a view of the game's window can need.
    static constexpr unsigned int kChunkWidth = 320;
    static constexpr unsigned int kChunkHeight = 256;
    static constexpr unsigned int kAcross = 4;
    static constexpr unsigned int kDown = 4;

    // Chunks of width x height pixels (cut down to whole tiles), across x
    // down of them kept.
    explicit TileLayerCache(unsigned int chunkWidth = kChunkWidth, unsigned int chunkHeight = kChunkHeight,
                            unsigned int across = kAcross, unsigned int down = kDown)
        : m_pictures(std::make_unique<ChunkPictures>(chunkWidth, chunkHeight, across, down)) {}

    // Drawn in the order added, over the ones before.
    void AddLayer(std::unique_ptr<TileMap> layer) { m_pictures->AddLayer(std::move(layer)); }
    // Off, the layers are drawn one by one every frame (the same pixels).
    void SetCached(bool cached) { m_pictures->SetCached(cached); }

    // Pictures drawn so far, and how many are kept now.
    int GetChunkRenders() const { return m_pictures->GetChunkRenders(); }
    std::size_t GetKeptPictures() const { return m_pictures->GetKeptPictures(); }
    // Tiles of the chunks kept that are drawn from the tile set each frame
    // (a picture would differ there).
    std::size_t GetKeptLooseTiles() const { return m_pictures->GetKeptLooseTiles(); }
    // The texture that holds them (null before the first picture).
    const sf::Texture* GetPictureTexture() const { return m_pictures->GetPictureTexture(); }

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

    // The frame's step, then its drawing. A drawable draws const: the
    // pictures are held by pointer so that the step can run here, where the
    // view and transform of the draw are known.
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    std::unique_ptr<ChunkPictures> m_pictures;
};
