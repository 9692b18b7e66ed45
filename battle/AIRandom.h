#pragma once
// The one behaviour of the game: on its turn the combatant picks, each with
// the same chance, one of the skills its current mana covers or the basic
// attack, and a random living target of the kind the skill needs. Every
// combatant gets one when it is made; heroes never use theirs.
#include "battle/AIBase.h"

class AIRandom : public AIBase {
public:
    explicit AIRandom(Entity* entity) : AIBase(entity) {}
    ~AIRandom() override = default;
    void UseNextSkill() override;
};
