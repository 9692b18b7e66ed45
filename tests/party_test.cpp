// Heroes and the party without level-ups (those show message boxes, see
// party_gl_test): experience thresholds, the experience hooks, feeding worn
// equipment, equipment changes and the equipment screen's restore, starting
// skills, money, joining, the active group after deaths, item stacks and
// shared references to heroes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/PassiveEffect.h"
#include "core/CRandom.h"
#include "game/GameController.h"
#include "party/Item.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "tests/ControllerReset.h"
#include "tests/PartyFakes.h"

namespace {

using test::FakeClass;
using test::FakeEquipment;

// Unit growth everywhere; the gains in this file stay at 10 or below, the first threshold, so no
// level-up or message box is triggered.
const std::vector<float> kGrowth{1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};

// Owned through a shared_ptr, which equipment and the party need in order to find a shared
// reference to the hero; hit points start at maxHp.
std::shared_ptr<PartyMember> Hero(FakeClass* cls, int maxHp = 20) {
    auto hero = std::make_shared<PartyMember>(cls);
    hero->InitAllAttributes(maxHp, 10, 5, 5, 4, 4, 5);
    hero->SetTeamId(0);
    return hero;
}

class PartyTest : public ::testing::Test {
protected:
    // Empties the controller singleton's party around each test; m_party is a separate object.
    void SetUp() override { GameController::getInstance()->setParty(Party()); }
    void TearDown() override { GameController::getInstance()->setParty(Party()); }
    FakeClass m_class{0.f, kGrowth};
    Party m_party;
};

TEST_F(PartyTest, NewHeroIsAnAnalysedPlayerControlledLevelOne) {
    auto hero = Hero(&m_class);
    EXPECT_TRUE(hero->IsAnalyzed());
    EXPECT_EQ(hero->GetControllType(), 1);
    EXPECT_EQ(hero->GetLevel(), 1);
    EXPECT_EQ(hero->GetExp(), 0);
    EXPECT_EQ(hero->GetExpToGive(), 0);
    EXPECT_EQ(hero->GetClass(), &m_class);
    EXPECT_GE(hero->GetName().size(), 1u);
    EXPECT_NE(hero->GetName(), "Entity");
    for (int p = 0; p < Equipment::PositionCount; ++p)
        EXPECT_EQ(hero->GetEquipment(static_cast<Equipment::EquipmentPosition>(p)), nullptr);
    FakeClass other{1.f, kGrowth};
    // A class is kept once set: this call on a hero built with one changes nothing, while a
    // default-constructed hero still accepts its first.
    hero->SetCharacterClass(&other);
    EXPECT_EQ(hero->GetClass(), &m_class) << "the class is set only once";
    PartyMember loaded;
    loaded.SetCharacterClass(&other);
    EXPECT_EQ(loaded.GetClass(), &other);
}

TEST_F(PartyTest, ExperienceNeededPerLevel) {
    auto hero = Hero(&m_class);
    // Each pair is a level and the experience NeededExp returns for it, 10 times the level squared
    // in every case listed.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 10}, {2, 40}, {3, 90}, {4, 160}, {10, 1000}, {50, 25000}};
    for (auto [level, needed] : cases) EXPECT_EQ(hero->NeededExp(level), needed) << level;
    hero->SetLevel(2);
    hero->SetExp(25);
    // 0.375 fits the experience past the previous threshold over the current one: (25 − 10) / 40.
    EXPECT_FLOAT_EQ(hero->GetExpPercent(), 0.375f);
    hero->SetLevel(1);
    hero->SetExp(0);
    EXPECT_FLOAT_EQ(hero->GetExpPercent(), 0.f);
}

// The scaled gain is truncated, so 5 × 0.75 = 3.75 adds 3, and a result that is not positive, from
// a hook or from the gain itself, leaves experience unchanged.
TEST_F(PartyTest, ExperienceHooksChangeTheGainAndANegativeOneStopsThem) {
    struct Case {
        const char* name;
        std::vector<float> factors;  // each hook multiplies; negative values stop the walk
        int gain;
        int expected;
    } cases[] = {
        {"no hooks", {}, 7, 7},
        {"doubled", {2.f}, 4, 8},
        {"doubled then halved", {2.f, 0.5f}, 9, 9},
        {"negative: later hooks skipped, nothing gained", {-1.f, -1.f}, 5, 0},
        {"cut to zero: nothing gained", {0.f}, 5, 0},
        {"fraction truncated", {0.75f}, 5, 3},
        {"negative gain", {}, -5, 0},
    };
    for (const Case& c : cases) {
        auto hero = Hero(&m_class);
        for (float f : c.factors) {
            // A lasting effect, of the kind BattleFinished keeps, carrying only an experience
            // hook.
            auto effect = std::make_shared<PassiveEffect>(-1, nullptr, true);
            effect->AddGetExp([f](float x) { return x * f; });
            hero->AddPassiveEffect(effect);
        }
        hero->AddExp(c.gain);
        EXPECT_EQ(hero->GetExp(), c.expected) << c.name;
        EXPECT_EQ(hero->GetLevel(), 1) << c.name;
    }
}

TEST_F(PartyTest, WornPiecesAreFedTheNewTotalByTheHerosSharedReference) {
    auto hero = Hero(&m_class);
    auto piece = std::make_shared<FakeEquipment>();
    hero->SetEquipment(Equipment::Position0, piece);
    // SetExp feeds no piece; only the AddExp below does, once, with the wearer and the new total 3
    // + 4 = 7.
    hero->SetExp(3);
    hero->AddExp(4);
    ASSERT_EQ(piece->m_fed.size(), 1u);
    EXPECT_EQ(piece->m_fed[0].first, hero.get());
    EXPECT_EQ(piece->m_fed[0].second, 7) << "the total, not the gain";
}

// A piece teaching a passive skill during the experience walk adds to the
// walked container; the new entry is no equipment and is not fed.
TEST_F(PartyTest, APieceTeachingAPassiveSkillDuringTheGainIsSafe) {
    auto hero = Hero(&m_class);
    std::vector<std::shared_ptr<FakeEquipment>> pieces;
    for (int p = 0; p < Equipment::PositionCount; ++p) {
        pieces.push_back(std::make_shared<FakeEquipment>(p + 1));
        pieces.back()->m_onExp = [](PartyMember* wearer) {
            for (int i = 0; i < 10; ++i) wearer->AddSkill(new test::FakePassiveSkill());
        };
        hero->SetEquipment(static_cast<Equipment::EquipmentPosition>(p), pieces.back());
    }
    hero->AddExp(5);
    for (const auto& piece : pieces) EXPECT_EQ(piece->m_fed.size(), 1u);
    // Ten skills from each of the five pieces; the 55 effects are those 50 plus one per worn
    // piece, as SetEquipment adds.
    EXPECT_EQ(hero->GetSkillList()->size(), 50u);
    EXPECT_EQ(hero->GetPassiveEffects()->size(), 55u);
}

TEST_F(PartyTest, AHeroNoSharedOwnerHoldsFeedsNoPiece) {
    // Built on the stack, so no shared_ptr owns it and SetEquipment has none to hand the piece.
    PartyMember hero(&m_class);
    hero.InitAllAttributes(20, 0, 0, 0, 1, 1, 1);
    auto piece = std::make_shared<FakeEquipment>();
    hero.SetEquipment(Equipment::Position0, piece);
    EXPECT_FALSE(piece->IsEquipped()) << "no shared reference to give the piece";
    hero.AddExp(5);
    EXPECT_EQ(hero.GetExp(), 5);
    EXPECT_TRUE(piece->m_fed.empty());
}

TEST_F(PartyTest, SetEquipmentPutsOnAndTakesOffAndCutsHitPoints) {
    auto hero = Hero(&m_class, 20);
    auto piece = std::make_shared<FakeEquipment>();
    piece->m_buffs[BattleEnums::MaxHp] = 5;
    piece->m_buffs[BattleEnums::PhysicalAttack] = 3;
    // Equipping adds the piece's buffs to the hero's attributes: 20 + 5 maximum hit points, 5 + 3
    // physical attack.
    hero->SetEquipment(Equipment::Position2, piece);
    EXPECT_EQ(hero->GetEquipment(Equipment::Position2), piece);
    EXPECT_EQ(piece->GetEquipTarget(), hero);
    EXPECT_EQ(hero->GetAttribute(BattleEnums::MaxHp), 25);
    EXPECT_EQ(hero->GetAttribute(BattleEnums::PhysicalAttack), 8);
    hero->SetHp(25);

    // Taking the piece off removes its effect and its buffs, and current hit points above the new
    // maximum are cut.
    hero->SetEquipment(Equipment::Position2, nullptr);
    EXPECT_EQ(hero->GetEquipment(Equipment::Position2), nullptr);
    EXPECT_FALSE(piece->IsEquipped());
    EXPECT_TRUE(hero->GetPassiveEffects()->empty());
    EXPECT_EQ(hero->GetAttribute(BattleEnums::MaxHp), 20);
    EXPECT_EQ(hero->GetHp(), 20) << "cut to the lowered maximum";

    // Replacing a piece takes the old one off first.
    auto other = std::make_shared<FakeEquipment>(2);
    hero->SetEquipment(Equipment::Position2, piece);
    hero->SetEquipment(Equipment::Position2, other);
    EXPECT_FALSE(piece->IsEquipped());
    EXPECT_EQ(other->GetEquipTarget(), hero);
    EXPECT_EQ(hero->GetPassiveEffects()->size(), 1u);
}

// Restoring after the equipment screen: no point is lost to rounding, and
// pieces go back on before the fractions are restored.
TEST_F(PartyTest, ResetAfterEquippingKeepsEveryPoint) {
    // Hit points come back as the saved share of the new maximum, a living hero keeping at least 1
    // and a dead one staying at 0: 50 of 100 with the maximum lowered to 50 gives 25, 10 of 20
    // raised to 40 gives 20, and 19 of 20 lowered to 1 gives 1.
    struct Case {
        int hp, maxHp, buffAfter;  // the maximum becomes maxHp + buffAfter
        int expectedHp;
    } cases[] = {
        {13, 22, 0, 13}, {7, 23, 0, 7},   {24, 37, 0, 24},  {1, 100, -50, 1}, {50, 100, -50, 25},
        {10, 20, 20, 20}, {0, 20, 5, 0},  {19, 20, -19, 1}, {20, 20, 0, 20},  {2000, 2000, -1, 1999},
    };
    for (const Case& c : cases) {
        auto hero = Hero(&m_class, c.maxHp);
        hero->SetHp(c.hp);
        hero->SetMp(7);
        // The save must come before the equipping it undoes; the reset works from what it stored.
        hero->SaveBeforeEquipping();
        auto piece = std::make_shared<FakeEquipment>();
        piece->m_buffs[BattleEnums::MaxHp] = c.buffAfter;
        hero->SetEquipment(Equipment::Position1, piece);
        hero->ResetAfterEquipping();
        EXPECT_EQ(hero->GetHp(), c.expectedHp) << c.hp << "/" << c.maxHp << " then max " << c.maxHp + c.buffAfter;
        EXPECT_EQ(hero->GetMp(), 7) << "the mana maximum did not change";
    }
}

TEST_F(PartyTest, ResetAfterEquippingPutsBackWhatAnotherHeroOnlyTriedOn) {
    auto a = Hero(&m_class, 15);
    auto b = Hero(&m_class, 15);
    auto piece = std::make_shared<FakeEquipment>();
    piece->m_buffs[BattleEnums::MaxHp] = 5;
    a->SetEquipment(Equipment::Position0, piece);
    a->SetHp(20);
    // Both heroes save while a still wears the piece with 20 of 20 hit points.
    a->SaveBeforeEquipping();
    b->SaveBeforeEquipping();

    // b tries the piece on (the screen takes it off a first), then puts it away.
    a->SetEquipment(Equipment::Position0, nullptr);
    b->SetEquipment(Equipment::Position0, piece);
    b->SetEquipment(Equipment::Position0, nullptr);
    // Nobody wears the piece now, so a's reset puts it back, and with it the maximum of 20, so a
    // returns to 20 hit points.
    a->ResetAfterEquipping();
    b->ResetAfterEquipping();
    EXPECT_EQ(a->GetEquipment(Equipment::Position0), piece);
    EXPECT_EQ(piece->GetEquipTarget(), a);
    EXPECT_EQ(a->GetHp(), 20) << "20 of 20, as before";
    EXPECT_EQ(b->GetEquipment(Equipment::Position0), nullptr);

    // A piece somebody else now wears stays with them.
    a->SaveBeforeEquipping();
    a->SetEquipment(Equipment::Position0, nullptr);
    b->SetEquipment(Equipment::Position0, piece);
    // b wears the piece at reset time, so a's reset leaves a without it.
    a->ResetAfterEquipping();
    EXPECT_EQ(a->GetEquipment(Equipment::Position0), nullptr);
    EXPECT_EQ(piece->GetEquipTarget(), b);
}

// Each case rolls count fractions from seed 99, counts those below the chance, then reseeds: the
// hero must use exactly count draws, even at chance 0, and ask its class for a skill once per roll
// the chance exceeds.
TEST_F(PartyTest, StartingSkillsRollAgainstTheClassChance) {
    struct Case {
        float chance;
        int count;
        int expectedDraws;
    } cases[] = {{1.f, 3, 3}, {0.f, 4, 4}, {1.f, 0, 0}, {0.5f, 6, 6}};
    for (const Case& c : cases) {
        // A fresh class per case, so its m_asked count starts over.
        FakeClass cls{c.chance, kGrowth};
        auto hero = Hero(&cls);
        CRandom::Srand(99);
        std::vector<float> rolls;
        for (int i = 0; i < c.count; ++i) rolls.push_back(CRandom::RandFraction());
        const std::uint32_t after = CRandom::GetState();
        int expectedSkills = 0;
        for (float r : rolls) expectedSkills += c.chance > r ? 1 : 0;
        CRandom::Srand(99);
        hero->GetStartingSkills(c.count);
        EXPECT_EQ(CRandom::GetState(), after) << "one draw per roll";
        EXPECT_EQ(cls.m_asked, expectedSkills) << c.chance;
        EXPECT_EQ(hero->GetSkillList()->size(), static_cast<std::size_t>(expectedSkills));
    }
}

TEST_F(PartyTest, BattleFinishedRunsTheHooksAndDropsWhatDoesNotStay) {
    auto hero = Hero(&m_class);
    int finished = 0;
    auto stays = std::make_shared<PassiveEffect>(-1, nullptr, true);
    auto goes = std::make_shared<PassiveEffect>(3, nullptr, false);
    stays->AddOnBattleFinished([&](Entity*) { ++finished; });
    goes->AddOnBattleFinished([&](Entity*) { ++finished; });
    hero->AddPassiveEffect(stays);
    hero->AddPassiveEffect(goes);
    // Both hooks run, the dropped effect's included, so the hooks run before the drop.
    hero->BattleFinished();
    EXPECT_EQ(finished, 2);
    EXPECT_TRUE(hero->HasPassiveEffect(stays.get()));
    EXPECT_FALSE(hero->HasPassiveEffect(goes.get()));
}

// AddMoney ignores negative amounts; RemoveMoney refuses zero, negative and larger-than-held
// amounts, returning false and leaving the money as it was, and takes an exact balance down to 0.
TEST_F(PartyTest, MoneyNeverGoesBelowZero) {
    struct Step {
        char op;
        int amount;
        bool expectedResult;
        int expectedMoney;
    } steps[] = {{'+', 50, true, 50}, {'+', -5, true, 50}, {'+', 0, true, 50}, {'-', 0, false, 50},
                 {'-', -3, false, 50}, {'-', 51, false, 50}, {'-', 50, true, 0}, {'-', 1, false, 0}};
    for (const Step& s : steps) {
        if (s.op == '+')
            m_party.AddMoney(s.amount);
        else
            EXPECT_EQ(m_party.RemoveMoney(s.amount), s.expectedResult) << s.amount;
        EXPECT_EQ(m_party.GetMoney(), s.expectedMoney) << s.op << s.amount;
    }
    // From 0, the first add gives 2147483000 and the second would pass the int maximum, so the sum
    // stops at 2147483647.
    m_party.AddMoney(2147483000);
    m_party.AddMoney(2147483000);
    EXPECT_EQ(m_party.GetMoney(), 2147483647) << "saturates, never wraps";
}

TEST_F(PartyTest, TheActiveGroupHoldsThreeAndReservesStepInByJoiningOrder) {
    std::vector<PartyMember*> heroes;
    // Raw pointers joined in order; the first three joiners form the active group, the other two
    // are reserves.
    for (int i = 0; i < 5; ++i) {
        auto* hero = new PartyMember(&m_class);
        hero->InitAllAttributes(10, 0, 0, 0, 1, 1, 1);
        heroes.push_back(hero);
        m_party.AddPartyMember(hero);
    }
    // References to the party's own containers, read again after each update.
    auto& active = *m_party.GetActivePartyMembers();
    auto& all = *m_party.GetAllPartyMembers();
    ASSERT_EQ(all.size(), 5u);
    ASSERT_EQ(active.size(), 3u);
    EXPECT_FALSE(m_party.UpdateActiveParty()) << "nothing changed";

    // Hit points of 0 or less count as dead: the hero leaves the active group and the member list
    // for the dead list, and the next reserve fills the gap at the end.
    heroes[1]->SetHp(0);
    EXPECT_TRUE(m_party.UpdateActiveParty());
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[0].get(), heroes[0]);
    EXPECT_EQ(active[1].get(), heroes[2]);
    EXPECT_EQ(active[2].get(), heroes[3]) << "the first reserve joins at the end";
    ASSERT_EQ(m_party.GetDeadPartyMembers()->size(), 1u);
    EXPECT_EQ(m_party.GetDeadPartyMembers()->front().get(), heroes[1]);

