#pragma once
// One combatant at a time over the scene below: name, class, level and
// experience of a hero, the bars, the seven values, the battle picture, the
// usable skills and the passive effects. Out of battle it browses all heroes;
// opened from a battle (which stays below it and outlives it) the active
// heroes and then the battle's enemies. An enemy not yet analysed shows "???"
// and nothing else. The hero list is the party's live list, so every step
// re-reads its length.
#include <SFML/Graphics/RectangleShape.hpp>
#include <memory>
#include <string>
#include <vector>

#include "scenes/AttributeNodesDisplay.h"
#include "scenes/SceneManager.h"

class AnimatedNode;
class DrawableNode;
class Entity;
class EntityBarsNode;
class PartyMember;
class SceneManagerBattle;
class TextNode;

class SceneManagerStatus : public AttributeNodesDisplay, public SceneManager {
public:
    // Opens on the combatant, or on the first hero for null or one found
    // in neither list.
    SceneManagerStatus(SceneManagerBattle* battle, Entity* combatant);
    ~SceneManagerStatus() override = default;

    void Tick() override;
    bool IsFinished() override { return m_finished; }
    bool IsTransparent() override { return true; }
    bool PausesSceneManagerBelow() override { return true; }
    SceneManagerType GetType() override { return Menu; }

    virtual void ShowForEntity(Entity* entity);
    virtual void ShowForPartyMember(PartyMember* hero);
    // Out of battle they stop at the ends; in battle they wrap through
    // heroes and enemies.
    void MoveUp();
    void MoveDown();
    void SelectSkills();
    void DeselectSkills();
    void DeselectPassiveEffects();
    void SetDescription(std::string text);
    // Reorders the shown hero's skills; the positions count the skills the
    // list shows.
    void MoveSkillPosition(int from, int to);

    int GetIndex() const { return m_index; }
    Entity* GetShown() const { return m_shown; }
    bool IsShowingHero() const { return m_showingHero; }
    bool AreSkillsSelected() const { return m_skillsSelected; }
    bool ArePassivesSelected() const { return m_passivesSelected; }
    TextNode* GetNameText() const { return m_nameText; }
    TextNode* GetLevelText() const { return m_levelText; }
    TextNode* GetClassText() const { return m_classText; }
    TextNode* GetDescriptionText() const { return m_descriptionText; }
    sf::RectangleShape* GetExpFill() const { return m_expFill; }
    EntityBarsNode* GetBars() const { return m_bars; }
    AnimatedNode* GetPicture() const { return m_picture; }
    MenuNode* GetSkillsMenu() const { return m_skillsMenu; }
    MenuNode* GetPassivesMenu() const { return m_passivesMenu; }
    // The experience bar and its tag: shown for heroes only.
    bool IsExperienceShown() const;

private:
    int HeroCount() const;
    int Total() const;
    // Shows the combatant at that place of the browse order.
    void ShowIndex(int index);
    MenuNode* MakeList(float x);
    void ShowExperience(bool shown);

    SceneManagerBattle* m_battle = nullptr;
    bool m_showingHero = false;
    int m_index = 0;
    PartyMember* m_shownHero = nullptr;
    Entity* m_shown = nullptr;
    std::vector<std::shared_ptr<PartyMember>>* m_heroes = nullptr;
    bool m_finished = false;
    TextNode* m_nameText = nullptr;
    TextNode* m_levelText = nullptr;
    TextNode* m_classText = nullptr;
    TextNode* m_descriptionText = nullptr;
    float m_barWidth = 100.f;
    float m_barHeight = 15.f;
    sf::RectangleShape* m_expFill = nullptr;
    DrawableNode* m_expFrame = nullptr;
    DrawableNode* m_expCover = nullptr;
    EntityBarsNode* m_bars = nullptr;
    AnimatedNode* m_picture = nullptr;
    MenuNode* m_skillsMenu = nullptr;
    bool m_skillsSelected = false;
    MenuNode* m_passivesMenu = nullptr;
    bool m_passivesSelected = false;
    DrawableNode* m_background = nullptr;
};

// Callbacks of the status screen's lists.
namespace MenuFunctions {
void SetDescription(SceneManagerStatus* scene, std::string text);
void DeselectSkills(SceneManagerStatus* scene);
void DeselectPassiveEffects(SceneManagerStatus* scene);
void MoveSkill(SceneManagerStatus* scene, int from, int to);
}  // namespace MenuFunctions
