// The effect catalogue and its factories: every line of the table (kind,
// chance, types, rows, multiplier, animation, texts), effects made from a
// strength vector or a value, the weighted random pick with its one draw, and
// the error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/Effect.h"
#include "battle/EffectFactory.h"
#include "battle/EffectFactoryList.h"
#include "battle/EffectFactoryPassive.h"
#include "battle/EffectPassive.h"
#include "battle/PassiveEffect.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "core/Localization.h"
#include "tests/SkillFixtures.h"
#include "tests/TestSupport.h"

namespace {

using AL = AnimationFactory::AnimationList;
using SC = StrengthCalculation;

// Expected bounds of one strength row. The combining type decides how this row joins the rows
// before it. Rows marked Multiply multiply their values together, while the one Add row (RS) adds
// its value times factor.
struct RowSpec {
    float minimum, maximum, step, factor;
    SC::CombiningType combining;
};

// One expected catalogue entry. passive selects the factory class and whether a target is needed,
// chance is the pick weight, the two sets are the types the factory claims, and rows plus
// multiplier describe its strength calculation.
struct Line {
    int id;
    bool passive;
    float chance;
    std::set<int> attackTypes;
    std::set<int> effectTypes;
    std::vector<RowSpec> rows;
    float multiplier;
};

// Shared row shapes reused across the table. A step of 0 marks a row without a fixed step, and the
// row lists in the table give their order per factory.
const RowSpec D{1, 100, 0, 1, SC::Multiply};
const RowSpec T{2, 10, 1, 1, SC::Multiply};
const RowSpec DD{1, 10, 1, 1, SC::Multiply};
const RowSpec RD{3, 100, 0, 1, SC::Multiply};
// The only Add row. In the value test, 51 with {20, 0.5} gives 25, which fits 20 plus 0.5 times
// this factor of 10, times multiplier 1.
const RowSpec RS{0.05f, 3, 0, 10, SC::Add};
const RowSpec B{0.05f, 3, 0, 1, SC::Multiply};
const RowSpec DB{0.02f, 0.66f, 0, 1, SC::Multiply};
const RowSpec H{1, 300, 1, 1, SC::Multiply};
const RowSpec ST{1, 10, 1, 1, SC::Multiply};

// Built once on first call and kept for the process. Entries must stay in the same order as the
// list's GetFactories, because the first test compares them index by index.
const std::vector<Line>& Table() {
    static const std::vector<Line> table = {
        {1, false, 1, {1}, {0}, {D}, 1},
        {2, false, 1, {4}, {0}, {D}, 1},
        {3, false, 1, {2}, {0}, {D}, 1},
        {4, false, 1, {3}, {0}, {D}, 1},
        {5, false, 1, {0}, {0}, {D}, 1},
        {11, false, 1, {0, 1}, {0}, {T, DD}, 1},
        {12, false, 1, {2, 3}, {0}, {T, DD}, 1},
        {51, false, 0.3f, {1}, {0}, {RD, RS}, 1},
        {52, false, 0.3f, {4}, {0}, {RD, RS}, 1},
        {53, false, 0.3f, {2}, {0}, {RD, RS}, 1},
        {54, false, 0.3f, {3}, {0}, {RD, RS}, 1},
        {55, false, 0.3f, {0}, {0}, {RD, RS}, 1},
        {101, false, 1, {0, 1, 3}, {3, 5}, {T, B}, 10},
        {102, false, 1, {0, 3}, {3, 4}, {T, B}, 10},
        {103, false, 1, {3}, {3, 4}, {T, B}, 10},
        {104, false, 1, {1, 2}, {3, 6}, {T, B}, 10},
        {105, false, 1, {0, 2, 4}, {3, 5, 6}, {T, B}, 10},
        {151, false, 1, {0}, {3, 4}, {T, B}, 5},
        {152, false, 1, {2}, {3, 4}, {T, B}, 5},
        {153, false, 1, {4}, {3, 4}, {T, B}, 5},
        {154, false, 1, {3}, {3, 4}, {T, B}, 5},
        {155, false, 1, {1}, {3, 4}, {T, B}, 5},
        {1001, false, 1, {1, 3}, {1}, {H}, 2},
        {1002, false, 1, {0, 2, 4}, {1}, {T, {1, 30, 1, 1, SC::Multiply}}, 1.5f},
        {1101, false, 0.6f, {0, 3}, {1, 3, 4}, {H}, 3},
        {1102, false, 0.4f, {1, 4}, {3, 4}, {ST}, 10},
        {10001, false, 1, {0, 1, 3}, {2, 8}, {T, DB}, 15},
        {10002, false, 1, {0, 3}, {2, 7}, {T, DB}, 15},
        {10003, false, 1, {3, 4}, {2, 7}, {T, DB}, 15},
        {10004, false, 1, {1, 2}, {2, 9}, {T, DB}, 15},
        {10005, false, 1, {0, 2, 4}, {2, 8, 9}, {T, DB}, 15},
        {10051, false, 1, {0}, {2, 7}, {T, B}, 7},
        {10052, false, 1, {2}, {2, 7}, {T, B}, 7},
        {10053, false, 1, {4}, {2, 7}, {T, B}, 7},
        {10054, false, 1, {3}, {2, 7}, {T, B}, 7},
        {10055, false, 1, {1}, {2, 7}, {T, B}, 7},
        {10101, false, 1, {0, 3}, {2, 8}, {ST}, 5},
        {10201, false, 1, {0, 2, 4}, {2}, {}, 20},
        {100001, true, 1, {0, 3}, {10}, {H}, 3},
        {100002, true, 0.4f, {1, 2, 4}, {10}, {H}, 10},
        {100101, true, 1, {1, 2, 4}, {10}, {{0.01f, 0.5f, 0, 1, SC::Multiply}}, 100},
        {100102, true, 1, {0, 3}, {10}, {}, 20},
        {100103, true, 0.6f, {2, 4}, {10}, {{0.01f, 0.75f, 0, 1, SC::Multiply}}, 100},
        {100104, true, 1, {0, 1, 3, 4}, {10}, {}, 20},
    };
    return table;
}

class EffectCatalogueTest : public ::testing::Test {
protected:
    test::ScratchDir m_dir;
    // Every test uses the shared singleton list, so these checks describe the catalogue every
    // other caller sees.
    EffectFactoryList* m_list = EffectFactoryList::GetInstance();
};

// Position i of the factory list is checked against entry i of the table, so inserting, removing
// or reordering a factory breaks this test even if its data is right.
TEST_F(EffectCatalogueTest, EveryFactoryMatchesItsLineInTableOrder) {
    const auto& factories = m_list->GetFactories();
    ASSERT_EQ(factories.size(), Table().size());
    for (std::size_t i = 0; i < factories.size(); ++i) {
        const Line& line = Table()[i];
        EffectFactoryBase* f = factories[i];
        // Tags each failure with the entry's id so a mismatch inside the loop points to the
        // factory.
        SCOPED_TRACE(line.id);
        EXPECT_EQ(f->GetId(), line.id);
        EXPECT_EQ(m_list->getWithId(line.id), f);
        // The two casts must disagree: a factory is passive or active, never both, and only active
        // ones need a target.
        EXPECT_EQ(dynamic_cast<EffectFactoryPassive*>(f) != nullptr, line.passive);
        EXPECT_EQ(dynamic_cast<EffectFactory*>(f) != nullptr, !line.passive);
        EXPECT_EQ(f->DoesNeedTarget(), !line.passive);
        EXPECT_FLOAT_EQ(f->GetChance(), line.chance);
        std::set<int> attackTypes, effectTypes;
        // Collects the claimed types by probing every enum value. This catches extra types a
        // factory claims, not only missing ones.
        for (int t = 0; t < BattleEnums::AttackTypeCount; ++t)
            if (f->DoesContainAttackType(static_cast<BattleEnums::AttackType>(t))) attackTypes.insert(t);
        // The bound includes EffectPassive itself, the last effect type probed, so passive
        // factories' type 10 is seen.
        for (int t = 0; t <= BattleEnums::EffectPassive; ++t)
            if (f->DoesContainEffectType(static_cast<BattleEnums::EffectType>(t))) effectTypes.insert(t);
        EXPECT_EQ(attackTypes, line.attackTypes);
        EXPECT_EQ(effectTypes, line.effectTypes);
        StrengthCalculation* calc = f->GetStrengthCalculation();
        EXPECT_FLOAT_EQ(calc->GetMultiplier(), line.multiplier);
        // Asserted rather than expected, since the row loop below indexes line.rows by the
        // calculation's count and would read past the end on a mismatch.
        ASSERT_EQ(calc->GetRowCount(), static_cast<int>(line.rows.size()));
        for (int r = 0; r < calc->GetRowCount(); ++r) {
            const RowSpec& row = line.rows[static_cast<std::size_t>(r)];
            EXPECT_FLOAT_EQ(calc->GetMinimum(r), row.minimum);
            EXPECT_FLOAT_EQ(calc->GetMaximum(r), row.maximum);
            EXPECT_FLOAT_EQ(calc->GetStep(r), row.step);
            EXPECT_FLOAT_EQ(calc->GetFactor(r), row.factor);
            EXPECT_EQ(calc->GetCombiningType(r), row.combining);
        }
    }
}

// Each effect is made at its rows' maxima. Then its name key, name text, description text and
// filled numbers are checked against the localization.
TEST_F(EffectCatalogueTest, EffectsAreNamedByIdAndDescribedWithTheirNumbers) {
    Localization* loc = Localization::GetInstance();
    for (const Line& line : Table()) {
        SCOPED_TRACE(line.id);
        // One value per row at the row's maximum. Entries with no rows pass an empty vector.
        std::vector<float>* strength = new std::vector<float>();
        for (const RowSpec& row : line.rows) strength->push_back(row.maximum);
        std::unique_ptr<EffectBase> effect(
            m_list->getWithId(line.id)->GetEffectWithStrength(strength, BattleEnums::TargetEnemy));
        EXPECT_EQ(effect->GetName(), "effect." + std::to_string(line.id));
        // A text equal to its key is treated as a missing entry.
        EXPECT_NE(loc->GetLocalization(effect->GetName()), effect->GetName()) << "a name text exists";
        const std::string text = effect->GetLocalizedDescription();
        EXPECT_NE(text, effect->GetName() + ".desc") << "a description text exists";
        // Scans every '%' in the finished text. One followed by a digit means a numbered slot was
        // left unreplaced.
        for (std::size_t p = text.find('%'); p != std::string::npos; p = text.find('%', p + 1))
            EXPECT_FALSE(p + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[p + 1]))) << text;
        // The description must be exactly the .desc text filled with the strength values, in row
        // order.
        EXPECT_EQ(text, loc->GetLocalizationWithFloats(effect->GetName() + ".desc", strength));
    }
    // A few texts in full: the components in order, percentages where the
    // text asks for them.
    const struct {
        int id;
        std::vector<float> strength;
        std::string text;
    } cases[] = {
        {1, {12}, "Fire damage of magic attack + 12."},
        {11, {3, 4}, "Burns for 4 fire damage at the end of each turn, for 3 turns."},
        {51, {20, 0.25f}, "Fire damage of magic attack + 20; heals the user by 25% of the damage dealt."},
        {101, {5, 0.4f}, "Physical attack +40% for 5 turns."},
        {1101, {33.3f}, "A shield that absorbs 33.3 damage before it breaks."},
        {100103, {0.5f}, "Skills cost 50% less mana."},
        {10201, {}, "Reveals the target's values."},
    };
    // Effects here are made from a fresh vector of each case's strength, not the row maxima.
    for (const auto& c : cases) {
        std::unique_ptr<EffectBase> effect(m_list->getWithId(c.id)->GetEffectWithStrength(
            new std::vector<float>(c.strength), BattleEnums::TargetEnemy));
        EXPECT_EQ(effect->GetLocalizedDescription(), c.text);
    }
}

