// Combatants: defaults, hit points and mana, paying for skills, the fold of
// values through passive effects (order and every hook), durations, changing
// the passive effects while they are walked, the turn timer, and the order
// of turns that the battle's rules choose.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/Attack.h"
#include "battle/BattleRules.h"
#include "battle/Entity.h"
#include "battle/IBattleScene.h"
#include "battle/PassiveEffect.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "core/Localization.h"
#include "party/Party.h"
#include "party/PartyMember.h"

namespace {

// GetName gives a key-like name and GetLocalizedDescription gives fixed text, so the tests can
// tell which of the two a passive effect's name and description use.
class Source : public NamedItem {
public:
    std::string GetName() override { return "source.name"; }
    std::string GetLocalizedDescription() override { return "Source text"; }
};

// A passive effect with a chosen activation priority.
class PriorityEffect : public PassiveEffect {
public:
    // The effect is permanent (duration -1) and sets the protected m_activationPriority directly,
    // so the tests can pick the fold position of each effect.
    PriorityEffect(int priority, NamedItem* source) : PassiveEffect(-1, source, true) { m_activationPriority = priority; }
};

// A skill with a fixed mana cost. When given a counter, it adds one to it on destruction, so tests
// can count releases.
class CountingSkill : public Skill {
public:
    explicit CountingSkill(int cost, int* destroyed = nullptr) : m_cost(cost), m_destroyed(destroyed) {}
    ~CountingSkill() override {
        if (m_destroyed) ++*m_destroyed;
    }
    std::string GetName() override { return "skill"; }
    std::string GetLocalizedDescription() override { return "skill"; }
    int GetManaUse() override { return m_cost; }
    BattleEnums::Target GetDefaultTarget() override { return BattleEnums::TargetEnemy; }
    void Use(Entity*, BattleEnums::Target, Entity*) override {}

    int m_cost;
    int* m_destroyed;
};

// A passive skill: one object that is both a skill and a passive effect.
class TestPassiveSkill : public Skill, public PassiveEffect {
public:
    // Both a Skill and a PassiveEffect. m_starts counts OnEffectStart calls, and the destructor
    // counts releases through the shared counter.
    explicit TestPassiveSkill(int* destroyed) : PassiveEffect(-1, nullptr, true), m_destroyed(destroyed) {}
    ~TestPassiveSkill() override { ++*m_destroyed; }
    std::string GetName() override { return "passive"; }
    std::string GetLocalizedDescription() override { return "passive"; }
    // Skill type 1 and the TargetPassive default set this skill apart from CountingSkill, which
    // AddSkill keeps out of the passive effect list.
    int GetSkillType() override { return 1; }
    int GetManaUse() override { return 0; }
    BattleEnums::Target GetDefaultTarget() override { return BattleEnums::TargetPassive; }
    void Use(Entity*, BattleEnums::Target, Entity*) override {}
    void OnEffectStart() override { ++m_starts; }
    bool DeleteEffect() override { return false; }

