// The enemy catalogue: every kind at levels 1, 2 and 10 against its table
// (experience, attributes, resistances, skills with their effect ids and
// values), the name looked up once, the draws of the C generator in their
// order, and the error for an unknown kind.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/AIRandom.h"
#include "battle/EffectBase.h"
#include "battle/EffectFactoryBase.h"
#include "battle/EffectFactoryList.h"
#include "battle/EnemyFactory.h"
#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "core/Localization.h"
#include "tests/TestSupport.h"

namespace {

using namespace BattleEnums;
using Kind = EnemyFactory::EnemyList;

// One expected row per kind and level: attributes follow the Attribute order (index 0 max hit
// points, index 1 max mana), and skillValues holds one value per skill, parallel to the skills of
// the kind's KindRow.
struct LevelCase {
    Kind kind;
    int level;
    int experience;
    // Max hit points, max mana, physical attack, magic attack, physical
    // defence, magic defence, speed.
    std::vector<int> attributes;
    // The value of each skill's effect.
    std::vector<float> skillValues;
};

// Builds suffixes such as "BatLevel1" or "IceSpiritLevel10" by indexing kNames with the kind, so
// kNames must list the names in the order of the EnemyList values.
std::string Name(const ::testing::TestParamInfo<LevelCase>& info) {
    static const char* const kNames[] = {"Bat", "DeadWizard", "StoneGolem", "WindEye", "WaterSlime", "IceGolem", "IceSpirit"};
    return std::string(kNames[info.param.kind]) + "Level" + std::to_string(info.param.level);
}

// Worked out from the catalogue's formulas by hand (L/2 and L/3 truncate).
const LevelCase kLevelCases[] = {
    {EnemyFactory::Bat, 1, 11, {9, 10, 6, 2, 10, 6, 10}, {3}},
    {EnemyFactory::Bat, 2, 12, {10, 11, 7, 2, 11, 7, 11}, {4}},
    {EnemyFactory::Bat, 10, 20, {18, 19, 15, 5, 19, 11, 19}, {12}},
    {EnemyFactory::DeadWizard, 1, 21, {20, 38, 7, 15, 11, 16, 14}, {11}},
    {EnemyFactory::DeadWizard, 2, 22, {22, 41, 8, 16, 12, 17, 15}, {12}},
    {EnemyFactory::DeadWizard, 10, 30, {38, 65, 12, 24, 16, 25, 19}, {20}},
    {EnemyFactory::StoneGolem, 1, 16, {20, 11, 6, 5, 9, 8, 11}, {5}},
    {EnemyFactory::StoneGolem, 2, 17, {22, 12, 7, 6, 10, 9, 12}, {6}},
    {EnemyFactory::StoneGolem, 10, 25, {38, 20, 15, 10, 18, 17, 20}, {14}},
    {EnemyFactory::WindEye, 1, 11, {11, 10, 6, 13, 6, 10, 10}, {7}},
    {EnemyFactory::WindEye, 2, 12, {12, 11, 7, 14, 7, 11, 11}, {8}},
    {EnemyFactory::WindEye, 10, 20, {20, 19, 15, 22, 11, 19, 19}, {16}},
    {EnemyFactory::WaterSlime, 1, 11, {10, 10, 3, 5, 8, 3, 8}, {4}},
    {EnemyFactory::WaterSlime, 2, 12, {13, 11, 3, 7, 10, 3, 9}, {5}},
    {EnemyFactory::WaterSlime, 10, 20, {37, 19, 6, 23, 26, 6, 17}, {13}},
    {EnemyFactory::IceGolem, 1, 21, {33, 38, 11, 7, 13, 22, 7}, {5}},
    {EnemyFactory::IceGolem, 2, 22, {36, 41, 12, 8, 14, 24, 8}, {6}},
    {EnemyFactory::IceGolem, 10, 30, {60, 65, 20, 12, 22, 40, 12}, {14}},
    {EnemyFactory::IceSpirit, 1, 11, {12, 27, 8, 10, 9, 18, 9}, {5, 5}},
    {EnemyFactory::IceSpirit, 2, 12, {14, 29, 9, 11, 10, 20, 10}, {6, 6}},
    {EnemyFactory::IceSpirit, 10, 20, {30, 45, 17, 19, 18, 36, 18}, {14, 14}},
};

// Everything about a kind that does not change with level, so all three LevelCase rows of a kind
// share one KindRow.
struct KindRow {
    const char* name;
    TextureList::TextureFiles sprite;
    // Physical, fire, water, stone, wind.
    std::vector<float> resistances;
    // Target kind and effect id of each skill, in order.
    std::vector<std::pair<Target, int>> skills;
};

// The test indexes this array with the kind value, so the rows must stay in EnemyList order. The
// two ice kinds share their resistances, and only the ice spirit has a second skill (effect id
// 10005).
const KindRow kKinds[] = {
    {"Bat", TextureList::Bat, {0.9f, 0.7f, 1.f, 1.f, 1.f}, {{TargetEnemy, 4}}},
    {"Dead Wizard", TextureList::DeadWizard, {1.f, 0.7f, 1.f, 1.f, 1.f}, {{TargetEnemy, 1}}},
    {"Stone Golem", TextureList::StoneGolem, {2.f, 1.5f, 0.7f, 1.5f, 1.2f}, {{TargetAllEnemies, 1}}},
    {"Wind Eye", TextureList::WindEye, {0.9f, 0.9f, 1.f, 0.7f, 1.3f}, {{TargetEnemy, 2}}},
    {"Water Slime", TextureList::WaterSlime, {1.5f, 1.5f, 1.3f, 1.3f, 1.2f}, {{TargetEnemy, 3}}},
    {"Ice Golem", TextureList::IceGolem, {1.5f, 0.5f, 1.5f, 1.f, 1.3f}, {{TargetAllEnemies, 3}}},
    {"Ice Spirit", TextureList::IceSpirit, {1.5f, 0.5f, 1.5f, 1.f, 1.3f}, {{TargetEnemy, 3}, {TargetEnemy, 10005}}},
};

// Each test gets its own test::ScratchDir for as long as the fixture lives.
class EnemyTest : public ::testing::Test {
protected:
    test::ScratchDir m_dir;
};

// Joins the fixture to the parameter, so each LevelCase row runs as its own test with its own
// scratch directory.
class EnemyLevelTest : public EnemyTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(EnemyLevelTest, MatchesItsRowOfTheCatalogue) {
    const LevelCase& c = GetParam();
    const KindRow& row = kKinds[c.kind];
    std::unique_ptr<Entity> enemy(EnemyFactory::GetEntity(c.kind, c.level));
    // ASSERT ends the test on a null result, so nothing below dereferences a missing enemy.
    ASSERT_NE(enemy, nullptr);

