#pragma once
// A skill a combatant uses instead of a basic attack: effects with one target
// kind, a name and a mana cost. This is the face the combatant and the heroes
// rely on; a passive skill (GetSkillType() == 1) is also an IPassiveEffect in
// the same object, and its holder lists it among its passive effects too.
#include "battle/BattleEnums.h"
#include "core/NamedItem.h"

class Entity;

class Skill : public virtual NamedItem {
public:
    ~Skill() override = default;
    // 0 for an active skill, 1 for a passive skill.
    virtual int GetSkillType() { return 0; }
    // The mana cost before the user's needed-mana hooks.
    virtual int GetManaUse() = 0;
    virtual BattleEnums::Target GetDefaultTarget() = 0;
    // Pays through user->UseMp and applies the effects; `chosen` is the target
    // of kinds 0 and 1.
    virtual void Use(Entity* user, BattleEnums::Target target, Entity* chosen) = 0;
};
