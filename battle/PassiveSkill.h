#pragma once
// A skill whose effects are never used on targets: one object that is both
// the skill and its holder's permanent passive effect (duration -1, kept after
// battles, named and described by the skill). Every ingredient added
// configures that passive effect once.
#include "battle/PassiveEffect.h"
#include "battle/Skill.h"

class PassiveSkill : public Skill, public PassiveEffect {
public:
    PassiveSkill();
    ~PassiveSkill() override = default;

    int GetSkillType() override { return 1; }
    // As a skill's, then the ingredient configures the passive effect; an
    // active effect throws InvalidFunctionException there (it stays listed).
    void AddEffect(EffectBase* effect, bool positive) override;
    // The passive part belongs to the skill.
    bool DeleteEffect() override { return false; }

    // Saved as its skill record alone.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);
    // Both faces answer with the skill's texts; calling the passive effect's
    // versions would ask the source, this skill, again.
    std::string GetName() override { return Skill::GetName(); }
    std::string GetLocalizedDescription() override { return Skill::GetLocalizedDescription(); }
};
