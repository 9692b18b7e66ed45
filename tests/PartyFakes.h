/*
 * FakeClass returns a new FakeSkill whenever a hero asks for one and logs the hero's level at each
 * request, so a test can see when skills are offered. FakeEquipment passes resistance and
 * experience values through unchanged, adds its fixed buffs to attributes, and logs each
 * experience grant, calling an optional hook. FakePassiveSkill lets one object serve as both the
 * skill and its effect.
 */
#pragma once
// Small stand-ins for the classes that plug into the heroes: a class with a
// chosen growth and skill chance, a piece of equipment with attribute buffs
// that records the experience it is fed, and a skill.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/PassiveEffect.h"
#include "battle/Skill.h"
#include "party/CharacterClass.h"
#include "party/Equipment.h"
#include "party/PartyMember.h"

namespace test {

class FakeSkill : public Skill {
public:
    std::string GetName() override { return "fake skill"; }
    std::string GetLocalizedDescription() override { return "fake skill"; }
    int GetManaUse() override { return 1; }
    BattleEnums::Target GetDefaultTarget() override { return BattleEnums::TargetEnemy; }
    void Use(Entity*, BattleEnums::Target, Entity*) override {}
};

// A passive skill: the skill and its permanent passive effect in one object.
class FakePassiveSkill : public Skill, public PassiveEffect {
public:
    FakePassiveSkill() : PassiveEffect(-1, nullptr, true) {}
    std::string GetName() override { return "fake passive"; }
    std::string GetLocalizedDescription() override { return "fake passive"; }
    int GetSkillType() override { return 1; }
    int GetManaUse() override { return 0; }
    BattleEnums::Target GetDefaultTarget() override { return BattleEnums::TargetPassive; }
    void Use(Entity*, BattleEnums::Target, Entity*) override {}
    bool DeleteEffect() override { return false; }
};

class FakeClass : public CharacterClass {
public:
    // Growth values are set on attributes in enum order, so growth[0] goes to attribute 0;
    // attributes past the vector's end keep whatever the base class gives them.
    FakeClass(float skillChance, std::vector<float> growth) : CharacterClass(Paladin, skillChance, TextureList::Paladin) {
        for (std::size_t a = 0; a < growth.size(); ++a)
            SetAttributePerLevel(static_cast<BattleEnums::Attribute>(a), growth[a]);
    }
    Skill* GetNewSkill(PartyMember* hero) override {
        // Counted and logged before the skill is made, so m_askedLevels holds one entry per call
        // with the hero's level at that moment.
        ++m_asked;
        m_askedLevels.push_back(hero->GetLevel());
        return new FakeSkill();
    }
    int m_asked = 0;
    std::vector<int> m_askedLevels;
};

class FakeEquipment : public Equipment {
public:
    explicit FakeEquipment(int id = 1) : Equipment(id, Position0) {}
    std::string GetLocalizedDescription() override { return "fake piece"; }
    float GetResistance(float value, BattleEnums::AttackType) override { return value; }
    // A buff is added to the incoming value: with m_buffs holding 3 for an attribute, 10 becomes
    // 13; attributes without a buff pass through.
    float GetAttribute(float value, BattleEnums::Attribute attribute) override {
        auto it = m_buffs.find(attribute);
        return it == m_buffs.end() ? value : value + static_cast<float>(it->second);
    }
    void GetAttacked(Attack*, Entity*, Entity*) override {}
    float GetExp(float experience) override { return experience; }
    // Credits the hero this piece is equipped on, so both overloads end in the same log and hook.
    void AddExp(int experience) override { AddExp(GetEquipTarget(), experience); }
    void AddExp(std::shared_ptr<PartyMember> hero, int experience) override {
        m_fed.emplace_back(hero.get(), experience);
        if (m_onExp) m_onExp(hero.get());
    }

    std::map<BattleEnums::Attribute, int> m_buffs;
    std::vector<std::pair<PartyMember*, int>> m_fed;
    std::function<void(PartyMember*)> m_onExp;
};

}  // namespace test
