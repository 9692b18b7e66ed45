// The battle scene on screen, under a virtual display, driven by a fake
// keyboard at a fixed frame time: the hero's menu and the enemy's action on
// the ticks after the choice, the target keys with the menu kept open, the
// skill list used from inside its own key handling, the end leaving the
// stack (to the map or to game over) once the last animation has played,
// animations holding back the next turn, the party bars and the turn-bar
// markers. The rules themselves are tested without a scene in battle_test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/AIBase.h"
#include "battle/Attack.h"
#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/Configuration.h"
#include "game/GameController.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/Animation.h"
#include "presentation/EntityBarsNode.h"
#include "presentation/MenuNode.h"
#include "presentation/Node.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "tests/BattleFakes.h"
#include "tests/BattleScreen.h"
#include "tests/PlainScene.h"
#include "tests/TestSupport.h"

namespace {

using BattleEnums::Target;

using test::PlainScene;

// A skill that logs each use as "use <kind> on <name>". The kind is printed as its integer value,
// and the name is "none" when no combatant is passed. If UseMp refuses the cost, nothing is logged
// and nothing is spent.
class TestSkill : public Skill {
public:
    TestSkill(Target target, int mana, std::vector<std::string>* log) : m_target(target), m_mana(mana), m_log(log) {}
    std::string GetName() override { return "Test skill"; }
    std::string GetLocalizedDescription() override { return "A skill for tests."; }
    int GetManaUse() override { return m_mana; }
    Target GetDefaultTarget() override { return m_target; }
    void Use(Entity* user, Target kind, Entity* chosen) override {
        if (!user->UseMp(m_mana)) return;
        m_log->push_back("use " + std::to_string(kind) + " on " + (chosen ? chosen->GetName() : std::string("none")));
    }

private:
    Target m_target;
    int m_mana;
    std::vector<std::string>* m_log;
};

// Counts its own deletion through the shared counter, so a test can see when the battle deletes an
// animation it was given.
class CountingAnimation : public Animation {
public:
    CountingAnimation(float length, int* deleted) : Animation(length), m_deleted(deleted) {}
    ~CountingAnimation() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// Battle-scene fixture. Its enemies write their actions to m_log, and a lost battle leads to a
// plain scene of type Other.
class BattleSceneTest : public test::BattleScreen {
protected:
    void SetUp() override {
        test::BattleScreen::SetUp();
        // Stops when the base setup skipped the test or failed, so no scene is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        m_controller->SetGameOverSceneFactory([] { return new PlainScene(SceneManager::Other); });
        // Taken before any battle is pushed, so this is the scene a won battle must return to.
        m_mapScene = m_controller->GetActiveSceneManager();
    }

    PartyMember* AddHero(const std::string& name, int hp, int speed) {
        return test::AddTestHero(party(), name, hp, speed);
    }

    // A scripted enemy that records its turns in m_log. It is given a sprite so its node has
    // something to show.
    Entity* MakeEnemy(const std::string& name, int hp, int speed, int exp = 0, int damage = 0) {
        Entity* enemy = test::MakeScriptedEnemy(name, hp, speed, &m_log, exp, damage);
        enemy->SetBattleSprite(TextureList::Bat);
        return enemy;
    }


    // Ticks until a hero has the menu open (at most a few hundred frames).
    void TickUntilHeroTurn(SceneManagerBattle* battle) {
        // Stops on the first frame where a player-controlled actor has an open turn, after at most
        // 600 ticks.
        for (int i = 0; i < 600; ++i) {
            Entity* actor = battle->GetActor();
            if (actor && actor->GetControllType() == 1 && !battle->IsTurnFinished()) return;
            Tick();
        }
        // FAIL returns only from this helper, so the calling test carries on after the failure is
        // recorded.
        FAIL() << "no hero turn came";
    }

