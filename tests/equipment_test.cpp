// Items and equipment without the teaching messages (those need a display,
// see equipment_gl_test): names, the hooks a worn piece answers, levels and
// experience per wearer, one wearer at a time, the piece not owning its
// wearer, preparing skills, and trying real pieces on without losing points.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Attack.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "game/GameController.h"
#include "party/Equipment.h"
#include "party/ItemFactory.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "tests/PartyFakes.h"

namespace {

using test::FakeClass;
using test::FakeSkill;

// Seven growth factors of 1, handed with 0 to the FakeClass that every hero of the fixture is
// built from.
const std::vector<float> kGrowth{1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};

// Each test starts and ends with an empty party in the controller, and both random sources are
// seeded so that pieces made by the factory roll the same on every run.
class EquipmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameController::getInstance()->setParty(Party());
        // The controller's engine and CRandom are both seeded because the factory draws from both;
        // seeding only one would let the other's state leak between tests.
        GameController::getInstance()->GetRandomGenerator()->seed(4242u);
        CRandom::Srand(99u);
    }
    // Clearing the party again keeps the singleton from carrying heroes or pieces of this test
    // into the next one.
    void TearDown() override { GameController::getInstance()->setParty(Party()); }
    // Builds a member of m_class on team 0 with the given maximum HP and MP and 5, 5, 4, 4, 5 for
    // the other five attributes. The defaults 40 and 20 are the bases the buff checks count from,
    // as in 40 + 7 = 47.
    std::shared_ptr<PartyMember> Hero(int maxHp = 40, int maxMp = 20) {
        auto hero = std::make_shared<PartyMember>(&m_class);
        hero->InitAllAttributes(maxHp, maxMp, 5, 5, 4, 4, 5);
        hero->SetTeamId(0);
        return hero;
    }
    // A piece that teaches only at `level`, far enough up that the tests
    // here never reach it (reaching it shows a message box).
    static std::shared_ptr<Equipment> PieceTeachingAt(int level) {
        // Id 1 at Position0 gives a name and a slot; the only lesson is the one set on the next
        // line.
        auto piece = std::make_shared<Equipment>(1, Equipment::Position0);
        piece->SetSkillToLearn(level, std::make_shared<FakeSkill>());
        return piece;
    }

    // Every hero keeps a pointer to this member, so each hero made in a test body must be gone
    // before the fixture is destroyed, which the test bodies' scopes ensure.
    FakeClass m_class{0.f, kGrowth};
};

// Both Item and Equipment build their keys from the id alone: id 101 gives "item.101" and
// "item.101.desc".
TEST_F(EquipmentTest, AnItemIsNamedAndDescribedByKeysFromItsId) {
    const struct {
        int id;
        const char* name;
        const char* description;
    } cases[] = {{1, "item.1", "item.1.desc"}, {101, "item.101", "item.101.desc"}, {1301, "item.1301", "item.1301.desc"}};
    for (const auto& c : cases) {
        Item item(c.id, Item::EquipmentType);
        EXPECT_EQ(item.GetName(), c.name);
        EXPECT_EQ(item.GetDescription(), c.description);
        Equipment piece(c.id, Equipment::Position0);
        EXPECT_EQ(piece.GetName(), c.name) << "the passive effect's name is the item's";
        EXPECT_EQ(piece.GetItemType(), Item::EquipmentType);
        // The localized description must differ from the raw key, showing that it goes through a
        // lookup rather than returning the key.
        EXPECT_NE(piece.GetLocalizedDescription(), c.description) << "the description is looked up";
    }
}

