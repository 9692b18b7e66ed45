// The status screen under the test run's X server: the browse orders out of
// battle and in battle (and when the live lists shrink under it), "???" for an
// enemy not yet analysed, the skill and passive lists with their keys, the
// skill order kept for the battle menu, worn pieces left out, and the screen
// opened from the battle menu and by an analysis in the turn that ends the
// battle, with pictures in build*/screenshots/.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/Configuration.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "presentation/EntityBarsNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerStatus.h"
#include "tests/PartyFakes.h"
#include "tests/ScreenFixture.h"

namespace {

namespace fs = std::filesystem;
using K = Configuration::Keys;
using A = BattleEnums::Attribute;

// A skill with a name, a cost, a target kind and what it does when used.
class NamedSkill : public Skill {
public:
    // Keeps the name, cost, target kind and optional callback; when no callback is given, using
    // the skill does nothing, which is all most tests need from a skill that only has to be
    // listed.
    NamedSkill(std::string name, int mana, BattleEnums::Target target, std::function<void(Entity*)> use = nullptr)
        : m_name(std::move(name)), m_mana(mana), m_target(target), m_use(std::move(use)) {}
    std::string GetName() override { return m_name; }
    // The description is the name plus " desc", so a test can tell whose text is showing: Fire
    // gives "Fire desc".
    std::string GetLocalizedDescription() override { return m_name + " desc"; }
    // The cost is what the status screen shows as the skill's value in its list: Bite, built with
    // 3, shows "3".
    int GetManaUse() override { return m_mana; }
    BattleEnums::Target GetDefaultTarget() override { return m_target; }
    // The target kind and target entity are ignored; only the user reaches the callback, which the
    // Scan skill of the battle test uses to analyse and kill both enemies.
    void Use(Entity* user, BattleEnums::Target, Entity*) override {
        if (m_use) m_use(user);
    }

private:
    std::string m_name;
    int m_mana;
    BattleEnums::Target m_target;
    // Empty when the constructor got nullptr, which is why Use checks it before calling.
    std::function<void(Entity*)> m_use;
};

// Adds two helpers to the screen fixture: one builds an enemy, the other puts a status screen on
// the controller so it receives the keys that Press sends.
class StatusTest : public test::ScreenFixture {
protected:
    // Team 1 and the bat picture; the default hp of 20 and the 10 after it are what an analysed
    // enemy later shows as "20" for MaxHp and "10" for MaxMp.
    Entity* MakeEnemy(const std::string& name, int hp = 20) {
        auto* enemy = new Entity(3);
        enemy->SetName(name);
        enemy->SetTeamId(1);
        enemy->SetBattleSprite(TextureList::Bat);
        enemy->InitAllAttributes(hp, 10, 3, 3, 2, 2, 1);
        return enemy;
    }
    // A null battle means the out-of-battle screen; the returned pointer stays for inspection
    // while the controller runs it, and tests close it with CloseActiveSceneManger before opening
    // the next.
    SceneManagerStatus* Open(SceneManagerBattle* battle, Entity* combatant) {
        auto* status = new SceneManagerStatus(battle, combatant);
        m_controller->LoadSceneManager(status);
        return status;
    }
};

// Out of battle the screen browses every party member, reserve included, and stops at both ends;
// in battle it browses active heroes then enemies and wraps round.
TEST_F(StatusTest, BrowsingStopsAtTheEndsOutOfBattleAndWrapsInBattle) {
    AddHero("Ann");
    AddHero("Bob");
    AddHero("Cid");
    AddHero("Dee");  // a reserve: only the game menu's screen shows it
    struct Step {
        int start;
        K key;
        int expected;
    };
    // Each step opens on a place, presses once and expects a place: 0 up stays 0 and 3 down stays
    // 3, since the ends hold; 2 down reaches the reserve Dee at 3.
    const Step outside[] = {{0, K::MoveUp, 0}, {0, K::MoveDown, 1}, {2, K::MoveDown, 3}, {3, K::MoveDown, 3},
                            {3, K::MoveUp, 2}};
    for (const Step& step : outside) {
        // The start is taken from all members, not only the active ones, since the reserve must be
        // reachable here.
        Entity* start = (*party()->GetAllPartyMembers())[static_cast<std::size_t>(step.start)].get();
        SceneManagerStatus* status = Open(nullptr, start);
        ASSERT_EQ(status->GetIndex(), step.start);
        Press(step.key);
        EXPECT_EQ(status->GetIndex(), step.expected) << step.start << " " << step.key;
        EXPECT_EQ(status->GetShown(), (*party()->GetAllPartyMembers())[static_cast<std::size_t>(step.expected)].get());
        // Closed every time so the next step opens a fresh screen on its own start.
        m_controller->CloseActiveSceneManger();
    }

    // Two active heroes and three enemies.
    party()->GetActivePartyMembers()->resize(2);
    // With two active heroes and three enemies the in-battle order below has five places.
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E1"), MakeEnemy("E2"), MakeEnemy("E3")});
    const std::vector<Entity*> order = {(*party()->GetActivePartyMembers())[0].get(),
                                        (*party()->GetActivePartyMembers())[1].get(), (*battle->GetEnemies())[0],
                                        (*battle->GetEnemies())[1], (*battle->GetEnemies())[2]};
    // 4 down wraps to 0 and 0 up wraps to 4; 1 down and 2 up cross between the last hero and the
    // first enemy.
    const Step inside[] = {{1, K::MoveDown, 2}, {4, K::MoveDown, 0}, {0, K::MoveUp, 4}, {2, K::MoveUp, 1},
                           {3, K::MoveDown, 4}};
    for (const Step& step : inside) {
        SceneManagerStatus* status = Open(battle, order[static_cast<std::size_t>(step.start)]);
        ASSERT_EQ(status->GetIndex(), step.start);
        Press(step.key);
        EXPECT_EQ(status->GetIndex(), step.expected) << step.start << " " << step.key;
        EXPECT_EQ(status->GetShown(), order[static_cast<std::size_t>(step.expected)]);
        // Only the first two places, the active heroes, count as heroes.
        EXPECT_EQ(status->IsShowingHero(), step.expected < 2);
        m_controller->CloseActiveSceneManger();
    }

    // Opened on no one, or on someone in neither list: the first hero.
    auto stranger = std::make_unique<Entity>();
    // Both a null combatant and one in neither list fall back to place 0, the first hero.
    for (Entity* combatant : {static_cast<Entity*>(nullptr), stranger.get()}) {
        SceneManagerStatus* status = Open(battle, combatant);
        EXPECT_EQ(status->GetIndex(), 0);
        EXPECT_EQ(status->GetShown(), order[0]);
        m_controller->CloseActiveSceneManger();
    }
}

// The screen holds a place number that can outlive a change to the lists it indexes.
TEST_F(StatusTest, TheIndexNeverRunsPastListsThatShrankUnderIt) {
    AddHero("Ann");
    PartyMember* bob = AddHero("Bob");
    AddHero("Cid");
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E1"), MakeEnemy("E2")});
    SceneManagerStatus* status = Open(battle, (*battle->GetEnemies())[1]);
    // Place 4 is three heroes plus the second enemy: 3 + 1.
    ASSERT_EQ(status->GetIndex(), 4);
    // Bob dies and leaves the active group, as the battle's end check does.
    bob->SetHp(0);
    // With Bob at 0 hp the update leaves two active heroes, so the lists hold four places and the
    // held place 4 is past the end.
    party()->UpdateActiveParty();
    ASSERT_EQ(party()->GetActivePartyMembers()->size(), 2u);
    // Down from the out-of-range place wraps to 0 rather than reading place 5.
    Press(K::MoveDown);
    EXPECT_EQ(status->GetIndex(), 0) << "from the last place, wrapped";
    EXPECT_EQ(status->GetShown()->GetName(), "Ann");
    Press(K::MoveUp);
    // Up from 0 wraps to the last place, 3: two heroes then the second enemy.
    EXPECT_EQ(status->GetIndex(), 3);
    EXPECT_EQ(status->GetShown(), (*battle->GetEnemies())[1]);
}

TEST_F(StatusTest, AnEnemyNotYetAnalysedShowsOnlyItsNameAndPicture) {
    AddHero("Ann");
    Entity* bat = MakeEnemy("Bat");
    bat->AddSkill(new NamedSkill("Bite", 3, BattleEnums::TargetEnemy));
    SceneManagerBattle* battle = PushBattle({bat});
    SceneManagerStatus* status = Open(battle, bat);
    EXPECT_EQ(status->GetNameText()->GetText(), "Bat");
    EXPECT_EQ(status->GetPicture()->GetSprite().getTexture(), bat->GetBattleSprite()->getTexture());
    // No entity is given to the bars, so no values leak through them before analysis.
    EXPECT_EQ(status->GetBars()->GetEntity(), nullptr);
    for (int a = 0; a < BattleEnums::AttributeCount; ++a)
        EXPECT_EQ(status->GetAttributeText(0, static_cast<A>(a))->GetText(), "???") << a;
    // The Bite skill added above stays hidden until the bat is analysed.
    EXPECT_EQ(status->GetSkillsMenu()->GetNrOptions(), 0);
    EXPECT_EQ(status->GetLevelText()->GetText(), "");
    Shoot("status-enemy-unknown");

    // Analysed after the screen showed it; browsing to Ann and back has the screen show the bat
    // anew with its values.
    bat->Analyze();
    Press(K::MoveUp);    // to Ann
    Press(K::MoveDown);  // back to the bat
    EXPECT_EQ(status->GetBars()->GetEntity(), bat);
    EXPECT_EQ(status->GetAttributeText(0, A::MaxHp)->GetText(), "20");
    EXPECT_EQ(status->GetAttributeText(0, A::MaxMp)->GetText(), "10");
    ASSERT_EQ(status->GetSkillsMenu()->GetNrOptions(), 1);
    EXPECT_EQ(status->GetSkillsMenu()->GetOption(0)->GetName(), "Bite");
    EXPECT_EQ(status->GetSkillsMenu()->GetOption(0)->GetValue(), "3");
    Shoot("status-enemy-analysed");
}

TEST_F(StatusTest, AHeroShowsLevelClassExperienceSkillsAndPassivesButNoWornPiece) {
    PartyMember* ann = AddHero("Ann");
    ann->AddSkill(new NamedSkill("Fire", 4, BattleEnums::TargetEnemy));
    // A passive skill belongs in the passives list, not among the usable skills, as the counts
    // below expect.
    ann->AddSkill(new test::FakePassiveSkill());
    ann->AddSkill(new NamedSkill("Heal", 2, BattleEnums::TargetFriend));
    auto piece = std::make_shared<test::FakeEquipment>();
    // The piece adds 3 speed, and the shown speed of 8 includes it.
    piece->m_buffs[A::Speed] = 3;
    party()->AddItem(std::static_pointer_cast<Item>(piece));
    // Worn and also held in the party's items, yet it must not turn up among the passives.
    ann->SetEquipment(Equipment::Position0, piece);
    // Five experience points give the bar a fill above zero.
    ann->AddExp(5);

    // Out of battle and on no one: the screen opens on the first hero, Ann.
    SceneManagerStatus* status = Open(nullptr, nullptr);
    Localization* texts = Localization::GetInstance();
    EXPECT_EQ(status->GetNameText()->GetText(), "Ann");
    EXPECT_EQ(status->GetLevelText()->GetText(), texts->GetLocalization("menu.status.level") + "1");
    EXPECT_EQ(status->GetClassText()->GetText(), texts->GetLocalization("character_class.unknown"));
    // The fill is 98 pixels times the experience share, so 98 is a full bar.
    EXPECT_FLOAT_EQ(status->GetExpFill()->getSize().x, 98.f * ann->GetExpPercent());
    EXPECT_GT(status->GetExpFill()->getSize().x, 0.f);
    EXPECT_EQ(status->GetAttributeText(0, A::Speed)->GetText(), "8") << "the worn piece counts in the values";
    EXPECT_EQ(status->GetBars()->GetEntity(), ann);

    MenuNode* skills = status->GetSkillsMenu();
    ASSERT_EQ(skills->GetNrOptions(), 2) << "the passive skill is no usable skill";
    EXPECT_EQ(skills->GetOption(0)->GetName(), "Fire");
    // Option 1 is Heal, whose cost of 2 shows as its value; the passive between Fire and Heal
    // takes no place here.
    EXPECT_EQ(skills->GetOption(1)->GetValue(), "2");
    MenuNode* passives = status->GetPassivesMenu();
    ASSERT_EQ(passives->GetNrOptions(), 1) << "the worn piece is not listed";
    EXPECT_EQ(passives->GetOption(0)->GetName(), "fake passive");

    // Accept enters the skills (first skill's description), right moves to
    // the passives, cancel there gives the keys back to the skills, cancel
    // leaves the skills, and only then cancel closes the screen.
    Press(K::Accept);
    EXPECT_TRUE(status->AreSkillsSelected());
    EXPECT_EQ(status->GetDescriptionText()->GetText(), "Fire desc");
    Shoot("status-hero");
    // The description follows the selection from Fire to Heal.
    Press(K::MoveDown);
    EXPECT_EQ(status->GetDescriptionText()->GetText(), "Heal desc");
    // The passives list takes the keys and shows its own entry's text.
    Press(K::MoveRight);
    EXPECT_TRUE(status->ArePassivesSelected());
    EXPECT_FALSE(status->AreSkillsSelected());
    EXPECT_EQ(status->GetDescriptionText()->GetText(), "fake passive");
    Press(K::Cancel);
    EXPECT_FALSE(status->ArePassivesSelected());
    EXPECT_TRUE(status->AreSkillsSelected());
    // Cancel in the passives only hands the keys back; the list stays on screen.
    EXPECT_TRUE(passives->IsVisible());
    Press(K::MoveLeft);  // closes the list like cancel
    EXPECT_FALSE(status->AreSkillsSelected());
    EXPECT_TRUE(skills->IsVisible());
    EXPECT_EQ(status->GetDescriptionText()->GetText(), "");
    // Leaving the lists does not close the screen; only the next cancel does.
    EXPECT_TRUE(OnStack(status));
    Press(K::Cancel);
    EXPECT_FALSE(OnStack(status));
}

// Accept selects the skills list when it has entries, else the passives list, else neither.
TEST_F(StatusTest, AcceptGoesToWhatListHasEntries) {
    struct Case {
        bool skill;
        bool passive;
        bool skillsAfter;
        bool passivesAfter;
    };
    // Traced: passive only selects the passives; none selects neither; a skill only selects the
    // skills.
    const Case cases[] = {{false, true, false, true}, {false, false, false, false}, {true, false, true, false}};
    for (const Case& c : cases) {
        // A fresh party per case, so each case's Ann is the only hero and carries only that case's
        // skills.
        m_controller->setParty(Party());
        PartyMember* hero = AddHero("Ann");
        if (c.skill) hero->AddSkill(new NamedSkill("Fire", 4, BattleEnums::TargetEnemy));
        if (c.passive) hero->AddSkill(new test::FakePassiveSkill());
        SceneManagerStatus* status = Open(nullptr, nullptr);
        Press(K::Accept);
        EXPECT_EQ(status->AreSkillsSelected(), c.skillsAfter) << c.skill << c.passive;
        EXPECT_EQ(status->ArePassivesSelected(), c.passivesAfter) << c.skill << c.passive;
        Press(K::Accept);  // a second accept never selects a list without entries
        EXPECT_EQ(status->ArePassivesSelected(), c.passivesAfter);
        // Neither accept closes the screen, even with both lists empty.
        EXPECT_TRUE(OnStack(status));
        m_controller->CloseActiveSceneManger();
    }
}

TEST_F(StatusTest, ReorderedSkillsKeepTheirOrderForTheBattleMenu) {
    PartyMember* ann = AddHero("Ann", 50);
    auto* fire = new NamedSkill("Fire", 1, BattleEnums::TargetEnemy);
    auto* passive = new test::FakePassiveSkill();
    auto* heal = new NamedSkill("Heal", 1, BattleEnums::TargetFriend);
    auto* bolt = new NamedSkill("Bolt", 1, BattleEnums::TargetEnemy);
    ann->AddSkill(fire);
    ann->AddSkill(passive);
    ann->AddSkill(heal);
    ann->AddSkill(bolt);
    // The skills list shows Fire, Heal and Bolt; the passive is left out of it.
    Open(nullptr, nullptr);
    Press(K::Accept);
    Press(K::Action);  // pick up Fire
    Press(K::MoveDown);
    Press(K::MoveDown);
    // Two downs carry Fire past Heal and Bolt before it is put down.
    Press(K::Action);  // put it after Bolt
    const Entity::SkillList& list = *ann->GetSkillList();
    ASSERT_EQ(list.size(), 4u);
    // The entity's own list is checked in full, passive included: the usable skills now run Heal,
    // Bolt, Fire.
    EXPECT_EQ(list[0].get(), static_cast<Skill*>(passive)) << "the passive skill keeps its place";
    EXPECT_EQ(list[1].get(), heal);
    EXPECT_EQ(list[2].get(), bolt);
    EXPECT_EQ(list[3].get(), fire);
    m_controller->CloseActiveSceneManger();

    SceneManagerBattle* battle = PushBattle({MakeEnemy("E1")});
    // Up to ten frames are run until the battle hands Ann her turn.
    for (int i = 0; i < 10 && battle->GetActor() != ann; ++i) m_keys.Frames();
    ASSERT_EQ(battle->GetActor(), ann);
    Press(K::MoveDown);
    Press(K::Accept);  // the skill list
    ASSERT_EQ(battle->GetMenu()->GetChildren().size(), 1u);
    auto* listMenu = dynamic_cast<MenuNode*>(battle->GetMenu()->GetChildren().front());
    ASSERT_NE(listMenu, nullptr);
    // Three usable skills, in the order set on the status screen: Heal first, Fire last.
    ASSERT_EQ(listMenu->GetNrOptions(), 3);
    EXPECT_EQ(listMenu->GetOption(0)->GetName(), "Heal");
    EXPECT_EQ(listMenu->GetOption(2)->GetName(), "Fire");

    // An enemy's skills are never reordered.
    Entity* enemy = (*battle->GetEnemies())[0];
    // Analysed first so that the enemy's skills are listed and can be selected at all.
    enemy->Analyze();
    enemy->AddSkill(new NamedSkill("Bite", 1, BattleEnums::TargetEnemy));
    enemy->AddSkill(new NamedSkill("Claw", 1, BattleEnums::TargetEnemy));
    SceneManagerStatus* enemyStatus = Open(battle, enemy);
    Press(K::Accept);
    Press(K::Action);
    Press(K::MoveDown);
    Press(K::Action);
    EXPECT_EQ((*enemy->GetSkillList())[0]->GetName(), "Bite");
    // The same keys that started a move for Ann never put an enemy's list into sort mode.
    EXPECT_FALSE(enemyStatus->GetSkillsMenu()->IsSortMode());
}

TEST_F(StatusTest, TheBattleMenuOpensItAndAnAnalysisThatEndsTheBattleLeavesItSafe) {
    PartyMember* ann = AddHero("Ann", 50);
    AddHero("Bob", 1);
    Entity* bat = MakeEnemy("Bat");
    Entity* eye = MakeEnemy("Eye");
    // Declared before the skill so the callback, which captures it by reference, sees the battle
    // assigned below.
    SceneManagerBattle* battle = nullptr;
    // Analyses both enemies (the status screen of the first on top) and
    // kills them: the turn and the battle end in the same tick.
    ann->AddSkill(new NamedSkill("Scan", 0, BattleEnums::TargetNone, [&](Entity*) {
        bat->Analyze();
        eye->Analyze();
        // The skill itself pushes the bat's status screen in the turn that also kills both
        // enemies.
        battle->ShowStatusOf(bat);
        bat->SetHp(0);
        eye->SetHp(0);
    }));
    battle = PushBattle({bat, eye});
    for (int i = 0; i < 10 && battle->GetActor() != ann; ++i) m_keys.Frames();
    ASSERT_EQ(battle->GetActor(), ann);

    // The battle menu's status entry: the active heroes, then the enemies.
    for (int i = 0; i < 3; ++i) Press(K::MoveDown);
    Press(K::Accept);
    auto* fromMenu = dynamic_cast<SceneManagerStatus*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(fromMenu, nullptr);
    EXPECT_EQ(fromMenu->GetShown(), ann);
    Press(K::MoveUp);
    EXPECT_EQ(fromMenu->GetShown(), eye);
    EXPECT_EQ(fromMenu->GetAttributeText(0, A::MaxHp)->GetText(), "???");
    Shoot("status-battle");
    Press(K::Cancel);
    EXPECT_EQ(m_controller->GetActiveSceneManager(), battle);
    // Closing the screen returns to the battle with the hero's menu still showing.
    EXPECT_TRUE(battle->GetMenu()->IsVisible()) << "the hero's turn goes on";

    // Back to the top entry, then one down to the skills entry.
    for (int i = 0; i < 3; ++i) Press(K::MoveUp);
    Press(K::MoveDown);
    Press(K::Accept);  // the skill list
    Press(K::Accept);  // Scan
    auto* analysed = dynamic_cast<SceneManagerStatus*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(analysed, nullptr) << "the analysis pushed the status screen";
    EXPECT_EQ(analysed->GetShown(), bat);
    EXPECT_EQ(analysed->GetAttributeText(0, A::MaxHp)->GetText(), "20");
    // The battle is finished yet stays under the screen the analysis pushed.
    EXPECT_TRUE(battle->IsFinished());
    EXPECT_TRUE(OnStack(battle)) << "the battle waits below its screen";
    // Browsing through everything of the finished battle is safe.
    for (int i = 0; i < 6; ++i) Press(K::MoveDown);
    Shoot("status-analysed");
    Press(K::Cancel);
    // Two frames pass before the battle's removal is checked.
    m_keys.Frames(2);
    EXPECT_FALSE(OnStack(battle)) << "the finished battle goes once its screen closed";
    EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Other) << "the map below";
}

