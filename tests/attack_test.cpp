// Hits: damage weighed by physical or magic defence and by resistances, the
// weakness mark, the hit rule's lower bound, non-finite and huge values, the
// target's damage hooks, and death.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/Attack.h"
#include "battle/Entity.h"
#include "battle/PassiveEffect.h"

namespace {

// Stands in as a hit's target so the tests can count how often the entity's death hook runs.
class Target : public Entity {
public:
    void Died() override { ++m_deaths; }
    int m_deaths = 0;
};

// One row of the damage table: the attack's raw damage, whether it is physical, the target's two
// defences, and the expected hit-point loss and weakness mark.
struct DamageCase {
    const char* name;
    int damage;
    bool physical;
    int defense, magicDefense;
    std::vector<std::pair<BattleEnums::AttackType, float>> types;  // type, target's resistance
    int expectedLoss;
    bool expectedWeakness;
};

// Every row fits loss = damage / √defence / product of resistances, cut down to a whole number.
// For example, 20 against defence 16 gives 20 / 4 = 5. Resistance 0.9 gives 10 / 3 / 0.9 = 3.7, so
// 3. Fire 0.5 and Stone 0.5 give 40 / 4 / 0.25 = 40. A defence of 0 or 0.0 resistance gives
// infinity, and −4 gives NaN; both end at the lower bound of 1. A tiny resistance gives a finite
// but huge value, which is capped.
TEST(AttackTest, DamageFallsWithDefenceAndIsDividedByEveryResistance) {
    const float tiny = 1e-30f;
    const DamageCase cases[] = {
        {"20 against physical defence 16", 20, true, 16, 1, {}, 5, false},
        {"magic counts the magic defence", 20, false, 1, 16, {}, 5, false},
        {"physical ignores the magic defence", 20, true, 1, 16, {}, 20, false},
        {"weakness 0.9", 10, true, 9, 1, {{BattleEnums::Physical, 0.9f}}, 3, true},
        {"resisted 2.0", 10, true, 9, 1, {{BattleEnums::Physical, 2.f}}, 1, false},
        {"0.5 doubles", 20, true, 16, 1, {{BattleEnums::Fire, 0.5f}}, 10, true},
        {"0.5 and 2.0 cancel out", 20, true, 16, 1, {{BattleEnums::Water, 0.5f}, {BattleEnums::Wind, 2.f}}, 5, false},
        {"resistances of several types multiply", 40, true, 16, 1, {{BattleEnums::Fire, 0.5f}, {BattleEnums::Stone, 0.5f}}, 40, true},
        {"just inside the neutral band", 1000, true, 1, 1, {{BattleEnums::Fire, 0.9995f}}, 1000, false},
        {"lower bound: 1 against defence 100", 1, true, 100, 1, {}, 1, false},
        {"lower bound: no damage at all", 0, true, 4, 1, {}, 1, false},
        {"defence 0 is no finite number: 1", 30, true, 0, 1, {}, 1, false},
        {"negative defence is no number: 1", 30, true, -4, 1, {}, 1, false},
        {"resistance 0 is no finite number: 1", 30, true, 1, 1, {{BattleEnums::Fire, 0.f}}, 1, true},
        {"a huge value is capped", 30, true, 1, 1, {{BattleEnums::Fire, tiny}}, Attack::MaxAmount, true},
    };
    for (const DamageCase& c : cases) {
        Entity attacker;
        Target target;
        // The maximum hit points equal Attack::MaxAmount, so even a capped hit leaves a loss the
        // test can read; the defences are the fifth and sixth values.
        target.InitAllAttributes(Attack::MaxAmount, 0, 0, 0, c.defense, c.magicDefense, 1);
        Attack attack(c.damage, c.physical, &target);
        // Each type is both resisted by the target and carried by the attack; a type on only one
        // side would not count.
        for (auto [type, resistance] : c.types) {
            target.SetResistance(type, resistance);
            attack.AddAttackType(type);
        }
        attacker.StartTurn();
        attacker.AttackEntity(&target, &attack);
        // The loss is read from the hit points and also from the attack's own tally, and the two
        // must agree.
        const int lost = Attack::MaxAmount - target.GetHp();
        EXPECT_EQ(lost, c.expectedLoss) << c.name;
        EXPECT_EQ(attack.GetDamageDealt(), c.expectedLoss) << c.name;
        EXPECT_EQ(attacker.GetAttackWasEffective(), c.expectedWeakness) << c.name;
    }
}

TEST(AttackTest, BasicAttackOnAWeaknessShortensTheAttackersNextWait) {
    Entity attacker;
    Target target;
    attacker.InitAllAttributes(10, 0, 10, 0, 1, 1, 1);
    target.InitAllAttributes(50, 0, 0, 0, 9, 1, 1);
    target.SetResistance(BattleEnums::Physical, 0.9f);
    // Each round starts from a zero timer, so the value read after FinishedTurn comes from that
    // one hit.
    attacker.SetTurnTimer(0.f);
    attacker.StartTurn();
    attacker.AttackEntity(&target);
    EXPECT_EQ(target.GetHp(), 47);  // 10 / 3 / 0.9 = 3.7
    attacker.FinishedTurn();
    EXPECT_FLOAT_EQ(attacker.GetTurnTimer(), 0.75f);

    // Resisted: no shorter wait.
    target.SetResistance(BattleEnums::Physical, 2.f);
    attacker.SetTurnTimer(0.f);
    attacker.StartTurn();
    attacker.AttackEntity(&target);
    // 10 / 3 / 2 = 1.67 is cut to 1, which takes 47 down to 46.
    EXPECT_EQ(target.GetHp(), 46);
    attacker.FinishedTurn();
    EXPECT_FLOAT_EQ(attacker.GetTurnTimer(), 1.f);
}

// The buff raises the physical attack from 6 to 12, and the magic attack of 99 is not used. So 12
// / √4 = 6, leaving 94.
TEST(AttackTest, BasicAttackUsesThePhysicalAttackThroughTheHooks) {
    Entity attacker;
    Target target;
    NamedItem* noSource = nullptr;
    attacker.InitAllAttributes(10, 0, 6, 99, 1, 1, 1);
    auto buff = std::make_shared<PassiveEffect>(-1, noSource, true);
    buff->AddAttributeEffect([](float v, BattleEnums::Attribute a) { return a == BattleEnums::PhysicalAttack ? v + 6 : v; });
    attacker.AddPassiveEffect(buff);
    target.InitAllAttributes(100, 0, 0, 0, 4, 1, 1);
    attacker.AttackEntity(&target);
    EXPECT_EQ(target.GetHp(), 94);  // 12 / 2
}

// The hit of 7 against 5 hit points stops at 0, but the attack still records the whole 7.
TEST(AttackTest, AHitTakingTheLastHitPointsLeavesExactlyZeroAndCountsTheWholeHit) {
    Entity attacker;
    Target target;
    target.InitAllAttributes(5, 0, 0, 0, 1, 1, 1);
    Attack attack(7, true, &target);
    attacker.AttackEntity(&target, &attack);
    EXPECT_EQ(target.GetHp(), 0);
    EXPECT_TRUE(target.IsDead());
    EXPECT_EQ(target.m_deaths, 1);
    EXPECT_EQ(attack.GetDamageDealt(), 7);

    // A second hit of the same attack adds to its damage dealt.
    Target second;
    second.InitAllAttributes(50, 0, 0, 0, 1, 1, 1);
    // The hit lands on the attack's own target, which is already dead. It calls the death hook
    // again and adds another 7 to the tally, and `second` is not touched.
    attacker.AttackEntity(&second, &attack);  // the attack's target decides
    EXPECT_EQ(target.GetHp(), 0);
    EXPECT_EQ(target.m_deaths, 2);
    EXPECT_EQ(attack.GetDamageDealt(), 14);
}

TEST(AttackTest, DamageHooksOfTheTargetMayBringTheHitToZero) {
    Entity attacker;
    Target target;
    NamedItem* noSource = nullptr;
    target.InitAllAttributes(30, 0, 0, 0, 1, 1, 1);
    auto shield = std::make_shared<PassiveEffect>(-1, noSource, false);
    int absorbed = 0;
    // The hook receives the 25 points the hit would take and returns the amount actually lost,
    // here 0. So no hit points go, nothing is tallied and there is no death.
    shield->AddOnLooseHp([&](Attack*, Entity*, Entity*, int n) {
        absorbed += n;
        return 0;
    });
    target.AddPassiveEffect(shield);
    Attack attack(25, true, &target);
    attacker.AttackEntity(&target, &attack);
    EXPECT_EQ(absorbed, 25);
    EXPECT_EQ(target.GetHp(), 30);
    EXPECT_EQ(attack.GetDamageDealt(), 0);
    EXPECT_EQ(target.m_deaths, 0);
}

TEST(AttackTest, HugeHitsNeverOverflowTheDamageDealt) {
    Entity attacker;
    // This attack has no target; it only sums the capped hits, and four of them must stay at
    // MaxAmount without wrapping past INT_MAX.
    Attack attack(INT_MAX, false, nullptr);
    for (int i = 0; i < 4; ++i) {
        Target target;
        target.InitAllAttributes(INT_MAX, 0, 0, 0, 1, 1, 1);
        target.SetResistance(BattleEnums::Wind, 1e-20f);
        Attack hit(INT_MAX, true, &target, BattleEnums::Wind);
        attacker.AttackEntity(&target, &hit);
        EXPECT_EQ(hit.GetDamageDealt(), Attack::MaxAmount);
        attack.AddDamageDealt(hit.GetDamageDealt());
    }
    EXPECT_EQ(attack.GetDamageDealt(), Attack::MaxAmount);
}

// HitPointsFromValue never gives less than 1, caps at MaxAmount, and maps NaN and both infinities
// to 1. TruncateClamped cuts toward zero (−7.5 to −7), clamps to ±MaxAmount and maps NaN to 0; 3e9
// is beyond int and clamps.
TEST(AttackTest, ConversionsOfFloatsToAmounts) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        int hit, truncated;
    } cases[] = {
        {0.f, 1, 0},      {0.99f, 1, 0},   {1.f, 1, 1},    {3.999f, 3, 3},
        {-7.5f, 1, -7},   {inf, 1, Attack::MaxAmount},     {-inf, 1, -Attack::MaxAmount},
        {nan, 1, 0},      {3e9f, Attack::MaxAmount, Attack::MaxAmount},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Attack::HitPointsFromValue(c.value), c.hit) << c.value;
        EXPECT_EQ(Attack::TruncateClamped(c.value), c.truncated) << c.value;
    }
}

// A new attack has dealt no damage. The typed constructor starts the type set with just its one
// type.
TEST(AttackTest, ConstructorsKeepTheirArguments) {
    Entity target;
    Attack plain(12, false, &target);
    EXPECT_EQ(plain.GetDamage(), 12);
    EXPECT_FALSE(plain.IsPhysical());
    EXPECT_EQ(plain.GetTarget(), &target);
    EXPECT_TRUE(plain.GetAttackTypes()->empty());
    EXPECT_EQ(plain.GetDamageDealt(), 0);
    Attack typed(3, true, &target, BattleEnums::Stone);
    EXPECT_EQ(*typed.GetAttackTypes(), (std::set<BattleEnums::AttackType>{BattleEnums::Stone}));
}

}  // namespace