    test::ScratchDir m_dir;
    SceneManager* m_mapScene = nullptr;
    std::vector<std::string> m_log;
};

// ------------------------------------------------------------------ turns

TEST_F(BattleSceneTest, HeroMenuAndEnemyActionComeOnTheTickAfterTheChoice) {
    // One slow hero against one enemy of speed 100. The timers are set so the enemy acts first.
    AddHero("A", 50, 1);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E", 50, 100)});
    party()->GetActivePartyMembers()->front()->SetTurnTimer(1.f);
    battle->GetEnemies()->front()->SetTurnTimer(0.f);

    // The first tick only chooses the enemy as actor, and its script has not run yet. The second
    // tick runs it, which logs its name and ends its turn.
    Tick();
    EXPECT_EQ(battle->GetActor(), battle->GetEnemies()->front());
    EXPECT_TRUE(m_log.empty()) << "chosen, not yet acted";
    Tick();
    EXPECT_EQ(m_log, std::vector<std::string>{"E"});
    EXPECT_TRUE(battle->IsTurnFinished());

    TickUntilHeroTurn(battle);
    EXPECT_TRUE(battle->GetMenu()->IsVisible());
    // The hero's menu has four rows, row 0 being the attack, whose text is shown as the
    // description.
    EXPECT_EQ(battle->GetMenu()->GetNrOptions(), 4);
    EXPECT_EQ(battle->GetDescription(), "Strike one enemy with your weapon.");
    EXPECT_TRUE(battle->IsEntityTargeted(battle->GetActor())) << "the acting hero is marked";
}

// ---------------------------------------------------------- target keys

class BattleTargetKeysTest : public BattleSceneTest {
protected:
    // The hero's timer is 0 and the three enemies' timers are 1, so every test here starts with
    // the hero's menu open.
    void SetUp() override {
        BattleSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_hero = AddHero("Hero", 500, 10);
        m_battle = PushBattle({MakeEnemy("E1", 100, 1), MakeEnemy("E2", 100, 1), MakeEnemy("E3", 100, 1)});
        for (Entity* enemy : *m_battle->GetEnemies()) enemy->SetTurnTimer(1.f);
        m_hero->SetTurnTimer(0.f);
        TickUntilHeroTurn(m_battle);
    }
    // Index into the battle's enemy list, in the order the enemies were passed to PushBattle.
    Entity* Enemy(int i) { return (*m_battle->GetEnemies())[static_cast<std::size_t>(i)]; }

