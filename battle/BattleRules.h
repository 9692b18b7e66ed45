#pragma once
// The rules of one fight of the party's active heroes (team 0) against a
// group of enemies (team 1), apart from anything shown: in continuous time
// the living combatant with the least time to its turn acts next, heroes
// first on ties; actions that wait for a target and the stepping through
// targets; the end after a victory or when no active hero lives, and the
// rewards of a victory. Owns its enemies, dead ones too. The battle scene
// holds one and draws what it decides.
#include <functional>
#include <memory>
#include <vector>

#include "battle/BattleEnums.h"

class Entity;
class Party;

class BattleRules {
public:
    using TargetAction = std::function<void(BattleEnums::Target, Entity*)>;
    // The target kind while no action waits for a target.
    static constexpr int NoTarget = 10;

    explicit BattleRules(Party* party);
    ~BattleRules();
    BattleRules(const BattleRules&) = delete;
    BattleRules& operator=(const BattleRules&) = delete;

    // Draws a turn timer for every hero of the party, reserves too: a reserve
    // who steps in uses the timer drawn here.
    void StartBattle();
    // Takes ownership and draws the enemy's turn timer.
    void AddEnemy(Entity* enemy);
    std::vector<Entity*>* GetEnemies() { return &m_enemies; }
    const std::vector<Entity*>& Enemies() const { return m_enemies; }
    std::vector<Entity*> ActiveHeroes() const;

    // Among combatants listed heroes first, then enemies: the living one with
    // the least time to its turn, the earlier one on ties; null when none lives.
    static Entity* NextToAct(const std::vector<Entity*>& heroesThenEnemies);
    // Chooses the next actor, lets the time to its turn pass for everybody
    // and starts its turn. Null (and a line on standard output) when nobody
    // lives; nothing else changes then.
    Entity* CalculateNext();
    // Every active hero, then every enemy, dead ones included.
    void PassTime(float time);
    // Ends the actor's turn: its timer grows, its effects run their turn.
    void TurnIsFinished();

    // Installs an action that waits for its target (replacing one still
    // pending) and highlights the first choice.
    void UseOnTarget(std::unique_ptr<TargetAction> action, BattleEnums::Target kind, Entity* user);
    // For kinds 0 and 1 (nothing for the others): +1 steps down, -1 up,
    // skipping the dead; gives up after 100 steps on a side nobody lives on.
    void StepTarget(int direction);
    // Runs the pending action on the highlighted target (none for the kinds
    // that hit a side or everybody) and remembers the target of its side.
    void AcceptTarget();
    void CancelTarget();
    // Whether the combatant is marked by the pending action: the highlighted
    // one, or the whole side (or everybody) for the kinds without a choice.
    bool IsMarkedByTarget(Entity* entity) const;

    // The end after every tick: heroes who died leave the active group and
    // reserves step in; no living active hero means game over (reported to
    // the controller once), no living enemy a victory with its rewards.
    // heroesChanged runs first when the active group changed and still has
    // heroes, so that what shows them follows before the end is judged.
    void CheckBattleEnd(const std::function<void()>& heroesChanged = {});
    // The rewards of a victory, granted once.
    void Finished();
    bool IsFinished() const { return m_finished; }

    Entity* GetActor() const { return m_actor; }
    bool IsTurnFinished() const { return m_turnFinished; }
    Entity* GetHighlighted() const { return m_highlighted; }
    int GetTargetKind() const { return m_targetKind; }
    bool IsWaitingForTarget() const { return m_pendingAction != nullptr; }
    Entity* GetLastEnemyTarget() const { return m_lastEnemyTarget; }
    Entity* GetLastPartyTarget() const { return m_lastPartyTarget; }

private:
    void ClearPendingAction();

    Party* m_party;
    std::vector<Entity*> m_enemies;
    Entity* m_actor = nullptr;
    bool m_turnFinished = false;
    bool m_finished = false;
    bool m_rewardsGiven = false;
    bool m_lossReported = false;
    float m_hpRegain = 0.25f;
    float m_mpRegain = 0.25f;
    Entity* m_lastEnemyTarget = nullptr;
    Entity* m_lastPartyTarget = nullptr;
    std::unique_ptr<TargetAction> m_pendingAction;
    Entity* m_highlighted = nullptr;
    int m_targetKind = NoTarget;
    unsigned int m_targetIndex = 0;
};