// GetExp and GetNeededMP pass their values through unchanged. NeededExp(3) is 180, that is 20 *
// 3^2, the span of level 3 in the formula above the experience test.
TEST_F(EquipmentTest, APieceIsAPermanentPassiveEffectOfPriorityZero) {
    Equipment piece(2, Equipment::Position0);
    EXPECT_TRUE(piece.IsEquipment());
    EXPECT_TRUE(piece.IsStillActive());
    EXPECT_TRUE(piece.StaysAfterBattle());
    EXPECT_FALSE(piece.DeleteEffect());
    EXPECT_EQ(piece.GetActivationPriority(), 0);
    EXPECT_FLOAT_EQ(piece.GetExp(37.f), 37.f);
    EXPECT_FLOAT_EQ(piece.GetNeededMP(9.f), 9.f);
    EXPECT_EQ(piece.NeededExp(3), 180);
    // A bare piece multiplies every attack type's resistance by 1, so wearing it alone changes no
    // resistance.
    for (int t = 0; t < BattleEnums::AttackTypeCount; ++t)
        EXPECT_FLOAT_EQ(piece.GetTypeResistances().at(BattleEnums::AttackType(t)), 1.f);
}

TEST_F(EquipmentTest, AWornPieceAddsBuffsMultipliesResistancesAndAddsAttackTypes) {
    auto hero = Hero(40, 20);
    // The wearer's own resistances, which the piece's factors multiply.
    hero->SetResistance(BattleEnums::Fire, 1.5f);
    hero->SetResistance(BattleEnums::Water, 0.8f);
    auto piece = std::make_shared<Equipment>(1101, Equipment::Position0);
    piece->SetAttributeBuff(BattleEnums::MaxHp, 7);
    piece->SetAttributeBuff(BattleEnums::Speed, 3);
    // A second buff for the same attribute overwrites the first: Speed ends at the base 5 plus 2,
    // that is 7, and not 10.
    piece->SetAttributeBuff(BattleEnums::Speed, 2);  // replaces
    piece->SetTypeResistance(BattleEnums::Fire, 2.f);
    piece->AddAttackType(BattleEnums::Wind);
    // Only from here on do the buffs, resistance factors and attack types take part in the hero's
    // values.
    hero->SetEquipment(Equipment::Position0, piece);

    const struct {
        BattleEnums::Attribute attribute;
        int expected;
    } attributes[] = {{BattleEnums::MaxHp, 47}, {BattleEnums::Speed, 7}, {BattleEnums::MaxMp, 20}, {BattleEnums::PhysicalAttack, 5}};
    for (const auto& c : attributes) EXPECT_EQ(hero->GetAttribute(c.attribute), c.expected) << c.attribute;
    EXPECT_FLOAT_EQ(hero->GetResistanceFor(BattleEnums::Fire), 3.f) << "a fire resistance of 2.0 doubles the wearer's";
    EXPECT_FLOAT_EQ(hero->GetResistanceFor(BattleEnums::Water), 0.8f);

    // Attacking through the hero runs the worn piece's hook, which adds Wind to the attack's own
    // Physical.
    Entity target;
    target.InitAllAttributes(100, 0, 1, 1, 1, 1, 1);
    Attack attack(10, true, &target, BattleEnums::Physical);
    hero->AttackEntity(&target, &attack);
    EXPECT_EQ(*attack.GetAttackTypes(), (std::set<BattleEnums::AttackType>{BattleEnums::Physical, BattleEnums::Wind}));

    // Taking the piece off with nullptr undoes everything: MaxHp returns to 40 and the Fire factor
    // to the wearer's own 1.5.
    hero->SetEquipment(Equipment::Position0, nullptr);
    EXPECT_EQ(hero->GetAttribute(BattleEnums::MaxHp), 40);
    EXPECT_FLOAT_EQ(hero->GetResistanceFor(BattleEnums::Fire), 1.5f);
}

