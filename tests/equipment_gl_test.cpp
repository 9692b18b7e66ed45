// Equipment teaching its skills: the worked case of a new wearer, one skill
// object shared by every hero who learns it, each taught once per hero, one
// large gain teaching several, passive skills joining the passive effects,
// and where the messages go (on top on a map, below a running battle).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/Skill.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Equipment.h"
#include "party/ItemFactory.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerMessage.h"
#include "tests/ControllerReset.h"
#include "tests/MessageStack.h"
#include "tests/PartyFakes.h"
#include "tests/PlainScene.h"

namespace {

using test::FakeClass;
using test::FakePassiveSkill;
using test::FakeSkill;
using test::PlainScene;

// Seven growth factors, all 1, given with 0.f to the FakeClass that every hero built by Hero()
// shares.
const std::vector<float> kGrowth{1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};

// Gives the fake skill a name, so each learn message can be matched to the skill it names.
class NamedSkill : public FakeSkill {
public:
    explicit NamedSkill(std::string name) : m_name(std::move(name)) {}
    std::string GetName() override { return m_name; }

private:
    std::string m_name;
};

class TeachingTest : public ::testing::Test {
protected:
    // Starts every test from an empty scene stack and party, with a fixed random seed so runs
    // repeat, and a PlainScene as the active scene; the first test expects its type to be
    // SceneManager::Other.
    void SetUp() override {
        m_controller = GameController::getInstance();
        test::ClearScenesAndParty(m_controller);
        m_controller->GetRandomGenerator()->seed(777u);
        m_controller->LoadSceneManager(std::make_shared<PlainScene>());
    }
    // Empties every equipment position of each hero made through Hero(), so no piece stays worn
    // once the party is cleared.
    void TearDown() override {
        for (auto& hero : m_heroes)
            for (int p = 0; p < Equipment::PositionCount; ++p)
                hero->SetEquipment(static_cast<Equipment::EquipmentPosition>(p), nullptr);
        test::ClearScenesAndParty(m_controller);
    }
    // Records the hero in m_heroes so that TearDown can strip its equipment.
    std::shared_ptr<PartyMember> Hero(const std::string& name) {
        auto hero = std::make_shared<PartyMember>(&m_class);
        hero->InitAllAttributes(30, 10, 5, 5, 4, 4, 5);
        hero->SetName(name);
        m_heroes.push_back(hero);
        return hero;
    }
    // Messages from the bottom of the stack up.
    std::vector<std::string> MessageTexts() { return test::MessageTexts(); }
    // Builds the expected learn message from the "character.learn_skill" entry with the hero's and
    // the skill's names; the first test pins one result to "Aldo learned the skill Fireball!".
    static std::string Learned(const std::string& hero, const std::string& skill) {
        std::vector<std::string> names{hero, skill};
        return Localization::GetInstance()->GetLocalizationWithStrings("character.learn_skill", &names);
    }
    // Compares shared pointers, so only that exact skill object is counted, not another skill with
    // the same name.
    static int Count(PartyMember& hero, const std::shared_ptr<Skill>& skill) {
        int n = 0;
        for (const auto& s : *hero.GetSkillList()) n += s == skill;
        return n;
    }

    GameController* m_controller = nullptr;
    FakeClass m_class{0.f, kGrowth};
    std::vector<std::shared_ptr<PartyMember>> m_heroes;
};

// Only the level 2 skill is taught: 20 experience reaches level 2 but not level 3.
TEST_F(TeachingTest, ANewWearerLearnsTheLevelTwoSkillAtTwentyExperience) {
    auto hero = Hero("Aldo");
    auto piece = std::make_shared<Equipment>(1, Equipment::Position0);
    auto skill = std::make_shared<NamedSkill>("Fireball");
    piece->SetSkillToLearn(2, skill);
    piece->SetSkillToLearn(3, std::make_shared<NamedSkill>("Frost"));
    hero->SetEquipment(Equipment::Position0, piece);

    EXPECT_EQ(piece->GetLevel(), 1);
    piece->AddExp(19);
    // 19 of the 20 points needed gives 19 / 20 = 0.95.
    EXPECT_FLOAT_EQ(piece->GetEquipmentExpPercent(), 0.95f);
    EXPECT_TRUE(hero->GetSkillList()->empty());
    EXPECT_TRUE(MessageTexts().empty());

    piece->AddExp(1);
    EXPECT_EQ(piece->GetLevel(), 2);
    ASSERT_EQ(hero->GetSkillList()->size(), 1u);
    EXPECT_EQ(hero->GetSkillList()->front(), skill) << "the very skill object the piece holds";
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Learned("Aldo", "Fireball")}));
    EXPECT_EQ(Learned("Aldo", "Fireball"), "Aldo learned the skill Fireball!");
    // The message goes on top and the map scene keeps its type, so the learn message shows at
    // once.
    EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Other) << "on a map: shown at once";
}

