// The battle's rules with no scene and no graphics, on the real game
// controller's party: turn order in continuous time, the actions that wait
// for a target and the stepping through targets, the end of a battle with its
// rewards, heroes dying and reserves stepping in, game over, and a few
// hundred battles in a row for LeakSanitizer. Also the animation parts'
// timing and the party bars, which need no display either. The scene that
// shows a battle and reads its keys is tested in battle_scene_gl_test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/AIBase.h"
#include "battle/Attack.h"
#include "battle/BattleRules.h"
#include "battle/Entity.h"
#include "game/GameController.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/Animation.h"
#include "presentation/AnimationFactory.h"
#include "presentation/AnimationPart.h"
#include "presentation/EntityBarsNode.h"
#include "presentation/Node.h"
#include "tests/BattleFakes.h"
#include "tests/ControllerReset.h"
#include "tests/PlainScene.h"
#include "tests/TestSupport.h"

namespace {

using BattleEnums::Target;

using test::PlainScene;

// Counts the lines of standard output that are exactly this one.
std::size_t Lines(const std::string& out, const std::string& line) {
    std::size_t count = 0;
    // Each search resumes one character past the previous match, so this counts every occurrence
    // of the text anywhere in the output, not only whole lines; two printed "Game Over!\n" lines
    // give 2.
    for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++count;
    return count;
}

// Each test starts from the controller instance returned by getInstance, set to a plain main menu,
// and ends by clearing its scenes and party. Heroes and battles are therefore built fresh inside
// every test.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        test::StartAtPlainMainMenu(m_controller);
    }
    void TearDown() override {
        test::ClearScenesAndParty(m_controller);
    }
    void CloseAll() {
        test::CloseAllScenes(m_controller);
    }

    Party* party() { return m_controller->getParty(); }

    PartyMember* AddHero(const std::string& name, int hp, int speed) {
        return test::AddTestHero(party(), name, hp, speed);
    }

    // The scripted enemy writes into m_log, the same vector the Logging actions fill, so one log
    // shows what enemies did and which targets actions received. Experience and damage default to
    // 0.
    Entity* MakeEnemy(const std::string& name, int hp, int speed, int exp = 0, int damage = 0) {
        return test::MakeScriptedEnemy(name, hp, speed, &m_log, exp, damage);
    }

    // The rules of a battle of the party against the enemies, behind a scene
    // that shows nothing, so that behaviours find it as the active battle.
    BattleRules& Start(const std::vector<Entity*>& enemies) {
        // The scene is created here and handed to LoadSceneManager. m_battle keeps only a plain
        // pointer to it, through which Rules() and Enemy() reach the battle.
        m_battle = new test::RulesBattleScene();
        for (Entity* enemy : enemies) m_battle->AddEnemy(enemy);
        m_controller->LoadSceneManager(m_battle);
        return m_battle->Rules();
    }
    BattleRules& Rules() { return m_battle->Rules(); }
    // Indexes follow the order of the vector given to Start, so Enemy(0) is the first enemy listed
    // there.
    Entity* Enemy(int i) { return (*Rules().GetEnemies())[static_cast<std::size_t>(i)]; }

    // An action that logs what it was called with and ends the turn.
    std::unique_ptr<BattleRules::TargetAction> Logging() {
        // The line is the numeric target kind, a space, then the target's name or "none". The
        // tests read TargetFriend as 0, TargetEnemy as 1 and TargetSelf as 4 from these lines.
        // Ending the turn lets tests check IsTurnFinished after an accept.
        return std::make_unique<BattleRules::TargetAction>([this](Target kind, Entity* target) {
            m_log.push_back(std::to_string(kind) + " " + (target ? target->GetName() : std::string("none")));
            Rules().TurnIsFinished();
        });
    }

    test::ScratchDir m_dir;
    GameController* m_controller = nullptr;
    test::RulesBattleScene* m_battle = nullptr;
    std::vector<std::string> m_log;
};

// ---------------------------------------------------------------- turn order