// Level L is left at 20 * ((L-1)^2 + L^2) experience; progress at level L is
// (experience - 20 (L-1)^2) / (20 L^2), so a level is not entered at 0.
TEST_F(EquipmentTest, ExperienceGivesLevelsAndProgressPerWearer) {
    // Worked through the formula: 500 experience is past 260, where level 4 is left at 20 * (9 +
    // 16), so the level is 5 and the progress is (500 - 320) / 500 = 180 / 500.
    const struct {
        int total;
        int level;
        float progress;
    } cases[] = {
        {0, 1, 0.f},           {19, 1, 0.95f},         {20, 2, 0.f},          {99, 2, 79.f / 80.f},
        {100, 3, 20.f / 180.f}, {259, 3, 179.f / 180.f}, {260, 4, 80.f / 320.f}, {500, 5, 180.f / 500.f},
        {819, 5, 499.f / 500.f}, {820, 6, 320.f / 720.f},
    };
    for (const auto& c : cases) {
        auto hero = Hero();
        // Teaching at 50 keeps every total here below the lesson; 820 only reaches level 6.
        auto piece = PieceTeachingAt(50);
        hero->SetEquipment(Equipment::Position0, piece);
        // The forms without a hero use the current wearer, and a new wearer's record starts at
        // level 1 with 0 experience.
        EXPECT_EQ(piece->GetLevel(), 1) << "a new wearer starts at level 1";
        EXPECT_EQ(piece->GetEquipmentExp(), 0);
        piece->AddExp(c.total);
        EXPECT_EQ(piece->GetLevel(), c.level) << c.total;
        EXPECT_EQ(piece->GetEquipmentExp(hero), c.total);
        EXPECT_FLOAT_EQ(piece->GetEquipmentExpPercent(), c.progress) << c.total;
    }
    // The experience keeps counting across levels, in steps.
    auto hero = Hero();
    auto piece = PieceTeachingAt(50);
    // The steps add up to 100, crossing level 2 at 20 and level 3 at 100, the same result as one
    // step of 100.
    for (int step : {10, 9, 1, 80}) piece->AddExp(hero, step);
    EXPECT_EQ(piece->GetEquipmentExp(hero), 100);
    EXPECT_EQ(piece->GetLevel(hero), 3);
}

// Experience only counts while the wearer has a lesson left: a piece without skills ignores it,
// and so does a piece whose last lesson lies at or below the wearer's level.
TEST_F(EquipmentTest, NothingCountsOnceThePieceHasNothingLeftToTeach) {
    auto hero = Hero();
    Equipment untaught(3, Equipment::Position0);
    EXPECT_FALSE(untaught.CanLearnSomething(hero)) << "no skills prepared";
    untaught.AddExp(hero, 500);
    EXPECT_EQ(untaught.GetEquipmentExp(hero), 0);
    EXPECT_EQ(untaught.GetLevel(hero), 1);

    auto piece = PieceTeachingAt(3);
    // Puts this hero at level 3 with 110 experience, the level of the piece's only lesson, so
    // nothing is left for him to learn.
    piece->SetWearerRecord(hero, 3, 110);
    EXPECT_FALSE(piece->CanLearnSomething(hero));
    const float progress = piece->GetEquipmentExpPercent(hero);
    piece->AddExp(hero, 1000);
    EXPECT_EQ(piece->GetEquipmentExp(hero), 110);
    EXPECT_EQ(piece->GetLevel(hero), 3);
    // The progress is frozen too, because 1000 more experience were dropped rather than stored.
    EXPECT_FLOAT_EQ(piece->GetEquipmentExpPercent(hero), progress);

    // Whether a lesson is left is judged per hero: a new hero sits at level 1, below the lesson at
    // 3.
    auto other = Hero();
    EXPECT_TRUE(piece->CanLearnSomething(other)) << "another hero still can";
}