// The experience and level are per wearer: the second hero starts from nothing on the same piece.
TEST_F(TeachingTest, EachHeroLearnsTheSameSkillOnceAtItsOwnLevel) {
    auto first = Hero("Aldo"), second = Hero("Brin");
    auto piece = std::make_shared<Equipment>(2, Equipment::Position0);
    auto skill = std::make_shared<NamedSkill>("Shield");
    piece->SetSkillToLearn(2, skill);
    piece->SetSkillToLearn(4, std::make_shared<NamedSkill>("Wall"));

    first->SetEquipment(Equipment::Position0, piece);
    // Aldo reaches level 2 and learns Shield; the piece then moves to Brin with 20 experience
    // already given.
    piece->AddExp(20);
    second->SetEquipment(Equipment::Position0, piece);
    // Brin's own count is 19, one short, so nothing is taught yet.
    piece->AddExp(19);
    EXPECT_EQ(Count(*second, skill), 0);
    piece->AddExp(1);
    EXPECT_EQ(Count(*second, skill), 1);

    // Back to the first hero: more experience, but level 2 is never reached again.
    first->SetEquipment(Equipment::Position0, piece);
    // Aldo's record now holds 70 and stays at level 2, so Shield is not taught a second time.
    piece->AddExp(50);
    EXPECT_EQ(piece->GetLevel(), 2);
    EXPECT_EQ(Count(*first, skill), 1);
    // The messages read from the bottom up: Aldo's came first.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Learned("Aldo", "Shield"), Learned("Brin", "Shield")}));
}

// 600 experience goes past levels 2, 3 and 4 in one call, and each skill is taught as its level is
// passed.
TEST_F(TeachingTest, OneLargeGainTeachesEverySkillOnTheWayAndThenCountsNoMore) {
    auto hero = Hero("Cale");
    auto piece = std::make_shared<Equipment>(101, Equipment::Position0);
    for (int level : {2, 3, 4}) piece->SetSkillToLearn(level, std::make_shared<NamedSkill>("S" + std::to_string(level)));
    hero->SetEquipment(Equipment::Position0, piece);
    piece->AddExp(600);
    EXPECT_EQ(piece->GetLevel(), 5) << "the gain carries the level past the last teaching level";
    EXPECT_EQ(piece->GetEquipmentExp(), 600);
    EXPECT_EQ(hero->GetSkillList()->size(), 3u);
    // Pushed on top one after the other: the most recent shows first.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Learned("Cale", "S2"), Learned("Cale", "S3"), Learned("Cale", "S4")}));
    // Once nothing is left to teach, more experience is not recorded: the count stays 600 and the
    // level stays 5.
    piece->AddExp(1000);
    EXPECT_EQ(piece->GetEquipmentExp(), 600);
    EXPECT_EQ(piece->GetLevel(), 5);
}

// With a battle active, each message is placed under the battle instead of on top, so the battle
// stays active.
TEST_F(TeachingTest, InABattleTheMessagesWaitBelowIt) {
    m_controller->LoadSceneManager(std::make_shared<PlainScene>(SceneManager::Battle));
    auto hero = Hero("Dara");
    auto piece = std::make_shared<Equipment>(3, Equipment::Position0);
    piece->SetSkillToLearn(2, std::make_shared<NamedSkill>("One"));
    piece->SetSkillToLearn(3, std::make_shared<NamedSkill>("Two"));
    hero->SetEquipment(Equipment::Position0, piece);
    piece->AddExp(100);
    // Four scenes: the two loaded here plus one message for each of the two skills that 100
    // experience teaches.
    ASSERT_EQ(m_controller->GetSceneCount(), 4u);
    EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Battle);
    // Inserted right below the battle each time: the most recent just below it.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Learned("Dara", "One"), Learned("Dara", "Two")}));
}

// The hero's AddExp passes the experience on to the worn piece.
TEST_F(TeachingTest, ATaughtPassiveSkillJoinsThePassiveEffectsOfTheHero) {
    auto hero = Hero("Eryn");
    auto piece = std::make_shared<Equipment>(1101, Equipment::Position0);
    auto passive = std::make_shared<FakePassiveSkill>();
    piece->SetSkillToLearn(2, passive);
    hero->SetEquipment(Equipment::Position0, piece);
    // Through the hero: a won battle's experience feeds the worn piece.
    hero->AddExp(20);
    // The level is read from this hero's record on the piece.
    EXPECT_EQ(piece->GetLevel(hero), 2);
    EXPECT_EQ(Count(*hero, passive), 1);
    // Learning a passive skill also registers it as one of the hero's passive effects.
    EXPECT_TRUE(hero->HasPassiveEffect(passive.get()));
}

// Uses piece 1001 as the ItemFactory builds it, so the test follows whatever skill table that
// piece is given.
TEST_F(TeachingTest, ARealPieceTeachesItsPreparedSkillsInOrder) {
    auto hero = Hero("Fenn");
    std::shared_ptr<Equipment> piece(
        dynamic_cast<Equipment*>(ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, 1001)));
    // The expected list follows the SkillTable's own iteration order, one skill for each level.
    const Equipment::SkillTable skills = *piece->GetSkillsToLearn();
    hero->SetEquipment(Equipment::Position0, piece);
    piece->AddExp(10000);
    std::vector<std::shared_ptr<Skill>> expected;
    for (const auto& [level, skill] : skills) expected.push_back(skill);
    EXPECT_EQ(*hero->GetSkillList(), expected);
    EXPECT_EQ(MessageTexts().size(), skills.size());
    // With every skill taught, the piece has nothing left to teach this hero.
    EXPECT_FALSE(piece->CanLearnSomething(hero));
}

}  // namespace
