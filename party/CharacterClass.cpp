/*
 * Builds the seven hero classes from one table of rows and serves them by class number.
 * BuildClasses turns each ClassRow into a CharacterClass. It copies the row's attributes and feeds
 * its target, attack-type and effect-type weights to that class's skill generator, then files the
 * class in a zero-filled array under its number. GetCharacterClass builds that array on first use,
 * and GetRandomCharacterClass draws from it, checking each draw against the lasting progress.
 * GetNewPartyMember looks its row up again to give a new hero the class passive and the hit-point
 * payment.
 */
#include "party/CharacterClass.h"

#include <memory>
#include <vector>

#include "battle/EffectFactoryBase.h"
#include "battle/EffectFactoryList.h"
#include "battle/PassiveSkill.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "game/GameController.h"
#include "game/PersistentProgress.h"
#include "party/PartyMember.h"

namespace {

using namespace BattleEnums;

// Every class lists its targets and attack types in these orders; the
// generator keeps equal weights in the order of adding, so the order is data.
constexpr Target kTargetOrder[] = {TargetEnemy,     TargetRandomEnemy,  TargetAllFriends, TargetSelf,
                                   TargetFriend,    TargetRandomFriend, TargetAllEnemies};
// Weights pair by position: targetWeights[i] goes with kTargetOrder[i], so a row holds at most
// seven target weights and five attack-type weights. For example, the mage's 0.7 goes to
// TargetEnemy and its 0.04 to Physical.
constexpr AttackType kAttackTypeOrder[] = {Physical, Water, Fire, Stone, Wind};

// One effect type a class's generator may pick, with its weight and whether it acts on the
// caster's own side.
struct EffectTypeWeight {
    EffectType type;
    float weight;
    bool friendly;
};

// One class's whole definition; base and growth are indexed by attribute number, 0 to
// AttributeCount - 1.
struct ClassRow {
    CharacterClass::CharacterClassEnum type;
    float skillChance;
    TextureList::TextureFiles sprite;
    int base[AttributeCount];
    float growth[AttributeCount];
    // Empty lists add nothing: the barbarian's generator is never asked.
    std::vector<float> targetWeights;
    std::vector<float> attackTypeWeights;
    std::vector<EffectTypeWeight> effectTypes;
    // Strength of the class passive that scales every skill's needed mana by
    // 1 - strength; 0 for none.
    float manaPassive;
    // When set, new heroes of the class pay skill costs with hit points; only the vampire row sets
    // it.
    bool paysWithHp;
};

// Made in this order, mage first; making them draws nothing, so the order
// decides nothing, and each class lands in its number's place. The mage adds
// its hostile effect types before its friendly one, every other class the
// friendly first.
const ClassRow kClasses[] = {
    {CharacterClass::Mage, 1.0f, TextureList::Mage,
     {10, 15, 5, 12, 8, 10, 10}, {1.0f, 1.3f, 0.7f, 1.3f, 1.0f, 1.0f, 1.0f},
     {0.7f, 0.1f, 0.05f, 0.05f, 0.025f, 0.025f, 0.05f}, {0.04f, 0.24f, 0.24f, 0.24f, 0.24f},
     {{EffectDamage, 0.8f, false}, {EffectDebuff, 0.2f, false}, {EffectBuff, 1.0f, true}}, 0.f, false},
    {CharacterClass::Barbarian, 0.0f, TextureList::Barbarian,
     {15, 7, 12, 5, 10, 9, 7}, {1.3f, 0.7f, 1.3f, 0.7f, 1.0f, 1.0f, 1.0f},
     {}, {}, {}, 0.f, false},
    {CharacterClass::Paladin, 0.5f, TextureList::Paladin,
     {13, 15, 12, 9, 8, 8, 8}, {1.2f, 1.3f, 1.2f, 1.0f, 1.0f, 1.0f, 0.7f},
     {0.08f, 0.01f, 0.3f, 0.1f, 0.45f, 0.05f, 0.01f}, {0.05f, 0.35f, 0.05f, 0.25f, 0.3f},
     {{EffectPhysicalBuff, 0.2f, true}, {EffectDefenseBuff, 0.2f, true}, {EffectHeal, 0.6f, true},
      {EffectDamage, 0.3f, false}, {EffectDebuff, 0.7f, false}}, 0.f, false},
    {CharacterClass::Thief, 0.3f, TextureList::Thief,
     {8, 10, 12, 9, 8, 8, 15}, {1.0f, 1.0f, 1.2f, 1.0f, 1.0f, 1.0f, 1.5f},
     {0.65f, 0.15f, 0.01f, 0.09f, 0.005f, 0.005f, 0.09f}, {0.8f, 0.05f, 0.05f, 0.05f, 0.05f},
     {{EffectPhysicalBuff, 0.5f, true}, {EffectDefenseBuff, 0.2f, true}, {EffectHeal, 0.3f, true},
      {EffectDamage, 0.5f, false}, {EffectDebuff, 0.5f, false}}, 0.f, false},
    {CharacterClass::Cleric, 1.0f, TextureList::Cleric,
     {15, 15, 5, 12, 8, 10, 10}, {1.0f, 1.3f, 0.7f, 1.3f, 1.0f, 1.0f, 1.0f},
     {0.08f, 0.01f, 0.3f, 0.1f, 0.45f, 0.05f, 0.01f}, {0.05f, 0.35f, 0.05f, 0.25f, 0.3f},
     {{EffectPhysicalBuff, 0.1f, true}, {EffectDefenseBuff, 0.1f, true}, {EffectHeal, 0.8f, true},
      {EffectDamage, 0.3f, false}, {EffectDebuff, 0.7f, false}}, 0.f, false},
    {CharacterClass::Wizard, 1.0f, TextureList::Wizard,
     {15, 0, 5, 10, 8, 10, 10}, {1.0f, 0.0f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f},
     {0.4f, 0.1f, 0.01f, 0.3f, 0.08f, 0.01f, 0.1f}, {0.04f, 0.24f, 0.24f, 0.24f, 0.24f},
     {{EffectPhysicalBuff, 0.4f, true}, {EffectDefenseBuff, 0.4f, true}, {EffectHeal, 0.2f, true},
      {EffectDamage, 0.8f, false}, {EffectDebuff, 0.2f, false}}, 1.0f, false},
    {CharacterClass::Vampire, 0.3f, TextureList::Vampire,
     {20, 0, 5, 10, 8, 12, 10}, {1.2f, 0.0f, 0.7f, 1.2f, 1.0f, 1.0f, 1.0f},
     {0.4f, 0.1f, 0.01f, 0.3f, 0.08f, 0.01f, 0.1f}, {0.1f, 0.225f, 0.225f, 0.225f, 0.225f},
     {{EffectPhysicalBuff, 0.2f, true}, {EffectDefenseBuff, 0.2f, true}, {EffectHeal, 0.6f, true},
      {EffectDamage, 0.8f, false}, {EffectDebuff, 0.2f, false}}, 0.5f, true},
};

// The catalogue's passive "needed mana times (1 - c1)".
constexpr int kManaCostPassive = 100103;

// A linear search of kClasses; a class that no row carries throws the same message as
// GetCharacterClass.
const ClassRow& RowOf(CharacterClass::CharacterClassEnum type) {
    for (const ClassRow& row : kClasses)
        if (row.type == type) return row;
    throw InvalidArgumentException("No Character Class with id " + std::to_string(static_cast<int>(type)));
}

}  // namespace