TEST_F(BattleTest, TurnsFollowTheTimeToTheNextTurnWithHeroesFirstOnTies) {
    PartyMember* a = AddHero("A", 50, 8);
    PartyMember* b = AddHero("B", 50, 4);
    Entity* e = MakeEnemy("E", 50, 8);
    // Dead has the soonest time of all, 1/100, yet with 0 hp it never gets a turn.
    Entity* dead = MakeEnemy("Dead", 0, 100);
    BattleRules& rules = Start({e, dead});
    // Times to the first turn: all 1/16, so the hero list decides, then the
    // enemies. Powers of two keep every time exact.
    a->SetTurnTimer(0.5f);
    b->SetTurnTimer(0.25f);
    e->SetTurnTimer(0.5f);
    dead->SetTurnTimer(1.f);

    std::string order;
    for (int turn = 0; turn < 8; ++turn) {
        // With the time to a turn as timer / speed, the finished actor's timer stands at 1 again,
        // which gives 1/8 for A and E and 1/4 for B. So A, B and E act at 1/16, A and E at 3/16,
        // and A, B and E at 5/16, eight turns in all.
        Entity* actor = rules.CalculateNext();
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(rules.GetActor(), actor);
        EXPECT_FALSE(rules.IsTurnFinished());
        order += actor->GetName();
        EXPECT_FLOAT_EQ(actor->GetTurnTimer(), 0.f) << "the actor's timer runs down to 0";
        rules.TurnIsFinished();
        EXPECT_TRUE(rules.IsTurnFinished());
    }
    // A and E (speed 8) act twice as often as B (speed 4).
    EXPECT_EQ(order, "ABEAEABE");
    // After 5/16 s at speed 100, Dead's timer is 1 - 31.25 = -30.25, since it keeps running down.
    EXPECT_LT(dead->GetTurnTimer(), 0.f) << "a dead combatant's timer keeps running down";
}

