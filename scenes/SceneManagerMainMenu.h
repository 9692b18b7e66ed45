#pragma once
// The first scene and the bottom of every game's stack: four options on the
// centred menu picture (continue, new game, options, quit). It never
// finishes. Continue is enabled only while the save file can be opened,
// tested again at every tick in which the menu is on top: a save may come or
// go while it waits (a game over removes one, a player puts one back).
#include "scenes/SceneManager.h"

class DrawableNode;

class SceneManagerMainMenu : public SceneManager {
public:
    SceneManagerMainMenu();
    ~SceneManagerMainMenu() override = default;

    // Whether Continue is offered, then the menu's keys.
    void Tick() override;
    // Starts a new run with an empty party and shows the hero choice, with a
    // box over it when the lasting progress still could not be read.
    virtual void ChooseHero();
    // Closes the window; the main loop then ends.
    virtual void Quit();

    bool IsFinished() override { return false; }
    SceneManagerType GetType() override { return MainMenu; }

    // Saved as the scene part alone; loading builds the menu afresh.
    void save(cereal::PortableBinaryOutputArchive& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

    MenuNode* GetMenu() const { return m_menu; }
    DrawableNode* GetBackground() const { return m_background; }

private:
    DrawableNode* m_background = nullptr;
};

// Callbacks of the main menu's options, bound with std::bind.
namespace MenuFunctions {
// Loads the save game. A file that cannot be loaded changes nothing in the
// game, and a message box says why: a damaged file is moved aside to
// "<path>.bad", so Continue is no longer offered for it (where it cannot be
// moved, the message says that Continue stays offered); one the system
// could not read this time stays offered; one gone since the menu's look is
// told as gone. A journey continued with a progress file that could not be
// read is told so before it goes on.
void Load(SceneManagerMainMenu* scene);
void StartDungeon(SceneManagerMainMenu* scene);
// Shows the options screen.
void Options();
void Quit(SceneManagerMainMenu* scene);
}  // namespace MenuFunctions