    PartyMember* m_hero = nullptr;
    SceneManagerBattle* m_battle = nullptr;
};

TEST_F(BattleTargetKeysTest, StepsThroughLivingEnemiesOnlyAndWrapsAround) {
    // With the middle enemy dead, stepping must go 0 to 2 and wrap from 2 back to 0 in both
    // directions.
    Enemy(1)->SetHp(0);
    Press(K::Accept);  // "Attack"
    ASSERT_TRUE(m_battle->IsWaitingForTarget());
    EXPECT_EQ(m_battle->GetHighlighted(), Enemy(0));
    EXPECT_EQ(m_battle->GetRules().GetTargetKind(), Target::TargetEnemy);
    EXPECT_TRUE(m_battle->IsEntityTargeted(Enemy(0)));
    EXPECT_FALSE(m_battle->IsEntityTargeted(Enemy(2)));
    EXPECT_FALSE(m_battle->IsEntityTargeted(m_hero)) << "no acting-hero mark while a target is awaited";

    Press(K::MoveDown);
    EXPECT_EQ(m_battle->GetHighlighted(), Enemy(2)) << "the dead one is skipped";
    Press(K::MoveDown);
    EXPECT_EQ(m_battle->GetHighlighted(), Enemy(0)) << "from the last back to the first";
    Press(K::MoveUp);
    EXPECT_EQ(m_battle->GetHighlighted(), Enemy(2));
    Press(K::MoveUp);
    EXPECT_EQ(m_battle->GetHighlighted(), Enemy(0));
    EXPECT_TRUE(m_battle->GetMenu()->IsVisible()) << "the menu stays visible while the target is chosen";
}

// Attacks the middle enemy, then checks that the choice is cleared and that the battle remembers
// whom he hit.
TEST_F(BattleTargetKeysTest, AcceptAttacksAndTheNextChoiceStartsOnTheLastTarget) {
    Press(K::Accept);
    Press(K::MoveDown);
    ASSERT_EQ(m_battle->GetHighlighted(), Enemy(1));
    const int before = Enemy(1)->GetHp();
    Press(K::Accept);
    EXPECT_LT(Enemy(1)->GetHp(), before);
    EXPECT_FALSE(m_battle->IsWaitingForTarget());
    EXPECT_EQ(m_battle->GetHighlighted(), nullptr);
    EXPECT_EQ(m_battle->GetRules().GetTargetKind(), SceneManagerBattle::NoTarget);
    EXPECT_TRUE(m_battle->IsTurnFinished());
    EXPECT_FALSE(m_battle->GetMenu()->IsVisible());
    EXPECT_EQ(m_battle->GetRules().GetLastEnemyTarget(), Enemy(1));

    // The hero is ten times as fast: his next turn comes before theirs.
    TickUntilHeroTurn(m_battle);
    Press(K::Accept);
    EXPECT_EQ(m_battle->GetHighlighted(), Enemy(1)) << "remembered for the whole battle";

    // Once the remembered one is dead the first living enemy is offered.
    Press(K::Cancel);
    Enemy(1)->SetHp(0);
    Enemy(0)->SetHp(0);
    Press(K::Accept);
    EXPECT_EQ(m_battle->GetHighlighted(), Enemy(2));
}

// Cancel only leaves target selection. The actor, the open turn, the menu and his acting mark all
// stay as they were.
TEST_F(BattleTargetKeysTest, CancelLeavesTheTurnOpenWithTheMenuAsItWas) {
    Press(K::Accept);
    ASSERT_TRUE(m_battle->IsWaitingForTarget());
    Press(K::Cancel);
    EXPECT_FALSE(m_battle->IsWaitingForTarget());
    EXPECT_EQ(m_battle->GetHighlighted(), nullptr);
    EXPECT_EQ(m_battle->GetRules().GetTargetKind(), SceneManagerBattle::NoTarget);
    EXPECT_FALSE(m_battle->IsTurnFinished());
    EXPECT_EQ(m_battle->GetActor(), m_hero);
    EXPECT_TRUE(m_battle->GetMenu()->IsVisible());
    EXPECT_EQ(m_battle->GetMenu()->GetNrOptions(), 4);
    EXPECT_TRUE(m_battle->IsEntityTargeted(m_hero));
    // The menu takes keys again on the next tick.
    Press(K::Accept);
    EXPECT_TRUE(m_battle->IsWaitingForTarget());
}

// Enemy 2 is dead, so each case also checks that a side-wide mark covers the dead.
TEST_F(BattleTargetKeysTest, SideWideKindsMarkTheWholeSideAndPassNoCombatant) {
    Enemy(2)->SetHp(0);
    for (const test::SideWideTargetCase& c : test::kSideWideTargetCases) {
        SCOPED_TRACE(c.kind);
        // Starts at a real enemy so that a null passed by the action is told apart from the action
        // never being called.
        Entity* passed = Enemy(0);
        int calls = 0;
        // The battle takes the action. It captures the loop's locals by reference, and Accept in
        // the same pass calls it exactly once.
        m_battle->UseOnTarget(new SceneManagerBattle::TargetAction([&](Target kind, Entity* target) {
                                  EXPECT_EQ(kind, c.kind);
                                  passed = target;
                                  ++calls;
                              }),
                              c.kind, m_hero);
        EXPECT_EQ(m_battle->IsEntityTargeted(m_hero), c.heroMarked);
        EXPECT_EQ(m_battle->IsEntityTargeted(Enemy(0)), c.enemiesMarked);
        EXPECT_EQ(m_battle->IsEntityTargeted(Enemy(2)), c.enemiesMarked) << "dead enemies included";
        Press(K::MoveDown);
        EXPECT_EQ(m_battle->GetHighlighted(), c.passesUser ? m_hero : nullptr) << "no stepping for these kinds";
        Press(K::Accept);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(passed, c.passesUser ? m_hero : nullptr);
        EXPECT_FALSE(m_battle->IsWaitingForTarget());
    }
}

// ------------------------------------------------------------ skills, menus

TEST_F(BattleTargetKeysTest, ASkillWithoutTargetEndsTheTurnInsideTheSkillListSafely) {
    // A skill with no target costing 3 mana. Using it takes the hero's mana from 10 to 7.
    m_hero->AddSkill(new TestSkill(Target::TargetNone, 3, &m_log));
    // Reopen the menu so that it sees the skill.
    m_battle->ShowMenuForNext();
    ASSERT_TRUE(m_battle->GetMenu()->GetOption(1)->IsAvailable());
    Press(K::MoveDown);
    Press(K::Accept);  // the skill list opens
    // The opened skill list is the battle menu's only child. Its rows show each skill's mana cost.
    ASSERT_EQ(m_battle->GetMenu()->GetChildren().size(), 1u);
    auto* list = dynamic_cast<MenuNode*>(m_battle->GetMenu()->GetChildren().front());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetOption(0)->GetValue(), "3");
    EXPECT_EQ(m_battle->GetDescription(), "A skill for tests.");
    // A skill with no target runs at once, while the list is still handling this key. The turn
    // ends, and the menu is cleared only after that handling has returned, so the list is not torn
    // down while its own handler runs.
    Press(K::Accept);  // used at once, from inside the list's own key handling
    EXPECT_EQ(m_log, std::vector<std::string>{"use 5 on none"});
    EXPECT_EQ(m_hero->GetMp(), 7);
    EXPECT_TRUE(m_battle->IsTurnFinished());
    EXPECT_FALSE(m_battle->GetMenu()->IsVisible());
    EXPECT_EQ(m_battle->GetMenu()->GetNrOptions(), 0) << "cleared once the key handling returned";
}

// The skill costs 5 mana and he has 4. Its row can still be opened, but Accept does nothing.
TEST_F(BattleTargetKeysTest, ASkillHeCannotPayIsLeftByCancelBackToTheMenu) {
    m_hero->SetMp(4);
    m_hero->AddSkill(new TestSkill(Target::TargetEnemy, 5, &m_log));
    m_battle->ShowMenuForNext();
    ASSERT_TRUE(m_battle->GetMenu()->GetOption(1)->IsAvailable()) << "an active skill, paid or not";
    Press(K::MoveDown);
    Press(K::Accept);
    ASSERT_EQ(m_battle->GetMenu()->GetChildren().size(), 1u);
    Press(K::Accept);
    EXPECT_FALSE(m_battle->IsWaitingForTarget()) << "nothing to confirm for a skill he cannot pay";
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_hero->GetMp(), 4);
    EXPECT_TRUE(m_battle->IsEntityTargeted(m_hero)) << "his turn still waits for a choice";

