/*
 * Shows the game-over texture as one sprite added, unmoved, to the GUI layer, and marks the scene
 * finished at the first accept press.
 */
#include "scenes/SceneManagerGameOver.h"

#include <SFML/Graphics/Sprite.hpp>

#include "game/GameController.h"
#include "presentation/DrawableNode.h"
#include "presentation/TextureList.h"

SceneManagerGameOver::SceneManagerGameOver() {
    auto* picture = new sf::Sprite(*TextureList::getTexture(TextureList::GameOver));
    m_gui->addChild(new DrawableNode(picture));
}

void SceneManagerGameOver::Tick() {
    if (GameController::getInstance()->IsKeyPressed(Configuration::Accept, true)) m_finished = true;
}