CharacterClass::CharacterClass(CharacterClassEnum type, float skillChance, TextureList::TextureFiles sprite)
    : m_classSprite(sprite), m_classType(type), m_skillChance(skillChance) {
    // Growth starts at 1.0 for every attribute number.
    for (int a = 0; a < AttributeCount; ++a) m_attributePerLevel[static_cast<Attribute>(a)] = 1.f;
}

void CharacterClass::BuildClasses() {
    // The trailing () zero-fills the array, so a number that no row covers would hold null rather
    // than garbage.
    m_classes = new CharacterClass*[ClassCount]();
    for (const ClassRow& row : kClasses) {
        auto* c = new CharacterClass(row.type, row.skillChance, row.sprite);
        for (int a = 0; a < AttributeCount; ++a) {
            c->SetBaseAttribute(static_cast<Attribute>(a), row.base[a]);
            // Only growths that differ from the constructor's 1.0 are written.
            if (row.growth[a] != 1.f) c->SetAttributePerLevel(static_cast<Attribute>(a), row.growth[a]);
        }
        for (std::size_t i = 0; i < row.targetWeights.size(); ++i)
            c->m_skillGenerator.AddSkillTarget(kTargetOrder[i], row.targetWeights[i]);
        for (std::size_t i = 0; i < row.attackTypeWeights.size(); ++i)
            c->m_skillGenerator.AddSkillAttackType(kAttackTypeOrder[i], row.attackTypeWeights[i]);
        for (const EffectTypeWeight& e : row.effectTypes)
            c->m_skillGenerator.AddSkillEffectType(e.type, e.weight, e.friendly);
        // Filed by class number, not by row position: the mage, the first row, lands at index 1.
        m_classes[row.type] = c;
    }
}

