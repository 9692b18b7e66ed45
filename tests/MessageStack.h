#pragma once
// The texts of the message boxes on the game controller's scene stack, from
// the bottom up: where level-up and learned-skill messages landed.
#include <sstream>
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

// A scene's text when it is a message box, on one line (wrapping breaks lines
// after their spaces); empty for any other scene.
inline std::string MessageText(SceneManager* scene) {
    auto* message = dynamic_cast<SceneManagerMessage*>(scene);
    if (!message) return "";
    std::istringstream words(message->GetTextNode()->GetText());
    std::string text, word;
    while (words >> word) text += (text.empty() ? "" : " ") + word;
    return text;
}

}  // namespace test