TEST_F(StatusTest, WhileASkillIsBeingMovedNoKeyReachesThePassivesOrTheNextHero) {
    PartyMember* ann = AddHero("Ann");
    PartyMember* bob = AddHero("Bob");
    auto* fire = new NamedSkill("Fire", 1, BattleEnums::TargetEnemy);
    auto* heal = new NamedSkill("Heal", 1, BattleEnums::TargetFriend);
    ann->AddSkill(fire);
    ann->AddSkill(heal);
    ann->AddSkill(new test::FakePassiveSkill());
    bob->AddSkill(new NamedSkill("Bolt", 1, BattleEnums::TargetEnemy));
    // Both heroes active, so there is a next hero that a stray key could browse to.
    party()->GetActivePartyMembers()->resize(2);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E1")});
    SceneManagerStatus* status = Open(battle, ann);

    Press(K::Accept);
    Press(K::Action);  // Fire picked up
    // Right, left and down would each switch list or hero otherwise; while Fire is held each only
    // moves it.
    for (K key : {K::MoveRight, K::MoveLeft, K::MoveDown}) {
        Press(key);
        EXPECT_TRUE(status->AreSkillsSelected()) << key << ": the skills keep the keys until the move ends";
        EXPECT_FALSE(status->ArePassivesSelected()) << key;
        EXPECT_EQ(status->GetShown(), ann) << key;
        EXPECT_TRUE(status->GetSkillsMenu()->IsSortMode()) << key;
    }
    // Accept ends the move one place down, so Fire now sits after Heal in Ann's own list.
    Press(K::Accept);  // put down below Heal
    EXPECT_EQ((*ann->GetSkillList())[0].get(), heal);
    EXPECT_EQ((*ann->GetSkillList())[1].get(), fire);
    EXPECT_FALSE(status->GetSkillsMenu()->IsSortMode());
}

