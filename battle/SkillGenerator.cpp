/*
 * Holds the weighted tables that give a generator its character and turns them into skills. Each
 * table is a multimap keyed by weight, and Walk treats the weights, in key order, as consecutive
 * slices that the draw falls into. GetNewSkill draws a target kind, which decides both the skill
 * class and which effect table applies, then adds catalogue effects until the target value is
 * reached or MaxEffects is hit.
 */
#include "battle/SkillGenerator.h"

#include <memory>

#include "battle/EffectBase.h"
#include "battle/EffectFactoryBase.h"
#include "battle/EffectFactoryList.h"
#include "battle/PassiveSkill.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"

namespace {

// Walks the table with a drawn fraction r.
template <typename Value>
Value Walk(const std::multimap<float, Value>& table, float r, const char* what) {
    if (table.empty()) throw InvalidArgumentException(std::string("SkillGenerator has no ") + what);
    // Example: weights 1, 2 and 3 with r = 2.5 skip the first entry (r becomes 1.5) and stop at
    // the second, since 1.5 < 2.
    for (const auto& entry : table) {
        if (r < entry.first) return entry.second;
        r -= entry.first;
    }
    return std::prev(table.end())->second;
}

}  // namespace

void SkillGenerator::AddSkillTarget(BattleEnums::Target target, float weight) { m_targets.emplace(weight, target); }

void SkillGenerator::AddSkillAttackType(BattleEnums::AttackType type, float weight) {
    m_attackTypes.emplace(weight, type);
}

void SkillGenerator::AddSkillEffectType(BattleEnums::EffectType type, float weight, bool friendly) {
    (friendly ? m_friendlyEffectTypes : m_hostileEffectTypes).emplace(weight, type);
}

BattleEnums::Target SkillGenerator::GetRandomTarget() { return Walk(m_targets, CRandom::RandFraction(), "targets"); }

BattleEnums::AttackType SkillGenerator::GetRandomAttackType() {
    return Walk(m_attackTypes, CRandom::RandFraction(), "attack types");
}

BattleEnums::EffectType SkillGenerator::GetRandomEffectType(bool friendly) {
    // The draw comes before the choice of the table.
    const float r = CRandom::RandFraction();
    return Walk(friendly ? m_friendlyEffectTypes : m_hostileEffectTypes, r, "effect types");
}

bool SkillGenerator::IsFriendly(BattleEnums::Target target) {
    return target == BattleEnums::TargetFriend || target == BattleEnums::TargetAllFriends ||
           target == BattleEnums::TargetSelf || target == BattleEnums::TargetRandomFriend;
}

Skill* SkillGenerator::GetNewSkill(float value) {
    const BattleEnums::Target target = GetRandomTarget();
    const bool friendly = IsFriendly(target);
    const bool passive = target == BattleEnums::TargetPassive;
    // Held in a unique_ptr, so the half-built skill is deleted if a catalogue or factory call
    // throws.
    std::unique_ptr<Skill> skill(passive ? new PassiveSkill() : new Skill(target));
    EffectFactoryList* catalogue = m_catalogue ? m_catalogue : EffectFactoryList::GetInstance();

    float reached = 0.f;
    for (int i = 0; i < MaxEffects; ++i) {
        const BattleEnums::AttackType attackType = GetRandomAttackType();
        // Passive skills never read the effect-type tables and always ask for EffectPassive,
        // though they still draw an attack type.
        const BattleEnums::EffectType effectType = passive ? BattleEnums::EffectPassive : GetRandomEffectType(friendly);
        EffectFactoryBase* factory = catalogue->getRandom(attackType, effectType);
        // Each effect is asked only for what is still missing: if 100 is wanted and the first
        // effect brings the base to 60, the next one is asked for 40.
        skill->AddEffect(factory->GetEffectWithValue(value - reached, target), true);
        // Read back from the skill, whose mana base is truncated to an int.
        reached = static_cast<float>(skill->GetManaBase());
        if (static_cast<double>(reached) >= 0.9 * static_cast<double>(value)) break;
    }
    return skill.release();
}