    int* m_destroyed;
    int m_starts = 0;
};

// Wraps a one-argument function into an attribute hook that ignores which attribute is asked, so
// it changes every attribute. f is captured by value, so the hook outlives the caller's function
// object.
std::shared_ptr<PassiveEffect> AttributeEffect(NamedItem* source, std::function<float(float)> f, int priority = 0) {
    auto effect = std::make_shared<PriorityEffect>(priority, source);
    effect->AddAttributeEffect([f](float v, BattleEnums::Attribute) { return f(v); });
    return effect;
}

// m_source is declared before m_entity, so it is destroyed after it. The entity's effects point at
// m_source, so the source must outlive them.
class EntityTest : public ::testing::Test {
protected:
    Source m_source;
    Entity m_entity{25};
};

// Every attribute starts at 0, so hit points are 0 and a fresh combatant counts as dead. All
// resistances start at 1, and 25 from the constructor is the experience it gives.
TEST_F(EntityTest, NewCombatantHasItsDefaults) {
    for (int a = 0; a < BattleEnums::AttributeCount; ++a)
        EXPECT_EQ(m_entity.GetAttribute(static_cast<BattleEnums::Attribute>(a)), 0) << a;
    for (int t = 0; t < BattleEnums::AttackTypeCount; ++t)
        EXPECT_FLOAT_EQ(m_entity.GetResistanceFor(static_cast<BattleEnums::AttackType>(t)), 1.f) << t;
    EXPECT_FLOAT_EQ(m_entity.GetTurnTimer(), 1.f);
    EXPECT_EQ(m_entity.GetTeamId(), -1);
    EXPECT_EQ(m_entity.GetName(), "Entity");
    EXPECT_EQ(m_entity.GetSpriteTexture(), 19);
    EXPECT_EQ(m_entity.GetNumberSprites(), 1);
    EXPECT_EQ(m_entity.GetControllType(), 0);
    EXPECT_FALSE(m_entity.IsAnalyzed());
    EXPECT_FALSE(m_entity.GetUseHpInsteadOfMp());
    EXPECT_EQ(m_entity.GetNode(), nullptr);
    EXPECT_EQ(m_entity.GetExpToGive(), 25);
    EXPECT_EQ(m_entity.GetHp(), 0);
    EXPECT_TRUE(m_entity.IsDead());
}

// InitAttribute on MaxHp or MaxMp also fills the current value; on any other attribute it leaves
// hit points and mana as they are. InitAllAttributes takes max hit points, max mana, physical
// attack, magic attack, physical defence, magic defence and speed, in that order, so the values
// are 10 to 70 with hit points 10 and mana 20.
TEST_F(EntityTest, InitAttributeFillsOnlyHitPointsAndMana) {
    m_entity.InitAttribute(BattleEnums::MaxHp, 40);
    EXPECT_EQ(m_entity.GetHp(), 40);
    EXPECT_EQ(m_entity.GetAttribute(BattleEnums::MaxHp), 40);
    m_entity.InitAttribute(BattleEnums::MaxMp, 12);
    EXPECT_EQ(m_entity.GetMp(), 12);
    m_entity.SetHp(3);
    m_entity.InitAttribute(BattleEnums::PhysicalDefense, 9);
    EXPECT_EQ(m_entity.GetHp(), 3);
    EXPECT_EQ(m_entity.GetMp(), 12);
    m_entity.InitAllAttributes(10, 20, 30, 40, 50, 60, 70);
    for (int a = 0; a < BattleEnums::AttributeCount; ++a)
        EXPECT_EQ(m_entity.GetAttribute(static_cast<BattleEnums::Attribute>(a)), 10 * (a + 1));
    EXPECT_EQ(m_entity.GetHp(), 10);
    EXPECT_EQ(m_entity.GetMp(), 20);
}

// Cases: 90 + 50 stops at 100, and a full 100 stays at 100. Hit points of 0 or -4 are never
// raised; 10 + 5 gives 15, and healing by 0 changes nothing.
TEST_F(EntityTest, HealStopsAtTheMaximumAndNeverRaisesTheDead) {
    struct Case {
        int hp, max, amount, expected;
    } cases[] = {
        {90, 100, 50, 100}, {100, 100, 5, 100}, {0, 100, 50, 0}, {-4, 100, 50, -4}, {10, 100, 5, 15}, {1, 100, 0, 1},
    };
    for (const Case& c : cases) {
        Entity e;
        e.InitAttribute(BattleEnums::MaxHp, c.max);
        e.SetHp(c.hp);
        e.Heal(c.amount);
        EXPECT_EQ(e.GetHp(), c.expected) << c.hp << " + " << c.amount;
    }
}

// Healing INT_MAX onto INT_MAX - 1 would overflow an int, so the result clamps to
// Attack::MaxAmount.
TEST_F(EntityTest, HealNeverOverflowsTheHitPoints) {
    m_entity.InitAttribute(BattleEnums::MaxHp, INT_MAX);
    m_entity.SetHp(INT_MAX - 1);
    m_entity.Heal(INT_MAX);
    EXPECT_EQ(m_entity.GetHp(), Attack::MaxAmount);
    // A maximum raised beyond any int by a buff still leaves a sane value.
    auto buff = AttributeEffect(&m_source, [](float v) { return v * 1e30f; });
    m_entity.AddPassiveEffect(buff);
    EXPECT_EQ(m_entity.GetAttribute(BattleEnums::MaxHp), Attack::MaxAmount);
    m_entity.Heal(INT_MAX);
    EXPECT_EQ(m_entity.GetHp(), Attack::MaxAmount);
}

// Unlike Heal, mana is restored at 0 hit points: 5 + 10 gives 15, the next 10 stops at the maximum
// of 20, and INT_MAX also stops there.
TEST_F(EntityTest, RestoreManaReachesTheDeadButNotAboveTheMaximum) {
    m_entity.InitAllAttributes(10, 20, 0, 0, 0, 0, 0);
    m_entity.SetHp(0);
    m_entity.SetMp(5);
    m_entity.RestoreMana(10);
    EXPECT_EQ(m_entity.GetMp(), 15);
    m_entity.RestoreMana(10);
    EXPECT_EQ(m_entity.GetMp(), 20);
    m_entity.RestoreMana(INT_MAX);
    EXPECT_EQ(m_entity.GetMp(), 20);
}

// 10 of 40 hit points is 0.25. A maximum mana of 0 gives 0 rather than dividing by zero.
// CheckMaxValues then clamps hit points of 55 down to 40 and mana of 3 down to the maximum of 0.
TEST_F(EntityTest, PercentagesAndMaxValues) {
    m_entity.InitAllAttributes(40, 0, 0, 0, 0, 0, 0);
    m_entity.SetHp(10);
    EXPECT_FLOAT_EQ(m_entity.GetHpPercent(), 0.25f);
    EXPECT_FLOAT_EQ(m_entity.GetMpPercent(), 0.f);  // maximum 0
    m_entity.SetHp(55);
    m_entity.SetMp(3);
    m_entity.CheckMaxValues();
    EXPECT_EQ(m_entity.GetHp(), 40);
    EXPECT_EQ(m_entity.GetMp(), 0);
}

// In mana mode, a skill is payable when mana is at least the cost, and a cost of 0 always is. In
// hit-point mode, hit points must exceed the cost: 10 cannot pay 10, while 11 pays 10 and keeps 1.
// A refused payment leaves both values untouched.
TEST_F(EntityTest, PayingForSkillsWithManaOrHitPoints) {
    struct Case {
        bool useHp;
        int hp, mp, cost;
        bool canPay;
        int hpAfter, mpAfter;
    } cases[] = {
        {false, 10, 5, 5, true, 10, 0},  {false, 10, 4, 5, false, 10, 4}, {false, 10, 0, 0, true, 10, 0},
        {true, 10, 50, 10, false, 10, 50}, {true, 11, 50, 10, true, 1, 50}, {true, 1, 0, 0, true, 1, 0},
    };
    for (const Case& c : cases) {
        Entity e;
        e.SetUseHpInsteadOfMp(c.useHp);
        e.SetHp(c.hp);
        e.SetMp(c.mp);
        CountingSkill skill(c.cost);
        EXPECT_EQ(e.CanCastSkill(&skill), c.canPay) << c.useHp << " " << c.hp << " " << c.mp << " " << c.cost;
        // UseMp must give the same verdict as CanCastSkill and charge only when it succeeds.
        EXPECT_EQ(e.UseMp(c.cost), c.canPay);
        EXPECT_EQ(e.GetHp(), c.hpAfter);
        EXPECT_EQ(e.GetMp(), c.mpAfter);
    }
}

// The hook halves the cost: 7 becomes 3.5, truncated to 3. So 3 mana is enough for a cost-7 skill,
// and UseMp(7) charges 3, leaving 0.
TEST_F(EntityTest, NeededManaPassesThroughTheHooksAndIsTruncated) {
    auto half = std::make_shared<PassiveEffect>(-1, &m_source, true);
    half->AddGetNeededMp([](float cost) { return cost * 0.5f; });
    m_entity.AddPassiveEffect(half);
    EXPECT_EQ(m_entity.GetNeededMana(7), 3);
    m_entity.SetMp(3);
    CountingSkill skill(7);
    EXPECT_TRUE(m_entity.CanCastSkill(&skill));
    EXPECT_TRUE(m_entity.UseMp(7));
    EXPECT_EQ(m_entity.GetMp(), 0);
    // A hook that breaks the number never turns into an undefined int.
    half->AddGetNeededMp([](float) { return std::nanf(""); });
    EXPECT_EQ(m_entity.GetNeededMana(7), 0);
}

// The fold order: lower priority first whatever the order of adding, equal
// priorities in the order of adding.
TEST_F(EntityTest, PassiveEffectsFoldInPriorityThenAddingOrder) {
    // Traced from a base of 5: add then double gives (5+10)*2 = 30, and double then add gives
    // 5*2+10 = 20. A double at priority -1 runs before two adds, giving 10+10+10 = 30. Three hooks
    // at priority 2 run in adding order: (5+10)*2+10 = 40.
    struct Case {
        const char* name;
        std::vector<std::pair<int, char>> added;  // priority, + (add 10) or * (double)
        int expected;                            // from a base of 5
    } cases[] = {
        {"add then double, same priority", {{0, '+'}, {0, '*'}}, 30},
        {"double then add, same priority", {{0, '*'}, {0, '+'}}, 20},
        {"lower priority added last goes first", {{1, '+'}, {0, '*'}}, 20},
        {"lower priority added first goes first", {{0, '*'}, {1, '+'}}, 20},
        {"negative priority before both", {{0, '+'}, {0, '+'}, {-1, '*'}}, 30},
        {"three of one priority keep their order", {{2, '+'}, {2, '*'}, {2, '+'}}, 40},
    };
    for (const Case& c : cases) {
        Entity e;
        e.InitAttribute(BattleEnums::PhysicalAttack, 5);
        // Both branches are wrapped in std::function because the two lambdas have different types
        // and ?: needs one.
        for (auto [priority, op] : c.added)
            e.AddPassiveEffect(AttributeEffect(
                &m_source, op == '+' ? std::function<float(float)>([](float v) { return v + 10.f; })
                                     : std::function<float(float)>([](float v) { return v * 2.f; }),
                priority));
        EXPECT_EQ(e.GetAttribute(BattleEnums::PhysicalAttack), c.expected) << c.name;
        // The fold runs on every read; the stored base stays 5.
        EXPECT_EQ(e.GetBaseAttribute(BattleEnums::PhysicalAttack), 5) << "never stored folded";
    }
}

// The hooks of one effect run in adding order: 100*1.5*0.5 = 75. Truncation happens once, at the
// end: 75 - 74.9 leaves about 0.1, which becomes 0. One less gives about -0.9, which also becomes
// 0, toward zero rather than down to -1.
TEST_F(EntityTest, AttributesAreTruncatedOnlyAfterTheWholeFold) {
    m_entity.InitAttribute(BattleEnums::Speed, 100);
    auto effect = std::make_shared<PassiveEffect>(-1, &m_source, true);
    effect->AddAttributeEffect([](float v, BattleEnums::Attribute) { return v * 1.5f; });
    effect->AddAttributeEffect([](float v, BattleEnums::Attribute) { return v * 0.5f; });
    m_entity.AddPassiveEffect(effect);
    EXPECT_EQ(m_entity.GetAttribute(BattleEnums::Speed), 75);
    auto cut = AttributeEffect(&m_source, [](float v) { return v - 74.9f; });
    m_entity.AddPassiveEffect(cut);
    EXPECT_EQ(m_entity.GetAttribute(BattleEnums::Speed), 0);  // 0.1 toward zero
    auto negative = AttributeEffect(&m_source, [](float v) { return v - 1.f; });
    m_entity.AddPassiveEffect(negative);
    EXPECT_EQ(m_entity.GetAttribute(BattleEnums::Speed), 0);  // -0.9 toward zero
}

// An effect with no hooks added passes every value through unchanged and leaves an attack's damage
// and attack types alone. GetName comes from the source's GetName, not from its description.
TEST(PassiveEffectTest, FreshEffectIsNeutral) {
    Source source;
    PassiveEffect effect(3, &source, false);
    Attack attack(10, true, nullptr);
    EXPECT_FLOAT_EQ(effect.GetAttribute(7.f, BattleEnums::Speed), 7.f);
    EXPECT_FLOAT_EQ(effect.GetResistance(0.5f, BattleEnums::Fire), 0.5f);
    EXPECT_FLOAT_EQ(effect.GetNeededMP(4.f), 4.f);
    EXPECT_FLOAT_EQ(effect.GetExp(12.f), 12.f);
    EXPECT_EQ(effect.LooseHp(&attack, nullptr, nullptr, 9), 9);
    EXPECT_FLOAT_EQ(effect.Movementspeed(256.f), 256.f);
    EXPECT_FALSE(effect.ShowEnemyHealth(false));
    EXPECT_FALSE(effect.ShowCompleteMap(false));
    EXPECT_TRUE(effect.ShowEnemyHealth(true));
    EXPECT_TRUE(effect.ShowCompleteMap(true));
    EXPECT_EQ(effect.GetActivationPriority(), 0);
    EXPECT_FALSE(effect.IsEquipment());
    EXPECT_TRUE(effect.DeleteEffect());
    EXPECT_FALSE(effect.StaysAfterBattle());
    EXPECT_TRUE(effect.IsStillActive());
    EXPECT_EQ(effect.GetName(), "source.name");
    effect.AttackEntity(&attack, nullptr);
    effect.GetAttacked(&attack, nullptr, nullptr);
    EXPECT_EQ(attack.GetDamage(), 10);
    EXPECT_TRUE(attack.GetAttackTypes()->empty());
}

// Each SetMovementSpeedMultiplier multiplies into the current factor: 1.3 twice gives 1.69, so a
// speed of 100 becomes 169. Once set, both reveal flags answer true whatever value is passed in.
TEST(PassiveEffectTest, MovementMultiplierAndRevealFlags) {
    Source source;
    PassiveEffect effect(-1, &source, true);
    effect.SetMovementSpeedMultiplier(1.3f);
    EXPECT_FLOAT_EQ(effect.GetMovementSpeedMultiplier(), 1.3f);
    effect.SetMovementSpeedMultiplier(1.3f);
    EXPECT_FLOAT_EQ(effect.GetMovementSpeedMultiplier(), 1.69f);
    EXPECT_FLOAT_EQ(effect.Movementspeed(100.f), 169.f);
    effect.SetShowEnemyHealth(true);
    effect.SetShowCompleteMap(true);
    EXPECT_TRUE(effect.ShowEnemyHealth(false));
    EXPECT_TRUE(effect.ShowCompleteMap(false));
}

// A timed effect puts the duration text first, then a space and the source's description; a
// permanent one shows only the source's text. Descriptions added later follow after a space.
TEST(PassiveEffectTest, DescriptionShowsRemainingTurnsSourceAndCurrentExtraValues) {
    Source source;
    Localization* l = Localization::GetInstance();
    PassiveEffect timed(3, &source, false);
    std::vector<float> three{3.f};
    EXPECT_EQ(timed.GetLocalizedDescription(), l->GetLocalizationWithFloats("effect.duration", &three) + " Source text");

    PassiveEffect permanent(-1, &source, true);
    EXPECT_EQ(permanent.GetLocalizedDescription(), "Source text");
    auto* values = new std::vector<float>{5.f};
    // The values vector is shared with the effect, so changing it after adding (5 to 2) changes
    // the text produced later.
    permanent.AddDescription("effect.shield.remaining", values);
    (*values)[0] = 2.f;  // the text follows the shared values
    std::vector<float> two{2.f};
    EXPECT_EQ(permanent.GetLocalizedDescription(),
              "Source text " + l->GetLocalizationWithFloats("effect.shield.remaining", &two));
}

// Each hook the combatant calls changes the value it is asked about.
TEST_F(EntityTest, EveryCombatantHookChangesItsValue) {
    // The attacker hits with physical attack 16. The holder's physical defence of 16 plus 9 from
    // the hook gives 25, the value used in the damage trace below.
    Entity attacker;
    attacker.InitAllAttributes(50, 0, 16, 0, 1, 1, 5);
    m_entity.InitAllAttributes(100, 10, 0, 0, 16, 16, 5);

    // A duration of 2, so the one FinishedTurn below leaves 1 turn.
    auto effect = std::make_shared<PassiveEffect>(2, &m_source, false);
    int attackedCalls = 0, turnCalls = 0, battleCalls = 0;
    // Only fire is doubled: 1 becomes 2, while water stays 1.
    effect->AddGetResistance([](float v, BattleEnums::AttackType t) { return t == BattleEnums::Fire ? v * 2.f : v; });
    effect->AddAttributeEffect(
        [](float v, BattleEnums::Attribute a) { return a == BattleEnums::PhysicalDefense ? v + 9.f : v; });
    // The needed mana hook adds one: 4 becomes 5.
    effect->AddGetNeededMp([](float v) { return v + 1.f; });
    // The hook also checks that it receives the holder and the attacker, in that order, before
    // doubling the damage.
    effect->AddOnAttacked([&](Attack* attack, Entity* holder, Entity* from) {
        ++attackedCalls;
        EXPECT_EQ(holder, &m_entity);
        EXPECT_EQ(from, &attacker);
        attack->SetDamage(attack->GetDamage() * 2);
    });
    // One point is taken off the lost hit points after the division, so 6 becomes 5.
    effect->AddOnLooseHp([](Attack*, Entity*, Entity*, int n) { return n - 1; });
    effect->AddOnTurnEffect([&](Entity* holder, IPassiveEffect* self) {
        EXPECT_EQ(holder, &m_entity);
        EXPECT_EQ(self, effect.get());
        ++turnCalls;
    });
    effect->AddOnBattleFinished([&](Entity*) { ++battleCalls; });
    m_entity.AddPassiveEffect(effect);

    EXPECT_FLOAT_EQ(m_entity.GetResistanceFor(BattleEnums::Fire), 2.f);
    EXPECT_FLOAT_EQ(m_entity.GetResistanceFor(BattleEnums::Water), 1.f);
    EXPECT_EQ(m_entity.GetAttribute(BattleEnums::PhysicalDefense), 25);
    EXPECT_EQ(m_entity.GetNeededMana(4), 5);

    // 16 damage doubled on being attacked, over sqrt(25): 6.4 -> 6, minus 1.
    Attack attack(16, true, &m_entity);
    attacker.AttackEntity(&m_entity, &attack);
    EXPECT_EQ(attackedCalls, 1);
    // 100 - 5 = 95, and GetDamageDealt reports the 5 left after every hook.
    EXPECT_EQ(m_entity.GetHp(), 95);
    EXPECT_EQ(attack.GetDamageDealt(), 5);

    // One finished turn runs the turn hook once, with the holder and the effect itself, and lowers
    // the duration from 2 to 1.
    m_entity.FinishedTurn();
    EXPECT_EQ(turnCalls, 1);
    EXPECT_EQ(effect->GetDuration(), 1);
    effect->OnBattleFinished(&m_entity);
    EXPECT_EQ(battleCalls, 1);
}

TEST_F(EntityTest, AttackerHooksSeeTheAttackBeforeItLands) {
    Entity target;
    target.InitAllAttributes(100, 0, 0, 0, 4, 4, 1);
    target.SetResistance(BattleEnums::Fire, 0.5f);
    auto fireBlade = std::make_shared<PassiveEffect>(-1, &m_source, true);
    // The attacker's hook runs before the damage is worked out, so both the added fire type and
    // the extra 2 damage take part in the calculation.
    fireBlade->AddAttack([](Attack* attack, Entity*) {
        attack->AddAttackType(BattleEnums::Fire);
        attack->SetDamage(attack->GetDamage() + 2);
    });
    m_entity.InitAllAttributes(10, 0, 8, 0, 1, 1, 1);
    m_entity.AddPassiveEffect(fireBlade);
    m_entity.AttackEntity(&target);
    // (8 + 2) / sqrt(4) / 0.5 = 10
    EXPECT_EQ(target.GetHp(), 90);
    // Fire meeting a resistance of 0.5 doubles the damage and marks the attacker's hit as
    // effective.
    EXPECT_TRUE(m_entity.GetAttackWasEffective());
}

// Traced cases: duration 1 runs once and is then removed; duration 2 over one turn is still held;
// -1 never expires; duration 3 over five turns runs only three times and is gone afterwards.
TEST_F(EntityTest, DurationCountsTheHoldersTurns) {
    struct Case {
        int duration;
        int turns;
        int expectedRuns;
        bool expectedHeld;
    } cases[] = {{1, 1, 1, false}, {2, 1, 1, true}, {2, 2, 2, false}, {-1, 50, 50, true}, {3, 5, 3, false}};
    for (const Case& c : cases) {
        Entity e;
        int runs = 0;
        auto effect = std::make_shared<PassiveEffect>(c.duration, &m_source, false);
        effect->AddOnTurnEffect([&runs](Entity*, IPassiveEffect*) { ++runs; });
        e.AddPassiveEffect(effect);
        for (int t = 0; t < c.turns; ++t) e.FinishedTurn();
        EXPECT_EQ(runs, c.expectedRuns) << c.duration << " over " << c.turns;
        EXPECT_EQ(e.HasPassiveEffect(effect.get()), c.expectedHeld) << c.duration << " over " << c.turns;
    }
}

TEST_F(EntityTest, SetDurationZeroEndsAtTheNextTurnAndLaterEffectsStillRun) {
    auto first = std::make_shared<PassiveEffect>(-1, &m_source, false);
    auto second = std::make_shared<PassiveEffect>(-1, &m_source, false);
    int secondRuns = 0;
    // The hook sets its own effect's duration to 0 from inside the turn walk.
    first->AddOnTurnEffect([](Entity*, IPassiveEffect* self) { static_cast<PassiveEffect*>(self)->SetDuration(0); });
    second->AddOnTurnEffect([&](Entity*, IPassiveEffect*) { ++secondRuns; });
    m_entity.AddPassiveEffect(first);
    m_entity.AddPassiveEffect(second);
    std::weak_ptr<PassiveEffect> watch = first;
    // After reset the holder owns first alone, so the expired weak_ptr shows the holder released
    // it during this FinishedTurn. second, which comes after it, still runs.
    first.reset();
    m_entity.FinishedTurn();
    EXPECT_TRUE(watch.expired()) << "the holder's ownership ended";
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(m_entity.GetPassiveEffects()->size(), 1u);
}

// A hook that adds or removes passive effects while the holder walks them.
TEST_F(EntityTest, ChangingPassiveEffectsDuringTheWalkIsSafe) {
    auto adder = std::make_shared<PassiveEffect>(-1, &m_source, false);
    auto victim = std::make_shared<PassiveEffect>(-1, &m_source, false);
    int victimRuns = 0, addedRuns = 0;
    std::shared_ptr<PassiveEffect> added;
    // Set after the lambda is created, because the lambda captures it by reference and the
    // effect's address exists only once adder is built.
    IPassiveEffect* self_ptr = nullptr;
    // Inside one walk, this hook removes victim before its turn, adds 21 effects (20 empty ones
    // plus added), and removes itself. Expected: victim never runs, added waits for the next walk,
    // and the list ends with 21 entries.
    adder->AddOnTurnEffect([&](Entity* holder, IPassiveEffect*) {
        holder->RemovePassiveEffect(victim.get());
        victim.reset();  // the holder's copy was the last one
        added = std::make_shared<PassiveEffect>(-1, &m_source, false);
        added->AddOnTurnEffect([&](Entity*, IPassiveEffect*) { ++addedRuns; });
        for (int i = 0; i < 20; ++i) holder->AddPassiveEffect(std::make_shared<PassiveEffect>(-1, &m_source, false));
        holder->AddPassiveEffect(added);
        holder->RemovePassiveEffect(self_ptr);
    });
    victim->AddOnTurnEffect([&](Entity*, IPassiveEffect*) { ++victimRuns; });
    self_ptr = adder.get();
    m_entity.AddPassiveEffect(adder);
    m_entity.AddPassiveEffect(victim);
    // The holder becomes adder's only owner, so the self-removal inside its hook is its last
    // release.
    adder.reset();
    m_entity.FinishedTurn();
    EXPECT_EQ(victimRuns, 0) << "removed before its turn came";
    EXPECT_EQ(addedRuns, 0) << "added during the walk";
    EXPECT_EQ(m_entity.GetPassiveEffects()->size(), 21u);
    m_entity.FinishedTurn();
    EXPECT_EQ(addedRuns, 1);

    // An attribute hook that removes itself while the value is folded.
    auto once = std::make_shared<PassiveEffect>(-1, &m_source, false);
    // A raw pointer is captured by value, because once is reset before the hook ever runs.
    IPassiveEffect* raw = once.get();
    once->AddAttributeEffect([&, raw](float v, BattleEnums::Attribute) {
        m_entity.RemovePassiveEffect(raw);
        return v + 3.f;
    });
    m_entity.AddPassiveEffect(once);
    once.reset();
    // Speed starts at 0. On the first read the hook removes its own effect but still returns 0 + 3
    // = 3; on the second read the effect is gone, so the result is 0.
    EXPECT_EQ(m_entity.GetAttribute(BattleEnums::Speed), 3);
    EXPECT_EQ(m_entity.GetAttribute(BattleEnums::Speed), 0);
}

// AddSkill lists a passive skill both as a skill and as a passive effect under one ownership:
// use_count 2 counts the two lists. OnEffectStart runs once, and when the combatant goes away,
// each of the two skills is destroyed once.
TEST_F(EntityTest, PassiveSkillIsOneObjectListedTwice) {
    int destroyed = 0;
    {
        Entity e;
        auto* skill = new TestPassiveSkill(&destroyed);
        e.AddSkill(skill);
        ASSERT_EQ(e.GetSkillList()->size(), 1u);
        ASSERT_EQ(e.GetPassiveEffects()->size(), 1u);
        EXPECT_EQ(e.GetPassiveEffects()->begin()->second.get(), static_cast<IPassiveEffect*>(skill));
        EXPECT_EQ(e.GetSkillList()->front().use_count(), 2) << "one ownership shared by both lists";
        EXPECT_EQ(skill->m_starts, 1);

        e.AddSkill(new CountingSkill(3, &destroyed));
        EXPECT_EQ(e.GetSkillList()->size(), 2u);
        EXPECT_EQ(e.GetPassiveEffects()->size(), 1u) << "an active skill is no passive effect";
    }
    EXPECT_EQ(destroyed, 2) << "each skill released exactly once";
}

// The raw pointer is wrapped by the holder; adding its shared copy again gives two entries for one
// object. RemovePassiveEffect removes both, and a use_count of 1 shows the holder kept no copy.
TEST_F(EntityTest, RemovePassiveEffectRemovesEveryEntryAndTakesOwnershipOfRawOnes) {
    auto* raw = new PassiveEffect(-1, &m_source, false);
    m_entity.AddPassiveEffect(raw);
    std::shared_ptr<IPassiveEffect> shared = m_entity.GetPassiveEffects()->begin()->second;
    m_entity.AddPassiveEffect(shared);
    EXPECT_EQ(m_entity.GetPassiveEffects()->size(), 2u);
    m_entity.RemovePassiveEffect(raw);
    EXPECT_TRUE(m_entity.GetPassiveEffects()->empty());
    EXPECT_EQ(shared.use_count(), 1);
}

// Turn timing.
TEST_F(EntityTest, StartBattleDrawsATimerFromZeroToOne) {
    // For each seed, one draw divided by 32767 is the expected timer. The same seed is replayed
    // before StartBattle, so the battle start must make exactly that one draw for the timer.
    for (unsigned seed : {1u, 2u, 77u, 4242u}) {
        CRandom::Srand(seed);
        const int expected = CRandom::Rand();
        CRandom::Srand(seed);
        m_entity.StartBattle();
        EXPECT_FLOAT_EQ(m_entity.GetTurnTimer(), expected / 32767.f);
        EXPECT_GE(m_entity.GetTurnTimer(), 0.f);
        EXPECT_LE(m_entity.GetTurnTimer(), 1.f);
    }
}

// Time to the next turn is timer / speed, with any speed below 1 counted as 1, and PassTime lowers
// the timer by passed * speed. Example: 1/4 = 0.25 and 1 - 0.1*4 = 0.6; speed 0 with timer 0 gives
// 0 and then -0.3; speed -5 gives 1 and then 0.75. isfinite guards against a division by zero.
TEST_F(EntityTest, TimersRunDownBySpeedAndSpeedBelowOneCountsAsOne) {
    struct Case {
        int speed;
        float timer, passed;
        float expectedTime, expectedTimerAfter;
    } cases[] = {
        {4, 1.f, 0.1f, 0.25f, 0.6f}, {10, 0.5f, 0.05f, 0.05f, 0.f}, {1, 1.f, 0.5f, 1.f, 0.5f},
        {0, 0.f, 0.3f, 0.f, -0.3f},  {-5, 1.f, 0.25f, 1.f, 0.75f},  {0, 1.f, 1.f, 1.f, 0.f},
    };
    for (const Case& c : cases) {
        Entity e;
        e.InitAttribute(BattleEnums::Speed, c.speed);
        e.SetTurnTimer(c.timer);
        const float time = e.GetTimeToNextAttack();
        EXPECT_TRUE(std::isfinite(time)) << c.speed;
        EXPECT_FLOAT_EQ(time, c.expectedTime) << c.speed;
        e.PassTime(c.passed);
        EXPECT_NEAR(e.GetTurnTimer(), c.expectedTimerAfter, 1e-6f) << c.speed;
    }
}

// A finished turn adds 1 to the timer, or 0.75 after AttackWasEffective. The flag lasts until the
// next StartTurn clears it, so the third turn adds a full 1: 0.75 + 1 = 1.75.
TEST_F(EntityTest, FinishedTurnAddsOneOrThreeQuartersAfterAWeaknessHit) {
    m_entity.SetTurnTimer(0.f);
    m_entity.StartTurn();
    m_entity.FinishedTurn();
    EXPECT_FLOAT_EQ(m_entity.GetTurnTimer(), 1.f);
    m_entity.SetTurnTimer(0.f);
    m_entity.StartTurn();
    m_entity.AttackWasEffective();
    m_entity.FinishedTurn();
    EXPECT_FLOAT_EQ(m_entity.GetTurnTimer(), 0.75f);
    EXPECT_TRUE(m_entity.GetAttackWasEffective()) << "kept until the next turn starts";
    m_entity.StartTurn();
    EXPECT_FALSE(m_entity.GetAttackWasEffective());
    m_entity.FinishedTurn();
    EXPECT_FLOAT_EQ(m_entity.GetTurnTimer(), 1.75f);
}

// Who acts next: least time first; on ties heroes (listed first) before
// enemies and the earlier one in the list; the dead never act.
TEST(TurnOrderTest, NextToActTakesTheLeastTimeAndTheEarlierOnTies) {
    // Traced with time = timer / max(speed, 1): 0.5 against 0.9/3 = 0.3 picks index 1. 0.5 against
    // 1/2 = 0.5 ties, so index 0 wins. Speed 0 gives 0.5 against 0.6, so index 0 wins.
    struct Combatant {
        float timer;
        int speed;
        bool dead;
    };
    struct Case {
        const char* name;
        std::vector<Combatant> heroesThenEnemies;
        int expected;  // index, -1 for none
    } cases[] = {
        {"least time", {{1.f, 1, false}, {0.5f, 1, false}, {0.9f, 1, false}}, 1},
        {"speed divides the timer", {{0.5f, 1, false}, {0.9f, 3, false}}, 1},
        {"tie goes to the earlier (hero first)", {{0.5f, 1, false}, {1.f, 2, false}}, 0},
        {"tie between enemies goes to the earlier", {{0.9f, 1, false}, {0.4f, 1, false}, {0.4f, 1, false}}, 1},
        {"the dead are skipped", {{0.1f, 1, true}, {0.5f, 1, false}}, 1},
        {"speed 0 counts as 1", {{0.5f, 0, false}, {0.6f, 1, false}}, 0},
        {"nobody alive", {{0.1f, 1, true}}, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Entity>> owned;
        std::vector<Entity*> list;
        for (const Combatant& k : c.heroesThenEnemies) {
            owned.push_back(std::make_unique<Entity>());
            // A maximum of 0 leaves hit points at 0, which counts as dead.
            owned.back()->InitAttribute(BattleEnums::MaxHp, k.dead ? 0 : 10);
            owned.back()->InitAttribute(BattleEnums::Speed, k.speed);
            owned.back()->SetTurnTimer(k.timer);
            list.push_back(owned.back().get());
        }
        // With nobody alive, NextToAct returns null.
        Entity* next = BattleRules::NextToAct(list);
        EXPECT_EQ(next, c.expected < 0 ? nullptr : list[static_cast<std::size_t>(c.expected)]) << c.name;
    }
}

// A short battle on the battle's own rules: speed decides how often each
// acts, and the actor's timer runs down to 0 when its turn comes.
TEST(TurnOrderTest, FasterCombatantsActMoreOften) {
    Party party;
    auto* hero = new PartyMember();
    hero->InitAllAttributes(10, 0, 0, 0, 1, 1, 2);
    party.AddPartyMember(hero);
    auto* enemy = new Entity();
    enemy->InitAllAttributes(10, 0, 0, 0, 1, 1, 1);
    // Both timers are set to 1 only after the battle starts and the enemy joins, so the trace
    // starts from known values.
    BattleRules rules(&party);
    rules.StartBattle();
    rules.AddEnemy(enemy);
    hero->SetTurnTimer(1.f);
    enemy->SetTurnTimer(1.f);
    std::string order;
    // Trace: the hero needs 0.5 and the enemy 1, so H acts, and the enemy's timer drops to 0.5.
    // Next the hero needs 0.5 again and the enemy 0.5, a tie that goes to the hero. Then the
    // enemy's timer is at 0, so E acts. The pattern HHE repeats.
    for (int turn = 0; turn < 9; ++turn) {
        Entity* actor = rules.CalculateNext();
        ASSERT_NE(actor, nullptr);
        EXPECT_NEAR(actor->GetTurnTimer(), 0.f, 1e-5f);
        rules.TurnIsFinished();
        order += actor == hero ? 'H' : 'E';
    }
    EXPECT_EQ(order, "HHEHHEHHE") << "twice as fast, and first on the ties";
}

// A minimal battle scene with an empty enemy list that only counts TurnIsFinished calls.
class RecordingBattle : public IBattleScene {
public:
    std::vector<Entity*>* GetEnemies() override { return &m_enemies; }
    void SetDescription(std::string) override {}
    void TurnIsFinished() override { ++m_finished; }
    void ShowStatusOf(Entity*) override {}
    bool IsEntityTargeted(Entity*) override { return false; }
    std::vector<Entity*> m_enemies;
    int m_finished = 0;
};

// A behaviour that only counts how often it is asked for the next skill.
class CountingBehaviour : public AIBase {
public:
    CountingBehaviour(Entity* e, int* count) : AIBase(e), m_count(count) {}
    void UseNextSkill() override { ++*m_count; }
    int* m_count;
};

// With the default controll type, CalculateMove asks the behaviour for one skill and reports one
// finished turn to the scene.
TEST_F(EntityTest, CalculateMoveActsOnlyForComputerControlledCombatants) {
    RecordingBattle battle;
    int actions = 0;
    m_entity.SetBehaviour(std::make_unique<CountingBehaviour>(&m_entity, &actions));
    m_entity.CalculateMove(&battle);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(battle.m_finished, 1);
}

}  // namespace