TEST_F(BattleTest, NoLivingCombatantChoosesNobody) {
    AddHero("A", 50, 1)->SetHp(0);
    BattleRules& rules = Start({MakeEnemy("E", 0, 1)});
    testing::internal::CaptureStdout();
    // With no living combatant on either side, CalculateNext prints one line, returns nullptr and
    // clears the current actor.
    EXPECT_EQ(rules.CalculateNext(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "All Entities are dead\n");
    EXPECT_EQ(rules.GetActor(), nullptr);
}

TEST_F(BattleTest, AnEnemyActsThroughItsBehaviourAndItsTurnEnds) {
    PartyMember* a = AddHero("A", 100, 1);
    // The enemy's speed of 100 and timer of 0 against the hero's timer of 1 make it act first. Its
    // damage of 25 takes the hero from 100 to 75.
    BattleRules& rules = Start({MakeEnemy("E", 50, 100, 0, 25)});
    a->SetTurnTimer(1.f);
    Enemy(0)->SetTurnTimer(0.f);
    Entity* actor = rules.CalculateNext();
    ASSERT_EQ(actor, Enemy(0));
    actor->CalculateMove(m_battle);
    EXPECT_EQ(m_log, std::vector<std::string>{"E"});
    EXPECT_EQ(a->GetHp(), 75);
    EXPECT_TRUE(rules.IsTurnFinished());
    // The timer returns to 1 once the turn has ended.
    EXPECT_FLOAT_EQ(actor->GetTurnTimer(), 1.f);
}

// ----------------------------------------------------------------- targeting

class TargetingTest : public BattleTest {
protected:
    // The hero's speed of 10 and timer of 0 against three enemies with speed 1 and timer 1 give
    // the hero the first turn. After a turn his next time is 1/10 against their 1, so he acts
    // again before them.
    void SetUp() override {
        BattleTest::SetUp();
        m_hero = AddHero("Hero", 500, 10);
        Start({MakeEnemy("E1", 100, 1), MakeEnemy("E2", 100, 1), MakeEnemy("E3", 100, 1)});
        for (Entity* enemy : *Rules().GetEnemies()) enemy->SetTurnTimer(1.f);
        m_hero->SetTurnTimer(0.f);
        ASSERT_EQ(Rules().CalculateNext(), m_hero);
    }

    PartyMember* m_hero = nullptr;
};

TEST_F(TargetingTest, StepsThroughLivingEnemiesOnlyAndWrapsAround) {
    BattleRules& rules = Rules();
    Enemy(1)->SetHp(0);
    // With Enemy(1) dead, the first living enemy, Enemy(0), is highlighted. For a single-target
    // kind only the highlighted combatant counts as marked.
    rules.UseOnTarget(Logging(), Target::TargetEnemy, m_hero);
    ASSERT_TRUE(rules.IsWaitingForTarget());
    EXPECT_EQ(rules.GetHighlighted(), Enemy(0));
    EXPECT_EQ(rules.GetTargetKind(), Target::TargetEnemy);
    EXPECT_TRUE(rules.IsMarkedByTarget(Enemy(0)));
    EXPECT_FALSE(rules.IsMarkedByTarget(Enemy(2)));
    EXPECT_FALSE(rules.IsMarkedByTarget(m_hero));

    const struct {
        int direction;
        int expected;
    } steps[] = {{1, 2}, {1, 0}, {-1, 2}, {-1, 0}};
    for (const auto& step : steps) {
        rules.StepTarget(step.direction);
        EXPECT_EQ(rules.GetHighlighted(), Enemy(step.expected)) << "the dead one is skipped, the ends wrap around";
    }
}

TEST_F(TargetingTest, AcceptRunsTheActionAndTheNextChoiceStartsOnTheLastTarget) {
    BattleRules& rules = Rules();
    rules.UseOnTarget(Logging(), Target::TargetEnemy, m_hero);
    rules.StepTarget(1);
    ASSERT_EQ(rules.GetHighlighted(), Enemy(1));
    // Accepting runs the action with the highlighted enemy, then clears the pending kind and
    // highlight and remembers that enemy as the last enemy target.
    rules.AcceptTarget();
    EXPECT_EQ(m_log, std::vector<std::string>{"1 E2"});
    EXPECT_FALSE(rules.IsWaitingForTarget());
    EXPECT_EQ(rules.GetHighlighted(), nullptr);
    EXPECT_EQ(rules.GetTargetKind(), BattleRules::NoTarget);
    EXPECT_TRUE(rules.IsTurnFinished());
    EXPECT_EQ(rules.GetLastEnemyTarget(), Enemy(1));

    // The hero is ten times as fast: his next turn comes before theirs.
    ASSERT_EQ(rules.CalculateNext(), m_hero);
    rules.UseOnTarget(Logging(), Target::TargetEnemy, m_hero);
    EXPECT_EQ(rules.GetHighlighted(), Enemy(1)) << "remembered for the whole battle";

    // Once the remembered one is dead the first living enemy is offered.
    rules.CancelTarget();
    Enemy(1)->SetHp(0);
    Enemy(0)->SetHp(0);
    rules.UseOnTarget(Logging(), Target::TargetEnemy, m_hero);
    EXPECT_EQ(rules.GetHighlighted(), Enemy(2));
}

TEST_F(TargetingTest, CancelLeavesTheTurnOpen) {
    BattleRules& rules = Rules();
    rules.UseOnTarget(Logging(), Target::TargetEnemy, m_hero);
    // The pending action is dropped unrun, the hero keeps his turn, and the last enemy target
    // stays unset.
    rules.CancelTarget();
    EXPECT_FALSE(rules.IsWaitingForTarget());
    EXPECT_EQ(rules.GetHighlighted(), nullptr);
    EXPECT_EQ(rules.GetTargetKind(), BattleRules::NoTarget);
    EXPECT_FALSE(rules.IsTurnFinished());
    EXPECT_EQ(rules.GetActor(), m_hero);
    EXPECT_TRUE(m_log.empty()) << "the action never ran";
    EXPECT_EQ(rules.GetLastEnemyTarget(), nullptr) << "a cancelled choice is not remembered";
}

TEST_F(TargetingTest, SideWideKindsMarkTheWholeSideAndPassNoCombatant) {
    BattleRules& rules = Rules();
    Enemy(2)->SetHp(0);
    // Each case names a kind, whether the user and the enemies are marked, and whether the user is
    // passed to the action. Enemy(2) is dead here, which checks that marking a side ignores hit
    // points.
    for (const test::SideWideTargetCase& c : test::kSideWideTargetCases) {
        SCOPED_TRACE(c.kind);
        m_log.clear();
        rules.UseOnTarget(Logging(), c.kind, m_hero);
        EXPECT_EQ(rules.IsMarkedByTarget(m_hero), c.heroMarked);
        EXPECT_EQ(rules.IsMarkedByTarget(Enemy(0)), c.enemiesMarked);
        EXPECT_EQ(rules.IsMarkedByTarget(Enemy(2)), c.enemiesMarked) << "dead enemies included";
        // Stepping does not move the highlight for these kinds: it stays the user or nullptr, the
        // same value the action later receives.
        rules.StepTarget(1);
        EXPECT_EQ(rules.GetHighlighted(), c.passesUser ? m_hero : nullptr) << "no stepping for these kinds";
        rules.AcceptTarget();
        EXPECT_EQ(m_log, std::vector<std::string>{std::to_string(c.kind) + (c.passesUser ? " Hero" : " none")});
        EXPECT_FALSE(rules.IsWaitingForTarget());
        EXPECT_FALSE(rules.IsMarkedByTarget(Enemy(0))) << "nobody is marked once the action ran";
    }
}

TEST_F(TargetingTest, AnAllyChoiceRemembersTheLastHeroWhileHeLivesAndIsActive) {
    BattleRules& rules = Rules();
    // Second joins after the battle began, yet the friend choice steps from the hero to him, so
    // the ally side comes from the party's current active list.
    PartyMember* second = AddHero("Second", 500, 1);
    ASSERT_EQ(party()->GetActivePartyMembers()->size(), 2u);
    rules.UseOnTarget(Logging(), Target::TargetFriend, m_hero);
    EXPECT_EQ(rules.GetHighlighted(), m_hero);
    rules.StepTarget(1);
    rules.AcceptTarget();
    // The log's leading 0 is the TargetFriend kind as it reaches the action.
    EXPECT_EQ(m_log, std::vector<std::string>{"0 Second"});
    EXPECT_EQ(rules.GetLastPartyTarget(), second);
    rules.UseOnTarget(Logging(), Target::TargetFriend, m_hero);
    EXPECT_EQ(rules.GetHighlighted(), second);
    rules.CancelTarget();
    // Once the remembered hero is dead, the friend choice falls back to the acting hero.
    second->SetHp(0);
    rules.UseOnTarget(Logging(), Target::TargetFriend, m_hero);
    EXPECT_EQ(rules.GetHighlighted(), m_hero);
    rules.CancelTarget();
}

TEST_F(TargetingTest, AnActionThatInstallsAnotherKeepsItPending) {
    BattleRules& rules = Rules();
    // The outer action installs a new choice from inside itself and never ends the turn. After
    // AcceptTarget the inner choice must still be pending rather than cleared by the outer accept.
    rules.UseOnTarget(std::make_unique<BattleRules::TargetAction>([&](Target, Entity*) {
                          rules.UseOnTarget(Logging(), Target::TargetSelf, m_hero);
                      }),
                      Target::TargetEnemy, m_hero);
    rules.AcceptTarget();
    ASSERT_TRUE(rules.IsWaitingForTarget()) << "the second action waits for its own target";
    EXPECT_EQ(rules.GetTargetKind(), Target::TargetSelf);
    EXPECT_EQ(rules.GetHighlighted(), m_hero);
    rules.AcceptTarget();
    // TargetSelf passes the user, so the log reads "4 Hero".
    EXPECT_EQ(m_log, std::vector<std::string>{"4 Hero"});
    EXPECT_FALSE(rules.IsWaitingForTarget());
}

TEST_F(TargetingTest, ASideWithNobodyAliveGivesUpAfterAHundredSteps) {
    struct Case {
        Target kind;
        int direction;
        const char* line;
    };
    const Case cases[] = {
        {Target::TargetEnemy, 1, "Missing Enemy to target\n"},
        {Target::TargetEnemy, -1, "Missing Enemy to target\n"},
        {Target::TargetFriend, 1, "Missing Party member to target\n"},
        {Target::TargetFriend, -1, "Missing Party Member to target\n"},
    };
    BattleRules& rules = Rules();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The friend side holds only the hero, the one active member. The side is killed only
        // after UseOnTarget, so an initial highlight exists before the step.
        std::vector<Entity*> side = c.kind == Target::TargetEnemy ? *rules.GetEnemies() : std::vector<Entity*>{m_hero};
        rules.UseOnTarget(Logging(), c.kind, m_hero);
        for (Entity* e : side) e->SetHp(0);
        testing::internal::CaptureStdout();
        // A step that finds no living combatant prints one line and leaves the last tried
        // combatant highlighted. The expected text differs by direction, exactly as each direction
        // prints it.
        rules.StepTarget(c.direction);
        const std::string out = testing::internal::GetCapturedStdout();
        // Hit points are restored before the checks, so a failing expectation does not leave the
        // side dead for the next case.
        for (Entity* e : side) e->SetHp(100);
        EXPECT_EQ(out, c.line);
        EXPECT_NE(rules.GetHighlighted(), nullptr) << "the last step's combatant stays highlighted";
        rules.CancelTarget();
    }
}

