#pragma once
// A hero's class: base attributes, growth per level, the chance to learn a
// skill at each roll, the skill generator those skills come from, the battle
// sprite and the class passive of new heroes. The seven classes are built
// together on the first lookup and live until the process ends; heroes refer
// to them without owning them. Class numbers are stored with each hero and in
// the lasting progress, so the numbering is fixed.
#include <map>
#include <string>

#include "battle/BattleEnums.h"
#include "battle/SkillGenerator.h"
#include "presentation/TextureList.h"

class PartyMember;
class Skill;

class CharacterClass {
public:
    // A fixed underlying type: numbers read from a save game may lie outside.
    enum CharacterClassEnum : int { Paladin = 0, Mage = 1, Cleric = 2, Barbarian = 3, Thief = 4, Vampire = 5, Wizard = 6 };
    static constexpr int ClassCount = 7;

    // No base attributes, every growth 1.0, an empty skill generator.
    CharacterClass(CharacterClassEnum type, float skillChance, TextureList::TextureFiles sprite);
    CharacterClass(const CharacterClass&) = delete;
    CharacterClass& operator=(const CharacterClass&) = delete;
    virtual ~CharacterClass() = default;

    // The shared class of that number; InvalidArgumentException "No Character
    // Class with id " and the number for any other number.
    static CharacterClass* GetCharacterClass(CharacterClassEnum type);
    // A class the lasting progress has unlocked, by up to 1000 draws of
    // rand() % 7; after 1000 locked draws the last one drawn.
    static CharacterClass* GetRandomCharacterClass();

    // A new level-1 hero of this class with full hit points and mana, its
    // class passive and one roll for a skill; the caller owns it. Its team is
    // still -1.
    PartyMember* GetNewPartyMember();
    // A new skill of strength hero level + 10 from this class's generator;
    // the caller owns it. Null when the hero has no level to go by.
    virtual Skill* GetNewSkill(PartyMember* hero);

    // The localization key of the class name.
    std::string GetName() const;
    CharacterClassEnum GetClassType() const { return m_classType; }
    TextureList::TextureFiles GetClassSprite() const { return m_classSprite; }
    float GetSkillChance() const { return m_skillChance; }
    SkillGenerator* GetSkillGenerator() { return &m_skillGenerator; }
    float GetAttributePerLevel(BattleEnums::Attribute attribute) const;
    void SetAttributePerLevel(BattleEnums::Attribute attribute, float value) { m_attributePerLevel[attribute] = value; }
    int GetBaseAttribute(BattleEnums::Attribute attribute) const;
    void SetBaseAttribute(BattleEnums::Attribute attribute, int value) { m_baseAttributes[attribute] = value; }

private:
    static void BuildClasses();

    TextureList::TextureFiles m_classSprite;
    SkillGenerator m_skillGenerator;
    CharacterClassEnum m_classType;
    float m_skillChance;
    std::map<BattleEnums::Attribute, int> m_baseAttributes;
    std::map<BattleEnums::Attribute, float> m_attributePerLevel;

    // Indexed by class number; built on the first lookup, never freed.
    static inline CharacterClass** m_classes = nullptr;
};