    EXPECT_EQ(enemy->GetExpToGive(), c.experience);
    // Compares every attribute by its enum index against the row. The current hit points and mana
    // below must equal the maxima at indexes 0 and 1.
    for (int a = 0; a < AttributeCount; ++a)
        EXPECT_EQ(enemy->GetAttribute(static_cast<Attribute>(a)), c.attributes[a]) << "attribute " << a;
    EXPECT_EQ(enemy->GetHp(), c.attributes[0]) << "starts with full hit points";
    EXPECT_EQ(enemy->GetMp(), c.attributes[1]) << "and full mana";
    // Resistances do not depend on level, so they come from the kind's row rather than the level
    // case.
    for (int t = 0; t < AttackTypeCount; ++t)
        EXPECT_FLOAT_EQ(enemy->GetResistanceFor(static_cast<AttackType>(t)), row.resistances[t]) << "type " << t;

    // row.name holds the displayed text, such as "Dead Wizard". A factory that stored the
    // localization key would fail here.
    EXPECT_EQ(enemy->GetName(), row.name) << "the localized text, not the key";
    EXPECT_EQ(enemy->GetSpriteTexture(), row.sprite);
    EXPECT_EQ(enemy->GetTeamId(), -1);
    EXPECT_FALSE(enemy->IsAnalyzed());
    EXPECT_EQ(enemy->GetControllType(), 0);
    // Only the type of the behaviour is checked: it has to be an AIRandom.
    EXPECT_NE(dynamic_cast<AIRandom*>(enemy->GetBehaviour()), nullptr);

