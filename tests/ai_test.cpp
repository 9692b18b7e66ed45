// The random behaviour of computer-controlled combatants inside a battle to
// the rules with nothing shown: the choice between affordable skills and the
// basic attack, the target of each kind, the draws of the C generator each
// choice takes (pinned for fixed seeds), dead combatants never chosen, the
// error when nobody fits, and turns that always end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/AIBase.h"
#include "battle/AIRandom.h"
#include "battle/EnemyFactory.h"
#include "battle/Entity.h"
#include "battle/PassiveEffect.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "game/GameController.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "tests/BattleFakes.h"
#include "tests/ControllerReset.h"
#include "tests/PlainScene.h"
#include "tests/TestSupport.h"

namespace {

using BattleEnums::Target;

// Logs "name kind target" when it is used; pays like a real skill.
class LoggingSkill : public Skill {
public:
    LoggingSkill(std::string name, Target target, int mana, std::vector<std::string>* log)
        : m_name(std::move(name)), m_target(target), m_mana(mana), m_log(log) {}
    std::string GetName() override { return m_name; }
    std::string GetLocalizedDescription() override { return m_name; }
    int GetManaUse() override { return m_mana; }
    Target GetDefaultTarget() override { return m_target; }
    void Use(Entity* user, Target kind, Entity* chosen) override {
        if (!user->UseMp(m_mana)) return;
        m_log->push_back(m_name + " " + std::to_string(kind) + " " + (chosen ? chosen->GetName() : "none"));
    }

private:
    std::string m_name;
    Target m_target;
    int m_mana;
    std::vector<std::string>* m_log;
};

class AiTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        test::ClearScenesAndParty(m_controller);
        m_controller->LoadSceneManager(new test::PlainScene(SceneManager::MainMenu));
        for (const char* name : {"A", "B", "C"}) {
            auto* hero = new PartyMember();
            hero->SetName(name);
            hero->SetTeamId(0);
            hero->InitAllAttributes(1000, 10, 10, 10, 1, 1, 5);
            m_controller->getParty()->AddPartyMember(hero);
        }
        m_battle = new test::RulesBattleScene();
        m_self = AddEnemy("E");
        m_ally = AddEnemy("F");
        m_controller->LoadSceneManager(m_battle);
    }
    void TearDown() override {
        test::ClearScenesAndParty(m_controller);
    }
    void CloseAll() {
        test::CloseAllScenes(m_controller);
    }
    Entity* AddEnemy(const std::string& name) {
        auto* enemy = new Entity(5);
        enemy->SetName(name);
        enemy->SetTeamId(1);
        enemy->InitAllAttributes(1000, 0, 10, 10, 1, 1, 5);
        m_battle->AddEnemy(enemy);
        return enemy;
    }
    PartyMember* Hero(std::size_t i) { return (*m_controller->getParty()->GetActivePartyMembers())[i].get(); }
    void AddSkill(const std::string& name, Target target, int mana) {
        m_self->AddSkill(new LoggingSkill(name, target, mana, &m_log));
    }
    // Names of the combatants that lost hit points.
    std::string Hurt() {
        std::string hurt;
        for (Entity* e : {static_cast<Entity*>(Hero(0)), static_cast<Entity*>(Hero(1)),
                          static_cast<Entity*>(Hero(2)), m_self, m_ally})
            if (e->GetHp() < 1000 && !e->IsDead()) hurt += e->GetName();
        return hurt;
    }

    test::ScratchDir m_dir;
    GameController* m_controller = nullptr;
    test::RulesBattleScene* m_battle = nullptr;
    Entity* m_self = nullptr;
    Entity* m_ally = nullptr;
    std::vector<std::string> m_log;
};

struct SkillSpec {
    const char* name;
    Target target;
    int mana;
};

struct ChoiceCase {
    const char* label;
    unsigned seed;
    std::vector<SkillSpec> skills;
    int mana;
    bool heroBDead;
    // What happened: the skill log (empty for the basic attack), who was hit
    // by a basic attack, and how many numbers were drawn.
    std::vector<std::string> log;
    std::string hurt;
    int draws;
};

