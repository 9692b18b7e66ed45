#pragma once
// The one way tests empty the game's controller between cases: the controller
// is a process-wide singleton, so whatever a case leaves on it the next one
// finds. A test that needs all of it as a start of the program has it (a
// pending game over, quit or progress notice too) calls its
// ResetToProgramStart().
#include "game/GameController.h"
#include "party/Party.h"
#include "tests/PlainScene.h"

namespace test {

// Closes every scene, top first, the way the game leaves them.
inline void CloseAllScenes(GameController* controller) {
    while (controller->GetSceneCount() > 0) controller->CloseActiveSceneManger();
}

// No scene and an empty party.
inline void ClearScenesAndParty(GameController* controller) {
    CloseAllScenes(controller);
    controller->setParty(Party());
}

// An empty party over a plain main menu, and a plain scene for a lost game,
// so that battles can end either way with nothing drawn.
inline void StartAtPlainMainMenu(GameController* controller) {
    ClearScenesAndParty(controller);
    controller->SetGameOverSceneFactory([] { return new PlainScene(SceneManager::Other); });
    controller->LoadSceneManager(new PlainScene(SceneManager::MainMenu));
}

}  // namespace test