    // ASSERT on the count first, so the loop can index row.skills and c.skillValues with the same
    // i.
    ASSERT_EQ(enemy->GetSkillList()->size(), row.skills.size());
    // Mana cost is ceil(sqrt(value)) of the drawn effect value. For example, the dead wizard at
    // level 10 has a value of about 20, so sqrt gives 4.47 and the cost is 5; the bat at level 1
    // has 3, so sqrt gives 1.73 and the cost is 2.
    for (std::size_t i = 0; i < row.skills.size(); ++i) {
        Skill* skill = (*enemy->GetSkillList())[i].get();
        EXPECT_EQ(skill->GetSkillType(), 0);
        EXPECT_EQ(skill->GetDefaultTarget(), row.skills[i].first) << "skill " << i;
        // Each enemy skill carries exactly one effect; the ASSERT keeps front() from reading an
        // empty list.
        ASSERT_EQ(skill->GetEffects()->size(), 1u);
        EffectBase* effect = skill->GetEffects()->front();
        EXPECT_EQ(effect->GetFactoryId(), row.skills[i].second) << "skill " << i;
        EXPECT_EQ(effect->GetTarget(), row.skills[i].first);
        // The tolerance is 0.1% of the expected value: 20 allows ±0.02 and 3 allows ±0.003.
        EXPECT_NEAR(effect->GetValue(), c.skillValues[i], 1e-3f * c.skillValues[i]) << "skill " << i;
        // The effect counts fully toward the cost.
        EXPECT_EQ(skill->GetManaUse(), static_cast<int>(std::ceil(std::sqrt(effect->GetValue()))));
    }
}

// Runs all 21 rows of kLevelCases, named through Name.
INSTANTIATE_TEST_SUITE_P(Kinds, EnemyLevelTest, ::testing::ValuesIn(kLevelCases), Name);

// The name is a lookup, no draw; each skill draws its name, then its effect
// its strength, before the next skill starts. Replaying those steps by hand
// from the same seed gives the same names and strengths.
TEST_F(EnemyTest, DrawsEachSkillsNameAndThenItsStrengthInSkillOrder) {
    // Must match the ice spirit's KindRow effect ids and its level-1 values in kLevelCases.
    const std::vector<float> values = {5.f, 5.f};  // the ice spirit of level 1
    const std::vector<int> ids = {3, 10005};
    CRandom::Srand(4242);
    // The draw counter is read before and after, so spiritDraws is exactly the number of draws the
    // factory made.
    const auto start = CRandom::GetDrawCount();
    std::unique_ptr<Entity> spirit(EnemyFactory::GetEntity(EnemyFactory::IceSpirit, 1));
    const auto spiritDraws = CRandom::GetDrawCount() - start;

    // Reseeding puts the generator back into the state the factory started from.
    CRandom::Srand(4242);
    const auto replayStart = CRandom::GetDrawCount();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Per skill, a Skill is built first and then its effect. This matches the order the
        // factory is expected to draw in: name, then strength.
        Skill replay(TargetEnemy);
        std::unique_ptr<EffectBase> effect(
            EffectFactoryList::GetInstance()->getWithId(ids[i])->GetEffectWithValue(values[i], TargetEnemy));
        Skill* made = (*spirit->GetSkillList())[i].get();
        EXPECT_EQ(made->GetRandomName(), replay.GetRandomName()) << "skill " << i;
        EXPECT_EQ(made->GetStrengthVectors().at(0), *effect->GetStrength()) << "skill " << i;
    }
    // Equal totals show that the enemy's name lookup and everything else in the factory made no
    // draws beyond these.
    EXPECT_EQ(CRandom::GetDrawCount() - replayStart, spiritDraws) << "nothing else draws";
    // Rules out a pass in which neither side drew anything.
    EXPECT_GT(spiritDraws, 0u);
}

// For every kind at level 6, the same seed must give the same random names and strength vectors
// for every skill.
TEST_F(EnemyTest, TheSameSeedMakesTheSameEnemy) {
    for (int kind = 0; kind < EnemyFactory::EnemyCount; ++kind) {
        CRandom::Srand(77);
        std::unique_ptr<Entity> a(EnemyFactory::GetEntity(static_cast<Kind>(kind), 6));
        CRandom::Srand(77);
        std::unique_ptr<Entity> b(EnemyFactory::GetEntity(static_cast<Kind>(kind), 6));
        ASSERT_EQ(a->GetSkillList()->size(), b->GetSkillList()->size());
        for (std::size_t i = 0; i < a->GetSkillList()->size(); ++i) {
            EXPECT_EQ((*a->GetSkillList())[i]->GetRandomName(), (*b->GetSkillList())[i]->GetRandomName());
            EXPECT_EQ((*a->GetSkillList())[i]->GetStrengthVectors(), (*b->GetSkillList())[i]->GetStrengthVectors());
        }
    }
}

// Kinds 7, -1 and 1000 all lie outside the seven catalogued kinds. A result without an exception
// is reported as a failure, and any exception type other than InvalidArgumentException leaves the
// test.
TEST_F(EnemyTest, AnUnknownKindMakesNothingAndDrawsNothing) {
    for (int kind : {7, -1, 1000}) {
        const auto before = CRandom::GetDrawCount();
        try {
            std::unique_ptr<Entity> enemy(EnemyFactory::GetEntity(static_cast<Kind>(kind), 1));
            ADD_FAILURE() << "kind " << kind << " made an enemy";
        } catch (const InvalidArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create Enemy with Type: " + std::to_string(kind));
        }
        // An unchanged draw count shows the kind is rejected before anything is drawn.
        EXPECT_EQ(CRandom::GetDrawCount(), before);
    }
}

// Levels come from save files too: a damaged one saturates instead of
// overflowing (the sanitizer would stop the test on an overflow).
TEST_F(EnemyTest, AHugeLevelSaturates) {
    // The ice golem's table grows as 30 + 3L hit points and 20 + L experience; at INT_MAX both
    // would overflow, so both must clamp to INT_MAX. Speed is 7 + L/2, where INT_MAX/2 + 7 still
    // fits and comes out exact.
    std::unique_ptr<Entity> golem(EnemyFactory::GetEntity(EnemyFactory::IceGolem, INT_MAX));
    EXPECT_EQ(golem->GetBaseAttribute(MaxHp), INT_MAX);
    EXPECT_EQ(golem->GetExpToGive(), INT_MAX);
    EXPECT_EQ(golem->GetBaseAttribute(Speed), INT_MAX / 2 + 7);
    std::unique_ptr<Entity> bat(EnemyFactory::GetEntity(EnemyFactory::Bat, INT_MIN));
    // The bat's hit points are 8 + L, and INT_MIN + 8 fits without saturating, so the exact sum is
    // expected.
    EXPECT_EQ(bat->GetBaseAttribute(MaxHp), INT_MIN + 8);
}

}  // namespace
