/*
 * Runs the turn order, the choice of targets and the end of one fight. CalculateNext picks the
 * living combatant with the least time, lets that time pass for everybody and starts its turn;
 * TurnIsFinished closes the turn. An action that needs a target goes through UseOnTarget, then
 * StepTarget, then AcceptTarget or CancelTarget, and these share the highlighted combatant, the
 * target kind and the index into the side's list. CheckBattleEnd runs after each tick and decides
 * loss or victory, with the rewards granted once through Finished.
 */
#include "battle/BattleRules.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "battle/Entity.h"
#include "game/GameController.h"
#include "party/Party.h"
#include "party/PartyMember.h"

BattleRules::BattleRules(Party* party) : m_party(party) {}

// Dead enemies stay in the list until this point, so the remembered enemy target never dangles
// during the fight.
BattleRules::~BattleRules() {
    for (Entity* enemy : m_enemies) delete enemy;
    m_enemies.clear();
}

void BattleRules::StartBattle() {
    for (const auto& hero : *m_party->GetAllPartyMembers()) hero->StartBattle();
}

void BattleRules::AddEnemy(Entity* enemy) {
    if (!enemy) return;
    m_enemies.push_back(enemy);
    enemy->StartBattle();
}

// A fresh list on each call, because the party's active group changes when heroes die and reserves
// step in.
std::vector<Entity*> BattleRules::ActiveHeroes() const {
    std::vector<Entity*> heroes;
    for (const auto& hero : *m_party->GetActivePartyMembers()) heroes.push_back(hero.get());
    return heroes;
}

Entity* BattleRules::NextToAct(const std::vector<Entity*>& heroesThenEnemies) {
    Entity* next = nullptr;
    float best = 0.f;
    for (Entity* entity : heroesThenEnemies) {
        if (!entity || entity->IsDead()) continue;
        const float time = entity->GetTimeToNextAttack();
        // The strict less-than keeps the earlier entry on ties, and heroes come first; with times
        // 2.0, 1.5 and 1.5 the second entry is picked.
        if (!next || time < best) {
            next = entity;
            best = time;
        }
    }
    return next;
}

Entity* BattleRules::CalculateNext() {
    m_turnFinished = false;
    std::vector<Entity*> candidates = ActiveHeroes();
    candidates.insert(candidates.end(), m_enemies.begin(), m_enemies.end());
    Entity* next = NextToAct(candidates);
    if (!next) {
        std::cout << "All Entities are dead" << std::endl;
        return nullptr;
    }
    m_actor = next;
    // The actor's time is read before PassTime changes it.
    PassTime(next->GetTimeToNextAttack());
    m_actor->StartTurn();
    return m_actor;
}

void BattleRules::PassTime(float time) {
    for (Entity* hero : ActiveHeroes()) hero->PassTime(time);
    for (Entity* enemy : m_enemies) enemy->PassTime(time);
}

void BattleRules::TurnIsFinished() {
    if (m_actor) m_actor->FinishedTurn();
    m_turnFinished = true;
}

void BattleRules::UseOnTarget(std::unique_ptr<TargetAction> action, BattleEnums::Target kind, Entity* user) {
    m_pendingAction = std::move(action);
    m_targetKind = kind;
    m_highlighted = nullptr;
    m_targetIndex = 0;
    // The one remembered from the last choice of that side while he lives and
    // fights, else the first living one.
    const auto offer = [this](const std::vector<Entity*>& side, Entity* last) {
        const auto at = std::find(side.begin(), side.end(), last);
        // A remembered hero who has left the active group fails the find and falls through to the
        // first living one.
        if (last && !last->IsDead() && at != side.end()) {
            m_highlighted = last;
            m_targetIndex = static_cast<unsigned>(at - side.begin());
            return;
        }
        // When everyone on the side is dead, nothing is highlighted and the index stays 0.
        for (std::size_t i = 0; i < side.size(); ++i) {
            if (side[i]->IsDead()) continue;
            m_highlighted = side[i];
            m_targetIndex = static_cast<unsigned>(i);
            return;
        }
    };
    if (kind == BattleEnums::TargetEnemy)
        offer(m_enemies, m_lastEnemyTarget);
    else if (kind == BattleEnums::TargetFriend)
        offer(ActiveHeroes(), m_lastPartyTarget);
    else if (kind == BattleEnums::TargetSelf)
        m_highlighted = user;
}

