#pragma once
// The texts of the message boxes on the game controller's scene stack, from
// the bottom up: where level-up and learned-skill messages landed.
#include <string>
#include <vector>

#include "game/GameController.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerMessage.h"

namespace test {

inline std::vector<std::string> MessageTexts() {
    GameController* controller = GameController::getInstance();
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < controller->GetSceneCount(); ++i)
        if (auto* m = dynamic_cast<SceneManagerMessage*>(controller->GetSceneAt(i)))
            texts.push_back(m->GetTextNode()->GetText());
    return texts;
}

}  // namespace test
