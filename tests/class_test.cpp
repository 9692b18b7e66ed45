// The seven hero classes: base values, growth, skill chance, name keys,
// sprites and the skill generator tables of each; the heroes they make with
// their class passives and skill rolls; the lookup by number with its error;
// the pick among the classes the lasting progress has unlocked; and the
// random member who joins the party.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/Skill.h"
#include "battle/SkillGenerator.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "game/GameController.h"
#include "game/PersistentProgress.h"
#include "party/CharacterClass.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "tests/TestSupport.h"

namespace {

using namespace BattleEnums;
using Class = CharacterClass::CharacterClassEnum;

// Expected values for one class. base and growth hold one entry per attribute number, with base[0]
// as hit points and base[1] as mana.
struct ClassCase {
    Class type;
    const char* name;
    TextureList::TextureFiles sprite;
    float skillChance;
    std::vector<int> base;
    std::vector<float> growth;
    // Weights in the order of adding: targets 1, 9, 2, 4, 0, 8, 3 and attack
    // types 0, 2, 1, 3, 4; effect types as (type, weight, friendly).
    std::vector<float> targets;
    std::vector<float> attackTypes;
    std::vector<std::tuple<EffectType, float, bool>> effectTypes;
};

// The paladin's effect table: three friendly effects and two hostile ones.
const std::vector<std::tuple<EffectType, float, bool>> kSupportEffects = {
    {EffectPhysicalBuff, 0.2f, true}, {EffectDefenseBuff, 0.2f, true}, {EffectHeal, 0.6f, true},
    {EffectDamage, 0.3f, false},      {EffectDebuff, 0.7f, false}};

// Used both as the parameter list and in plain loops. The barbarian's generator tables are
// expected to be empty.
const ClassCase kClassCases[] = {
    {CharacterClass::Paladin, "character_class.paladin", TextureList::Paladin, 0.5f, {13, 15, 12, 9, 8, 8, 8},
     {1.2f, 1.3f, 1.2f, 1.0f, 1.0f, 1.0f, 0.7f}, {0.08f, 0.01f, 0.3f, 0.1f, 0.45f, 0.05f, 0.01f},
     {0.05f, 0.35f, 0.05f, 0.25f, 0.3f}, kSupportEffects},
    {CharacterClass::Mage, "character_class.mage", TextureList::Mage, 1.0f, {10, 15, 5, 12, 8, 10, 10},
     {1.0f, 1.3f, 0.7f, 1.3f, 1.0f, 1.0f, 1.0f}, {0.7f, 0.1f, 0.05f, 0.05f, 0.025f, 0.025f, 0.05f},
     {0.04f, 0.24f, 0.24f, 0.24f, 0.24f},
     {{EffectDamage, 0.8f, false}, {EffectDebuff, 0.2f, false}, {EffectBuff, 1.0f, true}}},
    {CharacterClass::Cleric, "character_class.cleric", TextureList::Cleric, 1.0f, {15, 15, 5, 12, 8, 10, 10},
     {1.0f, 1.3f, 0.7f, 1.3f, 1.0f, 1.0f, 1.0f}, {0.08f, 0.01f, 0.3f, 0.1f, 0.45f, 0.05f, 0.01f},
     {0.05f, 0.35f, 0.05f, 0.25f, 0.3f},
     {{EffectPhysicalBuff, 0.1f, true}, {EffectDefenseBuff, 0.1f, true}, {EffectHeal, 0.8f, true},
      {EffectDamage, 0.3f, false}, {EffectDebuff, 0.7f, false}}},
    {CharacterClass::Barbarian, "character_class.barbarian", TextureList::Barbarian, 0.0f, {15, 7, 12, 5, 10, 9, 7},
     {1.3f, 0.7f, 1.3f, 0.7f, 1.0f, 1.0f, 1.0f}, {}, {}, {}},
    {CharacterClass::Thief, "character_class.thief", TextureList::Thief, 0.3f, {8, 10, 12, 9, 8, 8, 15},
     {1.0f, 1.0f, 1.2f, 1.0f, 1.0f, 1.0f, 1.5f}, {0.65f, 0.15f, 0.01f, 0.09f, 0.005f, 0.005f, 0.09f},
     {0.8f, 0.05f, 0.05f, 0.05f, 0.05f},
     {{EffectPhysicalBuff, 0.5f, true}, {EffectDefenseBuff, 0.2f, true}, {EffectHeal, 0.3f, true},
      {EffectDamage, 0.5f, false}, {EffectDebuff, 0.5f, false}}},
    {CharacterClass::Vampire, "character_class.vampire", TextureList::Vampire, 0.3f, {20, 0, 5, 10, 8, 12, 10},
     {1.2f, 0.0f, 0.7f, 1.2f, 1.0f, 1.0f, 1.0f}, {0.4f, 0.1f, 0.01f, 0.3f, 0.08f, 0.01f, 0.1f},
     {0.1f, 0.225f, 0.225f, 0.225f, 0.225f},
     {{EffectPhysicalBuff, 0.2f, true}, {EffectDefenseBuff, 0.2f, true}, {EffectHeal, 0.6f, true},
      {EffectDamage, 0.8f, false}, {EffectDebuff, 0.2f, false}}},
    {CharacterClass::Wizard, "character_class.wizard", TextureList::Wizard, 1.0f, {15, 0, 5, 10, 8, 10, 10},
     {1.0f, 0.0f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f}, {0.4f, 0.1f, 0.01f, 0.3f, 0.08f, 0.01f, 0.1f},
     {0.04f, 0.24f, 0.24f, 0.24f, 0.24f},
     {{EffectPhysicalBuff, 0.4f, true}, {EffectDefenseBuff, 0.4f, true}, {EffectHeal, 0.2f, true},
      {EffectDamage, 0.8f, false}, {EffectDebuff, 0.2f, false}}},
};

// The order a weighted table walks: ascending weight, equal weights in the
// order they were added.
template <typename T>
std::vector<std::pair<float, T>> WalkOrder(std::vector<std::pair<float, T>> added) {
    // A stable sort keeps equal weights in the order they were added, which is how a std::multimap
    // orders equal keys. For example, the paladin's attack weights 0.05, 0.35, 0.05, 0.25, 0.3
    // walk as Physical, Fire, Stone, Wind, Water.
    std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return added;
}

template <typename T>
std::vector<std::pair<float, T>> Entries(const std::multimap<float, T>& table) {
    // Copies the multimap into pairs in its iteration order, so it can be compared directly with
    // WalkOrder.
    return {table.begin(), table.end()};
}

// Resets lasting progress and the party on the shared controller both before and after each test.
// m_dir gives each test its own scratch directory.
class ClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        *m_controller->GetPersistentProgress() = PersistentProgress();
        m_controller->setParty(Party());
    }
    void TearDown() override {
        m_controller->setParty(Party());
        *m_controller->GetPersistentProgress() = PersistentProgress();
    }

    test::ScratchDir m_dir;
    GameController* m_controller = nullptr;
};

