// The battle's rules without a display: a battle scene made without graphics
// (no textures, no combatant nodes, no measured text) on the real game
// controller, driven by a fake key source at a fixed frame time. Turn order
// in continuous time, the target keys, the end of a battle with its rewards,
// heroes dying and reserves stepping in, game over, animations holding back
// the next turn, the party bars, the animation parts' timing, and a few
// hundred battles in a row for LeakSanitizer.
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
#include "game/KeySource.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/Animation.h"
#include "presentation/AnimationFactory.h"
#include "presentation/AnimationPart.h"
#include "presentation/EntityBarsNode.h"
#include "presentation/MenuNode.h"
#include "presentation/Node.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "tests/TestSupport.h"
#include "tests/KeyFrames.h"
#include "tests/PlainScene.h"

namespace {

using K = Configuration::Keys;
using BattleEnums::Target;

using test::PlainScene;

// Acts for an enemy: writes its name to the log and, with damage set, hits
// the first living active hero through the real hit rule.
class ScriptedBehaviour : public AIBase {
public:
    ScriptedBehaviour(Entity* entity, std::vector<std::string>* log, int damage)
        : AIBase(entity), m_log(log), m_damage(damage) {}
    void UseNextSkill() override {
        if (m_log) m_log->push_back(m_entity->GetName());
        if (m_damage <= 0) return;
        for (const auto& hero : *GameController::getInstance()->getParty()->GetActivePartyMembers()) {
            if (hero->IsDead()) continue;
            Attack attack(m_damage, true, hero.get());
            m_entity->AttackEntity(hero.get(), &attack);
            return;
        }
    }

private:
    std::vector<std::string>* m_log;
    int m_damage;
};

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

class CountingAnimation : public Animation {
public:
    CountingAnimation(float length, int* deleted) : Animation(length), m_deleted(deleted) {}
    ~CountingAnimation() override { ++*m_deleted; }

private:
    int* m_deleted;
};

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(1.f / 60.f);
        CloseAll();
        m_controller->setParty(Party());
        m_controller->SetGameOverSceneFactory([] { return new PlainScene(SceneManager::Other); });
        // A main menu and a map below the battle, as in the game.
        m_controller->LoadSceneManager(new PlainScene(SceneManager::MainMenu));
        m_mapScene = new PlainScene(SceneManager::Other);
        m_controller->LoadSceneManager(m_mapScene);
    }
    void TearDown() override {
        CloseAll();
        m_controller->setParty(Party());
        m_controller->SetKeySource(nullptr);
    }
    void CloseAll() {
        while (m_controller->GetSceneCount() > 0) m_controller->CloseActiveSceneManger();
    }

    Party* party() { return m_controller->getParty(); }

    PartyMember* AddHero(const std::string& name, int hp, int speed) {
        auto* hero = new PartyMember();
        hero->SetName(name);
        hero->SetTeamId(0);
        hero->InitAllAttributes(hp, 10, 5, 5, 1, 1, speed);
        party()->AddPartyMember(hero);
        return hero;
    }

    Entity* MakeEnemy(const std::string& name, int hp, int speed, int exp = 0, int damage = 0) {
        auto* enemy = new Entity(exp);
        enemy->SetName(name);
        enemy->SetTeamId(1);
        enemy->InitAllAttributes(hp, 0, 5, 5, 1, 1, speed);
        enemy->SetBehaviour(std::make_unique<ScriptedBehaviour>(enemy, &m_log, damage));
        return enemy;
    }

    // Pushes a battle without graphics against the enemies; the controller
    // owns it from now on.
    SceneManagerBattle* PushBattle(const std::vector<Entity*>& enemies) {
        auto* battle = new SceneManagerBattle(false);
        for (Entity* enemy : enemies) battle->AddEnemy(enemy);
        m_controller->LoadSceneManager(battle);
        return battle;
    }

    void Tick(int frames = 1) { m_keys.Frames(frames); }
    void Press(K action) { m_keys.PressAction(action); }
    bool BattleOnStack(SceneManagerBattle* battle) const {
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            if (m_controller->GetSceneAt(i) == battle) return true;
        return false;
    }
    // Ticks until a hero has the menu open (at most a few hundred frames).
    void TickUntilHeroTurn(SceneManagerBattle* battle) {
        for (int i = 0; i < 600; ++i) {
            Entity* actor = battle->GetActor();
            if (actor && actor->GetControllType() == 1 && !battle->IsTurnFinished()) return;
            Tick();
        }
        FAIL() << "no hero turn came";
    }

    test::ScratchDir m_dir;
    GameController* m_controller = nullptr;
    test::KeyFrames m_keys;
    SceneManager* m_mapScene = nullptr;
    std::vector<std::string> m_log;
};

