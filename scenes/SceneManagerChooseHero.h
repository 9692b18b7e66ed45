#pragma once
// The screen on which a new run begins: the seven classes side by side (a
// lock over those the lasting progress has not unlocked), a marker above the
// selected one, its name and its description. Accepting an unlocked class
// makes the starting party, its money and equipment, and puts a new village
// directly below this screen; cancel goes back to the main menu. The nodes
// belong to the screen tree; the screen is never saved.
#include <map>
#include <vector>

#include "party/CharacterClass.h"
#include "scenes/SceneManager.h"

class Node;
class TextNode;

class SceneManagerChooseHero : public SceneManager {
public:
    static constexpr int ClassCount = 7;

    SceneManagerChooseHero();
    ~SceneManagerChooseHero() override = default;

    // Accept on an unlocked class starts the run; else right, left, cancel.
    void Tick() override;
    // Select the next or previous class, wrapping round, and show it.
    void ChooseNext();
    void ChoosePrev();
    // Name (or the locked text), description, marker and name position of
    // the selected class.
    void ShowForCharacterClass();
    // The first hero of the selected class, the rest of the starting party,
    // its money and equipment, and the village below this screen.
    void StartDungeon();

    bool IsFinished() override { return m_finished; }
    bool IsTransparent() override { return false; }
    bool PausesSceneManagerBelow() override { return true; }

    int GetSelected() const { return m_selected; }
    bool IsUnlocked(int characterClass) const;
    const std::vector<Node*>& GetPortraits() const { return m_portraits; }
    TextNode* GetNameText() const { return m_nameText; }
    TextNode* GetDescriptionText() const { return m_descriptionText; }
    Node* GetMarker() const { return m_marker; }

private:
    std::vector<Node*> m_portraits;
    std::map<CharacterClass::CharacterClassEnum, bool> m_unlocked;
    TextNode* m_nameText = nullptr;
    TextNode* m_descriptionText = nullptr;
    Node* m_marker = nullptr;
    int m_selected = 0;
    bool m_finished = false;
};
