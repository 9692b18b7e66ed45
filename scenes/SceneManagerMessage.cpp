/*
 * Builds a centred message box: wrapped text on a black, white-outlined rectangle, with an
 * optional menu placed under the text. Without a menu, accept or cancel closes it once the minimum
 * time has passed and then runs the accept callback. With a menu, the box closes when the menu
 * hides itself.
 */
#include "scenes/SceneManagerMessage.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <algorithm>

#include "game/GameController.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"

SceneManagerMessage::SceneManagerMessage(std::string text, float minimumSeconds) {
    m_textNode = new TextNode(std::move(text));
    m_textNode->SetMaxLength(m_windowWidth - 20);

    const sf::Rect<float> bounds = m_textNode->getBoundingBox();
    const float w = bounds.width;
    const float h = bounds.height;
    // On an 800-pixel window a 300-pixel text gives x 250; the box is moved 2 left and the text 2
    // right within it, so the text starts at 250.
    const int x = static_cast<int>(static_cast<float>(m_windowWidth) - w) / 2;
    const int y = static_cast<int>(static_cast<float>(m_windowHeight) - h) / 2;

    // The glyphs start bounds.left and bounds.top into the text: the box
    // grows by as much (never shrinks), so that the text keeps clear of the
    // outline on every side rather than touching it on the right and below.
    const float inset = 2.f + std::max(0.f, bounds.left);
    // With bounds.left 3 the inset is 5 and the box w + 10 wide; with bounds.left 0 it stays w +
    // 4.
    const float boxWidth = std::max(w + 4.f, w + 2.f * inset);
    // With bounds.top 6 the height is h + 12; with bounds.top 0 it stays h + 10.
    const float boxHeight = std::max(h + 10.f, bounds.top + h + std::max(4.f, bounds.top));
    m_boxShape = new sf::RectangleShape(sf::Vector2f(boxWidth, boxHeight));
    m_boxShape->setFillColor(sf::Color::Black);
    m_boxShape->setOutlineColor(sf::Color::White);
    m_boxShape->setOutlineThickness(1.f);
    m_boxNode = new DrawableNode(m_boxShape);

    m_boxNode->moveNode(static_cast<float>(x - 2), static_cast<float>(y));
    m_textNode->moveNode(2.f, 0.f);
    m_gui->addChild(m_boxNode);
    m_boxNode->addChild(m_textNode);

    m_minimumTime = minimumSeconds;
}

void SceneManagerMessage::AddMenuNode(MenuNode* menu) {
    if (!menu) return;
    m_textNode->addChild(menu);
    menu->moveNode(0.f, m_textNode->getBoundingBox().height);
    m_attachedMenu = menu;
}

void SceneManagerMessage::Tick() {
    if (m_attachedMenu) {
        m_attachedMenu->CheckKeyboardInput();
        if (!m_attachedMenu->IsVisible()) m_finished = true;
        return;
    }
    m_elapsed += GameController::getInstance()->GetTickTimeSeconds();
    // The m_finished test keeps a second press in a later tick from running the callback again.
    if (m_elapsed < m_minimumTime || m_finished) return;
    GameController* controller = GameController::getInstance();
    if (controller->IsKeyPressed(Configuration::Cancel, true) || controller->IsKeyPressed(Configuration::Accept, true)) {
        m_finished = true;
        // The callback is copied first, so running it does not depend on m_onAccept staying in
        // place while it runs.
        const std::function<void()> onAccept = m_onAccept;
        if (onAccept) onAccept();
    }
}
