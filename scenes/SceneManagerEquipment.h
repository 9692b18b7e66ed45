#pragma once
// The screen on which the heroes change their equipment: every hero with the
// seven values (one attribute slot per member row), the party's pieces for
// position 0 tried on as the highlight moves, with green and red against the
// values before, and a panel with the skills the highlighted piece teaches.
// The screen remembers the heroes it prepared and settles each of them when a
// piece is kept and when the screen goes, so nothing tried on is left behind.
#include <SFML/Graphics/RectangleShape.hpp>
#include <map>
#include <memory>
#include <vector>

#include "battle/BattleEnums.h"
#include "party/Equipment.h"
#include "presentation/MenuNodeItems.h"
#include "scenes/AttributeNodesDisplay.h"
#include "scenes/SceneManager.h"

class DrawableNode;
class PartyMember;
class Skill;
class TextNode;

class SceneManagerEquipment : public AttributeNodesDisplay, public SceneManager {
public:
    // A value above and below the one before trying a piece on: a green and
    // a red dark enough to read on the parchment of the screen's picture.
    inline static const sf::Color BetterColor{0, 90, 0};
    inline static const sf::Color WorseColor{160, 0, 0};

    SceneManagerEquipment();
    ~SceneManagerEquipment() override;

    // The skills menu while the panel is selected, else the members menu
    // (and its open equipment list); then an untaken cancel closes the screen.
    void Tick() override;
    bool IsFinished() override { return m_finished; }
    // Chooses the hero and opens the list of pieces for position 0.
    virtual void SelectMember(PartyMember* hero);
    // Puts the piece on the chosen hero at once (taking it off whoever wears
    // it); none empties the position.
    virtual void SelectEquipment(std::shared_ptr<Equipment> piece);
    // Keeps the piece and closes the list; every hero is settled.
    virtual void Equip(std::shared_ptr<Equipment> piece);
    // Moves the keys to the skill panel (true) or back; nothing while no
    // piece is shown.
    virtual void SelectEquipmentSkills(bool selected);
    virtual void SelectSkill(Skill* skill);
    // Reorders the party's item stacks after the list moved row from to row to.
    virtual void MoveItemPosition(int from, int to);
    bool IsTransparent() override { return true; }
    bool PausesSceneManagerBelow() override { return true; }

    void SetEquipmentSkillMenu(std::shared_ptr<Equipment> piece);
    void UpdateMemberStats(bool onlyChosen);
    void ReSelectEquipment();
    void RemoveEquipmentSkillMenu();
    // Every listed piece worn by a hero other than the chosen one carries
    // that hero's initial.
    void UpdateWearerMarks();

    MenuNode* GetMembersMenu() const { return m_membersMenu; }
    MenuNodeItems<std::shared_ptr<Equipment>>* GetEquipmentMenu() const { return m_equipmentMenu; }
    MenuNodeItems<Skill*>* GetSkillsMenu() const { return m_skillsMenu; }
    Node* GetSkillPanel() const { return m_skillPanel; }
    sf::RectangleShape* GetLearnedRect() const { return m_learnedRect; }
    sf::RectangleShape* GetProgressRect() const { return m_progressRect; }
    DrawableNode* GetProgressNode() const { return m_progressNode; }
    TextNode* GetDescription() const { return m_description; }
    bool IsSkillPanelSelected() const { return m_skillPanelSelected; }
    std::shared_ptr<PartyMember> GetChosenHero() const { return m_chosen; }

private:
    MenuNode* m_membersMenu = nullptr;
    Node* m_skillPanel = nullptr;
    MenuNodeItems<std::shared_ptr<Equipment>>* m_equipmentMenu = nullptr;
    MenuNodeItems<Skill*>* m_skillsMenu = nullptr;
    sf::RectangleShape* m_learnedRect = nullptr;
    sf::RectangleShape* m_progressRect = nullptr;
    DrawableNode* m_progressNode = nullptr;
    bool m_skillPanelSelected = false;
    Equipment::EquipmentPosition m_position = Equipment::Position0;
    bool m_finished = false;
    TextNode* m_description = nullptr;
    std::shared_ptr<Equipment> m_shownPiece;
    int m_shownMembers = 3;
    std::shared_ptr<PartyMember> m_chosen;
    std::map<BattleEnums::Attribute, int> m_attributesBefore;
    DrawableNode* m_background = nullptr;
    // The heroes listed, in member order: the ones prepared for equipping.
    std::vector<std::shared_ptr<PartyMember>> m_members;
};

// Callbacks of the equipment screen's menus; each forwards to the screen.
namespace MenuFunctions {
// Pushes a new equipment screen (the game menu's and the battle menu's entry).
void OpenEquipment();
void SelectMember(SceneManagerEquipment* scene, PartyMember* hero);
void SelectEquipment(SceneManagerEquipment* scene, std::shared_ptr<Equipment> piece);
void Equip(SceneManagerEquipment* scene, std::shared_ptr<Equipment> piece);
void SelectEquipmentSkills(SceneManagerEquipment* scene, std::shared_ptr<Equipment> piece);
void DeselectEquipmentSkills(SceneManagerEquipment* scene);
void SelectSkill(SceneManagerEquipment* scene, Skill* skill);
void MoveEquipment(SceneManagerEquipment* scene, int from, int to);
}  // namespace MenuFunctions