    // Cancel closes the skill list. MoveUp then moves the battle menu from row 1 back to row 0,
    // which shows the keys are back with the main menu.
    Press(K::Cancel);
    Press(K::MoveUp);  // the battle menu has the keys again
    EXPECT_TRUE(m_battle->GetMenu()->GetChildren().empty());
    EXPECT_EQ(m_battle->GetMenu()->GetSelected(), 0);
    Press(K::Accept);  // "Attack"
    ASSERT_TRUE(m_battle->IsWaitingForTarget());
    Press(K::Accept);
    EXPECT_TRUE(m_battle->IsTurnFinished());
}

// Two active skills at 2 and 5 mana, with 4 mana in hand. Only the cheap one can be used.
TEST_F(BattleTargetKeysTest, SkillListShowsOnlyActiveSkillsWithTheirManaAndReordersThem) {
    m_hero->SetMp(4);
    auto* cheap = new TestSkill(Target::TargetSelf, 2, &m_log);
    auto* dear = new TestSkill(Target::TargetEnemy, 5, &m_log);
    m_hero->AddSkill(cheap);
    m_hero->AddSkill(dear);
    m_battle->ShowMenuForNext();
    Press(K::MoveDown);
    Press(K::Accept);
    auto* list = dynamic_cast<MenuNode*>(m_battle->GetMenu()->GetChildren().front());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNrOptions(), 2);
    EXPECT_TRUE(list->GetOption(0)->IsAvailable());
    EXPECT_FALSE(list->GetOption(1)->IsAvailable()) << "5 mana needed, 4 there";
    EXPECT_EQ(list->GetOption(1)->GetValue(), "5");

    // Reorder: "action" on row 0, down, "accept".
    Press(K::Action);
    Press(K::MoveDown);
    Press(K::Accept);
    ASSERT_EQ(m_hero->GetSkillList()->size(), 2u);
    EXPECT_EQ((*m_hero->GetSkillList())[0].get(), dear) << "the new order stays with the hero";
    EXPECT_EQ((*m_hero->GetSkillList())[1].get(), cheap);

    // The self skill: highlighted user, "accept" uses it on him.
    Press(K::Accept);
    ASSERT_TRUE(m_battle->IsWaitingForTarget());
    EXPECT_EQ(m_battle->GetHighlighted(), m_hero);
    Press(K::Accept);
    EXPECT_EQ(m_log, std::vector<std::string>{"use 4 on Hero"});
    EXPECT_TRUE(m_battle->IsTurnFinished());
}