class ClassTableTest : public ClassTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassTableTest, HoldsItsValuesAndGeneratorTables) {
    const ClassCase& c = GetParam();
    CharacterClass* cls = CharacterClass::GetCharacterClass(c.type);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetClassType(), c.type);
    // GetName returns the localization key, so the comparison uses the raw key string.
    EXPECT_EQ(cls->GetName(), c.name) << "the key, not its text";
    EXPECT_EQ(cls->GetClassSprite(), c.sprite);
    EXPECT_FLOAT_EQ(cls->GetSkillChance(), c.skillChance);
    for (int a = 0; a < AttributeCount; ++a) {
        EXPECT_EQ(cls->GetBaseAttribute(static_cast<Attribute>(a)), c.base[a]) << "attribute " << a;
        EXPECT_FLOAT_EQ(cls->GetAttributePerLevel(static_cast<Attribute>(a)), c.growth[a]) << "attribute " << a;
    }

    // Index i of c.targets and c.attackTypes belongs to entry i of these order arrays.
    static const Target kTargetOrder[] = {TargetEnemy,  TargetRandomEnemy,  TargetAllFriends, TargetSelf,
                                          TargetFriend, TargetRandomFriend, TargetAllEnemies};
    static const AttackType kTypeOrder[] = {Physical, Water, Fire, Stone, Wind};
    std::vector<std::pair<float, Target>> targets;
    for (std::size_t i = 0; i < c.targets.size(); ++i) targets.emplace_back(c.targets[i], kTargetOrder[i]);
    std::vector<std::pair<float, AttackType>> types;
    for (std::size_t i = 0; i < c.attackTypes.size(); ++i) types.emplace_back(c.attackTypes[i], kTypeOrder[i]);
    std::vector<std::pair<float, EffectType>> friendly, hostile;
    // The effect cases are split by their friendly flag, so each side is checked against
    // GetEffectTypes(true) or GetEffectTypes(false).
    for (const auto& [type, weight, isFriendly] : c.effectTypes)
        (isFriendly ? friendly : hostile).emplace_back(weight, type);

    SkillGenerator* generator = cls->GetSkillGenerator();
    EXPECT_EQ(Entries(generator->GetTargets()), WalkOrder(targets));
    EXPECT_EQ(Entries(generator->GetAttackTypes()), WalkOrder(types));
    EXPECT_EQ(Entries(generator->GetEffectTypes(true)), WalkOrder(friendly));
    EXPECT_EQ(Entries(generator->GetEffectTypes(false)), WalkOrder(hostile));
}

