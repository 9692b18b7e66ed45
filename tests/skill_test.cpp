// Skills and passive skills: names, texts, mana costs, the targets of every
// kind on a small battle, paying, the passive skill as one object with two
// faces, rebuilding from what a save keeps, and skill generation with its
// weighted tables, its limits and a pinned skill for a fixed seed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/EffectBase.h"
#include "battle/EffectFactory.h"
#include "battle/EffectFactoryList.h"
#include "battle/PassiveSkill.h"
#include "battle/Skill.h"
#include "battle/SkillGenerator.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "tests/ControllerReset.h"
#include "tests/SkillFixtures.h"
#include "tests/TestSupport.h"

namespace {

using BattleEnums::Target;

// An effect of a chosen worth that writes whom it was used on.
class RecordingEffect : public EffectBase {
public:
    // The one value serves both as the single strength entry and as the effect's worth, which
    // drives a skill's mana base. The log is optional and is not owned.
    RecordingEffect(float value, std::vector<std::string>* log = nullptr, std::string tag = "")
        : EffectBase(nullptr, new std::vector<float>{value}, value, BattleEnums::TargetEnemy),
          m_log(log),
          m_tag(std::move(tag)) {}
    // Ignores the user and writes the tag, a colon, then a blank and the name of each target in
    // the given order, e.g. "first: H1 H3". With no log the call records nothing.
    void UseEffectOn(Entity*, std::vector<Entity*>* targets) override {
        std::string line = m_tag + ":";
        for (Entity* e : *targets) line += " " + e->GetName();
        if (m_log) m_log->push_back(line);
    }

private:
    std::vector<std::string>* m_log;
    std::string m_tag;
};

// Builds an effect through the factory registered under id, handing over the strength list on the
// heap, for the given target kind.
EffectBase* Make(int id, std::vector<float> strength, Target target) {
    return EffectFactoryList::GetInstance()->getWithId(id)->GetEffectWithStrength(new std::vector<float>(strength),
                                                                                  target);
}

// Each test runs with cleared scenes and party and a freshly loaded RecordingBattleScene. The
// scene keeps the description a skill sets and the list of enemies a skill can reach. Heroes join
// the party, while enemies are owned by m_enemies and only listed in the scene.
class SkillTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        test::ClearScenesAndParty(m_controller);
        m_battle = new test::RecordingBattleScene();
        m_controller->LoadSceneManager(m_battle);
    }
    void TearDown() override {
        test::ClearScenesAndParty(m_controller);
    }
    // Team 0 and added to the party, so skills used by or on it count the heroes as its side.
    PartyMember* Hero(const std::string& name, int hp) {
        auto* hero = new PartyMember();
        test::SetUpCombatant(*hero, name, 0, 50);
        hero->SetHp(hp);
        m_controller->getParty()->AddPartyMember(hero);
        return hero;
    }
    // Team 1 and listed in the battle scene in the order of creation, which is the order enemy
    // targets appear in the logs below.
    Entity* Enemy(const std::string& name, int hp) {
        m_enemies.push_back(std::make_unique<Entity>());
        Entity* e = m_enemies.back().get();
        test::SetUpCombatant(*e, name, 1, 50);
        e->SetHp(hp);
        m_battle->m_enemies.push_back(e);
        return e;
    }

    test::ScratchDir m_dir;
    GameController* m_controller = nullptr;
    test::RecordingBattleScene* m_battle = nullptr;
    // Keeps the enemies alive for the whole test; the scene only holds raw pointers to them.
    std::vector<std::unique_ptr<Entity>> m_enemies;
};

// ---------------------------------------------------------------- costs, names

