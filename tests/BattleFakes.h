#pragma once
// A behaviour for enemies of the battle tests: the basic attack on the first
// living active hero, so a fight goes the same way every time.
#include "battle/AIBase.h"
#include "battle/Entity.h"
#include "game/GameController.h"
#include "party/PartyMember.h"

namespace test {

class FirstHeroAttacker : public AIBase {
public:
    using AIBase::AIBase;
    void UseNextSkill() override {
        for (const auto& hero : *GameController::getInstance()->getParty()->GetActivePartyMembers())
            if (!hero->IsDead()) {
                m_entity->AttackEntity(hero.get());
                return;
            }
    }
};

}  // namespace test