CharacterClass* CharacterClass::GetCharacterClass(CharacterClassEnum type) {
    // The first lookup builds every class; later lookups return the same objects, so callers share
    // them and never delete them.
    if (!m_classes) BuildClasses();
    const int number = static_cast<int>(type);
    // The int value is checked because a save may carry any number, such as 7 or -1, and either
    // one throws.
    if (number < 0 || number >= ClassCount)
        throw InvalidArgumentException("No Character Class with id " + std::to_string(number));
    return m_classes[number];
}

CharacterClass* CharacterClass::GetRandomCharacterClass() {
    const PersistentProgress* progress = GameController::getInstance()->GetPersistentProgress();
    auto drawn = static_cast<CharacterClassEnum>(0);
    for (int i = 0; i < 1000; ++i) {
        // A locked draw simply draws again. If all 1000 draws are locked, the loop ends holding
        // the last draw, which is returned even though it is locked.
        drawn = static_cast<CharacterClassEnum>(CRandom::Rand() % ClassCount);
        if (progress->IsClassUnlocked(drawn)) break;
    }
    return GetCharacterClass(drawn);
}

PartyMember* CharacterClass::GetNewPartyMember() {
    // The unique_ptr frees the hero if the passive lookup or the starting skills throw; release at
    // the end hands ownership to the caller.
    auto hero = std::make_unique<PartyMember>(this);
    for (int a = 0; a < AttributeCount; ++a)
        hero->InitAttribute(static_cast<Attribute>(a), GetBaseAttribute(static_cast<Attribute>(a)));
    hero->SetBattleSprite(m_classSprite);

    const ClassRow& row = RowOf(m_classType);
    // Only a positive strength adds the passive. The wizard's 1.0 scales needed mana by 1 - 1 = 0,
    // the vampire's 0.5 halves it, and the other classes get nothing.
    if (row.manaPassive > 0.f) {
        auto skill = std::make_unique<PassiveSkill>();
        EffectFactoryBase* factory = EffectFactoryList::GetInstance()->getWithId(kManaCostPassive);
        // The one-element list carries the passive's c1, the class's strength.
        skill->AddEffect(factory->GetEffectWithStrength(new std::vector<float>{row.manaPassive}, TargetPassive), true);
        hero->AddSkill(skill.release());
    }
    if (row.paysWithHp) hero->SetUseHpInsteadOfMp(true);

    hero->GetStartingSkills(1);
    return hero.release();
}

Skill* CharacterClass::GetNewSkill(PartyMember* hero) {
    if (!hero) return nullptr;
    // A level-3 hero asks the generator for a skill of strength 13.
    return m_skillGenerator.GetNewSkill(static_cast<float>(hero->GetLevel() + 10));
}

std::string CharacterClass::GetName() const {
    // Indexed by class number, so this order follows the enum (Paladin 0 to Wizard 6), not the row
    // order of kClasses.
    static const char* const kNames[ClassCount] = {
        "character_class.paladin", "character_class.mage",    "character_class.cleric", "character_class.barbarian",
        "character_class.thief",   "character_class.vampire", "character_class.wizard"};
    const int number = static_cast<int>(m_classType);
    // A number outside 0 to 6 gets the unknown key instead of reading past the array.
    return number >= 0 && number < ClassCount ? kNames[number] : "character_class.unknown";
}

float CharacterClass::GetAttributePerLevel(Attribute attribute) const {
    auto it = m_attributePerLevel.find(attribute);
    // An attribute without an entry grows by 1.0 per level.
    return it == m_attributePerLevel.end() ? 1.f : it->second;
}

int CharacterClass::GetBaseAttribute(Attribute attribute) const {
    auto it = m_baseAttributes.find(attribute);
    // An unset base attribute reads as 0.
    return it == m_baseAttributes.end() ? 0 : it->second;
}