    // The dead never return, even with hit points again.
    heroes[1]->SetHp(10);
    heroes[0]->SetHp(0);
    heroes[2]->SetHp(-3);
    // Three dead and only two heroes left: the active group shrinks to 2 rather than keeping an
    // empty slot.
    EXPECT_TRUE(m_party.UpdateActiveParty());
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].get(), heroes[3]);
    EXPECT_EQ(active[1].get(), heroes[4]);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(m_party.GetDeadPartyMembers()->size(), 3u);

    heroes[3]->SetHp(0);
    heroes[4]->SetHp(0);
    EXPECT_TRUE(m_party.UpdateActiveParty());
    EXPECT_TRUE(active.empty());
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(m_party.GetDeadPartyMembers()->size(), 5u);
    EXPECT_FALSE(m_party.UpdateActiveParty());
}

TEST_F(PartyTest, DeadHeroesLoseTheEffectsABattleGaveThem) {
    auto hero = Hero(&m_class);
    m_party.AddPartyMember(hero);
    auto buff = std::make_shared<PassiveEffect>(3, nullptr, false);
    auto passive = std::make_shared<PassiveEffect>(-1, nullptr, true);
    hero->AddPassiveEffect(buff);
    hero->AddPassiveEffect(passive);
    // Death removes buff, built like the effect BattleFinished drops, and keeps passive.
    hero->SetHp(0);
    m_party.UpdateActiveParty();
    EXPECT_FALSE(hero->HasPassiveEffect(buff.get()));
    EXPECT_TRUE(hero->HasPassiveEffect(passive.get()));
}