// The battle is built directly rather than pushed, and CalculateNext makes the hero the actor
// without any tick. With no skill at all, row 1 is unavailable and the other three rows are not.
TEST_F(BattleSceneTest, SkillOptionIsUnavailableWhenEverySkillIsPassiveOrThereIsNone) {
    PartyMember* hero = AddHero("A", 50, 1);
    SceneManagerBattle battle;
    battle.AddEnemy(MakeEnemy("E", 50, 1));
    hero->SetTurnTimer(0.f);
    battle.GetEnemies()->front()->SetTurnTimer(1.f);
    battle.CalculateNext();
    ASSERT_EQ(battle.GetActor(), hero);
    EXPECT_FALSE(battle.GetMenu()->GetOption(1)->IsAvailable());
    for (int row : {0, 2, 3}) EXPECT_TRUE(battle.GetMenu()->GetOption(row)->IsAvailable()) << row;
}

// ------------------------------------------------------------ end of battle

TEST_F(BattleSceneTest, ABattleWithoutEnemiesEndsAtOnceWithVictory) {
    // With no enemies the first tick already counts as a victory and pops the battle, back to the
    // map scene.
    AddHero("A", 40, 1);
    SceneManagerBattle* battle = PushBattle({});
    Tick();
    EXPECT_FALSE(OnStack(battle));
    EXPECT_EQ(m_controller->GetActiveSceneManager(), m_mapScene);
}

// An enemy of speed 100 that deals 1000 damage kills the 10-health hero with its first blow.
TEST_F(BattleSceneTest, TheLastActiveHeroDyingLeadsToTheGameOverScreen) {
    AddHero("A", 10, 1)->SetTurnTimer(1.f);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E", 50, 100, 10, 1000)});
    battle->GetEnemies()->front()->SetTurnTimer(0.f);
    party()->GetActivePartyMembers()->front()->SetTurnTimer(1.f);
    // Captures stdout so the "Game Over!" line can be found after the animation has let the battle
    // end.
    testing::internal::CaptureStdout();
    Tick(2);  // chosen, then the blow; its animation still plays
    EXPECT_TRUE(party()->GetActivePartyMembers()->empty());
    for (int frame = 0; frame < 600 && OnStack(battle); ++frame) Tick();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Game Over!\n"), std::string::npos) << out;
    EXPECT_FALSE(OnStack(battle));
    // The stack is cut down to the main menu at index 0, and then the game-over scene is pushed on
    // it.
    ASSERT_EQ(m_controller->GetSceneCount(), 2u) << "down to the main menu, then the game-over screen";
    EXPECT_EQ(m_controller->GetSceneAt(0)->GetType(), SceneManager::MainMenu);
    EXPECT_NE(m_controller->GetActiveSceneManager(), m_mapScene);
}

