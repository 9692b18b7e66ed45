#pragma once
// One fight of the active heroes against a group of enemies on screen: the
// combatants in their slots, the turn bar, the battle menu and the
// description line. The rules of the fight (the next actor, targets, the end
// and its rewards) are its BattleRules; the scene reads keys for them and
// shows what they decide.
#include <SFML/System/Vector2.hpp>
#include <functional>
#include <string>
#include <vector>

#include "battle/BattleEnums.h"
#include "battle/BattleRules.h"
#include "battle/IBattleScene.h"
#include "scenes/SceneManager.h"

class DrawableNode;
class Entity;
class EntityNode;
class Party;
class Skill;
class TextNode;

class SceneManagerBattle : public SceneManager, public IBattleScene {
public:
    using TargetAction = BattleRules::TargetAction;
    // The target kind while no action waits for a target.
    static constexpr int NoTarget = BattleRules::NoTarget;

    SceneManagerBattle();
    ~SceneManagerBattle() override;

    bool IsFinished() override;
    SceneManagerType GetType() override { return Battle; }
    void Tick() override;

    // Takes ownership; gives the enemy its node, turn timer and marker.
    void AddEnemy(Entity* enemy);
    std::vector<Entity*>* GetEnemies() override { return m_rules.GetEnemies(); }
    void SetDescription(std::string text) override;
    // Ends the actor's turn: the menu closes, the actor's timer grows.
    void TurnIsFinished() override;
    // Pushes the status screen of the combatant (the analysing effect).
    void ShowStatusOf(Entity* target) override;
    // Takes ownership of an action that waits for its target (replacing one
    // still pending) and highlights the first choice.
    void UseOnTarget(TargetAction* action, BattleEnums::Target kind, Entity* user);
    // Whether the combatant shows the target marker now.
    bool IsEntityTargeted(Entity* entity) override;

    void CalculateNext();
    void PassTime(float time);
    void CheckBattleEnd();
    void UpdatePlayerSprites();
    // The rewards of a victory, granted once.
    void Finished();
    void ShowMenuForNext();
    void AddSpriteForEntity(Entity* entity, bool showHpBar);
    // Reorders the actor's skills after the skill list moved row from to row to.
    void MoveSkillPosition(int from, int to);

    // State for the screens and the tests.
    const BattleRules& GetRules() const { return m_rules; }
    Entity* GetActor() const { return m_rules.GetActor(); }
    bool IsTurnFinished() const { return m_rules.IsTurnFinished(); }
    Entity* GetHighlighted() const { return m_rules.GetHighlighted(); }
    bool IsWaitingForTarget() const { return m_rules.IsWaitingForTarget(); }
    MenuNode* GetMenu() const { return m_menu; }
    std::string GetDescription() const;
    Node* GetTurnBar() const { return m_timeBar; }
    const std::vector<TextNode*>& GetHeroMarkers() const { return m_heroMarkers; }
    const std::vector<TextNode*>& GetEnemyMarkers() const { return m_enemyMarkers; }
    const std::vector<EntityNode*>& GetEntityNodes(int team) const;

private:
    void AddMarker(Entity* entity, bool hero);
    void MoveMarker(TextNode* marker, Entity* entity);
    // Every marker to its combatant's time, after time has passed.
    void MoveMarkers();
    void HandleTargetKeys();

    BattleRules m_rules;
    DrawableNode* m_background = nullptr;
    Node* m_entityNode = nullptr;
    TextNode* m_description = nullptr;
    bool m_showEnemyHealth = false;
    Party* m_party = nullptr;
    float m_barHeight = 294.f;
    Node* m_timeBar = nullptr;
    std::vector<TextNode*> m_heroMarkers;
    std::vector<TextNode*> m_enemyMarkers;
    Entity* m_lastActor = nullptr;
    std::vector<std::vector<EntityNode*>> m_entityNodes;
    std::vector<sf::Vector2<float>> m_slotPositions;
    std::vector<sf::Vector2<float>> m_slotSteps;

    // A turn that ends while the menu handles its keys clears the menu only
    // once that handling has returned.
    bool m_inMenuInput = false;
    bool m_menuResetPending = false;
};

// The battle menu's callbacks, bound to their arguments.
namespace BattleFunctions {
void Attack(SceneManagerBattle* battle, Entity* attacker);
void AttackOnTarget(SceneManagerBattle* battle, BattleEnums::Target kind, Entity* target, Entity* attacker);
void UseSkill(SceneManagerBattle* battle, Entity* user, Skill* skill);
void UseSkillOnTarget(SceneManagerBattle* battle, BattleEnums::Target kind, Entity* target, Entity* user, Skill* skill);
// The status screen of this battle's heroes and enemies.
void OpenStatus(SceneManagerBattle* battle);
void SkillList(SceneManagerBattle* battle, Entity* entity);
void SetSkillDescription(SceneManagerBattle* battle, Skill* skill);
void SetDescription(SceneManagerBattle* battle, std::string text);
void MoveSkill(SceneManagerBattle* battle, int from, int to);
}  // namespace BattleFunctions