TEST_F(SkillTest, ManaCostIsTheCeilingOfTheRootOfTheManaBase) {
    // A positive effect adds its worth to the mana base and a negative one subtracts half, so 100
    // and 20 give 100 − 10 = 90 and a cost of ceil(√90) = 10. The cost follows the untruncated
    // total: 0.4 shows a base of 0 but costs ceil(0.63) = 1, and 10.7 shows 10 yet costs
    // ceil(3.27) = 4.
    const struct {
        std::vector<std::pair<float, bool>> effects;
        int manaBase;
        int cost;
    } cases[] = {
        {{}, 0, 0},
        {{{11, true}}, 11, 4},
        {{{100, true}}, 100, 10},
        {{{101, true}}, 101, 11},
        {{{0.4f, true}}, 0, 1},
        {{{5, true}, {6, true}}, 11, 4},
        {{{10.7f, true}}, 10, 4},
        {{{100, true}, {20, false}}, 90, 10},
        {{{10, false}}, -5, 0},  // no root of a negative base: free
        {{{3e20f, true}}, 1000000000, 1000000000},
    };
    for (const auto& c : cases) {
        Skill skill(BattleEnums::TargetEnemy);
        for (const auto& [value, positive] : c.effects) skill.AddEffect(new RecordingEffect(value), positive);
        EXPECT_EQ(skill.GetManaBase(), c.manaBase);
        EXPECT_EQ(skill.GetManaUse(), c.cost) << c.manaBase;
        EXPECT_EQ(skill.GetEffects()->size(), c.effects.size());
        // The positive flags are kept one per effect, parallel to the effect list.
        EXPECT_EQ(skill.GetPositiveFlags().size(), c.effects.size());
    }
}

// An empty skill has a random capitalised name of three to six characters. Once effects are added,
// the name is the first effect's localised name, and the description joins the target text and
// each effect's description with single blanks.
TEST_F(SkillTest, NameAndDescriptionComeFromTheFirstEffectAndTheTargetKind) {
    Localization* loc = Localization::GetInstance();
    Skill empty(BattleEnums::TargetAllEnemies);
    const std::string random = empty.GetName();
    ASSERT_GE(random.size(), 3u);
    EXPECT_LE(random.size(), 6u);
    EXPECT_TRUE(random[0] >= 'A' && random[0] <= 'Z') << random;
    // With no effects, the description is the target kind's text alone.
    EXPECT_EQ(empty.GetLocalizedDescription(), loc->GetLocalization("effect.target.3"));

    Skill a(BattleEnums::TargetAllEnemies);
    a.AddEffect(Make(1, {12}, BattleEnums::TargetAllEnemies), true);
    a.AddEffect(Make(10005, {3, 0.5f}, BattleEnums::TargetAllEnemies), true);
    Skill b(BattleEnums::TargetEnemy);
    b.AddEffect(Make(1, {40}, BattleEnums::TargetEnemy), true);
    EXPECT_EQ(a.GetName(), loc->GetLocalization("effect.1"));
    EXPECT_EQ(a.GetName(), b.GetName()) << "named by the first effect only";
    // The random name made at construction is still kept behind the name the effect gives.
    EXPECT_EQ(a.GetRandomName().size() >= 3, true) << "the random name is kept";
    EXPECT_EQ(a.GetLocalizedDescription(), loc->GetLocalization("effect.target.3") + " " +
                                               a.GetEffects()->at(0)->GetLocalizedDescription() + " " +
                                               a.GetEffects()->at(1)->GetLocalizedDescription());
    // Ids and strengths come back in the order the effects were added.
    EXPECT_EQ(a.GetEffectIds(), (std::vector<int>{1, 10005}));
    EXPECT_EQ(a.GetStrengthVectors(), (std::vector<std::vector<float>>{{12}, {3, 0.5f}}));
}

// ---------------------------------------------------------------- use