TEST_F(EquipmentTest, TwoHeroesKeepTheirOwnLevelsWithOnePiece) {
    auto first = Hero(), second = Hero();
    auto piece = PieceTeachingAt(50);
    first->SetEquipment(Equipment::Position0, piece);
    piece->AddExp(100);
    EXPECT_EQ(piece->GetLevel(), 3);

    // Equipping the piece on the second hero moves it off the first and makes the second the
    // target for the hero-less forms.
    second->SetEquipment(Equipment::Position0, piece);
    EXPECT_EQ(piece->GetEquipTarget(), second);
    EXPECT_EQ(piece->GetLevel(), 1) << "level 1 again with a new wearer";
    // The second hero's 30 passes the 20 needed to leave level 1, so he reaches level 2 while the
    // first keeps 3 and 100.
    piece->AddExp(30);
    EXPECT_EQ(piece->GetLevel(second), 2);
    EXPECT_EQ(piece->GetLevel(first), 3) << "the first wearer's record is kept";
    EXPECT_EQ(piece->GetEquipmentExp(first), 100);

    first->SetEquipment(Equipment::Position0, piece);
    EXPECT_EQ(piece->GetLevel(), 3) << "and found again when put back on";
    // Both maps are keyed by hero, one entry per hero who gained a record: two here.
    EXPECT_EQ(piece->GetLevelByWearer().size(), 2u);
    EXPECT_EQ(piece->GetExpByWearer().at(second), 30);
}

TEST_F(EquipmentTest, APieceIsWornByOneHeroAtATime) {
    auto first = Hero(), second = Hero();
    auto piece = std::make_shared<Equipment>(2, Equipment::Position0);
    piece->SetAttributeBuff(BattleEnums::MaxHp, 5);
    first->SetEquipment(Equipment::Position0, piece);
    // Putting the same piece into a second slot of the same hero empties the first slot, so the
    // buff counts once: 45, not 50.
    first->SetEquipment(Equipment::Position3, piece);
    EXPECT_EQ(first->GetEquipment(Equipment::Position0), nullptr) << "moved, not worn twice";
    EXPECT_EQ(first->GetAttribute(BattleEnums::MaxHp), 45);

    // Taking the piece onto another hero removes it from the first hero's slot and passive effects
    // and takes the 5 MaxHp with it.
    second->SetEquipment(Equipment::Position1, piece);
    EXPECT_EQ(piece->GetEquipTarget(), second);
    EXPECT_EQ(first->GetEquipment(Equipment::Position3), nullptr);
    EXPECT_FALSE(first->HasPassiveEffect(piece.get()));
    EXPECT_EQ(first->GetAttribute(BattleEnums::MaxHp), 40);
    EXPECT_EQ(second->GetAttribute(BattleEnums::MaxHp), 45);
}

TEST_F(EquipmentTest, ThePieceNeverOwnsItsWearerAndIgnoresAnEmptyOne) {
    auto piece = std::make_shared<Equipment>(1, Equipment::Position0);
    piece->SetSkillToLearn(2, std::make_shared<FakeSkill>());
    {
        auto hero = std::make_shared<PartyMember>(&m_class);
        hero->SetEquipment(Equipment::Position0, piece);
        EXPECT_TRUE(piece->IsEquipped());
        hero->SetEquipment(Equipment::Position0, nullptr);
        EXPECT_FALSE(piece->IsEquipped());
        // EquipTo points the piece at the hero without the hero holding the piece. If the piece
        // owned its wearer, the hero would outlive this block and IsEquipped would stay true
        // afterwards.
        piece->EquipTo(hero);
    }
    EXPECT_FALSE(piece->IsEquipped()) << "the hero went with its last owner";
    EXPECT_EQ(piece->GetEquipTarget(), nullptr);
    // Without a wearer the wearer's forms do nothing and make no record.
    piece->AddExp(500);
    EXPECT_EQ(piece->GetLevel(), 0);
    EXPECT_EQ(piece->GetEquipmentExp(), 0);
    EXPECT_FLOAT_EQ(piece->GetEquipmentExpPercent(), 0.f);
    piece->LevelUp(nullptr);
    EXPECT_TRUE(piece->GetLevelByWearer().empty());
}

