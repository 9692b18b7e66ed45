#include "battle/AIRandom.h"

#include <memory>
#include <vector>

#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/CRandom.h"

void AIRandom::UseNextSkill() {
    Entity* self = m_entity;
    if (!self) return;
    const int team = self->GetTeamId();

    // Only the skill's own cost against the current mana counts here; the
    // needed-mana hooks and paying with hit points are settled by Skill::Use,
    // which does nothing when the payment then fails.
    std::vector<std::shared_ptr<Skill>> affordable;
    for (const auto& skill : *self->GetSkillList())
        if (skill && skill->GetManaUse() <= self->GetMp()) affordable.push_back(skill);

    // The draw is made even without skills: the choice is then the attack.
    const int count = static_cast<int>(affordable.size());
    const int choice = CRandom::Rand() % (count + 1);
    if (choice == count) {
        self->AttackEntity(GetRandomEntity(team, true));
        return;
    }

    // Held for the call: a skill must outlive its own use.
    const std::shared_ptr<Skill> skill = affordable[static_cast<std::size_t>(choice)];
    const BattleEnums::Target kind = skill->GetDefaultTarget();
    if (kind == BattleEnums::TargetEnemy)
        skill->Use(self, kind, GetRandomEntity(team, true));
    else if (kind == BattleEnums::TargetFriend)
        skill->Use(self, kind, GetRandomEntity(team, false));
    else
        skill->Use(self, kind, nullptr);
}
