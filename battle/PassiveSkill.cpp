#include "battle/PassiveSkill.h"

#include "battle/EffectBase.h"

PassiveSkill::PassiveSkill() : Skill(BattleEnums::TargetPassive), PassiveEffect(-1, nullptr, true) {
    m_source = static_cast<Skill*>(this);
}

void PassiveSkill::AddEffect(EffectBase* effect, bool positive) {
    Skill::AddEffect(effect, positive);
    if (effect) effect->AddToPassiveEffect(this);
}