// A 0.5 s animation keeps the lost battle on the stack for several ticks. The defeat must still be
// printed only once, and the animation deleted exactly once.
TEST_F(BattleSceneTest, ALostBattleIsReportedOnceWhileItsLastAnimationPlays) {
    AddHero("A", 10, 1)->SetTurnTimer(1.f);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E", 50, 100, 10, 1000)});
    battle->GetEnemies()->front()->SetTurnTimer(0.f);
    Tick();  // the enemy's turn comes; an animation then runs while it strikes
    ASSERT_NE(battle->GetActor(), nullptr);
    int deleted = 0;
    battle->AddAnimation(new CountingAnimation(0.5f, &deleted));
    testing::internal::CaptureStdout();
    Tick(10);
    EXPECT_TRUE(party()->GetActivePartyMembers()->empty()) << "the hero fell";
    EXPECT_TRUE(OnStack(battle)) << "the animation still plays";
    for (int frame = 0; frame < 600 && OnStack(battle); ++frame) Tick();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(OnStack(battle));
    EXPECT_EQ(deleted, 1);
    std::size_t reports = 0;
    // Counts every occurrence by searching again from one character past the last match.
    for (std::size_t at = out.find("Game Over!"); at != std::string::npos; at = out.find("Game Over!", at + 1)) ++reports;
    EXPECT_EQ(reports, 1u) << out;
}

// ---------------------------------------------------------------- animations

TEST_F(BattleSceneTest, AnimationsHoldBackTheNextTurnAndTheEndAndAreDeleted) {
    // E1 (speed 100, timer 0) acts first. E2 and the hero wait with timers of 1.
    AddHero("A", 50, 1)->SetTurnTimer(1.f);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E1", 50, 100), MakeEnemy("E2", 50, 1)});
    (*battle->GetEnemies())[0]->SetTurnTimer(0.f);
    (*battle->GetEnemies())[1]->SetTurnTimer(1.f);
    Tick(2);  // E1 chosen, then acts
    ASSERT_TRUE(battle->IsTurnFinished());
    int deleted = 0;
    // At 0.1 s per tick a 0.25 s animation runs through the first two ticks (0.1 and 0.2 s) and is
    // deleted on the third (0.3 s).
    m_controller->SetFixedTickTime(0.1f);
    battle->AddAnimation(new CountingAnimation(0.25f, &deleted));
    Entity* actor = battle->GetActor();
    Tick(2);  // 0.1 and 0.2 seconds: still running
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(battle->GetActor(), actor);
    EXPECT_TRUE(battle->IsTurnFinished()) << "no next turn while it runs";
    Tick();  // 0.3 s: deleted before the scene's tick, which chooses the next actor
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(battle->IsTurnFinished());

    // After the last blow the scene stays until its animation is over.
    for (Entity* enemy : *battle->GetEnemies()) enemy->SetHp(0);
    battle->AddAnimation(new CountingAnimation(0.15f, &deleted));
    Tick();
    EXPECT_TRUE(OnStack(battle));
    EXPECT_FALSE(battle->IsFinished());
    Tick();
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(OnStack(battle));
}

// ---------------------------------------------------------------------- bars

TEST_F(BattleSceneTest, TheBattleBarsShowTheHeroesAndFollowAHit) {
    // The enemy hits for 25, taking the hero from 100 to 75 health.
    PartyMember* a = AddHero("A", 100, 1);
    a->SetTurnTimer(1.f);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E", 50, 100, 0, 25)});
    battle->GetEnemies()->front()->SetTurnTimer(0.f);
    a->SetTurnTimer(1.f);
    const auto& bars = battle->GetMemberStats()->GetChildren();
    ASSERT_EQ(bars.size(), 3u);
    // Three bar slots 210 px apart at y 371, one for each place in the active group.
    const sf::Vector2f expected[] = {{10.f, 371.f}, {220.f, 371.f}, {430.f, 371.f}};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(bars[i]->getGlobalTransform().transformPoint(0.f, 0.f), expected[i]) << "64 px above the usual row";
    Tick(2);  // chosen, then hits for 25 / sqrt(1)
    auto* first = dynamic_cast<EntityBarsNode*>(bars[0]);
    ASSERT_NE(first, nullptr);
    // One more tick lets the bar pick up the new health. Its fill is 98 px at full health, so 75
    // of 100 gives 73.5.
    Tick();
    EXPECT_EQ(first->GetEntity(), a);
    EXPECT_EQ(a->GetHp(), 75);
    EXPECT_FLOAT_EQ(first->GetHpFillLength(), 98.f * 0.75f);
    // Only one hero, so the second slot holds no entity.
    EXPECT_EQ(dynamic_cast<EntityBarsNode*>(bars[1])->GetEntity(), nullptr);
}