TEST_F(SkillTest, EachTargetKindHitsItsLivingCombatantsEnemiesFirst) {
    // E2 and H2 start at 0 HP, so no target kind may reach them.
    Entity* e1 = Enemy("E1", 10);
    Enemy("E2", 0);
    Entity* e3 = Enemy("E3", 10);
    PartyMember* h1 = Hero("H1", 10);
    Hero("H2", 0);
    PartyMember* h3 = Hero("H3", 10);
    // Friend, Enemy and Self each take one combatant, with Self ignoring the chosen one. The
    // all-kinds take a side relative to the user's team, so the friends of E1 are the enemies. All
    // lists enemies before heroes. None and Passive still run both effects, on an empty list. The
    // random kinds hit one living member of a side with one draw.
    const struct {
        Target kind;
        Entity* user;
        Entity* chosen;
        std::string hit;
        std::uint64_t draws;
    } cases[] = {
        {BattleEnums::TargetFriend, h1, h3, " H3", 0},
        {BattleEnums::TargetEnemy, h1, e3, " E3", 0},
        {BattleEnums::TargetAllFriends, h1, nullptr, " H1 H3", 0},
        {BattleEnums::TargetAllFriends, e1, nullptr, " E1 E3", 0},
        {BattleEnums::TargetAllEnemies, h1, nullptr, " E1 E3", 0},
        {BattleEnums::TargetAllEnemies, e3, nullptr, " H1 H3", 0},
        {BattleEnums::TargetSelf, h3, e1, " H3", 0},
        {BattleEnums::TargetNone, h1, nullptr, "", 0},
        {BattleEnums::TargetAll, h1, nullptr, " E1 E3 H1 H3", 0},
        {BattleEnums::TargetPassive, h1, nullptr, "", 0},
        {BattleEnums::TargetRandomFriend, h1, nullptr, "random H", 1},
        {BattleEnums::TargetRandomEnemy, h1, nullptr, "random E", 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        Skill skill(c.kind);
        skill.AddEffect(new RecordingEffect(16, &log, "first"), true);
        skill.AddEffect(new RecordingEffect(9, &log, "second"), true);
        // Effects of 16 and 9 give a base of 25 and a cost of √25 = 5. Refilling to 50 each case
        // makes every use affordable and leaves 45.
        c.user->SetMp(50);
        // Cleared so the check below proves this Use wrote the skill's name.
        m_battle->m_description.clear();
        const std::uint64_t before = CRandom::GetDrawCount();
        skill.Use(c.user, c.kind, c.chosen);
        EXPECT_EQ(CRandom::GetDrawCount() - before, c.draws) << c.kind;
        EXPECT_EQ(c.user->GetMp(), 45) << "cost 5 is paid";
        EXPECT_EQ(m_battle->m_description, skill.GetName());
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].substr(0, 6), "first:") << "effects act in the order they were added";
        // "first:" is six characters and "second:" seven, so both substrings are the target lists
        // alone.
        EXPECT_EQ(log[0].substr(6), log[1].substr(7)) << "every effect sees the same targets";
        const std::string hit = log[0].substr(6);
        // A random expectation names only the side's letter; the hit must be the side's member 1
        // or 3, the two alive.
        if (c.hit.rfind("random ", 0) == 0) {
            EXPECT_TRUE(hit == " " + c.hit.substr(7) + "1" || hit == " " + c.hit.substr(7) + "3") << hit;
        } else {
            EXPECT_EQ(hit, c.hit) << "kind " << c.kind;
        }
    }
    // With one living combatant on the side nothing is drawn.
    e3->SetHp(0);
    // Only E1 is left alive, so the random pick has one candidate and uses no draw.
    std::vector<std::string> log;
    Skill random(BattleEnums::TargetRandomEnemy);
    random.AddEffect(new RecordingEffect(1, &log, "only"), true);
    const std::uint64_t before = CRandom::GetDrawCount();
    random.Use(h1, BattleEnums::TargetRandomEnemy, nullptr);
    EXPECT_EQ(CRandom::GetDrawCount(), before);
    EXPECT_EQ(log, std::vector<std::string>{"only: E1"});
}

// Over 300 uses with seed 5, every living enemy is picked, each more than 60 times against an even
// share of 100.
TEST_F(SkillTest, ARandomPickSpreadsOverTheLivingSide) {
    Enemy("E1", 10);
    Enemy("E2", 10);
    Enemy("E3", 10);
    PartyMember* hero = Hero("H", 10);
    std::map<std::string, int> hits;
    CRandom::Srand(5);
    for (int i = 0; i < 300; ++i) {
        std::vector<std::string> log;
        Skill skill(BattleEnums::TargetRandomEnemy);
        skill.AddEffect(new RecordingEffect(0, &log, "x"), true);
        skill.Use(hero, BattleEnums::TargetRandomEnemy, nullptr);
        ASSERT_EQ(log.size(), 1u);
        ++hits[log[0]];
    }
    EXPECT_EQ(hits.size(), 3u);
    for (const auto& [line, count] : hits) EXPECT_GT(count, 60) << line;
}