TEST_F(PartyTest, JoiningSharesAnExistingOwnershipAndGivesCatchUpExperience) {
    auto first = Hero(&m_class);
    first->SetExp(6);
    m_party.AddPartyMember(first.get());  // already shared: no second owner
    EXPECT_EQ(m_party.GetAllPartyMembers()->front(), first);
    EXPECT_EQ(first->GetExp(), 6) << "the first hero gets no catch-up";
    EXPECT_EQ(m_party.GetSharedPointerOf(first.get()), first);

    auto* second = new PartyMember(&m_class);
    m_party.AddPartyMember(second);
    // The newcomer's catch-up copies the first member's 6 experience, below the first threshold of
    // 10, so no level-up follows.
    EXPECT_EQ(second->GetExp(), 6);
    m_party.AddPartyMember(first);
    EXPECT_EQ(m_party.GetAllPartyMembers()->size(), 2u) << "a member does not join twice";
}

TEST_F(PartyTest, SharedPointerOfAHeroNeverMakesASecondOwner) {
    auto loading = std::make_shared<PartyMember>(&m_class);
    // use_count rises by exactly one for found, so the lookup shares loading's control block
    // rather than making a new owner.
    const long before = loading.use_count();
    std::shared_ptr<PartyMember> found = m_party.GetSharedPointerOf(loading.get());
    EXPECT_EQ(found, loading) << "a hero that is no member yet is found through its owner";
    EXPECT_EQ(loading.use_count(), before + 1);

    PartyMember unowned(&m_class);
    // No owner and no pointer both give nullptr.
    EXPECT_EQ(m_party.GetSharedPointerOf(&unowned), nullptr);
    EXPECT_EQ(m_party.GetSharedPointerOf(nullptr), nullptr);
}

