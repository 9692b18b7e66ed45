/*
 * Warms up map drawing once at start-up. It fetches the shared textures and reserves two layer
 * pictures. It then builds a throwaway hero figure, a frame and a small tile-layer cache, draws
 * them into the target and clears it. Everything built here is local and ends with the function.
 */
#include "scenes/MapDrawingPreparation.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <memory>
#include <vector>

#include "map/TileLayerCache.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"
#include "presentation/FrameNode.h"
#include "presentation/TextureList.h"

namespace MapDrawingPreparation {

void PrepareResources(sf::RenderTarget& target) {
    Texture* tileSet = TextureList::getTexture(TextureList::TileMap);
    Texture* heroTexture = TextureList::getTexture(TextureList::Hero);
    // Called only for its loading; the returned texture is not kept.
    TextureList::getTexture(TextureList::HeroMinimap);
    // The layers under the figures and over them take one each.
    TileLayerCache::PreparePictures(2);

    Node figures;
    sf::Sprite heroSprite(*heroTexture, sf::IntRect(0, 0, 32, 36));
    figures.addChild(new AnimatedNode(&heroSprite, heroTexture->GetNumberAnimationSteps()));
    figures.addChild(new FrameNode(sf::Vector2f(8.f, 8.f)));
    TileLayerCache layers;
    auto layer = std::make_unique<TileMap>();
    layer->setTexture(tileSet);
    // Sixteen tile ids, all 1, seen through four column pointers four ids apart, loaded as a
    // 2-by-2 layer.
    std::vector<int> ids(16, 1);
    int* columns[4] = {&ids[0], &ids[4], &ids[8], &ids[12]};
    layer->load(columns, 2, 2, sf::Color::White);
    layers.AddLayer(std::move(layer));
    // Its first frame draws the tiles, the next ones its pictures.
    for (int frame = 0; frame < 3; ++frame) target.draw(layers);
    figures.draw(target, sf::Transform::Identity);
    // Nothing drawn here stays visible on the target.
    target.clear(sf::Color::Black);
}

}  // namespace MapDrawingPreparation
