/*
 * The constructor points the passive part's source at the skill itself. Every effect added is
 * stored by the skill and also applied to that passive part. Saving and loading go through the
 * skill record alone.
 */
#include "battle/PassiveSkill.h"

#include "battle/EffectBase.h"
#include "core/SaveArchive.h"

PassiveSkill::PassiveSkill() : Skill(BattleEnums::TargetPassive), PassiveEffect(-1, nullptr, true) {
    m_source = static_cast<Skill*>(this);
}

void PassiveSkill::AddEffect(EffectBase* effect, bool positive) {
    Skill::AddEffect(effect, positive);
    if (effect) effect->AddToPassiveEffect(this);
}

void PassiveSkill::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<Skill>(this));
}

void PassiveSkill::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<Skill>(this));
}