TEST_F(PartyTest, ItemStacksMatchObjectsAndCountById) {
    auto* sword = new FakeEquipment(101);
    // The same object added twice makes one stack of 2, and both calls return the same shared
    // reference.
    std::shared_ptr<Item> first = m_party.AddItem(sword);
    std::shared_ptr<Item> again = m_party.AddItem(sword);
    EXPECT_EQ(first.get(), sword);
    EXPECT_EQ(again, first);
    ASSERT_EQ(m_party.GetItems()->size(), 1u);
    EXPECT_EQ(m_party.GetItems()->front().first, 2);

    m_party.AddItem(new FakeEquipment(101));  // same id, another object: own stack
    m_party.AddItem(new FakeEquipment(4));
    EXPECT_EQ(m_party.GetItems()->size(), 3u);
    // GetNumberOfItem sums every stack with the id: 2 + 1 = 3.
    EXPECT_EQ(m_party.GetNumberOfItem(101), 3);
    EXPECT_EQ(m_party.GetNumberOfItem(4), 1);
    EXPECT_EQ(m_party.GetNumberOfItem(7), 0);

    // RemoveItem takes one from the first stack with the id: 2 to 1, then 1 to 0, which removes
    // that stack.
    EXPECT_TRUE(m_party.RemoveItem(101));
    EXPECT_EQ(m_party.GetItems()->front().first, 1);
    EXPECT_TRUE(m_party.RemoveItem(101));
    ASSERT_EQ(m_party.GetItems()->size(), 2u) << "the emptied stack is gone, the later ones move up";
    EXPECT_EQ(m_party.GetItems()->front().second->GetItemId(), 101);
    EXPECT_EQ(m_party.GetNumberOfItem(101), 1);
    EXPECT_FALSE(m_party.RemoveItem(7));
    EXPECT_EQ(m_party.GetItems()->size(), 2u);

    // An item some owner already shares is shared, not owned twice.
    auto held = std::make_shared<FakeEquipment>(2);
    m_party.AddItem(held.get());
    EXPECT_EQ(m_party.GetItems()->back().second, held);
    EXPECT_EQ(m_party.AddItem(nullptr), nullptr);
}