// The generator's first numbers: seed 1 gives 16838, 5758; seed 3 gives
// 17747, 7107. The choice is the first % (affordable + 1), the target the
// second % candidates (heroes A, B, C; or enemies E, F for an ally).
const ChoiceCase kChoiceCases[] = {
    {"NoSkillsAttacks", 1, {}, 0, false, {}, "B", 2},
    {"TooDearSkillIsNoChoice", 1, {{"S", BattleEnums::TargetEnemy, 5}}, 4, false, {}, "B", 2},
    {"AffordableSkillOnOneEnemy", 1, {{"S", BattleEnums::TargetEnemy, 5}}, 5, false, {"S 1 B"}, "", 2},
    {"SameSkillOtherSeedAttacks", 3, {{"S", BattleEnums::TargetEnemy, 5}}, 5, false, {}, "A", 2},
    {"AllEnemiesSkillTakesNoTargetDraw", 1, {{"S", BattleEnums::TargetAllEnemies, 1}}, 5, false, {"S 3 none"}, "", 1},
    {"SelfSkillTakesNoTargetDraw", 1, {{"S", BattleEnums::TargetSelf, 1}}, 5, false, {"S 4 none"}, "", 1},
    {"AllySkillMayChooseItsUser", 1, {{"S", BattleEnums::TargetFriend, 1}}, 5, false, {"S 0 E"}, "", 2},
    {"OnlyAffordableSkillsAreCounted", 1,
     {{"Dear", BattleEnums::TargetEnemy, 9}, {"Cheap", BattleEnums::TargetEnemy, 3}}, 5, false, {"Cheap 1 B"}, "", 2},
    {"ThirdOfThreeSkills", 1,
     {{"S1", BattleEnums::TargetEnemy, 1}, {"S2", BattleEnums::TargetEnemy, 1}, {"S3", BattleEnums::TargetAllEnemies, 1}},
     5, false, {"S3 3 none"}, "", 1},
    {"TwoSkillsSeedOneAttacks", 1,
     {{"S1", BattleEnums::TargetEnemy, 1}, {"S2", BattleEnums::TargetEnemy, 1}}, 5, false, {}, "B", 2},
    {"DeadHeroIsNoCandidate", 1, {}, 0, true, {}, "A", 2},
};

class AiChoiceTest : public AiTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(AiChoiceTest, ChoosesActionAndTargetWithItsDraws) {
    const ChoiceCase& c = GetParam();
    for (const SkillSpec& s : c.skills) AddSkill(s.name, s.target, s.mana);
    m_self->SetMp(c.mana);
    if (c.heroBDead) Hero(1)->SetHp(0);

    CRandom::Srand(c.seed);
    const auto before = CRandom::GetDrawCount();
    m_self->GetBehaviour()->UseNextSkill();

    EXPECT_EQ(static_cast<int>(CRandom::GetDrawCount() - before), c.draws);
    EXPECT_EQ(m_log, c.log);
    EXPECT_EQ(Hurt(), c.hurt);
}

INSTANTIATE_TEST_SUITE_P(Cases, AiChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AiTest, EveryCombatantIsMadeWithTheRandomBehaviourBoundToIt) {
    Entity enemy;
    PartyMember hero;
    for (Entity* e : {&enemy, static_cast<Entity*>(&hero)}) {
        ASSERT_NE(dynamic_cast<AIRandom*>(e->GetBehaviour()), nullptr);
        EXPECT_EQ(e->GetBehaviour()->GetEntity(), e);
    }
}

TEST_F(AiTest, SkillsAndAttackComeEquallyOftenAndNeverOnTheDead) {
    AddSkill("S", BattleEnums::TargetFriend, 0);
    Hero(1)->SetHp(0);
    m_ally->SetHp(0);
    CRandom::Srand(12345);
    int attacks = 0;
    const int rounds = 4000;
    for (int i = 0; i < rounds; ++i) {
        for (int h : {0, 2}) Hero(static_cast<std::size_t>(h))->SetHp(1000);
        m_self->SetHp(1000);
        m_log.clear();
        m_self->GetBehaviour()->UseNextSkill();
        if (m_log.empty()) {
            ++attacks;
            EXPECT_TRUE(Hurt() == "A" || Hurt() == "C") << Hurt();
        } else {
            // The dead ally is never chosen: the user is the only candidate.
            EXPECT_EQ(m_log.front(), "S 0 E");
        }
        EXPECT_TRUE(Hero(1)->IsDead() && Hero(1)->GetHp() == 0);
    }
    EXPECT_NEAR(attacks, rounds / 2, rounds / 20);
}

