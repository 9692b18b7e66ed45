#pragma once
// A modal box with an already localized text in the middle of the window,
// drawn over the scene below. It closes on cancel or accept once it has been
// shown for its minimum time and then runs its on-accept function; a menu
// attached under the text takes the keys instead, and the box closes when
// that menu hides itself (without the on-accept function).
#include <functional>
#include <string>

#include "scenes/SceneManager.h"

class DrawableNode;
class MenuNode;
class TextNode;
namespace sf {
class RectangleShape;
}

class SceneManagerMessage : public SceneManager {
public:
    SceneManagerMessage(std::string text, float minimumSeconds);
    ~SceneManagerMessage() override = default;

    // Replaces the function run when the player closes the box with a key.
    void OnAccept(std::function<void()> function) { m_onAccept = std::move(function); }
    // Takes ownership of the menu and shows it right under the text.
    void AddMenuNode(MenuNode* menu);

    void Tick() override;
    bool IsFinished() override { return m_finished; }
    bool IsTransparent() override { return true; }
    bool PausesSceneManagerBelow() override { return true; }
    SceneManagerType GetType() override { return Other; }
    bool IsDrawnOnlyWhileTopmostOfItsKind() override { return true; }

    TextNode* GetTextNode() const { return m_textNode; }
    DrawableNode* GetBoxNode() const { return m_boxNode; }
    sf::RectangleShape* GetBoxShape() const { return m_boxShape; }

private:
    TextNode* m_textNode = nullptr;
    sf::RectangleShape* m_boxShape = nullptr;
    DrawableNode* m_boxNode = nullptr;
    MenuNode* m_attachedMenu = nullptr;
    float m_elapsed = 0.f;
    float m_minimumTime = 0.f;
    std::function<void()> m_onAccept;
    bool m_finished = false;
};