// ------------------------------------------------------------- end of battle

TEST_F(BattleTest, VictoryGivesEveryHeroTheWholeExperienceAndTheActiveOnesAQuarter) {
    PartyMember* a = AddHero("A", 30, 10);
    PartyMember* b = AddHero("B", 30, 10);
    PartyMember* c = AddHero("C", 30, 10);
    PartyMember* reserve = AddHero("Reserve", 30, 10);
    // Only three heroes fit the active group, so Reserve, added fourth, sits out.
    ASSERT_EQ(party()->GetActivePartyMembers()->size(), 3u);
    for (PartyMember* hero : {a, b, c, reserve}) {
        hero->SetHp(10);
        hero->SetMp(0);
    }
    BattleRules& rules = Start({MakeEnemy("E1", 1, 1, 3), MakeEnemy("E2", 1, 1, 4)});
    rules.CheckBattleEnd();
    EXPECT_FALSE(rules.IsFinished()) << "both still live";
    for (Entity* enemy : *rules.GetEnemies()) enemy->SetHp(0);
    rules.CheckBattleEnd();
    EXPECT_TRUE(rules.IsFinished());
    // The experience of both enemies, 3 + 4 = 7, goes to each of the four heroes.
    for (PartyMember* hero : {a, b, c, reserve}) EXPECT_EQ(hero->GetExp(), 7) << hero->GetName();
    // 30 * 0.25 = 7.5 and 10 * 0.25 = 2.5: the fractions are dropped.
    for (PartyMember* hero : {a, b, c}) {
        // Active heroes regain a quarter of their maxima: hp 10 + 7 = 17, and mp 0 + 2 = 2 from a
        // maximum of 10.
        EXPECT_EQ(hero->GetHp(), 17) << hero->GetName();
        EXPECT_EQ(hero->GetMp(), 2) << hero->GetName();
    }
    EXPECT_EQ(reserve->GetHp(), 10) << "reserves get no restore";
    EXPECT_EQ(reserve->GetMp(), 0);
}