TEST_F(AiTest, NoFittingCombatantThrowsWithoutDrawing) {
    struct Case {
        int team;
        bool other;
        const char* message;
    };
    for (int i = 0; i < 3; ++i) Hero(static_cast<std::size_t>(i))->SetHp(0);
    m_ally->SetHp(-3);
    m_self->SetHp(0);
    for (const Case& c : {Case{1, true, "No Entity found without TeamId: 1"},
                          Case{1, false, "No Entity found with TeamId: 1"},
                          Case{7, false, "No Entity found with TeamId: 7"}}) {
        const auto before = CRandom::GetDrawCount();
        try {
            AIBase::GetRandomEntity(c.team, c.other);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const InvalidArgumentException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(CRandom::GetDrawCount(), before);
    }
}

TEST_F(AiTest, OutsideABattleOnlyTheActiveHeroesAreCandidates) {
    m_controller->LoadSceneManager(new test::PlainScene(SceneManager::Other));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(AIBase::GetRandomEntity(1, true)->GetTeamId(), 0);
    EXPECT_THROW(AIBase::GetRandomEntity(0, true), InvalidArgumentException);
}

// A skill the hooks make dearer than the mana after the choice does nothing,
// and the turn still ends, whatever the behaviour chose.
TEST_F(AiTest, ATurnEndsAlsoWhenTheChosenSkillCannotBePaid) {
    AddSkill("S", BattleEnums::TargetEnemy, 5);
    auto* dearer = new PassiveEffect(-1, nullptr, true);
    dearer->AddGetNeededMp([](float cost) { return cost * 2.f; });
    m_self->AddPassiveEffect(dearer);
    int unpaid = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        for (std::size_t h = 0; h < 3; ++h) {
            Hero(h)->SetHp(1000);
            Hero(h)->SetTurnTimer(1.f);
        }
        m_ally->SetTurnTimer(1.f);
        m_self->SetTurnTimer(0.f);
        m_self->SetMp(5);
        m_battle->Rules().CalculateNext();
        ASSERT_EQ(m_battle->Rules().GetActor(), m_self);
        ASSERT_FALSE(m_battle->Rules().IsTurnFinished());
        CRandom::Srand(seed);
        // The enemy acts as the battle makes it act.
        m_self->CalculateMove(m_battle);
        EXPECT_TRUE(m_battle->Rules().IsTurnFinished()) << "seed " << seed;
        EXPECT_EQ(m_self->GetMp(), 5) << "an unpaid skill costs nothing";
        EXPECT_TRUE(m_log.empty());
        if (Hurt().empty()) ++unpaid;
    }
    EXPECT_GT(unpaid, 0) << "some seeds choose the skill";
    EXPECT_LT(unpaid, 20) << "some seeds choose the attack";
}

// Catalogue enemies with their real skills: a used skill is paid and hits
// its targets (one hero, or all of them); one made too dear by a hook after
// the choice is neither paid nor used, and the turn is only lost.
TEST_F(AiTest, CatalogueEnemiesUseTheirRealSkills) {
    struct Case {
        EnemyFactory::EnemyList kind;
        bool dearer;
        std::size_t heroesHitBySkill;
    };
    for (const Case& c : {Case{EnemyFactory::Bat, false, 1}, Case{EnemyFactory::StoneGolem, false, 3},
                          Case{EnemyFactory::Bat, true, 0}, Case{EnemyFactory::StoneGolem, true, 0}}) {
        Entity* enemy = EnemyFactory::GetEntity(c.kind, 3);
        enemy->SetTeamId(1);
        m_battle->AddEnemy(enemy);
        if (c.dearer) {
            auto* dearer = new PassiveEffect(-1, nullptr, true);
            dearer->AddGetNeededMp([](float cost) { return cost * 100.f; });
            enemy->AddPassiveEffect(dearer);
        }
        int skills = 0, attacks = 0;
        for (unsigned seed = 1; seed <= 40; ++seed) {
            for (std::size_t h = 0; h < 3; ++h) Hero(h)->SetHp(1000);
            const int mana = enemy->GetAttribute(BattleEnums::MaxMp);
            enemy->SetMp(mana);
            CRandom::Srand(seed);
            enemy->GetBehaviour()->UseNextSkill();
            const std::size_t hurt = Hurt().size();
            if (enemy->GetMp() < mana) {
                ++skills;
                EXPECT_EQ(mana - enemy->GetMp(), (*enemy->GetSkillList())[0]->GetManaUse());
                EXPECT_EQ(hurt, c.heroesHitBySkill) << "seed " << seed;
            } else if (hurt == 1) {
                ++attacks;
            } else {
                EXPECT_TRUE(c.dearer && hurt == 0) << "seed " << seed << ": nothing happened";
                ++skills;
            }
        }
        EXPECT_GT(skills, 5) << c.kind;
        EXPECT_GT(attacks, 5) << c.kind;
        enemy->SetHp(0);  // out of the way of the next case
    }
}

}  // namespace