TEST_F(StatusTest, AnotherCombatantNeverShowsTheDescriptionOfTheOneBefore) {
    PartyMember* ann = AddHero("Ann");
    AddHero("Bob")->AddSkill(new NamedSkill("Bolt", 1, BattleEnums::TargetEnemy));
    ann->AddSkill(new NamedSkill("Fire", 1, BattleEnums::TargetEnemy));
    SceneManagerBattle* battle = PushBattle({MakeEnemy("E1")});
    // Browsing by the screen's own calls while Ann's skill list holds the
    // keys and shows its text.
    for (bool down : {true, false}) {
        SceneManagerStatus* status = Open(battle, ann);
        Press(K::Accept);
        ASSERT_EQ(status->GetDescriptionText()->GetText(), "Fire desc");
        // The screen's own browse calls are used directly, not a key, while Ann's skill list holds
        // the keys.
        if (down)
            status->MoveDown();
        else
            status->MoveUp();
        EXPECT_NE(status->GetShown(), ann);
        // Browsing to another combatant clears the old description and hands the keys back to
        // browsing.
        EXPECT_EQ(status->GetDescriptionText()->GetText(), "") << down;
        EXPECT_FALSE(status->AreSkillsSelected()) << "the keys are back with the browsing";
        // The opposite key comes back to Ann.
        Press(down ? K::MoveUp : K::MoveDown);
        EXPECT_EQ(status->GetShown(), ann);
        m_controller->CloseActiveSceneManger();
    }
}

