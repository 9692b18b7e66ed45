#pragma once
// One fight of the active heroes (team 0) against a group of enemies (team 1)
// in continuous time: the living combatant with the least time to its turn
// acts next, heroes first on ties. The scene owns its enemies, dead ones too.
// Made without graphics (tests) it keeps the rules but makes no nodes or textures.
#include <SFML/System/Vector2.hpp>
#include <functional>
#include <string>
#include <vector>

#include "battle/BattleEnums.h"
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
    using TargetAction = std::function<void(BattleEnums::Target, Entity*)>;
    // The target kind while no action waits for a target.
    static constexpr int NoTarget = 10;

    SceneManagerBattle();
    explicit SceneManagerBattle(bool withGraphics);
    ~SceneManagerBattle() override;

    bool IsFinished() override;
    SceneManagerType GetType() override { return Battle; }
    void Tick() override;

    // Takes ownership; gives the enemy its node, turn timer and marker.
    void AddEnemy(Entity* enemy);
    std::vector<Entity*>* GetEnemies() override { return &m_enemies; }
    void SetDescription(std::string text) override;
    // Ends the actor's turn: the menu closes, the actor's timer grows.
    void TurnIsFinished() override;
    // Pushes the status screen of the combatant (the analysing effect).
    void ShowStatusOf(Entity* target) override;
    // Takes ownership of an action that waits for its target (replacing one
    // still pending) and highlights the first choice.
    void UseOnTarget(TargetAction* action, BattleEnums::Target kind, Entity* user);
    // Whether the combatant shows the target marker now.
    bool IsEntityTargeted(Entity* entity);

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
    // One press of the target keys for kinds 0 and 1: +1 steps down, -1 up,
    // skipping the dead; gives up after 100 steps on a side nobody lives on.
    void StepTarget(int direction);

    // State for the screens, the rules and the tests.
    Entity* GetActor() const { return m_actor; }
    bool IsTurnFinished() const { return m_turnFinished; }
    Entity* GetHighlighted() const { return m_highlighted; }
    int GetTargetKind() const { return m_targetKind; }
    bool IsWaitingForTarget() const { return m_pendingAction != nullptr; }
    Entity* GetLastEnemyTarget() const { return m_lastEnemyTarget; }
    Entity* GetLastPartyTarget() const { return m_lastPartyTarget; }
    MenuNode* GetMenu() const { return m_menu; }
    TextNode* GetDescriptionNode() const { return m_description; }
    std::string GetDescription() const;
    Node* GetCombatantNode() const { return m_entityNode; }
    Node* GetTurnBar() const { return m_timeBar; }
    const std::vector<TextNode*>& GetHeroMarkers() const { return m_heroMarkers; }
    const std::vector<TextNode*>& GetEnemyMarkers() const { return m_enemyMarkers; }
    const std::vector<EntityNode*>& GetEntityNodes(int team) const;
    bool HasGraphics() const { return m_withGraphics; }
    bool WereRewardsGiven() const { return m_rewardsGiven; }

private:
    void AddMarker(Entity* entity, bool hero);
    void MoveMarker(TextNode* marker, Entity* entity);
    void HandleTargetKeys();
    std::vector<Entity*> ActiveHeroes() const;
    void ClearPendingAction();

    bool m_finished = false;
    Entity* m_lastEnemyTarget = nullptr;
    Entity* m_lastPartyTarget = nullptr;
    DrawableNode* m_background = nullptr;
    Node* m_entityNode = nullptr;
    TextNode* m_description = nullptr;
    Entity* m_actor = nullptr;
    bool m_turnFinished = false;
    bool m_showEnemyHealth = false;
    float m_hpRegain = 0.25f;
    float m_mpRegain = 0.25f;
    Party* m_party = nullptr;
    std::vector<Entity*> m_enemies;
    float m_barHeight = 294.f;
    Node* m_timeBar = nullptr;
    std::vector<TextNode*> m_heroMarkers;
    std::vector<TextNode*> m_enemyMarkers;
    Entity* m_lastActor = nullptr;
    std::vector<std::vector<EntityNode*>> m_entityNodes;
    TargetAction* m_pendingAction = nullptr;
    Entity* m_highlighted = nullptr;
    int m_targetKind = NoTarget;
    unsigned int m_targetIndex = 0;
    std::vector<sf::Vector2<float>> m_slotPositions;
    std::vector<sf::Vector2<float>> m_slotSteps;
    bool m_rewardsGiven = false;
    bool m_lossReported = false;

    bool m_withGraphics = true;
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
