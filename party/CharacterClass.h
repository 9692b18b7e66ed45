#pragma once
// A hero's class: what a hero starts with and how it grows. The seven classes
// live for the whole run and heroes refer to them without owning them. This
// is the face the heroes rely on: the growth per level, the chance to learn a
// skill at a roll and the making of such a skill.
#include <map>

#include "battle/BattleEnums.h"

class PartyMember;
class Skill;

class CharacterClass {
public:
    enum CharacterClassEnum { Paladin = 0, Mage = 1, Cleric = 2, Barbarian = 3, Thief = 4, Vampire = 5, Wizard = 6 };

    CharacterClass(CharacterClassEnum type, float skillChance) : m_classType(type), m_skillChance(skillChance) {
        for (int a = 0; a < BattleEnums::AttributeCount; ++a) m_attributePerLevel[static_cast<BattleEnums::Attribute>(a)] = 1.f;
    }
    virtual ~CharacterClass() = default;

    CharacterClassEnum GetClassType() const { return m_classType; }
    float GetSkillChance() const { return m_skillChance; }
    float GetAttributePerLevel(BattleEnums::Attribute attribute) const {
        auto it = m_attributePerLevel.find(attribute);
        return it == m_attributePerLevel.end() ? 1.f : it->second;
    }
    void SetAttributePerLevel(BattleEnums::Attribute attribute, float value) { m_attributePerLevel[attribute] = value; }
    // A new skill for the hero (strength from its level); the caller owns it,
    // null when none could be made.
    virtual Skill* GetNewSkill(PartyMember* hero) = 0;

protected:
    CharacterClassEnum m_classType;
    float m_skillChance;
    std::map<BattleEnums::Attribute, float> m_attributePerLevel;
};