TEST_F(BattleTest, RewardsAreGrantedOnceWhileTheEndRepeats) {
    PartyMember* a = AddHero("A", 40, 1);
    a->SetHp(1);
    BattleRules& rules = Start({MakeEnemy("E", 0, 1, 5)});
    // Repeated end checks and Finished grant the reward only once: exp 5, and hp 1 + 40 * 0.25 =
    // 11.
    rules.CheckBattleEnd();
    rules.CheckBattleEnd();
    rules.Finished();
    EXPECT_EQ(a->GetExp(), 5);
    EXPECT_EQ(a->GetHp(), 11);
    EXPECT_TRUE(rules.IsFinished());
}

TEST_F(BattleTest, ABattleWithoutEnemiesEndsAtOnceWithVictory) {
    PartyMember* a = AddHero("A", 40, 1);
    a->SetHp(4);
    BattleRules& rules = Start({});
    // An empty enemy list counts as all enemies dead, so the victory restores hp 4 + 10 = 14.
    rules.CheckBattleEnd();
    EXPECT_TRUE(rules.IsFinished());
    EXPECT_EQ(a->GetHp(), 14) << "the rewards of a victory";
}

TEST_F(BattleTest, AHeroDeathLetsTheReserveStepInAtTheEnd) {
    PartyMember* a = AddHero("A", 30, 1);
    PartyMember* b = AddHero("B", 30, 1);
    PartyMember* c = AddHero("C", 30, 1);
    PartyMember* reserve = AddHero("Reserve", 30, 1);
    BattleRules& rules = Start({MakeEnemy("E", 50, 1)});
    const float reserveTimer = reserve->GetTurnTimer();
    int changes = 0;
    const auto changed = [&] { ++changes; };
    // The callback runs only when the active group changes. An unchanged group leaves it uncalled.
    rules.CheckBattleEnd(changed);
    EXPECT_EQ(changes, 0) << "nothing changed yet";
    b->SetHp(0);
    rules.CheckBattleEnd(changed);
    // Dead B leaves the active list for the dead list, and the reserve fills the last slot behind
    // A and C, which keep their order.
    EXPECT_EQ(changes, 1);
    const auto& active = *party()->GetActivePartyMembers();
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[0].get(), a);
    EXPECT_EQ(active[1].get(), c);
    EXPECT_EQ(active[2].get(), reserve);
    EXPECT_FALSE(rules.IsFinished());
    EXPECT_EQ(party()->GetDeadPartyMembers()->size(), 1u);
    EXPECT_FLOAT_EQ(reserve->GetTurnTimer(), reserveTimer) << "his timer was drawn when the battle began";
    EXPECT_EQ(rules.ActiveHeroes(), (std::vector<Entity*>{a, c, reserve}));
}