// Value is the rows multiplied (or added, for RS), times the multiplier, then scaled by target.
// For example, 1002 {4, 10} gives 4*10*1.5 = 60, and all friends give 180. Animation follows the
// lowest attack type: 0 Sword, 1 Fireball, 2 Water, 3 Stone, 4 Wind.
TEST_F(EffectCatalogueTest, EffectsTakeTheirValueFromTheStrengthAndTheAnimationFromTheLowestType) {
    // Id 1 with strength 12 gives 12, 36, 72 and 6 for enemy, all enemies, all and random enemy,
    // so the target alone changes the value.
    const struct {
        int id;
        std::vector<float> strength;
        BattleEnums::Target target;
        float value;
        AL animation;
    } cases[] = {
        {1, {12}, BattleEnums::TargetEnemy, 12.f, AL::Fireball},
        {2, {12}, BattleEnums::TargetAllEnemies, 36.f, AL::Wind},
        {3, {12}, BattleEnums::TargetEnemy, 12.f, AL::Water},
        {4, {12}, BattleEnums::TargetAll, 72.f, AL::Stone},
        {5, {12}, BattleEnums::TargetRandomEnemy, 6.f, AL::Sword},
        {11, {3, 4}, BattleEnums::TargetEnemy, 12.f, AL::Sword},
        {12, {3, 4}, BattleEnums::TargetEnemy, 12.f, AL::Water},
        {51, {20, 0.5f}, BattleEnums::TargetEnemy, 25.f, AL::Fireball},
        {101, {5, 0.4f}, BattleEnums::TargetSelf, 20.f / 1.5f, AL::Sword},
        {1001, {50}, BattleEnums::TargetFriend, 100.f, AL::Fireball},
        {1002, {4, 10}, BattleEnums::TargetAllFriends, 180.f, AL::Sword},
        {1102, {3}, BattleEnums::TargetFriend, 30.f, AL::Fireball},
        {10003, {2, 0.5f}, BattleEnums::TargetEnemy, 15.f, AL::Stone},
        {10201, {}, BattleEnums::TargetEnemy, 20.f, AL::Sword},
    };
    for (const auto& c : cases) {
        EffectFactoryBase* factory = m_list->getWithId(c.id);
        std::unique_ptr<EffectBase> effect(factory->GetEffectWithStrength(new std::vector<float>(c.strength), c.target));
        // Every case here comes from an active factory, so the cast must succeed before the
        // animation and function are read.
        auto* active = dynamic_cast<Effect*>(effect.get());
        ASSERT_NE(active, nullptr) << c.id;
        EXPECT_FLOAT_EQ(effect->GetValue(), c.value) << c.id;
        EXPECT_EQ(effect->GetTarget(), c.target);
        EXPECT_EQ(effect->GetFactory(), factory);
        EXPECT_EQ(*effect->GetStrength(), c.strength);
        EXPECT_EQ(active->GetAnimation(), c.animation) << c.id;
        // The function pointer must be the factory's own one, not a copy per effect.
        EXPECT_EQ(active->GetFunction(), static_cast<EffectFactory*>(factory)->GetFunction())
            << "effects share their factory's function";
    }
    // Made from a value: the strength comes from the calculation.
    std::unique_ptr<EffectBase> fromValue(m_list->getWithId(1)->GetEffectWithValue(30.f, BattleEnums::TargetAllEnemies));
    // The reverse of the strength path. A value of 30 against all enemies is divided by that
    // target's threefold scaling, giving strength {10}.
    EXPECT_EQ(*fromValue->GetStrength(), std::vector<float>{10.f});
    EXPECT_FLOAT_EQ(fromValue->GetValue(), 30.f);
    // For a passive factory the value maps back through multiplier 100: 50 / 100 gives strength
    // 0.5.
    std::unique_ptr<EffectBase> passive(m_list->getWithId(100103)->GetEffectWithValue(50.f, BattleEnums::TargetPassive));
    EXPECT_NE(dynamic_cast<EffectPassive*>(passive.get()), nullptr);
    EXPECT_FLOAT_EQ((*passive->GetStrength())[0], 0.5f);
}