// Test names drop the 16-character prefix "character_class.", so "character_class.paladin" becomes
// "paladin".
INSTANTIATE_TEST_SUITE_P(Classes, ClassTableTest, ::testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name).substr(16); });

TEST_F(ClassTest, LookupsShareOneObjectPerNumberAndRejectOtherNumbers) {
    for (int n = 0; n < CharacterClass::ClassCount; ++n)
        EXPECT_EQ(CharacterClass::GetCharacterClass(static_cast<Class>(n)),
                  CharacterClass::GetCharacterClass(static_cast<Class>(n)));
    // Numbers outside 0 to 6 must throw InvalidArgumentException with the number in its message.
    // ADD_FAILURE is reached only if no exception is thrown.
    for (int n : {7, -1, 100}) {
        try {
            CharacterClass::GetCharacterClass(static_cast<Class>(n));
            ADD_FAILURE() << "class " << n;
        } catch (const InvalidArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), "No Character Class with id " + std::to_string(n));
        }
    }
    // A class built directly with number 9 has no key of its own and gets the unknown key.
    EXPECT_EQ(CharacterClass(static_cast<Class>(9), 0.f, TextureList::Rogue).GetName(), "character_class.unknown");
}

// Each new hero: level 1, full hit points and mana, the class sprite, no
// team yet, and only the wizard and the vampire hold a class passive.
TEST_F(ClassTest, NewHeroesStartFromTheirClass) {
    for (const ClassCase& c : kClassCases) {
        CharacterClass* cls = CharacterClass::GetCharacterClass(c.type);
        std::unique_ptr<PartyMember> hero(cls->GetNewPartyMember());
        EXPECT_EQ(hero->GetClass(), cls);
        EXPECT_EQ(hero->GetLevel(), 1);
        EXPECT_EQ(hero->GetExp(), 0);
        EXPECT_EQ(hero->GetTeamId(), -1);
        // Every new hero is expected to have control type 1 and no team (-1) until it joins a
        // party.
        EXPECT_EQ(hero->GetControllType(), 1);
        EXPECT_EQ(hero->GetSpriteTexture(), c.sprite) << c.name;
        EXPECT_EQ(hero->GetHp(), c.base[0]) << c.name;
        EXPECT_EQ(hero->GetMp(), c.base[1]) << c.name;
        for (int a = 0; a < AttributeCount; ++a)
            EXPECT_EQ(hero->GetBaseAttribute(static_cast<Attribute>(a)), c.base[a]) << c.name << " attribute " << a;
        int passives = 0;
        // A skill type of 1 counts as a passive. Only the wizard and the vampire should have one.
        for (const auto& skill : *hero->GetSkillList()) passives += skill->GetSkillType() == 1;
        const bool special = c.type == CharacterClass::Wizard || c.type == CharacterClass::Vampire;
        EXPECT_EQ(passives, special ? 1 : 0) << c.name;
        EXPECT_EQ(hero->GetUseHpInsteadOfMp(), c.type == CharacterClass::Vampire) << c.name;
    }
}