TEST_F(BattleTest, NoLivingActiveHeroIsGameOverReportedOnce) {
    PartyMember* a = AddHero("A", 10, 1);
    BattleRules& rules = Start({MakeEnemy("E", 50, 1)});
    a->SetHp(0);
    int changes = 0;
    testing::internal::CaptureStdout();
    // Three end checks with no living active hero print "Game Over!" once, end the battle, empty
    // the active list, call no callback and grant no experience.
    for (int tick = 0; tick < 3; ++tick) rules.CheckBattleEnd([&] { ++changes; });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Lines(out, "Game Over!\n"), 1u) << out;
    EXPECT_TRUE(rules.IsFinished());
    EXPECT_TRUE(party()->GetActivePartyMembers()->empty());
    EXPECT_EQ(changes, 0) << "an empty group is not shown";
    EXPECT_EQ(a->GetExp(), 0) << "no rewards";
}

// -------------------------------------------------------------- many battles

TEST_F(BattleTest, HundredsOfBattlesInARowLeaveNothingBehind) {
    // Heroes with 100000 hp never fall to enemies dealing 1 damage, and each enemy dies to one
    // attack, so every round must end in victory.
    AddHero("A", 100000, 10);
    AddHero("B", 100000, 10);
    for (int round = 0; round < 300; ++round) {
        BattleRules& rules =
            Start({MakeEnemy("E1", 1, 1, 0, 1), MakeEnemy("E2", 1, 2, 0, 1), MakeEnemy("E3", 1, 3, 0, 1)});
        // The cap of 50 turns bounds a round that never ends; the assertion after the loop then
        // reports its number.
        for (int turn = 0; turn < 50 && !rules.IsFinished(); ++turn) {
            Entity* actor = rules.CalculateNext();
            ASSERT_NE(actor, nullptr);
            if (actor->GetControllType() == 1) {
                // The hero's attack on the first living enemy.
                rules.UseOnTarget(std::make_unique<BattleRules::TargetAction>([&rules, actor](Target, Entity* target) {
                                      actor->AttackEntity(target);
                                      rules.TurnIsFinished();
                                  }),
                                  Target::TargetEnemy, actor);
                rules.AcceptTarget();
            } else {
                actor->CalculateMove(m_battle);
            }
            ASSERT_TRUE(rules.IsTurnFinished());
            rules.CheckBattleEnd();
        }
        ASSERT_TRUE(rules.IsFinished()) << "round " << round;
        // Closing the battle scene before the next Start means each of the 300 rounds loads its
        // own new scene.
        m_controller->CloseActiveSceneManger();
    }
}