void BattleRules::StepTarget(int direction) {
    if (m_targetKind != BattleEnums::TargetFriend && m_targetKind != BattleEnums::TargetEnemy) return;
    const bool enemies = m_targetKind == BattleEnums::TargetEnemy;
    const std::vector<Entity*> list = enemies ? m_enemies : ActiveHeroes();
    const unsigned count = static_cast<unsigned>(list.size());
    if (count == 0) return;
    for (int steps = 1;; ++steps) {
        // With three entries, forward from 2 wraps to 0 and back from 0 wraps to 2; an index left
        // beyond the list after the group shrank also lands inside it.
        if (direction > 0)
            m_targetIndex = m_targetIndex + 1 >= count ? 0 : m_targetIndex + 1;
        else
            m_targetIndex = m_targetIndex == 0 || m_targetIndex > count ? count - 1 : m_targetIndex - 1;
        m_highlighted = list[m_targetIndex];
        // The loop stops at the first living entry or after 101 steps; with nobody alive, the
        // highlight rests on a dead entry and a single message is printed at step 100.
        if (!m_highlighted->IsDead() || steps == 101) break;
        if (steps == 100) {
            if (enemies)
                std::cout << "Missing Enemy to target" << std::endl;
            else if (direction > 0)
                std::cout << "Missing Party member to target" << std::endl;
            else
                std::cout << "Missing Party Member to target" << std::endl;
        }
    }
}

void BattleRules::AcceptTarget() {
    if (!m_pendingAction) return;
    // The choice is recorded even if it is dead or null, because UseOnTarget checks liveness
    // before it offers the choice again.
    if (m_targetKind == BattleEnums::TargetFriend) m_lastPartyTarget = m_highlighted;
    if (m_targetKind == BattleEnums::TargetEnemy) m_lastEnemyTarget = m_highlighted;
    const auto kind = static_cast<BattleEnums::Target>(m_targetKind);
    const bool chosen =
        kind == BattleEnums::TargetFriend || kind == BattleEnums::TargetEnemy || kind == BattleEnums::TargetSelf;
    Entity* target = chosen ? m_highlighted : nullptr;
    // Held here while it runs; an action that installs another one keeps it.
    const std::unique_ptr<TargetAction> action = std::move(m_pendingAction);
    (*action)(kind, target);
    // The highlight and the kind are reset only when the action left nothing pending; a newly
    // installed action keeps its own.
    if (!m_pendingAction) ClearPendingAction();
}

void BattleRules::CancelTarget() { ClearPendingAction(); }

void BattleRules::ClearPendingAction() {
    m_pendingAction.reset();
    m_highlighted = nullptr;
    m_targetKind = NoTarget;
}

bool BattleRules::IsMarkedByTarget(Entity* entity) const {
    if (!entity) return false;
    if (entity == m_highlighted) return true;
    switch (m_targetKind) {
        case BattleEnums::TargetAll:
            return true;
        case BattleEnums::TargetAllFriends:
        case BattleEnums::TargetRandomFriend: {
            const std::vector<Entity*> heroes = ActiveHeroes();
            return std::find(heroes.begin(), heroes.end(), entity) != heroes.end();
        }
        case BattleEnums::TargetAllEnemies:
        case BattleEnums::TargetRandomEnemy:
            return std::find(m_enemies.begin(), m_enemies.end(), entity) != m_enemies.end();
        default:
            return false;
    }
}

void BattleRules::CheckBattleEnd(const std::function<void()>& heroesChanged) {
    const bool changed = m_party->UpdateActiveParty();
    // Runs only when the group changed and still has heroes; an empty group goes straight to game
    // over below.
    if (changed && !m_party->GetActivePartyMembers()->empty() && heroesChanged) heroesChanged();

    bool heroAlive = false;
    for (const auto& hero : *m_party->GetActivePartyMembers())
        if (!hero->IsDead()) heroAlive = true;
    if (!heroAlive) {
        // Once: the lost battle stays on screen while its last animations play.
        if (!m_lossReported) {
            m_lossReported = true;
            std::cout << "Game Over!" << std::endl;
            GameController::getInstance()->GameOverCheck();
        }
        m_finished = true;
        return;
    }
    // This is reached only while a hero lives, so a loss is never also counted as a victory.
    const bool enemyAlive = std::any_of(m_enemies.begin(), m_enemies.end(), [](Entity* e) { return !e->IsDead(); });
    if (!enemyAlive) {
        Finished();
        m_finished = true;
    } else {
        m_finished = false;
    }
}

void BattleRules::Finished() {
    if (m_rewardsGiven) return;
    m_rewardsGiven = true;
    // Every enemy's experience is summed and the full sum goes to each member, reserves included;
    // it is not shared out.
    int sum = 0;
    for (Entity* enemy : m_enemies) sum += enemy->GetExpToGive();
    // A copy: level-up messages change the scene stack, not the party, but
    // nothing here relies on that.
    const Party::MemberList members = *m_party->GetAllPartyMembers();
    for (const auto& hero : members) hero->AddExp(sum);
    const Party::MemberList active = *m_party->GetActivePartyMembers();
    for (const auto& hero : active) {
        hero->BattleFinished();
        // Read after the experience: a hero who levelled up regains a
        // quarter of the new maximum.
        hero->Heal(static_cast<int>(static_cast<float>(hero->GetAttribute(BattleEnums::MaxHp)) * m_hpRegain));
        // Mana works the same way: a quarter of MaxMp at the default rate, so 40 for a MaxMp of
        // 160, with the product truncated.
        hero->RestoreMana(static_cast<int>(static_cast<float>(hero->GetAttribute(BattleEnums::MaxMp)) * m_mpRegain));
    }
}