// ---------------------------------------------------------------- turn order

TEST_F(BattleTest, TurnsFollowTheTimeToTheNextTurnWithHeroesFirstOnTies) {
    PartyMember* a = AddHero("A", 50, 8);
    PartyMember* b = AddHero("B", 50, 4);
    SceneManagerBattle battle(false);
    Entity* e = MakeEnemy("E", 50, 8);
    Entity* dead = MakeEnemy("Dead", 0, 100);
    battle.AddEnemy(e);
    battle.AddEnemy(dead);
    // Times to the first turn: all 1/16, so the hero list decides, then the
    // enemies. Powers of two keep every time exact.
    a->SetTurnTimer(0.5f);
    b->SetTurnTimer(0.25f);
    e->SetTurnTimer(0.5f);
    dead->SetTurnTimer(1.f);

    std::string order;
    for (int turn = 0; turn < 8; ++turn) {
        battle.CalculateNext();
        ASSERT_NE(battle.GetActor(), nullptr);
        order += battle.GetActor()->GetName();
        EXPECT_FLOAT_EQ(battle.GetActor()->GetTurnTimer(), 0.f) << "the actor's timer runs down to 0";
        battle.TurnIsFinished();
    }
    // A and E (speed 8) act twice as often as B (speed 4).
    EXPECT_EQ(order, "ABEAEABE");
    EXPECT_LT(dead->GetTurnTimer(), 0.f) << "a dead combatant's timer keeps running down";
}

TEST_F(BattleTest, HeroMenuAndEnemyActionComeOnTheTickAfterTheChoice) {
    AddHero("A", 50, 1);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E", 50, 100)});
    party()->GetActivePartyMembers()->front()->SetTurnTimer(1.f);
    battle->GetEnemies()->front()->SetTurnTimer(0.f);

    Tick();
    EXPECT_EQ(battle->GetActor(), battle->GetEnemies()->front());
    EXPECT_TRUE(m_log.empty()) << "chosen, not yet acted";
    Tick();
    EXPECT_EQ(m_log, std::vector<std::string>{"E"});
    EXPECT_TRUE(battle->IsTurnFinished());

    TickUntilHeroTurn(battle);
    EXPECT_TRUE(battle->GetMenu()->IsVisible());
    EXPECT_EQ(battle->GetMenu()->GetNrOptions(), 4);
    EXPECT_EQ(battle->GetDescription(), "Strike one enemy with your weapon.");
    EXPECT_TRUE(battle->IsEntityTargeted(battle->GetActor())) << "the acting hero is marked";
}

TEST_F(BattleTest, NoLivingCombatantChoosesNobody) {
    AddHero("A", 50, 1)->SetHp(0);
    SceneManagerBattle battle(false);
    battle.AddEnemy(MakeEnemy("E", 0, 1));
    testing::internal::CaptureStdout();
    battle.CalculateNext();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "All Entities are dead\n");
    EXPECT_EQ(battle.GetActor(), nullptr);
}

// ----------------------------------------------------------------- targeting

class TargetingTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        m_hero = AddHero("Hero", 500, 10);
        m_battle = PushBattle({MakeEnemy("E1", 100, 1), MakeEnemy("E2", 100, 1), MakeEnemy("E3", 100, 1)});
        for (Entity* enemy : *m_battle->GetEnemies()) enemy->SetTurnTimer(1.f);
        m_hero->SetTurnTimer(0.f);
        TickUntilHeroTurn(m_battle);
    }
    Entity* Enemy(int i) { return (*m_battle->GetEnemies())[static_cast<std::size_t>(i)]; }

    PartyMember* m_hero = nullptr;
    SceneManagerBattle* m_battle = nullptr;
};

TEST_F(TargetingTest, StepsThroughLivingEnemiesOnlyAndWrapsAround) {
    Enemy(1)->SetHp(0);
    Press(K::Accept);  // "Attack"
    ASSERT_TRUE(m_battle->IsWaitingForTarget());
    EXPECT_EQ(m_battle->GetHighlighted(), Enemy(0));
    EXPECT_EQ(m_battle->GetTargetKind(), Target::TargetEnemy);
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

TEST_F(TargetingTest, AcceptAttacksAndTheNextChoiceStartsOnTheLastTarget) {
    Press(K::Accept);
    Press(K::MoveDown);
    ASSERT_EQ(m_battle->GetHighlighted(), Enemy(1));
    const int before = Enemy(1)->GetHp();
    Press(K::Accept);
    EXPECT_LT(Enemy(1)->GetHp(), before);
    EXPECT_FALSE(m_battle->IsWaitingForTarget());
    EXPECT_EQ(m_battle->GetHighlighted(), nullptr);
    EXPECT_EQ(m_battle->GetTargetKind(), SceneManagerBattle::NoTarget);
    EXPECT_TRUE(m_battle->IsTurnFinished());
    EXPECT_FALSE(m_battle->GetMenu()->IsVisible());
    EXPECT_EQ(m_battle->GetLastEnemyTarget(), Enemy(1));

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

TEST_F(TargetingTest, CancelLeavesTheTurnOpenWithTheMenuAsItWas) {
    Press(K::Accept);
    ASSERT_TRUE(m_battle->IsWaitingForTarget());
    Press(K::Cancel);
    EXPECT_FALSE(m_battle->IsWaitingForTarget());
    EXPECT_EQ(m_battle->GetHighlighted(), nullptr);
    EXPECT_EQ(m_battle->GetTargetKind(), SceneManagerBattle::NoTarget);
    EXPECT_FALSE(m_battle->IsTurnFinished());
    EXPECT_EQ(m_battle->GetActor(), m_hero);
    EXPECT_TRUE(m_battle->GetMenu()->IsVisible());
    EXPECT_EQ(m_battle->GetMenu()->GetNrOptions(), 4);
    EXPECT_TRUE(m_battle->IsEntityTargeted(m_hero));
    // The menu takes keys again on the next tick.
    Press(K::Accept);
    EXPECT_TRUE(m_battle->IsWaitingForTarget());
}

TEST_F(TargetingTest, SideWideKindsMarkTheWholeSideAndPassNoCombatant) {
    struct Case {
        Target kind;
        bool heroMarked;
        bool enemiesMarked;
        bool passesUser;
    };
    const Case cases[] = {
        {Target::TargetAllEnemies, false, true, false}, {Target::TargetRandomEnemy, false, true, false},
        {Target::TargetAllFriends, true, false, false}, {Target::TargetRandomFriend, true, false, false},
        {Target::TargetAll, true, true, false},         {Target::TargetSelf, true, false, true},
    };
    Enemy(2)->SetHp(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Entity* passed = Enemy(0);
        int calls = 0;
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

TEST_F(TargetingTest, AnAllyChoiceRemembersTheLastHeroWhileHeLivesAndIsActive) {
    PartyMember* second = AddHero("Second", 500, 1);
    ASSERT_EQ(party()->GetActivePartyMembers()->size(), 2u);
    Entity* passed = nullptr;
    auto install = [&] {
        m_battle->UseOnTarget(new SceneManagerBattle::TargetAction([&](Target, Entity* t) { passed = t; }),
                              Target::TargetFriend, m_hero);
    };
    install();
    EXPECT_EQ(m_battle->GetHighlighted(), m_hero);
    Press(K::MoveDown);
    Press(K::Accept);
    EXPECT_EQ(passed, second);
    EXPECT_EQ(m_battle->GetLastPartyTarget(), second);
    install();
    EXPECT_EQ(m_battle->GetHighlighted(), second);
    Press(K::Cancel);
    second->SetHp(0);
    install();
    EXPECT_EQ(m_battle->GetHighlighted(), m_hero);
    Press(K::Cancel);
}

TEST_F(TargetingTest, ASideWithNobodyAliveGivesUpAfterAHundredSteps) {
    struct Case {
        Target kind;
        K key;
        const char* line;
    };
    const Case cases[] = {
        {Target::TargetEnemy, K::MoveDown, "Missing Enemy to target\n"},
        {Target::TargetEnemy, K::MoveUp, "Missing Enemy to target\n"},
        {Target::TargetFriend, K::MoveDown, "Missing Party member to target\n"},
        {Target::TargetFriend, K::MoveUp, "Missing Party Member to target\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<Entity*> side = c.kind == Target::TargetEnemy ? *m_battle->GetEnemies()
                                                                   : std::vector<Entity*>{m_hero};
        m_battle->UseOnTarget(new SceneManagerBattle::TargetAction([](Target, Entity*) {}), c.kind, m_hero);
        for (Entity* e : side) e->SetHp(0);
        testing::internal::CaptureStdout();
        m_battle->StepTarget(c.key == K::MoveDown ? 1 : -1);
        const std::string out = testing::internal::GetCapturedStdout();
        for (Entity* e : side) e->SetHp(100);
        EXPECT_EQ(out, c.line);
        EXPECT_NE(m_battle->GetHighlighted(), nullptr) << "the last step's combatant stays highlighted";
    }
}

// ------------------------------------------------------------ skills, menus

TEST_F(TargetingTest, ASkillWithoutTargetEndsTheTurnInsideTheSkillListSafely) {
    m_hero->AddSkill(new TestSkill(Target::TargetNone, 3, &m_log));
    // Reopen the menu so that it sees the skill.
    m_battle->ShowMenuForNext();
    ASSERT_TRUE(m_battle->GetMenu()->GetOption(1)->IsAvailable());
    Press(K::MoveDown);
    Press(K::Accept);  // the skill list opens
    ASSERT_EQ(m_battle->GetMenu()->GetChildren().size(), 1u);
    auto* list = dynamic_cast<MenuNode*>(m_battle->GetMenu()->GetChildren().front());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetOption(0)->GetValue(), "3");
    EXPECT_EQ(m_battle->GetDescription(), "A skill for tests.");
    Press(K::Accept);  // used at once, from inside the list's own key handling
    EXPECT_EQ(m_log, std::vector<std::string>{"use 5 on none"});
    EXPECT_EQ(m_hero->GetMp(), 7);
    EXPECT_TRUE(m_battle->IsTurnFinished());
    EXPECT_FALSE(m_battle->GetMenu()->IsVisible());
    EXPECT_EQ(m_battle->GetMenu()->GetNrOptions(), 0) << "cleared once the key handling returned";
}

TEST_F(TargetingTest, SkillListShowsOnlyActiveSkillsWithTheirManaAndReordersThem) {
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

TEST_F(TargetingTest, ASkillHeCannotPayIsLeftByCancelBackToTheMenu) {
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

    Press(K::Cancel);
    Press(K::MoveUp);  // the battle menu has the keys again
    EXPECT_TRUE(m_battle->GetMenu()->GetChildren().empty());
    EXPECT_EQ(m_battle->GetMenu()->GetSelected(), 0);
    Press(K::Accept);  // "Attack"
    ASSERT_TRUE(m_battle->IsWaitingForTarget());
    Press(K::Accept);
    EXPECT_TRUE(m_battle->IsTurnFinished());
}

TEST_F(BattleTest, SkillOptionIsUnavailableWhenEverySkillIsPassiveOrThereIsNone) {
    PartyMember* hero = AddHero("A", 50, 1);
    SceneManagerBattle battle(false);
    battle.AddEnemy(MakeEnemy("E", 50, 1));
    hero->SetTurnTimer(0.f);
    battle.GetEnemies()->front()->SetTurnTimer(1.f);
    battle.CalculateNext();
    ASSERT_EQ(battle.GetActor(), hero);
    EXPECT_FALSE(battle.GetMenu()->GetOption(1)->IsAvailable());
    for (int row : {0, 2, 3}) EXPECT_TRUE(battle.GetMenu()->GetOption(row)->IsAvailable()) << row;
}

// ------------------------------------------------------------ end of battle

TEST_F(BattleTest, VictoryGivesEveryHeroTheWholeExperienceAndTheActiveOnesAQuarter) {
    PartyMember* a = AddHero("A", 30, 10);
    PartyMember* b = AddHero("B", 30, 10);
    PartyMember* c = AddHero("C", 30, 10);
    PartyMember* reserve = AddHero("Reserve", 30, 10);
    ASSERT_EQ(party()->GetActivePartyMembers()->size(), 3u);
    for (PartyMember* hero : {a, b, c, reserve}) {
        hero->SetHp(10);
        hero->SetMp(0);
    }
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E1", 1, 1, 3), MakeEnemy("E2", 1, 1, 4)});
    for (Entity* enemy : *battle->GetEnemies()) enemy->SetHp(0);
    Tick();
    ASSERT_FALSE(BattleOnStack(battle)) << "nothing holds it back: no animation runs without nodes";
    for (PartyMember* hero : {a, b, c, reserve}) EXPECT_EQ(hero->GetExp(), 7) << hero->GetName();
    // 30 * 0.25 = 7.5 and 10 * 0.25 = 2.5: the fractions are dropped.
    for (PartyMember* hero : {a, b, c}) {
        EXPECT_EQ(hero->GetHp(), 17) << hero->GetName();
        EXPECT_EQ(hero->GetMp(), 2) << hero->GetName();
    }
    EXPECT_EQ(reserve->GetHp(), 10) << "reserves get no restore";
    EXPECT_EQ(reserve->GetMp(), 0);
    EXPECT_EQ(m_controller->GetActiveSceneManager(), m_mapScene);
}

TEST_F(BattleTest, RewardsAreGrantedOnceWhileTheEndRepeats) {
    PartyMember* a = AddHero("A", 40, 1);
    a->SetHp(1);
    SceneManagerBattle battle(false);
    battle.AddEnemy(MakeEnemy("E", 0, 1, 5));
    battle.CheckBattleEnd();
    battle.CheckBattleEnd();
    battle.Finished();
    EXPECT_EQ(a->GetExp(), 5);
    EXPECT_EQ(a->GetHp(), 11);
    EXPECT_TRUE(battle.IsFinished());
}

TEST_F(BattleTest, ABattleWithoutEnemiesEndsAtOnceWithVictory) {
    AddHero("A", 40, 1);
    SceneManagerBattle* battle = PushBattle({});
    Tick();
    EXPECT_FALSE(BattleOnStack(battle));
    EXPECT_EQ(m_controller->GetActiveSceneManager(), m_mapScene);
}

TEST_F(BattleTest, AHeroDeathLetsTheReserveStepInAtTheEnd) {
    PartyMember* a = AddHero("A", 30, 1);
    PartyMember* b = AddHero("B", 30, 1);
    PartyMember* c = AddHero("C", 30, 1);
    PartyMember* reserve = AddHero("Reserve", 30, 1);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E", 50, 1)});
    const float reserveTimer = reserve->GetTurnTimer();
    b->SetHp(0);
    battle->CheckBattleEnd();
    const auto& active = *party()->GetActivePartyMembers();
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[0].get(), a);
    EXPECT_EQ(active[1].get(), c);
    EXPECT_EQ(active[2].get(), reserve);
    EXPECT_FALSE(battle->IsFinished());
    EXPECT_EQ(party()->GetDeadPartyMembers()->size(), 1u);
    EXPECT_FLOAT_EQ(reserve->GetTurnTimer(), reserveTimer) << "his timer was drawn when the battle began";
    EXPECT_EQ(battle->GetHeroMarkers().size(), 3u) << "markers follow the heroes by place";
}

TEST_F(BattleTest, TheLastActiveHeroDyingLeadsToTheGameOverScreen) {
    AddHero("A", 10, 1)->SetTurnTimer(1.f);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E", 50, 100, 10, 1000)});
    battle->GetEnemies()->front()->SetTurnTimer(0.f);
    party()->GetActivePartyMembers()->front()->SetTurnTimer(1.f);
    testing::internal::CaptureStdout();
    Tick(2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Game Over!\n"), std::string::npos) << out;
    EXPECT_FALSE(BattleOnStack(battle));
    EXPECT_TRUE(party()->GetActivePartyMembers()->empty());
    ASSERT_EQ(m_controller->GetSceneCount(), 2u) << "down to the main menu, then the game-over screen";
    EXPECT_EQ(m_controller->GetSceneAt(0)->GetType(), SceneManager::MainMenu);
    EXPECT_NE(m_controller->GetActiveSceneManager(), m_mapScene);
}

TEST_F(BattleTest, ALostBattleIsReportedOnceWhileItsLastAnimationPlays) {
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
    EXPECT_TRUE(BattleOnStack(battle)) << "the animation still plays";
    Tick(40);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(BattleOnStack(battle));
    EXPECT_EQ(deleted, 1);
    std::size_t reports = 0;
    for (std::size_t at = out.find("Game Over!"); at != std::string::npos; at = out.find("Game Over!", at + 1)) ++reports;
    EXPECT_EQ(reports, 1u) << out;
}

// ---------------------------------------------------------------- animations

TEST_F(BattleTest, AnimationsHoldBackTheNextTurnAndTheEndAndAreDeleted) {
    AddHero("A", 50, 1)->SetTurnTimer(1.f);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E1", 50, 100), MakeEnemy("E2", 50, 1)});
    (*battle->GetEnemies())[0]->SetTurnTimer(0.f);
    (*battle->GetEnemies())[1]->SetTurnTimer(1.f);
    Tick(2);  // E1 chosen, then acts
    ASSERT_TRUE(battle->IsTurnFinished());
    int deleted = 0;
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
    EXPECT_TRUE(BattleOnStack(battle));
    EXPECT_FALSE(battle->IsFinished());
    Tick();
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(BattleOnStack(battle));
}

// A part over a plain node, so that its timing runs without graphics.
class PlainPart : public AnimationPartWithNode {
public:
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

    animation.PassTime(0.f);
    EXPECT_EQ(part->GetState(), AnimationPart::Waiting) << "a tick of 0 s starts nothing";
    animation.PassTime(0.05f);
    ASSERT_EQ(part->GetState(), AnimationPart::Running);
    Node* node = part->GetNode();
    EXPECT_EQ(node->GetParent(), scene->GetAnimationNode());
    EXPECT_EQ(node->getTransform().transformPoint(0.f, 0.f), sf::Vector2f(100.f, 200.f)) << "start transform";
    animation.PassTime(0.05f);
    // Progress 0.5: scale 2 about (16, 16), then 5 px down in the scaled frame.
    EXPECT_EQ(node->getTransform().transformPoint(0.f, 0.f), sf::Vector2f(84.f, 194.f));
    EXPECT_FALSE(animation.IsFinished());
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
    waiting->PassTime(0.2f);
    EXPECT_EQ(part->GetState(), AnimationPart::Waiting);
    delete waiting;  // LeakSanitizer: the part's node goes with it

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
    const Case cases[] = {
        {{}, AnimationFactory::Fireball},
        {{AttackType::Physical}, AnimationFactory::Sword},
        {{AttackType::Fire, AttackType::Water}, AnimationFactory::Fireball},
        {{AttackType::Water, AttackType::Wind}, AnimationFactory::Water},
        {{AttackType::Stone}, AnimationFactory::Stone},
        {{AttackType::Wind}, AnimationFactory::Wind},
    };
    std::set<BattleEnums::EffectType> effects{BattleEnums::EffectHeal};
    for (const Case& c : cases) {
        std::set<AttackType> types = c.types;
        EXPECT_EQ(AnimationFactory::GetAnimationTypeFor(&types, &effects), c.expected);
    }
    EXPECT_EQ(AnimationFactory::GetAnimationTypeFor(nullptr, nullptr), AnimationFactory::Fireball);
}

TEST_F(BattleTest, CombatantsWithoutNodesGetNoAnimation) {
    Entity loner;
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
    EntityBarsNode bars(2, party());
    bars.Tick(0.f);
    EXPECT_EQ(bars.GetEntity(), nullptr) << "no third active hero";
    PartyMember* c = AddHero("C", 120, 1);
    bars.Tick(0.f);
    EXPECT_EQ(bars.GetEntity(), c);

    EntityBarsNode single(a);
    a->SetHp(30);
    EXPECT_FLOAT_EQ(single.GetHpFillLength(), 24.5f);
    EXPECT_EQ(single.GetHpText(), "30 / 120");
    EXPECT_FLOAT_EQ(single.GetMpBarOffset(), 22.f);
    a->SetMp(5);
    EXPECT_FLOAT_EQ(single.GetMpFillLength(), 49.f);
    EXPECT_EQ(single.GetMpText(), "5 / 10");
    a->SetHp(0);
    EXPECT_FLOAT_EQ(single.GetHpFillLength(), 0.f);
    Entity noMaximum;
    EntityBarsNode empty(&noMaximum);
    EXPECT_FLOAT_EQ(empty.GetHpFillLength(), 0.f) << "a maximum of 0 gives an empty bar";
}

TEST_F(BattleTest, TheBattleBarsShowTheHeroesAndFollowAHit) {
    PartyMember* a = AddHero("A", 100, 1);
    a->SetTurnTimer(1.f);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E", 50, 100, 0, 25)});
    battle->GetEnemies()->front()->SetTurnTimer(0.f);
    a->SetTurnTimer(1.f);
    const auto& bars = battle->GetMemberStats()->GetChildren();
    ASSERT_EQ(bars.size(), 3u);
    const sf::Vector2f expected[] = {{10.f, 371.f}, {220.f, 371.f}, {430.f, 371.f}};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(bars[i]->getGlobalTransform().transformPoint(0.f, 0.f), expected[i]) << "64 px above the usual row";
    Tick(2);  // chosen, then hits for 25 / sqrt(1)
    auto* first = dynamic_cast<EntityBarsNode*>(bars[0]);
    ASSERT_NE(first, nullptr);
    Tick();
    EXPECT_EQ(first->GetEntity(), a);
    EXPECT_EQ(a->GetHp(), 75);
    EXPECT_FLOAT_EQ(first->GetHpFillLength(), 98.f * 0.75f);
    EXPECT_EQ(dynamic_cast<EntityBarsNode*>(bars[1])->GetEntity(), nullptr);
}

// ---------------------------------------------------------------- the stack

TEST_F(BattleTest, StartBattleTakesTheEnemiesInGroupOrder) {
    AddHero("A", 50, 1);
    // StartBattle makes a scene with graphics; only the bookkeeping is asked
    // here, through a battle without graphics made the same way.
    std::vector<Entity*> group{MakeEnemy("E1", 5, 1), MakeEnemy("E2", 5, 1)};
    auto* battle = new SceneManagerBattle(false);
    for (Entity* enemy : group) battle->AddEnemy(enemy);
    m_controller->LoadSceneManager(battle);
    ASSERT_EQ(battle->GetEnemies()->size(), 2u);
    EXPECT_EQ((*battle->GetEnemies())[0]->GetName(), "E1");
    ASSERT_EQ(battle->GetEnemyMarkers().size(), 2u);
    EXPECT_EQ(battle->GetEnemyMarkers()[0]->GetText(), "E1");
    EXPECT_EQ(battle->GetEnemyMarkers()[1]->GetText(), "E2");
    EXPECT_EQ(battle->GetHeroMarkers()[0]->GetText(), "H1");
    EXPECT_EQ(battle->GetType(), SceneManager::Battle);
}

TEST_F(BattleTest, MarkersGlideExceptTheLastActorsWhichJumps) {
    PartyMember* a = AddHero("A", 50, 2);
    SceneManagerBattle battle(false);
    battle.AddEnemy(MakeEnemy("E", 50, 1));
    a->SetTurnTimer(0.f);
    battle.GetEnemies()->front()->SetTurnTimer(0.0625f);
    TextNode* heroMarker = battle.GetHeroMarkers()[0];
    TextNode* enemyMarker = battle.GetEnemyMarkers()[0];
    auto y = [](TextNode* marker) { return marker->getTransform().transformPoint(0.f, 0.f).y; };

    battle.CalculateNext();  // A at once
    ASSERT_EQ(battle.GetActor(), a);
    EXPECT_EQ(y(enemyMarker), 0.f) << "glides, from the next tick on";
    enemyMarker->Tick(0.05f);
    EXPECT_FLOAT_EQ(y(enemyMarker), 0.5f * (294.f - 2940.f * 0.0625f));
    enemyMarker->Tick(0.05f);
    EXPECT_FLOAT_EQ(y(enemyMarker), 294.f - 2940.f * 0.0625f);
    heroMarker->Tick(0.1f);
    EXPECT_FLOAT_EQ(y(heroMarker), 294.f) << "time 0: on the bar's bottom line";

    battle.TurnIsFinished();  // A's timer 1
    battle.CalculateNext();   // E, 1/16 s later
    ASSERT_EQ(battle.GetActor(), battle.GetEnemies()->front());
    // A's turn ended last: his marker jumps to his time of 0.4375 at once.
    EXPECT_FLOAT_EQ(y(heroMarker), 294.f - 2940.f * 0.4375f);
    EXPECT_FLOAT_EQ(y(enemyMarker), 294.f - 2940.f * 0.0625f) << "the others glide";
    enemyMarker->Tick(0.1f);
    EXPECT_FLOAT_EQ(y(enemyMarker), 294.f);
}

// ------------------------------------------------------------ many battles

TEST_F(BattleTest, HundredsOfBattlesInARowLeaveNothingBehind) {
    AddHero("A", 100000, 10);
    AddHero("B", 100000, 10);
    for (int round = 0; round < 300; ++round) {
        SceneManagerBattle* battle =
            PushBattle({MakeEnemy("E1", 1, 1, 0, 1), MakeEnemy("E2", 1, 2, 0, 1), MakeEnemy("E3", 1, 3, 0, 1)});
        for (int frame = 0; frame < 200 && BattleOnStack(battle); ++frame) {
            Entity* actor = battle->GetActor();
            if (actor && actor->GetControllType() == 1 && !battle->IsTurnFinished())
                Press(K::Accept);  // attack, then accept the first living enemy
            else
                Tick();
        }
        ASSERT_FALSE(BattleOnStack(battle)) << "round " << round;
        for (const auto& hero : *party()->GetAllPartyMembers())
            EXPECT_EQ(hero->GetNode(), nullptr) << "no hero keeps a node after the battle";
    }
}

}  // namespace