TEST_F(PartyTest, PartyAnswersFromItsHeroesEffects) {
    auto a = Hero(&m_class);
    auto b = Hero(&m_class);
    auto c = Hero(&m_class);
    auto d = Hero(&m_class);
    // Joining order makes a, b and c the active group and d a reserve.
    for (auto& h : {a, b, c, d}) m_party.AddPartyMember(h);
    EXPECT_FALSE(m_party.ShowEnemyHealth());
    EXPECT_FALSE(m_party.ShowCompleteMap());
    EXPECT_FLOAT_EQ(m_party.GetMovementSpeed(256.f), 256.f);

    auto reserveSees = std::make_shared<PassiveEffect>(-1, nullptr, true);
    reserveSees->SetShowEnemyHealth(true);
    reserveSees->SetShowCompleteMap(true);
    d->AddPassiveEffect(reserveSees);
    EXPECT_FALSE(m_party.ShowEnemyHealth()) << "only the active heroes count";
    EXPECT_TRUE(m_party.ShowCompleteMap()) << "every member counts";

    auto fast = std::make_shared<PassiveEffect>(-1, nullptr, true);
    fast->SetMovementSpeedMultiplier(1.5f);
    auto faster = std::make_shared<PassiveEffect>(-1, nullptr, true);
    faster->SetMovementSpeedMultiplier(2.f);
    faster->SetShowEnemyHealth(true);
    a->AddPassiveEffect(fast);
    c->AddPassiveEffect(faster);
    d->AddPassiveEffect(std::make_shared<PassiveEffect>(-1, nullptr, true));
    // 768 = 256 × 1.5 × 2: the multipliers of a and c multiply, and d's new effect, with no
    // multiplier set, changes nothing.
    EXPECT_FLOAT_EQ(m_party.GetMovementSpeed(256.f), 768.f);
    // faster is on c, an active hero, so enemy health now shows.
    EXPECT_TRUE(m_party.ShowEnemyHealth());
}