// The wizard pays nothing; the vampire pays half, truncated, with hit points,
// and never its last one.
TEST_F(ClassTest, WizardAndVampireCarryTheirCostRules) {
    struct Case {
        Class type;
        int cost;
        int needed;
    };
    // The wizard needs 0 for any cost and the paladin pays the full cost. The vampire pays half:
    // 10 gives 5, and 7 gives 3 after truncation.
    for (const Case& c : {Case{CharacterClass::Wizard, 1, 0}, Case{CharacterClass::Wizard, 100, 0},
                          Case{CharacterClass::Vampire, 10, 5}, Case{CharacterClass::Vampire, 7, 3},
                          Case{CharacterClass::Paladin, 7, 7}}) {
        std::unique_ptr<PartyMember> hero(CharacterClass::GetCharacterClass(c.type)->GetNewPartyMember());
        EXPECT_EQ(hero->GetNeededMana(c.cost), c.needed) << "class " << c.type << " cost " << c.cost;
    }

    std::unique_ptr<PartyMember> vampire(CharacterClass::GetCharacterClass(CharacterClass::Vampire)->GetNewPartyMember());
    // At 5 hit points the half cost of 10 takes all 5, so UseMp refuses. At 6 it succeeds and
    // leaves 1.
    vampire->SetHp(5);
    EXPECT_FALSE(vampire->UseMp(10)) << "5 of 5 hit points would kill";
    vampire->SetHp(6);
    EXPECT_TRUE(vampire->UseMp(10));
    EXPECT_EQ(vampire->GetHp(), 1);
    // The vampire's mana starts at 0 and stays there, because the cost is taken from hit points.
    EXPECT_EQ(vampire->GetMp(), 0);

    std::unique_ptr<PartyMember> wizard(CharacterClass::GetCharacterClass(CharacterClass::Wizard)->GetNewPartyMember());
    // The wizard succeeds with 50 even though its mana is 0, and its hit points stay at its base
    // of 15.
    EXPECT_TRUE(wizard->UseMp(50));
    EXPECT_EQ(wizard->GetMp(), 0);
    EXPECT_EQ(wizard->GetHp(), 15);
    // The passive is listed once as a skill and once among the passive effects.
    ASSERT_EQ(wizard->GetPassiveEffects()->size(), 1u);
}

// One roll against the skill chance per new hero: never for the barbarian,
// always for chance 1 (but for a draw of exactly 32767), about as often as the
// chance otherwise.
TEST_F(ClassTest, NewHeroesLearnASkillAsOftenAsTheirChance) {
    const int heroes = 400;
    for (const ClassCase& c : kClassCases) {
        // Each class gets its own seed, so its 400 rolls repeat from run to run.
        CRandom::Srand(1000 + c.type);
        int learned = 0;
        for (int i = 0; i < heroes; ++i) {
            std::unique_ptr<PartyMember> hero(CharacterClass::GetCharacterClass(c.type)->GetNewPartyMember());
            // The class tables hold no passive target kind: learned skills are active.
            int generated = 0;
            for (const auto& skill : *hero->GetSkillList()) generated += skill->GetSkillType() == 0;
            EXPECT_LE(generated, 1);
            learned += generated;
        }
        // Chances of 0 and 1 must give exactly 0 and 400 learned skills. Any other chance must
        // land within 32 of its share, for example 120 ± 32 for a chance of 0.3.
        if (c.skillChance == 0.f || c.skillChance == 1.f)
            EXPECT_EQ(learned, static_cast<int>(c.skillChance * heroes)) << c.name;
        else
            EXPECT_NEAR(learned, c.skillChance * heroes, 0.08 * heroes) << c.name;
    }
}

TEST_F(ClassTest, ABarbarianNeverLearnsAndItsGeneratorIsNeverAsked) {
    std::unique_ptr<PartyMember> barbarian(
        CharacterClass::GetCharacterClass(CharacterClass::Barbarian)->GetNewPartyMember());
    for (int level = 0; level < 30; ++level) {
        barbarian->SetLevel(barbarian->GetLevel() + 1);
        // The draw counter is read around GetStartingSkills(5). Exactly five draws means the
        // barbarian rolls five times and its generator makes no draws of its own.
        const auto before = CRandom::GetDrawCount();
        barbarian->GetStartingSkills(5);
        EXPECT_EQ(CRandom::GetDrawCount() - before, 5u) << "only the rolls draw";
    }
    EXPECT_TRUE(barbarian->GetSkillList()->empty());
}

