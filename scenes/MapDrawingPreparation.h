#pragma once
// The start-up preparation of map drawing, run once before the first map
// scene: it loads what every map scene shares and lets the driver meet each
// kind of draw the scene makes. It owns nothing once done; the pictures'
// textures it makes go to the layer caches' store.
namespace sf {
class RenderTarget;
}

namespace MapDrawingPreparation {

// Loads what every map scene shares (its pictures, the hero's shader and
// the layers' picture textures) and draws one of each of its kinds of
// draw into the target, which it then clears: entering the first map
// scene then costs a frame like any later entry, also where the driver
// compiles its drawing code on first use.
void PrepareResources(sf::RenderTarget& target);

}  // namespace MapDrawingPreparation