TEST_F(PartyTest, CopiesOfAPartyShareTheirHeroes) {
    auto hero = Hero(&m_class);
    m_party.AddPartyMember(hero);
    m_party.AddMoney(10);
    // The copy holds the same shared references, not new heroes, and the money.
    Party copy = m_party;
    EXPECT_EQ(copy.GetAllPartyMembers()->front(), hero);
    EXPECT_EQ(copy.GetMoney(), 10);
}

// Minimal scene: Tick runs m_onTick if set, and the controller sees the scene finished once
// m_finished is true.
class PlainScene : public SceneManager {
public:
    explicit PlainScene(SceneManagerType type) : m_type(type) {}
    void Tick() override {
        if (m_onTick) m_onTick();
    }
    bool IsFinished() override { return m_finished; }
    SceneManagerType GetType() override { return m_type; }
    SceneManagerType m_type;
    bool m_finished = false;
    std::function<void()> m_onTick;
};

// Game over needs every member dead, not only the active group; an empty
// member list counts as all dead.
TEST_F(PartyTest, GameOverOnlyWhenEveryMemberIsDead) {
    struct Case {
        const char* name;
        std::vector<int> memberHp;  // the first three are active
        bool expectedGameOver;
    } cases[] = {
        {"no members", {}, true},
        {"all dead", {0, -2}, true},
        {"one living", {0, 5}, false},
        {"only a reserve lives", {0, 0, 0, 7}, false},
    };
    GameController* controller = GameController::getInstance();
    for (const Case& c : cases) {
        // Each case starts from an empty scene stack and a freshly built party, copied into the
        // controller.
        test::CloseAllScenes(controller);
        Party party;
        for (int hp : c.memberHp) {
            auto hero = Hero(&m_class);
            hero->SetHp(hp);
            party.AddPartyMember(hero);
        }
        controller->setParty(party);
        // Game over takes its scene from this factory, so what it loads is a plain scene of type
        // Other.
        controller->SetGameOverSceneFactory([] { return new PlainScene(SceneManager::Other); });
        controller->LoadSceneManager(new PlainScene(SceneManager::MainMenu));
        controller->LoadSceneManager(new PlainScene(SceneManager::Village));
        auto* battle = new PlainScene(SceneManager::Battle);
        // GameOverCheck runs during the battle's tick, then the battle marks itself finished so
        // the controller closes it within the same Tick.
        battle->m_onTick = [controller, battle] {
            controller->GameOverCheck();
            battle->m_finished = true;
        };
        controller->LoadSceneManager(battle);
        controller->Tick();
        // Two scenes remain either way, and the second is the village only when no game over
        // happened.
        ASSERT_EQ(controller->GetSceneCount(), 2u) << c.name;
        EXPECT_EQ(controller->GetSceneAt(1)->GetType() == SceneManager::Village, !c.expectedGameOver) << c.name;
    }
    test::CloseAllScenes(controller);
}

}  // namespace
