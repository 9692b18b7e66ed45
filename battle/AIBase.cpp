/*
 * Collects the living combatants that pass the team filter, taking the battle's enemies first and
 * then the party's active heroes, and returns one of them from a single draw of the C generator.
 */
#include "battle/AIBase.h"

#include <string>
#include <vector>

#include "battle/Entity.h"
#include "battle/IBattleScene.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "game/GameController.h"
#include "party/Party.h"
#include "party/PartyMember.h"

Entity* AIBase::GetRandomEntity(int team, bool otherTeam) {
    GameController* controller = GameController::getInstance();
    std::vector<Entity*> candidates;
    // (team differs) == otherTeam: with otherTeam true only other teams pass, with false only
    // `team` itself.
    const auto counts = [&](Entity* entity) {
        return entity && !entity->IsDead() && ((entity->GetTeamId() != team) == otherTeam);
    };
    // When the active scene gives no battle, only the party's heroes are candidates.
    if (IBattleScene* battle = BattleSceneOf(controller->GetActiveSceneManager())) {
        for (Entity* enemy : *battle->GetEnemies())
            if (counts(enemy)) candidates.push_back(enemy);
    }
    for (const auto& hero : *controller->getParty()->GetActivePartyMembers())
        if (counts(hero.get())) candidates.push_back(hero.get());

    // No draw for an empty choice: there is nothing to take a remainder by.
    if (candidates.empty())
        throw InvalidArgumentException(std::string("No Entity found ") + (otherTeam ? "without" : "with") +
                                       " TeamId: " + std::to_string(team));
    // Example: with three candidates, a draw of 7 gives index 1.
    const int n = CRandom::Rand() % static_cast<int>(candidates.size());
    return candidates[static_cast<std::size_t>(n)];
}
