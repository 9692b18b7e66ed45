#include "map/TileLayerCache.h"

#include "map/PictureStore.h"

// The default chunks are whole tiles: a prepared texture is the size such a
// cache asks for.
static_assert(TileLayerCache::kChunkWidth % 32 == 0 && TileLayerCache::kChunkHeight % 32 == 0,
              "default chunks are whole tiles");

void TileLayerCache::ReleasePictures() { PictureStore::Release(); }

void TileLayerCache::PreparePictures(std::size_t count) {
    PictureStore::Prepare(count, kChunkWidth * kAcross, kChunkHeight * kDown);
}

int TileLayerCache::GetPictureTexturesMade() { return PictureStore::GetMade(); }

std::size_t TileLayerCache::GetSparePictureTextures() { return PictureStore::GetSpare(); }

void TileLayerCache::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    m_pictures->Prepare(target, states);
    target.draw(*m_pictures, states);
}
