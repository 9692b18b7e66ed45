#pragma once
// The menu that cancel opens over a walkable map: the party's money (read
// once, when it opens) and the equipment, status, options and save entries.
// Transparent, so the map stays visible; the screens it opens go on top of it.
#include "scenes/SceneManager.h"

class DrawableNode;
class TextNode;

class SceneManagerGameMenu : public SceneManager {
public:
    SceneManagerGameMenu();
    ~SceneManagerGameMenu() override = default;

    // The menu's keys, then cancel closes it.
    void Tick() override;
    // Quits down to the main menu at the end of this frame.
    virtual void Quit();

    bool IsFinished() override { return m_finished; }
    bool IsTransparent() override { return true; }
    bool PausesSceneManagerBelow() override { return true; }
    SceneManagerType GetType() override { return Menu; }

    // Saved as the scene part alone; loading builds the menu with the loaded
    // party's money.
    void save(cereal::PortableBinaryOutputArchive& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

    MenuNode* GetMenu() const { return m_menu; }
    TextNode* GetMoneyText() const { return m_moneyText; }
    DrawableNode* GetMoneyBox() const { return m_moneyBox; }
    DrawableNode* GetBackground() const { return m_background; }

private:
    bool m_finished = false;
    DrawableNode* m_background = nullptr;
    DrawableNode* m_moneyBox = nullptr;
    TextNode* m_moneyText = nullptr;
};

// Callbacks of the game menu's entries (the equipment entry is
// MenuFunctions::OpenEquipment, shared with the battle menu).
namespace MenuFunctions {
// The status screen of the whole party, out of battle.
void OpenStatus();
// Writes the save game, then confirms it; closing the message quits down to
// the main menu.
void Save(SceneManagerGameMenu* scene);
void Quit(SceneManagerGameMenu* scene);
}  // namespace MenuFunctions