// The experience bar at (60, 170) with the picture's groove around it and
// its "EXP" tag to the right.
const sf::IntRect kExpArea(56, 166, 134, 22);
// The tag's colour, counted pixel by pixel in the area.
const sf::Color kExpTag(160, 122, 18);
// The grey of the bar's empty part, also counted in the area.
const sf::Color kExpFrame(128, 128, 128);

TEST_F(StatusTest, OnlyAHeroShowsTheExperienceBarAndItsTag) {
    PartyMember* ann = AddHero("Ann");
    ann->AddExp(5);
    Entity* bat = MakeEnemy("Bat");
    Entity* eye = MakeEnemy("Eye");
    // One enemy analysed and one not, so both kinds of enemy are checked for the missing bar.
    eye->Analyze();
    SceneManagerBattle* battle = PushBattle({bat, eye});
    // Opened on no one in battle, the screen starts on the first hero, Ann.
    SceneManagerStatus* status = Open(battle, nullptr);
    struct Shown {
        const char* what;
        Entity* combatant;
        bool experience;
    };
    const Shown shown[] = {{"hero", ann, true}, {"enemy", bat, false}, {"analysed-enemy", eye, false}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(status->GetShown(), s.combatant);
        EXPECT_EQ(status->IsExperienceShown(), s.experience);
        // A tick draws the screen before the picture is taken.
        Tick();
        const sf::Image screen = Screenshot(std::string("status-experience-") + s.what);
        const int tag = test::PixelsOfColour(screen, kExpArea, kExpTag);
        const int frame = test::PixelsOfColour(screen, kExpArea, kExpFrame);
        if (s.experience) {
            // A hero's area needs more than 20 tag pixels and more than 100 grey ones.
            EXPECT_GT(tag, 20) << "the tag";
            EXPECT_GT(frame, 100) << "the bar's empty part";
        } else {
            EXPECT_EQ(tag, 0) << "no tag";
            EXPECT_EQ(frame, 0) << "no bar";
            // Parchment like the blank picture above it, with no groove.
            sf::Image above;
            above.create(static_cast<unsigned>(kExpArea.width), static_cast<unsigned>(kExpArea.height));
            // The strip of the same size 32 pixels higher is taken from the same picture as the
            // reference.
            above.copy(screen, 0, 0, sf::IntRect(kExpArea.left, kExpArea.top - 32, kExpArea.width, kExpArea.height));
            sf::Image here;
            here.create(static_cast<unsigned>(kExpArea.width), static_cast<unsigned>(kExpArea.height));
            here.copy(screen, 0, 0, kExpArea);
            // The area must match that strip pixel for pixel.
            EXPECT_EQ(test::Differences(here, above, sf::IntRect(0, 0, kExpArea.width, kExpArea.height)), 0);
        }
        // Down moves on to the next combatant; after the last enemy it wraps to Ann.
        Press(K::MoveDown);
    }
    EXPECT_EQ(status->GetShown(), ann) << "round to the hero again";
    EXPECT_TRUE(status->IsExperienceShown());
}

}  // namespace