// An active effect cannot be added to a passive holder, and a passive one cannot be used on
// targets. Each refusal throws InvalidFunctionException naming the method and the effect's id.
TEST_F(EffectCatalogueTest, EachKindOfEffectRefusesTheOtherKindsUse) {
    std::unique_ptr<EffectBase> active(
        m_list->getWithId(5)->GetEffectWithStrength(new std::vector<float>{3}, BattleEnums::TargetEnemy));
    std::unique_ptr<EffectBase> passive(
        m_list->getWithId(100103)->GetEffectWithStrength(new std::vector<float>{0.5f}, BattleEnums::TargetPassive));
    PassiveEffect holder(-1, nullptr, true);
    std::vector<Entity*> nobody;
    const struct {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { active->AddToPassiveEffect(&holder); }, "EffectBase::AddToPassiveEffect not available for Effect: 5"},
        {[&] { passive->UseEffectOn(nullptr, &nobody); }, "EffectBase::UseEffectOn not available for Effect: 100103"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const InvalidFunctionException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // The passive effect's own use must succeed. It is the setup for the mana check below.
    EXPECT_NO_THROW(passive->AddToPassiveEffect(&holder));
    // With 100103 at strength 0.5 the holder halves the cost: 5 becomes 2.5, matching "Skills cost
    // 50% less mana".
    EXPECT_FLOAT_EQ(holder.GetNeededMP(5.f), 2.5f);
}

// ---------------------------------------------------------------- random pick

TEST_F(EffectCatalogueTest, RandomPickIsWeightedByChanceInListOrderWithOneDraw) {
    using namespace BattleEnums;
    // For each type pair, the pick is recomputed from the same seed with the chance weights of the
    // factories listed under both types.
    const struct {
        AttackType attack;
        EffectType effect;
        std::vector<int> ids;  // the factories listed under both, in list order
    } cases[] = {
        {Physical, EffectDamage, {5, 11, 55}},
        {Wind, BattleEnums::EffectPassive, {100002, 100101, 100103, 100104}},
        {Stone, EffectDefenseDebuff, {10002, 10003, 10054}},
        {Fire, EffectHeal, {1001}},
    };
    for (const auto& c : cases) {
        std::vector<float> weights;
        float sum = 0.f;
        for (int id : c.ids) {
            weights.push_back(m_list->getWithId(id)->GetChance());
            sum += weights.back();
        }
        // Tallies how often each id was picked, to compare with the weights after the seeds are
        // spent.
        std::map<int, int> counts;
        const int picks = 3000;
        for (std::uint32_t seed = 1; seed <= picks; ++seed) {
            CRandom::Srand(seed);
            // Scales one fraction to the weight sum. For {5, 11, 55} the weights are 1, 1, 0.3
            // with sum 2.3, so r = 1.5 drops to 0.5, then -0.5, and 11 is picked.
            float r = CRandom::RandFraction() * sum;
            // Falls back to the last id when rounding leaves r just above 0 after every weight.
            int expected = c.ids.back();
            for (std::size_t i = 0; i < c.ids.size(); ++i) {
                r -= weights[i];
                if (r <= 0.f) {
                    expected = c.ids[i];
                    break;
                }
            }
            // Reseeds with the same seed so getRandom sees the draw the expectation used.
            CRandom::Srand(seed);
            const std::uint64_t before = CRandom::GetDrawCount();
            EffectFactoryBase* pick = m_list->getRandom(c.attack, c.effect);
            // Exactly one draw per pick. A second draw would shift every later random result in a
            // battle.
            ASSERT_EQ(CRandom::GetDrawCount() - before, 1u);
            ASSERT_EQ(pick->GetId(), expected) << "seed " << seed;
            ++counts[pick->GetId()];
        }
        // Over 3000 seeds each share must lie within 0.04 of weight over sum. For example, 55
        // should land near 0.3 / 2.3, about 0.13.
        for (std::size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_NEAR(counts[c.ids[i]] / static_cast<double>(picks), weights[i] / sum, 0.04) << c.ids[i];
    }
    // A draw of 0 takes the first listed factory, a draw of 32767 the last.
    test::SeedForDraw(0);
    // The walk's ends: the lowest draw stops at the first factory, the highest runs through to 55.
    EXPECT_EQ(m_list->getRandom(Physical, EffectDamage)->GetId(), 5);
    test::SeedForDraw(32767);
    EXPECT_EQ(m_list->getRandom(Physical, EffectDamage)->GetId(), 55);
    // The variant with a need-target flag: only active factories need one.
    CRandom::Srand(3);
    EXPECT_EQ(m_list->getRandom(Fire, EffectHeal, true)->GetId(), 1001);
    // Integer division by 1000 only checks that the pick is one of the 100xxx passive ids,
    // whichever the seed gives.
    EXPECT_EQ(m_list->getRandom(Wind, BattleEnums::EffectPassive, false)->GetId() / 1000, 100);
}

TEST_F(EffectCatalogueTest, FailuresNameWhatWasAskedAndDrawNothing) {
    using namespace BattleEnums;
    // A catalogue of one factory whose chance is no number: the walk finds nothing.
    auto* broken = new EffectFactory(new Effect::Function(), 7, NAN);
    broken->AddAttackType(Fire);
    broken->AddEffectType(EffectDamage);
    // A separate list holding only the broken factory, leaving the shared singleton untouched.
    EffectFactoryList fixture({broken});
    // Each failure throws InvalidArgumentException with the asked values. Only the NaN walk
    // consumes a draw: the others fail before drawing, because no factory matches.
    const struct {
        std::function<void()> call;
        std::string message;
        std::uint64_t draws;
    } cases[] = {
        {[&] { m_list->getRandom(Stone, EffectMagicBuff); }, "No Effect with the AttackType:3 and the EffectType:6 avaliable!", 0},
        {[&] { m_list->getRandom(Stone, EffectMagicDebuff); }, "No Effect with the AttackType:3 and the EffectType:9 avaliable!", 0},
        {[&] { m_list->getRandom(Physical, BattleEnums::EffectPassive, true); },
         "No Effect with the AttackType:0, the EffectType:10 and the Target:1 avaliable!", 0},
        {[&] { m_list->getRandom(Fire, EffectDamage, false); },
         "No Effect with the AttackType:1, the EffectType:0 and the Target:0 avaliable!", 0},
        {[&] { m_list->getWithId(6); }, "No Effect with id:6", 0},
        {[&] { m_list->getWithId(-100103); }, "No Effect with id:-100103", 0},
        {[&] { fixture.getRandom(Fire, EffectDamage); }, "EffectFactory not found", 1},
    };
    for (const auto& c : cases) {
        // Measured around each call, so a failing call must not consume a random number except
        // where draws says so.
        const std::uint64_t before = CRandom::GetDrawCount();
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const InvalidArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(CRandom::GetDrawCount() - before, c.draws) << c.message;
    }
}

// Cross-checks the table above from the other side. Row e, column a lists every factory claiming
// both types. Empty cells are the pairs the failure test expects to throw.
TEST_F(EffectCatalogueTest, EveryTypePairTheGeneratorsCanAskHasAFactory) {
    // Rows of the pick table: effect type -> factories per attack type 0..4.
    const std::vector<std::vector<std::set<int>>> table = {
        {{5, 11, 55}, {1, 11, 51}, {3, 12, 53}, {4, 12, 54}, {2, 52}},
        {{1002, 1101}, {1001}, {1002}, {1001, 1101}, {1002}},
        {{10001, 10002, 10005, 10051, 10101, 10201}, {10001, 10004, 10055}, {10004, 10005, 10052, 10201},
         {10001, 10002, 10003, 10054, 10101}, {10003, 10005, 10053, 10201}},
        {{101, 102, 105, 151, 1101}, {101, 104, 155, 1102}, {104, 105, 152}, {101, 102, 103, 154, 1101}, {105, 153, 1102}},
        {{102, 151, 1101}, {155, 1102}, {152}, {102, 103, 154, 1101}, {153, 1102}},
        {{101, 105}, {101}, {105}, {101}, {105}},
        {{105}, {104}, {104, 105}, {}, {105}},
        {{10002, 10051}, {10055}, {10052}, {10002, 10003, 10054}, {10003, 10053}},
        {{10001, 10005, 10101}, {10001}, {10005}, {10001, 10101}, {10005}},
        {{10005}, {10004}, {10004, 10005}, {}, {10005}},
        {{100001, 100102, 100104}, {100002, 100101, 100104}, {100002, 100101, 100103}, {100001, 100102, 100104},
         {100002, 100101, 100103, 100104}},
    };
    // Covers effect types 0 through 10, the last being EffectPassive, and attack types 0 through
    // 4.
    for (int e = 0; e < static_cast<int>(table.size()); ++e) {
        for (int a = 0; a < BattleEnums::AttackTypeCount; ++a) {
            std::set<int> listed;
            for (EffectFactoryBase* f : m_list->GetFactories())
                if (f->DoesContainAttackType(static_cast<BattleEnums::AttackType>(a)) &&
                    f->DoesContainEffectType(static_cast<BattleEnums::EffectType>(e)))
                    listed.insert(f->GetId());
            // An exact set match, so a factory gaining a type shows up here as well as in the
            // first test.
            EXPECT_EQ(listed, table[e][a]) << "effect type " << e << ", attack type " << a;
        }
    }
}

}  // namespace