// A hero owns what he wears and a piece remembers everyone who wore it; a
// party given up must still go as a whole, pieces, heroes and records.
TEST_F(EquipmentTest, HeroesAndThePiecesThatRememberThemGoWithTheirLastOwners) {
    using Heroes = std::vector<std::shared_ptr<PartyMember>>;
    using Pieces = std::vector<std::shared_ptr<Equipment>>;
    const struct {
        const char* what;
        std::function<void(Heroes&, Pieces&)> wear;
    } cases[] = {
        {"a hero wearing a piece that remembers him",
         [](Heroes& h, Pieces& p) {
             // The hero holds the piece and the piece records the hero; if both held each other
             // strongly, neither could be destroyed.
             h[0]->SetEquipment(Equipment::Position0, p[0]);
             p[0]->AddExp(30);
         }},
        {"two heroes each wearing a piece that remembers the other",
         [](Heroes& h, Pieces& p) {
             h[0]->SetEquipment(Equipment::Position0, p[0]);
             h[1]->SetEquipment(Equipment::Position0, p[1]);
             // Each piece gets a record for the hero wearing the other piece, which crosses the
             // references between the two pairs.
             p[0]->AddExp(h[1], 10);
             p[1]->AddExp(h[0], 10);
         }},
        {"a piece passed on, and the equipment screen's copy of it",
         [](Heroes& h, Pieces& p) {
             h[0]->SetEquipment(Equipment::Position0, p[0]);
             p[0]->AddExp(30);
             // The snapshot for the equipment screen keeps its own reference to the piece, which
             // then passes to the second hero and records him as well.
             h[0]->SaveBeforeEquipping();
             h[1]->SetEquipment(Equipment::Position1, p[0]);
             p[0]->AddExp(30);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::weak_ptr<PartyMember>> heroes;
        std::vector<std::weak_ptr<Equipment>> pieces;
        {
            // Only weak_ptrs leave this block, so when h and p go out of scope every hero and
            // piece must be destroyed, whatever records and snapshots remain.
            Heroes h{Hero(), Hero()};
            Pieces p{PieceTeachingAt(50), PieceTeachingAt(50)};
            c.wear(h, p);
            heroes.assign(h.begin(), h.end());
            pieces.assign(p.begin(), p.end());
        }
        for (const auto& hero : heroes) EXPECT_TRUE(hero.expired()) << "a hero outlived his last owner";
        for (const auto& piece : pieces) EXPECT_TRUE(piece.expired()) << "a piece outlived its last owner";
    }
}

TEST_F(EquipmentTest, ARecordLastsAsLongAsItsHero) {
    auto piece = PieceTeachingAt(50);
    auto stays = Hero();
    // AddExp with an explicit hero makes a record without the piece ever being worn.
    piece->AddExp(stays, 30);
    {
        auto goes = Hero();
        piece->AddExp(goes, 40);
        EXPECT_EQ(piece->GetLevelByWearer().size(), 2u);
    }
    // The record lasts while its hero exists, whether or not he still wears the piece.
    EXPECT_EQ(piece->GetEquipmentExp(stays), 30) << "the other hero's record is kept";
    auto next = Hero();
    EXPECT_EQ(piece->GetLevel(next), 1) << "a new hero starts afresh";
    EXPECT_EQ(piece->GetEquipmentExp(next), 0);
    // Asking about next adds his record, yet the count stays at 2: the entry of the destroyed hero
    // is gone by then, leaving the one for stays and the one for next.
    EXPECT_EQ(piece->GetLevelByWearer().size(), 2u) << "the gone hero's record was dropped";
    EXPECT_EQ(piece->GetExpByWearer().size(), 2u);
}

TEST_F(EquipmentTest, SkillsArePreparedForTheLevelsAfterTheHighest) {
    Equipment piece(101, Equipment::Position0);
    // One target, one attack type and one effect, each with weight 1, so the generator has a
    // single choice in each of its tables.
    SkillGenerator* generator = piece.GetSkillGenerator();
    generator->AddSkillTarget(BattleEnums::TargetEnemy, 1.f);
    generator->AddSkillAttackType(BattleEnums::Fire, 1.f);
    generator->AddSkillEffectType(BattleEnums::EffectDamage, 1.f, false);
    piece.SetSkillStrength(10.f);
    // With no lessons yet, three skills go to levels 2, 3 and 4; each later call continues after
    // the highest level in the table.
    piece.AddSkillsToLearn(3);
    std::vector<int> levels;
    // For level 2 with strength 10 the bound checked below is static_cast<int>(0.9 * 12) = 10.
    for (const auto& [level, skill] : *piece.GetSkillsToLearn()) {
        levels.push_back(level);
        ASSERT_NE(skill, nullptr);
        // Made for the value level + strength: worth at least 90 % of it.
        EXPECT_GE(skill->GetManaBase(), static_cast<int>(0.9f * (level + 10.f))) << level;
    }
    EXPECT_EQ(levels, (std::vector<int>{2, 3, 4}));
    // A count of zero or below adds nothing, and a count of one adds level 5 after the highest
    // level, 4, for four entries in all.
    piece.AddSkillsToLearn(0);
    piece.AddSkillsToLearn(-2);
    piece.AddSkillsToLearn(1);
    EXPECT_EQ(piece.GetSkillsToLearn()->rbegin()->first, 5);
    EXPECT_EQ(piece.GetSkillsToLearn()->size(), 4u);
}

// Trying real pieces on and putting them back never costs a point.
TEST_F(EquipmentTest, TryingRealPiecesOnKeepsHitPointsAndMana) {
    ItemFactory* factory = ItemFactory::GetInstance();
    const struct {
        int maxHp, hp, maxMp, mp;
    } heroes[] = {{22, 13, 23, 7}, {37, 24, 30, 29}, {23, 7, 11, 3}, {100, 1, 9, 0}};
    for (int id : {1, 2, 3, 4, 101, 102, 103, 104, 1001, 1101, 1201, 1301}) {
        // The factory returns a raw Item*; two separate pieces of the same id are made, one worn
        // and one tried, each owned by a shared_ptr as SetEquipment takes.
        std::shared_ptr<Equipment> worn(dynamic_cast<Equipment*>(factory->GetEquipment(Equipment::Position0, id)));
        std::shared_ptr<Equipment> tried(dynamic_cast<Equipment*>(factory->GetEquipment(Equipment::Position0, id)));
        for (const auto& c : heroes) {
            auto hero = Hero(c.maxHp, c.maxMp), other = Hero();
            hero->SetEquipment(Equipment::Position0, worn);
            hero->SetHp(c.hp);
            hero->SetMp(c.mp);
            // The snapshots are taken while the hero wears the piece he should get back, after his
            // HP and MP have been set.
            hero->SaveBeforeEquipping();
            other->SaveBeforeEquipping();
            // The hero tries the other piece while worn goes to the other hero and off again, and
            // then the hero's slot is emptied, so every maximum changes several times.
            hero->SetEquipment(Equipment::Position0, tried);
            other->SetEquipment(Equipment::Position0, worn);  // takes it off the hero
            other->SetEquipment(Equipment::Position0, nullptr);
            hero->SetEquipment(Equipment::Position0, nullptr);
            // Restoring the snapshots must put worn back on the hero with the HP and MP he had
            // before.
            hero->ResetAfterEquipping();
            other->ResetAfterEquipping();
            EXPECT_EQ(hero->GetEquipment(Equipment::Position0), worn) << id;
            EXPECT_EQ(hero->GetHp(), c.hp) << id << " " << c.maxHp;
            EXPECT_EQ(hero->GetMp(), c.mp) << id << " " << c.maxMp;
            // Taking worn off leaves it free for the next hero of the loop.
            hero->SetEquipment(Equipment::Position0, nullptr);
        }
    }
}

}  // namespace
