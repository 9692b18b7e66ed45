#pragma once
// A skill a combatant uses instead of a basic attack: effects (owned) with one
// target kind, a name and a mana cost. The ids, strength vectors and flags are
// exactly what is needed to make the effects again from the catalogue, which
// is how a saved skill comes back. A passive skill (GetSkillType() == 1) is
// also an IPassiveEffect in the same object, listed by its holder among its
// passive effects too.
#include <string>
#include <vector>

#include "battle/BattleEnums.h"
#include "core/NamedItem.h"
#include "core/SaveArchiveFwd.h"

class EffectBase;
class Entity;

class Skill : public virtual NamedItem {
public:
    // For loading: no name; the target kind and the effects come from the file.
    Skill();
    // Draws a random name (one per skill, CRandom draws).
    explicit Skill(BattleEnums::Target target);
    Skill(const Skill&) = delete;
    Skill& operator=(const Skill&) = delete;
    ~Skill() override;

    // The localized name of the first effect; the random name without effects.
    std::string GetName() override;
    // The target kind's text, then each effect's description.
    std::string GetLocalizedDescription() override;
    // 0 for an active skill, 1 for a passive skill.
    virtual int GetSkillType() { return 0; }
    // Takes ownership of the effect and adds its worth to the mana base (with
    // a false flag, minus half of it).
    virtual void AddEffect(EffectBase* effect, bool positive);
    virtual BattleEnums::Target GetDefaultTarget() { return m_defaultTarget; }
    // The mana cost before the user's needed-mana hooks: ceil(sqrt(mana
    // base)); 0 when the mana base is 0 or below.
    virtual int GetManaUse();
    // Pays through user->UseMp, names itself in the battle's description line,
    // collects the targets of the kind (`chosen` for kinds 0 and 1) and runs
    // every effect on them in order.
    virtual void Use(Entity* user, BattleEnums::Target target, Entity* chosen);

    int GetManaBase() const;
    std::vector<EffectBase*>* GetEffects() { return &m_effects; }

    // What a save keeps, and how it comes back.
    const std::vector<int>& GetEffectIds() const { return m_effectIds; }
    const std::vector<std::vector<float>>& GetStrengthVectors() const { return m_strengthVectors; }
    const std::vector<bool>& GetPositiveFlags() const { return m_positiveFlags; }
    const std::string& GetRandomName() const { return m_name; }
    void SetRandomName(std::string name) { m_name = std::move(name); }
    void SetDefaultTarget(BattleEnums::Target target) { m_defaultTarget = target; }
    // Makes every stored effect again from the catalogue, for the default
    // target, and adds it through AddEffect: the lists then hold each effect
    // once. Only for a skill without effects. Throws InvalidArgumentException
    // for lists of different lengths, an unknown id, a strength vector
    // shorter than its factory's rows or holding a value that is no finite
    // number, before anything is added.
    void RebuildEffects(const std::vector<int>& ids, const std::vector<std::vector<float>>& strengths,
                        const std::vector<bool>& positive);

    // Saved as effect ids, strength vectors, positive flags, name and target
    // kind; loading makes the effects again through RebuildEffects.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

    // The living combatants the skill would hit for that kind, before the
    // random pick of kinds 8 and 9.
    static std::vector<Entity*> CollectTargets(Entity* user, BattleEnums::Target target, Entity* chosen);

protected:
    std::vector<int> m_effectIds;
    std::vector<std::vector<float>> m_strengthVectors;
    std::vector<EffectBase*> m_effects;
    std::vector<bool> m_positiveFlags;
    std::string m_name;
    float m_manaBase = 0.f;
    BattleEnums::Target m_defaultTarget = BattleEnums::TargetEnemy;
};