// ---------------------------------------------------------------- the stack

TEST_F(BattleSceneTest, StartBattleTakesTheEnemiesInGroupOrder) {
    AddHero("A", 50, 1);
    std::vector<Entity*> group{MakeEnemy("E1", 5, 1), MakeEnemy("E2", 5, 1)};
    // StartBattle pushes the battle with the group's enemies in order, each marker taking its
    // enemy's name.
    m_controller->StartBattle(&group);
    auto* battle = dynamic_cast<SceneManagerBattle*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(battle, nullptr);
    ASSERT_EQ(battle->GetEnemies()->size(), 2u);
    EXPECT_EQ((*battle->GetEnemies())[0]->GetName(), "E1");
    ASSERT_EQ(battle->GetEnemyMarkers().size(), 2u);
    EXPECT_EQ(battle->GetEnemyMarkers()[0]->GetText(), "E1");
    EXPECT_EQ(battle->GetEnemyMarkers()[1]->GetText(), "E2");
    EXPECT_EQ(battle->GetHeroMarkers()[0]->GetText(), "H1");
    EXPECT_EQ(battle->GetType(), SceneManager::Battle);
}

// Markers sit at y = 294 - 2940 × time. The enemy's time of 0.0625 puts it at 110.25, and a marker
// that glides covers half the way in each 0.05 s.
TEST_F(BattleSceneTest, MarkersGlideExceptTheLastActorsWhichJumps) {
    PartyMember* a = AddHero("A", 50, 2);
    SceneManagerBattle battle;
    battle.AddEnemy(MakeEnemy("E", 50, 1));
    a->SetTurnTimer(0.f);
    battle.GetEnemies()->front()->SetTurnTimer(0.0625f);
    TextNode* heroMarker = battle.GetHeroMarkers()[0];
    TextNode* enemyMarker = battle.GetEnemyMarkers()[0];
    auto y = [](TextNode* marker) { return marker->getTransform().transformPoint(0.f, 0.f).y; };

    // A acts at once, so his time is 0 and his marker belongs at y 294. The enemy's marker is
    // still at 0 until it is ticked.
    battle.CalculateNext();  // A at once
    ASSERT_EQ(battle.GetActor(), a);
    EXPECT_EQ(y(enemyMarker), 0.f) << "glides, from the next tick on";
    enemyMarker->Tick(0.05f);
    // After 0.05 s the enemy's marker is halfway from 0 to 110.25, at 55.125. After 0.1 s it is
    // there.
    EXPECT_FLOAT_EQ(y(enemyMarker), 0.5f * (294.f - 2940.f * 0.0625f));
    enemyMarker->Tick(0.05f);
    EXPECT_FLOAT_EQ(y(enemyMarker), 294.f - 2940.f * 0.0625f);
    heroMarker->Tick(0.1f);
    EXPECT_FLOAT_EQ(y(heroMarker), 294.f) << "time 0: on the bar's bottom line";

    // Ending A's turn resets his timer, and the enemy comes next, 1/16 s later.
    battle.TurnIsFinished();  // A's timer 1
    battle.CalculateNext();   // E, 1/16 s later
    ASSERT_EQ(battle.GetActor(), battle.GetEnemies()->front());
    // A's turn ended last: his marker jumps to his time of 0.4375 at once.
    EXPECT_FLOAT_EQ(y(heroMarker), 294.f - 2940.f * 0.4375f);
    EXPECT_FLOAT_EQ(y(enemyMarker), 294.f - 2940.f * 0.0625f) << "the others glide";
    // The enemy is now acting at time 0, so after a 0.1 s tick its marker has glided down to the
    // bar's bottom line.
    enemyMarker->Tick(0.1f);
    EXPECT_FLOAT_EQ(y(enemyMarker), 294.f);
}

}  // namespace