// The strength asked of the generator is level + 10: the skill is worth at
// least 90 % of it (its mana base).
TEST_F(ClassTest, NewSkillsGrowWithTheHerosLevel) {
    CRandom::Srand(99);
    for (Class type : {CharacterClass::Mage, CharacterClass::Cleric, CharacterClass::Thief, CharacterClass::Paladin}) {
        CharacterClass* cls = CharacterClass::GetCharacterClass(type);
        std::unique_ptr<PartyMember> hero(cls->GetNewPartyMember());
        for (int level : {1, 10, 40}) {
            hero->SetLevel(level);
            for (int i = 0; i < 20; ++i) {
                std::unique_ptr<Skill> skill(cls->GetNewSkill(hero.get()));
                ASSERT_NE(skill, nullptr);
                // For example, at level 40 the strength asked is 50, so the mana base is at least
                // 45. At level 1 it is 11, giving a floor of 9 after truncation.
                EXPECT_GE(skill->GetManaBase(), static_cast<int>(0.9 * (level + 10)))
                    << "class " << type << " level " << level;
            }
        }
    }
    // Without a hero, GetNewSkill returns null.
    EXPECT_EQ(CharacterClass::GetCharacterClass(CharacterClass::Mage)->GetNewSkill(nullptr), nullptr);
}

// Draws rand() % 7 until an unlocked class comes up.
TEST_F(ClassTest, TheRandomClassIsAnUnlockedOne) {
    struct Case {
        std::set<Class> unlocked;
    };
    PersistentProgress* progress = m_controller->GetPersistentProgress();
    for (const Case& c : {Case{{CharacterClass::Paladin}},
                          Case{{CharacterClass::Paladin, CharacterClass::Thief}},
                          Case{{CharacterClass::Paladin, CharacterClass::Mage, CharacterClass::Cleric,
                                CharacterClass::Barbarian, CharacterClass::Thief, CharacterClass::Vampire,
                                CharacterClass::Wizard}}}) {
        // Progress is not reset between cases. Each set here contains the previous one, so
        // unlocking simply adds the new classes.
        for (Class type : c.unlocked) progress->UnlockClass(type);
        std::set<Class> seen;
        CRandom::Srand(5);
        for (int i = 0; i < 300; ++i) {
            // The draws stop at the first unlocked number.
            const std::uint32_t state = CRandom::GetState();
            int expectedDraws = 0;
            Class expected;
            do {
                ++expectedDraws;
                expected = static_cast<Class>(CRandom::Rand() % 7);
            } while (!c.unlocked.count(expected));
            CRandom::Srand(state);
            const auto before = CRandom::GetDrawCount();
            CharacterClass* drawn = CharacterClass::GetRandomCharacterClass();
            // The number of draws must match the prediction exactly, so the real call stops at the
            // first unlocked class just as the loop does.
            EXPECT_EQ(static_cast<int>(CRandom::GetDrawCount() - before), expectedDraws);
            ASSERT_EQ(drawn->GetClassType(), expected);
            seen.insert(drawn->GetClassType());
        }
        // Across 300 picks every unlocked class must appear, and no locked one.
        EXPECT_EQ(seen, c.unlocked);
    }
}

TEST_F(ClassTest, ARandomMemberOfAnUnlockedClassJoinsInTeamZero) {
    // The paladin is open by default, so with the wizard unlocked each random member must be one
    // of these two classes.
    m_controller->GetPersistentProgress()->UnlockClass(CharacterClass::Wizard);
    Party* party = m_controller->getParty();
    for (int i = 0; i < 5; ++i) party->AddRandomMember();
    ASSERT_EQ(party->GetAllPartyMembers()->size(), 5u);
    // Only three of the five members are active.
    EXPECT_EQ(party->GetActivePartyMembers()->size(), 3u) << "the rest wait as reserves";
    for (const auto& hero : *party->GetAllPartyMembers()) {
        EXPECT_EQ(hero->GetTeamId(), 0);
        const Class type = hero->GetClass()->GetClassType();
        EXPECT_TRUE(type == CharacterClass::Paladin || type == CharacterClass::Wizard) << type;
        // The leader has no experience when the others join, so no one gains levels by catching
        // up.
        EXPECT_EQ(hero->GetLevel(), 1) << "no catch-up while the leader has no experience";
    }
}

}  // namespace