// ---------------------------------------------------------------- animations

// A part over a plain node, so that its timing runs without graphics.
class PlainPart : public AnimationPartWithNode {
public:
    // Bounds of 32 by 32 put the scaling centre at (16, 16), which the transform check below
    // relies on.
    PlainPart() {
        m_node = new Node();
        m_bounds = sf::Rect<float>(0.f, 0.f, 32.f, 32.f);
    }
};

TEST_F(BattleTest, APartStartsStepsAndIsRemovedOnItsTicks) {
    auto* scene = new PlainScene(SceneManager::Other);
    m_controller->LoadSceneManager(scene);
    Animation animation(0.2f);
    auto* part = new PlainPart();
    part->SetTiming(0.f, 0.2f);
    part->SetScaling(3.f);
    part->SetTranslation(0.f, 10.f);
    sf::Transform start;
    start.translate(100.f, 200.f);
    part->SetStartTransform(start);
    animation.AddStep(part);

    // Only a positive tick moves the part past its start time of 0.
    animation.PassTime(0.f);
    EXPECT_EQ(part->GetState(), AnimationPart::Waiting) << "a tick of 0 s starts nothing";
    animation.PassTime(0.05f);
    ASSERT_EQ(part->GetState(), AnimationPart::Running);
    Node* node = part->GetNode();
    // A running part's node hangs under the scene's animation node.
    EXPECT_EQ(node->GetParent(), scene->GetAnimationNode());
    EXPECT_EQ(node->getTransform().transformPoint(0.f, 0.f), sf::Vector2f(100.f, 200.f)) << "start transform";
    animation.PassTime(0.05f);
    // Progress 0.5: scale 2 about (16, 16), then 5 px down in the scaled frame.
    EXPECT_EQ(node->getTransform().transformPoint(0.f, 0.f), sf::Vector2f(84.f, 194.f));
    EXPECT_FALSE(animation.IsFinished());
    // 0.21 s have now passed, beyond the part's end of 0.2. The part finishes and its node is
    // removed, and the animation's length of 0.2 is reached.
    animation.PassTime(0.11f);
    EXPECT_TRUE(part->IsFinished());
    EXPECT_EQ(part->GetNode(), nullptr);
    EXPECT_TRUE(scene->GetAnimationNode()->GetChildren().empty()) << "the node left and was deleted";
    EXPECT_TRUE(animation.IsFinished());
}

TEST_F(BattleTest, AnAnimationLastsAtLeastItsLengthAndFreesAPartThatNeverStarted) {
    auto* waiting = new Animation(0.5f);
    auto* part = new PlainPart();
    part->SetTiming(0.3f, 0.4f);
    waiting->AddStep(part);
    // At 0.2 s the part, due at 0.3 s, has not started, so its node was never attached. Deleting
    // the animation still has to free it.
    waiting->PassTime(0.2f);
    EXPECT_EQ(part->GetState(), AnimationPart::Waiting);
    delete waiting;  // LeakSanitizer: the part's node goes with it

    // Even with no parts, the animation is finished only after its full length of 0.2 s.
    Animation empty(0.2f);
    empty.PassTime(0.1f);
    EXPECT_FALSE(empty.IsFinished());
    empty.PassTime(0.1f);
    EXPECT_TRUE(empty.IsFinished());
}

