#pragma once
// The base of every screen on the game controller's scene stack. A scene owns
// a world tree (drawn through a camera view centred on m_cameraX/Y, floored to
// whole pixels), a screen tree (drawn with the window's default view), its
// menu, the party bars, the animation node and the running animations. Only
// the top scene advances; the controller never destroys a scene during its
// own NextTick.
#include <SFML/Graphics/RenderTarget.hpp>
#include <cstdint>
#include <optional>
#include <vector>

namespace cereal {
class PortableBinaryOutputArchive;
}  // namespace cereal
namespace SaveArchive {
class Input;
}  // namespace SaveArchive

#include "presentation/TextureList.h"

class DrawableNode;
class Node;
class MenuNode;
class Animation;

class SceneManager {
public:
    enum SceneManagerType { Battle = 0, MainMenu = 1, Village = 2, Menu = 3, Other = 4 };

    SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    virtual ~SceneManager();

    // Advances both trees and the running animations by the frame time,
    // deletes finished animations, then runs Tick.
    virtual void NextTick();
    virtual void Draw();
    virtual bool IsFinished() { return false; }
    virtual void AddSubMenu(MenuNode* menu);
    virtual bool IsTransparent() { return false; }
    virtual bool PausesSceneManagerBelow() { return true; }
    virtual SceneManagerType GetType() { return Other; }
    virtual void Tick() = 0;
    // A scene that waits in a queue of scenes like it (the messages of one
    // battle's level-ups): of the scenes in view that answer true, only the
    // topmost is drawn, and the ones below show one by one as it closes.
    virtual bool IsDrawnOnlyWhileTopmostOfItsKind() { return false; }
    // The level within its dungeon, for a dungeon level; none for any other
    // scene.
    virtual std::optional<int> GetDungeonLevel() { return std::nullopt; }

    // The saved part every scene record starts with: no fields, only the
    // class version.
    void save(cereal::PortableBinaryOutputArchive& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

    Node* GetAnimationNode() { return m_animationNode; }
    // Takes ownership; a null animation is dropped with a line on stdout.
    void AddAnimation(Animation* animation);
    bool HasRunningAnimations() const { return !m_animations.empty(); }
    // Fills the member bars with one bar node per active party slot, along
    // the bottom of the window. Call it once.
    void SetMemberStats();
    Node* GetMemberStats() const { return m_memberStats; }
    void DrawScene();
    void DrawGui();

protected:
    // A picture of the catalogue centred on the window (each half truncated
    // to whole pixels), its size as bounding box, added to the screen root.
    DrawableNode* AddCenteredPicture(TextureList::TextureFiles texture);
    // The look of a menu drawn over the menu picture: black text on the
    // picture itself, the picture's highlight behind the selected row.
    static void SetPictureMenuLook(MenuNode* menu, int fontSize, int spacing);

    Node* m_mainNode = nullptr;  // world root, null when the scene has no world
    Node* m_animationNode = nullptr;
    Node* m_gui = nullptr;  // screen root
    MenuNode* m_menu = nullptr;
    Node* m_memberStats = nullptr;
    sf::RenderTarget* m_renderTarget = nullptr;
    float m_cameraX = 0.f;
    float m_cameraY = 0.f;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    std::vector<Animation*> m_animations;
};