// A worth of 100 sets the cost at 10. With 9 MP, Use returns without paying, acting or writing a
// description. With 10 MP and a null chosen target, the cost is paid and the name written before
// the throw, and no effect runs.
TEST_F(SkillTest, AUserWhoCannotPayDoesNothingAndANullChoiceFailsAfterPaying) {
    Entity* enemy = Enemy("E", 10);
    PartyMember* hero = Hero("H", 10);
    std::vector<std::string> log;
    Skill skill(BattleEnums::TargetEnemy);
    skill.AddEffect(new RecordingEffect(100, &log, "x"), true);  // costs 10

    hero->SetMp(9);
    // A marker showing that the failed use left the description alone.
    m_battle->m_description = "before";
    skill.Use(hero, BattleEnums::TargetEnemy, enemy);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(hero->GetMp(), 9);
    EXPECT_EQ(m_battle->m_description, "before");

    hero->SetMp(10);
    try {
        skill.Use(hero, BattleEnums::TargetEnemy, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const InvalidArgumentException& e) {
        EXPECT_EQ(std::string(e.what()), "Targeted Entity cannot be null");
    }
    EXPECT_EQ(hero->GetMp(), 0) << "paid before the failure";
    EXPECT_EQ(m_battle->m_description, skill.GetName());
    EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------- passive skills

TEST_F(SkillTest, APassiveSkillIsOneObjectWhoseTwoFacesShareTheSkillsTexts) {
    // Adding passive effects also configures the skill itself, as the mana and speed checks below
    // show.
    auto* skill = new PassiveSkill();
    skill->AddEffect(Make(100103, {0.5f}, BattleEnums::TargetPassive), true);
    skill->AddEffect(Make(100101, {0.3f}, BattleEnums::TargetPassive), true);
    // These are the passive face's answers for a permanent effect: type 1, the passive target, a
    // duration of −1, staying after battle and never asking to be deleted.
    EXPECT_EQ(skill->GetSkillType(), 1);
    EXPECT_EQ(skill->GetDefaultTarget(), BattleEnums::TargetPassive);
    EXPECT_EQ(skill->GetDuration(), -1);
    EXPECT_TRUE(skill->StaysAfterBattle());
    EXPECT_TRUE(skill->IsStillActive());
    EXPECT_FALSE(skill->DeleteEffect());

    // The same object seen through both bases. GetSource hands back its Skill part as the
    // NamedItem, so both faces read one name and one description.
    IPassiveEffect* asPassive = skill;
    Skill* asSkill = skill;
    NamedItem* source = skill->GetSource();
    EXPECT_EQ(source, static_cast<NamedItem*>(asSkill));
    EXPECT_EQ(asPassive->GetName(), asSkill->GetName());
    EXPECT_EQ(asPassive->GetName(), Localization::GetInstance()->GetLocalization("effect.100103"));
    EXPECT_EQ(asPassive->GetLocalizedDescription(), asSkill->GetLocalizedDescription());
    EXPECT_EQ(asPassive->GetLocalizedDescription().rfind(Localization::GetInstance()->GetLocalization("effect.target.7"), 0),
              0u)
        << "no duration text before a permanent effect's description";

    PartyMember* hero = Hero("H", 50);
    hero->AddSkill(skill);
    EXPECT_EQ(hero->GetSkillList()->size(), 1u);
    EXPECT_TRUE(hero->HasPassiveEffect(skill));
    // Effect 100103 at 0.5 halves the needed mana: 5 × 0.5 = 2.5, truncated to 2.
    EXPECT_EQ(hero->GetNeededMana(5), 2) << "5 x (1 - 0.5), truncated";
    // Effect 100101 at 0.3 raises movement speed by 30 %, so 100 becomes 130.
    EXPECT_FLOAT_EQ(skill->Movementspeed(100.f), 130.f);
    hero->FinishedTurn();
    EXPECT_TRUE(hero->HasPassiveEffect(skill)) << "permanent";
}

// Effect 5 has no passive form, so AddEffect throws InvalidFunctionException. The effect is
// already listed by then and stays, id included.
TEST_F(SkillTest, AnActiveEffectInAPassiveSkillFailsButStaysListed) {
    PassiveSkill skill;
    try {
        skill.AddEffect(Make(5, {10}, BattleEnums::TargetPassive), true);
        ADD_FAILURE() << "no error";
    } catch (const InvalidFunctionException& e) {
        EXPECT_EQ(std::string(e.what()), "EffectBase::AddToPassiveEffect not available for Effect: 5");
    }
    EXPECT_EQ(skill.GetEffects()->size(), 1u);
    EXPECT_EQ(skill.GetEffectIds(), std::vector<int>{5});
}

// ---------------------------------------------------------------- rebuilding

TEST_F(SkillTest, ASkillRebuiltFromWhatASaveKeepsIsTheSameSkillOnce) {
    // What a save keeps of a skill: whether it is passive, its default target, and each effect's
    // id with its strength list.
    struct Case {
        bool passive;
        Target target;
        std::vector<std::pair<int, std::vector<float>>> effects;
    };
    // Covers active skills of three and two effects, one effect with an empty strength list, and a
    // passive skill of three passive effects.
    const Case cases[] = {
        {false, BattleEnums::TargetAllEnemies, {{1, {12}}, {11, {3, 4}}, {51, {20, 0.5f}}}},
        {false, BattleEnums::TargetSelf, {{101, {5, 0.4f}}, {1101, {30}}}},
        {false, BattleEnums::TargetEnemy, {{10201, {}}}},
        {true, BattleEnums::TargetPassive, {{100101, {0.3f}}, {100103, {0.25f}}, {100104, {}}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Skill> original(c.passive ? new PassiveSkill() : new Skill(c.target));
        for (const auto& [id, strength] : c.effects) original->AddEffect(Make(id, strength, c.target), true);

        // Built empty and filled only from the original's kept data: the random name and target
        // first, then the ids, strengths and flags.
        std::unique_ptr<Skill> loaded(c.passive ? new PassiveSkill() : new Skill());
        loaded->SetRandomName(original->GetRandomName());
        loaded->SetDefaultTarget(original->GetDefaultTarget());
        loaded->RebuildEffects(original->GetEffectIds(), original->GetStrengthVectors(), original->GetPositiveFlags());

        EXPECT_EQ(loaded->GetEffectIds(), original->GetEffectIds());
        EXPECT_EQ(loaded->GetStrengthVectors(), original->GetStrengthVectors());
        EXPECT_EQ(loaded->GetPositiveFlags(), original->GetPositiveFlags());
        EXPECT_EQ(loaded->GetEffects()->size(), c.effects.size()) << "each effect once";
        EXPECT_EQ(loaded->GetManaBase(), original->GetManaBase());
        EXPECT_EQ(loaded->GetManaUse(), original->GetManaUse());
        EXPECT_EQ(loaded->GetName(), original->GetName());
        EXPECT_EQ(loaded->GetLocalizedDescription(), original->GetLocalizedDescription());
        for (std::size_t i = 0; i < c.effects.size(); ++i)
            EXPECT_FLOAT_EQ(loaded->GetEffects()->at(i)->GetValue(), original->GetEffects()->at(i)->GetValue());
        // Rebuilding configured the passive skill exactly once. 100101 at 0.3 gives a speed
        // multiplier of 1.3; 100103 at 0.25 turns 8 MP into 8 × 0.75 = 6; 100104 shows the
        // complete map even when asked with false.
        if (c.passive) {
            auto* passive = dynamic_cast<PassiveSkill*>(loaded.get());
            EXPECT_FLOAT_EQ(passive->GetMovementSpeedMultiplier(), 1.3f) << "configured once";
            EXPECT_FLOAT_EQ(passive->GetNeededMP(8.f), 6.f);
            EXPECT_TRUE(passive->ShowCompleteMap(false));
        }
        // A second rebuild would double the skill: refused, nothing changes.
        EXPECT_THROW(loaded->RebuildEffects(original->GetEffectIds(), original->GetStrengthVectors(),
                                            original->GetPositiveFlags()),
                     InvalidArgumentException);
        // The refused second rebuild added nothing.
        EXPECT_EQ(loaded->GetEffects()->size(), c.effects.size());
    }
}

// Each damaged set is refused with its own message before anything is added. The cases are an
// unknown id, too few strength values, lists of unequal length, and a NaN or infinite strength.
// Even a valid first entry such as id 1 is not kept, so the skill stays empty with a base of 0.
TEST_F(SkillTest, DamagedStoredListsAreRefusedBeforeAnythingIsAdded) {
    const struct {
        std::vector<int> ids;
        std::vector<std::vector<float>> strengths;
        std::vector<bool> flags;
        std::string message;
    } cases[] = {
        {{1, 6}, {{10}, {10}}, {true, true}, "No Effect with id:6"},
        {{1, 11}, {{10}, {3}}, {true, true}, "Too few strength values for Effect: 11"},
        {{1, 2}, {{10}}, {true, true}, "Skill effect lists differ in length"},
        {{1}, {{10}}, {true, false}, "Skill effect lists differ in length"},
        {{1, 11}, {{10}, {3, NAN}}, {true, true}, "Strength value is no number for Effect: 11"},
        {{1101}, {{INFINITY}}, {true}, "Strength value is no number for Effect: 1101"},
    };
    for (const auto& c : cases) {
        Skill skill;
        skill.SetDefaultTarget(BattleEnums::TargetEnemy);
        try {
            skill.RebuildEffects(c.ids, c.strengths, c.flags);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const InvalidArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_TRUE(skill.GetEffects()->empty());
        EXPECT_TRUE(skill.GetEffectIds().empty());
        EXPECT_EQ(skill.GetManaBase(), 0);
    }
}

// ---------------------------------------------------------------- generation

TEST_F(SkillTest, WeightedPicksWalkByAscendingWeightAndFallToTheGreatest) {
    // Picks walk the entries by ascending weight, subtracting each from the drawn fraction, and
    // take the first that reaches 0 or below; past the total they fall to the greatest weight. For
    // targets, fractions up to 0.1 give the 0.1 entry, up to 0.3 the 0.2 entry, and anything above
    // the 0.7 entry. Attacks sum to 0.8 and the fraction is not scaled, so up to 0.3 gives fire
    // and everything above, even 1.0, gives water.
    SkillGenerator g;
    g.AddSkillTarget(BattleEnums::TargetEnemy, 0.7f);
    g.AddSkillTarget(BattleEnums::TargetRandomEnemy, 0.1f);
    g.AddSkillTarget(BattleEnums::TargetAllFriends, 0.2f);
    SkillGenerator short08;  // adds up to 0.8
    short08.AddSkillAttackType(BattleEnums::Fire, 0.3f);
    short08.AddSkillAttackType(BattleEnums::Water, 0.5f);
    SkillGenerator ties;  // equal weights: the order of adding
    ties.AddSkillEffectType(BattleEnums::EffectHeal, 0.5f, true);
    ties.AddSkillEffectType(BattleEnums::EffectBuff, 0.5f, true);
    ties.AddSkillEffectType(BattleEnums::EffectDamage, 1.f, false);
    const struct {
        float low, high;
        int target, attack, friendly, hostile;
    } cases[] = {
        {0.f, 0.05f, 9, 1, 1, 0},     {0.11f, 0.29f, 2, 1, 1, 0}, {0.31f, 0.49f, 1, 2, 1, 0},
        {0.51f, 0.79f, 1, 2, 3, 0},   {0.81f, 0.99f, 1, 2, 3, 0}, {1.f, 1.1f, 1, 2, 3, 0},
    };
    for (const auto& c : cases) {
        // The returned seed restarts each table on the same fraction.
        const std::uint32_t seed = test::SeedForFraction(c.low, c.high);
        EXPECT_EQ(g.GetRandomTarget(), c.target) << c.low;
        CRandom::Srand(seed);
        EXPECT_EQ(short08.GetRandomAttackType(), c.attack) << c.low;
        CRandom::Srand(seed);
        EXPECT_EQ(ties.GetRandomEffectType(true), c.friendly) << c.low;
        CRandom::Srand(seed);
        // For the two equal friendly weights, the first added wins up to 0.5. The hostile table
        // holds a single entry, yet picking from it still costs one draw.
        const std::uint64_t before = CRandom::GetDrawCount();
        EXPECT_EQ(ties.GetRandomEffectType(false), c.hostile);
        EXPECT_EQ(CRandom::GetDrawCount() - before, 1u);
    }
    SkillGenerator empty;
    EXPECT_THROW(empty.GetRandomTarget(), InvalidArgumentException);
    EXPECT_THROW(empty.GetRandomEffectType(false), InvalidArgumentException);
}

// Effects are added until their worth reaches 90 % of the wanted value, with each effect's
// strength bounded by its factory. The mana cost follows the total: ceil(√11) = 4, ceil(√3) = 2,
// and for 2250, ceil(47.43) = 48.
TEST_F(SkillTest, GenerationAddsEffectsUntilNinetyPercentOfTheValue) {
    struct Tables {
        Target target;
        std::vector<BattleEnums::AttackType> attacks;
        BattleEnums::EffectType effect;
    };
    const struct {
        Tables tables;
        float value;
        std::vector<int> ids;      // empty: not pinned
        std::size_t effects;
        float worth;               // total value of the effects
        int cost;
    } cases[] = {
        // Fire damage for all enemies: one effect of strength 11 / 3.
        {{BattleEnums::TargetAllEnemies, {BattleEnums::Fire}, BattleEnums::EffectDamage}, 11.f, {1}, 1, 11.f, 4},
        // Nothing wanted: one effect at its least strength (3, times 3).
        {{BattleEnums::TargetAllEnemies, {BattleEnums::Fire}, BattleEnums::EffectDamage}, 0.f, {1}, 1, 3.f, 2},
        {{BattleEnums::TargetEnemy, {BattleEnums::Fire}, BattleEnums::EffectDamage}, -5.f, {1}, 1, 1.f, 1},
        // More than one factory gives: five effects at their greatest.
        {{BattleEnums::TargetEnemy, {BattleEnums::Wind}, BattleEnums::EffectHeal}, 2250.f, {1002, 1002, 1002, 1002, 1002}, 5, 2250.f, 48},
    };
    for (const auto& c : cases) {
        SkillGenerator g;
        g.AddSkillTarget(c.tables.target, 1.f);
        // The attack weights split 1 evenly over the listed types.
        for (auto a : c.tables.attacks) g.AddSkillAttackType(a, 1.f / static_cast<float>(c.tables.attacks.size()));
        // The effect table is marked friendly exactly when the target kind is.
        g.AddSkillEffectType(c.tables.effect, 1.f, SkillGenerator::IsFriendly(c.tables.target));
        // The same seed for every case, so each case's draws are repeatable.
        CRandom::Srand(17);
        std::unique_ptr<Skill> skill(g.GetNewSkill(c.value));
        EXPECT_EQ(skill->GetDefaultTarget(), c.tables.target);
        EXPECT_EQ(skill->GetEffects()->size(), c.effects) << c.value;
        if (!c.ids.empty()) {
            EXPECT_EQ(skill->GetEffectIds(), c.ids);
        }
        float worth = 0.f;
        for (EffectBase* e : *skill->GetEffects()) worth += e->GetValue();
        // The tolerance is 0.1 % of the expected worth.
        EXPECT_NEAR(worth, c.worth, 1e-3f * c.worth) << c.value;
        EXPECT_EQ(skill->GetManaUse(), c.cost) << c.value;
        // Every effect is made for the skill's own target kind.
        for (EffectBase* e : *skill->GetEffects()) EXPECT_EQ(e->GetTarget(), c.tables.target);
    }
}

// Four attack types at 0.25 each can yield damage factories other than ids 1 to 4. The first seed
// whose effects are all plain gives five effects of worth 100 and a cost of ceil(√500) =
// ceil(22.36) = 23.
TEST_F(SkillTest, FiveDamageEffectsOfAHundredMakeAWantedFiveHundred) {
    SkillGenerator g;
    g.AddSkillTarget(BattleEnums::TargetEnemy, 1.f);
    for (auto a : {BattleEnums::Fire, BattleEnums::Wind, BattleEnums::Water, BattleEnums::Stone})
        g.AddSkillAttackType(a, 0.25f);
    g.AddSkillEffectType(BattleEnums::EffectDamage, 1.f, false);
    // Pick seeds until every factory pick is one of the plain damage ones.
    for (std::uint32_t seed = 1; seed < 500; ++seed) {
        CRandom::Srand(seed);
        std::unique_ptr<Skill> skill(g.GetNewSkill(500.f));
        bool plain = true;
        for (int id : skill->GetEffectIds()) plain = plain && id >= 1 && id <= 4;
        if (!plain) continue;
        ASSERT_EQ(skill->GetEffects()->size(), 5u) << seed;
        for (EffectBase* e : *skill->GetEffects()) EXPECT_FLOAT_EQ(e->GetValue(), 100.f);
        EXPECT_EQ(skill->GetManaUse(), 23);
        // Done at the first plain seed; only running out of seeds fails the test.
        return;
    }
    FAIL() << "no seed gave only plain damage";
}

// A passive target draws no effect type, which here would throw on the empty tables. Across twenty
// skills from one seed, every effect id is one of the listed passive ones.
TEST_F(SkillTest, APassiveSkillTakesOnlyPassiveIngredientsWithoutEffectTypeDraws) {
    SkillGenerator g;  // no effect-type tables: a draw from them would fail
    g.AddSkillTarget(BattleEnums::TargetPassive, 1.f);
    g.AddSkillAttackType(BattleEnums::Wind, 1.f);
    CRandom::Srand(23);
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<Skill> skill(g.GetNewSkill(60.f));
        ASSERT_NE(dynamic_cast<PassiveSkill*>(skill.get()), nullptr);
        for (int id : skill->GetEffectIds()) EXPECT_TRUE(id == 100002 || id == 100101 || id == 100103 || id == 100104) << id;
    }
}

// A single factory whose strength multiplier is 0 makes every effect worthless, so the 90 % goal
// is never met and generation stops at MaxEffects effects. The stack-held list replaces the
// generator's catalogue and outlives its use.
TEST_F(SkillTest, GenerationStopsAtTheEffectLimitWithAWorthlessCatalogue) {
    auto* worthless = new EffectFactory(new Effect::Function(), 1, 1.f);
    worthless->AddAttackType(BattleEnums::Fire);
    worthless->AddEffectType(BattleEnums::EffectDamage);
    worthless->GetStrengthCalculation()->SetMultiplier(0.f);
    EffectFactoryList fixture({worthless});
    SkillGenerator g;
    g.SetEffectFactoryList(&fixture);
    g.AddSkillTarget(BattleEnums::TargetEnemy, 1.f);
    g.AddSkillAttackType(BattleEnums::Fire, 1.f);
    g.AddSkillEffectType(BattleEnums::EffectDamage, 1.f, false);
    std::unique_ptr<Skill> skill(g.GetNewSkill(10.f));
    EXPECT_EQ(skill->GetEffects()->size(), static_cast<std::size_t>(SkillGenerator::MaxEffects));
}

// A class-like generator and a wanted value of 250 pin the target, random name, ids, strengths and
// number of draws for three seeds. Any change to the order or number of draws in generation
// changes these.
TEST_F(SkillTest, AFixedSeedGivesAPinnedSkillAndDrawCount) {
    SkillGenerator g = test::ClassLikeGenerator();
    const struct {
        std::uint32_t seed;
        Target target;
        std::string name;
        std::vector<int> ids;
        std::vector<std::vector<float>> strengths;
        std::uint64_t draws;
    } cases[] = {
        {2025, BattleEnums::TargetEnemy, "Ulric", {10004, 10101, 55}, {{10, 0.66f}, {10}, {76.012726f, 2.498727f}}, 18},
        {2026, BattleEnums::TargetPassive, "Haleth", {100101, 100101, 100104, 100101, 100104, 100001},
         {{0.5f}, {0.5f}, {}, {0.5f}, {}, {20}}, 19},
        {2038, BattleEnums::TargetAllEnemies, "Narris", {10005}, {{9, 0.617284f}}, 20},
    };
    for (const auto& c : cases) {
        CRandom::Srand(c.seed);
        const std::uint64_t before = CRandom::GetDrawCount();
        std::unique_ptr<Skill> skill(g.GetNewSkill(250.f));
        EXPECT_EQ(CRandom::GetDrawCount() - before, c.draws) << c.seed;
        EXPECT_EQ(skill->GetDefaultTarget(), c.target);
        EXPECT_EQ(skill->GetRandomName(), c.name);
        EXPECT_EQ(skill->GetEffectIds(), c.ids);
        ASSERT_EQ(skill->GetStrengthVectors().size(), c.strengths.size());
        for (std::size_t i = 0; i < c.strengths.size(); ++i) {
            ASSERT_EQ(skill->GetStrengthVectors()[i].size(), c.strengths[i].size());
            for (std::size_t j = 0; j < c.strengths[i].size(); ++j)
                EXPECT_NEAR(skill->GetStrengthVectors()[i][j], c.strengths[i][j], 1e-5f) << c.seed << " " << i;
        }
        // 225 is 90 % of the wanted 250.
        EXPECT_GE(skill->GetManaBase(), 225) << "at least 90 % of the wanted value";
    }
}

}  // namespace