TEST(AnimationFactoryTest, TheLowestAttackTypeChoosesTheEffect) {
    using BattleEnums::AttackType;
    struct Case {
        std::set<AttackType> types;
        AnimationFactory::AnimationList expected;
    };
    // With Fire and Water the result is Fireball, and with Water and Wind it is Water, so the
    // set's lowest type decides. An empty set falls back to Fireball.
    const Case cases[] = {
        {{}, AnimationFactory::Fireball},
        {{AttackType::Physical}, AnimationFactory::Sword},
        {{AttackType::Fire, AttackType::Water}, AnimationFactory::Fireball},
        {{AttackType::Water, AttackType::Wind}, AnimationFactory::Water},
        {{AttackType::Stone}, AnimationFactory::Stone},
        {{AttackType::Wind}, AnimationFactory::Wind},
    };
    // The heal effect sits beside every case without changing any result.
    std::set<BattleEnums::EffectType> effects{BattleEnums::EffectHeal};
    for (const Case& c : cases) {
        // The function takes non-const pointers, so each case hands it a copy of its set.
        std::set<AttackType> types = c.types;
        EXPECT_EQ(AnimationFactory::GetAnimationTypeFor(&types, &effects), c.expected);
    }
    EXPECT_EQ(AnimationFactory::GetAnimationTypeFor(nullptr, nullptr), AnimationFactory::Fireball);
}

TEST_F(BattleTest, CombatantsWithoutNodesGetNoAnimation) {
    Entity loner;
    // A combatant without a node gets no text or attack animation. List values outside the enum's
    // range, 7 and -1, also return nullptr.
    EXPECT_EQ(AnimationFactory::GetTextAnimation(&loner, "5", sf::Color::Red), nullptr);
    EXPECT_EQ(AnimationFactory::GetAnimation(AnimationFactory::Sword, &loner), nullptr);
    EXPECT_EQ(AnimationFactory::GetAnimation(static_cast<AnimationFactory::AnimationList>(7), &loner), nullptr);
    EXPECT_EQ(AnimationFactory::GetAnimation(static_cast<AnimationFactory::AnimationList>(-1), sf::FloatRect()),
              nullptr);
}

// ---------------------------------------------------------------------- bars

TEST_F(BattleTest, PartyBarsFollowTheActiveSlotAndTheHitPoints) {
    PartyMember* a = AddHero("A", 120, 1);
    AddHero("B", 50, 1);
    // Slot 2 is the third active hero. Each Tick looks up the slot again, so the bar shows C once
    // C is added.
    EntityBarsNode bars(2, party());
    bars.Tick(0.f);
    EXPECT_EQ(bars.GetEntity(), nullptr) << "no third active hero";
    PartyMember* c = AddHero("C", 120, 1);
    bars.Tick(0.f);
    EXPECT_EQ(bars.GetEntity(), c);

    EntityBarsNode single(a);
    a->SetHp(30);
    // A full bar is 98 long: 30 / 120 = 0.25 gives 24.5.
    EXPECT_FLOAT_EQ(single.GetHpFillLength(), 24.5f);
    EXPECT_EQ(single.GetHpText(), "30 / 120");
    EXPECT_FLOAT_EQ(single.GetMpBarOffset(), 22.f);
    a->SetMp(5);
    // 5 of a maximum 10 fills half the bar, 49.
    EXPECT_FLOAT_EQ(single.GetMpFillLength(), 49.f);
    EXPECT_EQ(single.GetMpText(), "5 / 10");
    a->SetHp(0);
    EXPECT_FLOAT_EQ(single.GetHpFillLength(), 0.f);
    Entity noMaximum;
    EntityBarsNode empty(&noMaximum);
    // A maximum of 0 gives a length of 0 rather than a division by zero.
    EXPECT_FLOAT_EQ(empty.GetHpFillLength(), 0.f) << "a maximum of 0 gives an empty bar";
}

}  // namespace
