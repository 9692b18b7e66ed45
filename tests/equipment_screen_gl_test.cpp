// The equipment screen under the test run's X server: trying pieces on as the
// highlight moves (the first at once), keeping or putting back with hit points
// and mana as they were, a piece never on two heroes, the comparison colours,
// the skill panel with what the hero has learned and its progress, an empty
// list, reordering the party's pieces, long names and wearers' marks inside
// the list, and the screen opened from the battle menu; with pictures in
// build*/screenshots/.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/Configuration.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Equipment.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerEquipment.h"
#include "tests/ScreenFixture.h"

namespace {

namespace fs = std::filesystem;
using K = Configuration::Keys;
using A = BattleEnums::Attribute;
using Piece = std::shared_ptr<Equipment>;

class TaughtSkill : public Skill {
public:
    explicit TaughtSkill(std::string name) : m_name(std::move(name)) {}
    std::string GetName() override { return m_name; }
    std::string GetLocalizedDescription() override { return m_name + " desc"; }
    int GetManaUse() override { return 3; }
    BattleEnums::Target GetDefaultTarget() override { return BattleEnums::TargetEnemy; }
    void Use(Entity*, BattleEnums::Target, Entity*) override {}

private:
    std::string m_name;
};

class EquipmentScreenTest : public test::ScreenFixture {
protected:
    // A piece with buffs and three skills to learn at levels 2, 3 and 4.
    Piece AddPiece(int id, std::vector<std::pair<A, int>> buffs) {
        auto piece = std::make_shared<Equipment>(id, Equipment::Position0);
        for (const auto& [attribute, value] : buffs) piece->SetAttributeBuff(attribute, value);
        for (int level = 2; level <= 4; ++level)
            piece->SetSkillToLearn(level, std::make_shared<TaughtSkill>("S" + std::to_string(id) + std::to_string(level)));
        party()->AddItem(std::static_pointer_cast<Item>(piece));
        return piece;
    }
    SceneManagerEquipment* Open() {
        auto* screen = new SceneManagerEquipment();
        m_controller->LoadSceneManager(screen);
        return screen;
    }
    int Wearers(const Piece& piece) {
        int count = 0;
        for (const auto& hero : *party()->GetAllPartyMembers())
            if (hero->GetEquipment(Equipment::Position0) == piece) ++count;
        return count;
    }
};

TEST_F(EquipmentScreenTest, TryingOnAndPuttingBackLeavesHitPointsAndManaAsTheyWere) {
    PartyMember* ann = AddHero("Ann");
    Piece ring = AddPiece(1, {{A::MaxHp, 10}});
    Piece cloak = AddPiece(2, {{A::MaxMp, -15}, {A::Speed, 4}});
    ann->SetHp(20);
    ann->SetMp(18);
    SceneManagerEquipment* screen = Open();
    ASSERT_EQ(screen->GetMembersMenu()->GetNrOptions(), 1);
    EXPECT_EQ(screen->GetMembersMenu()->GetOption(0)->GetName(), "Ann");
    EXPECT_EQ(screen->GetAttributeText(0, A::MaxHp)->GetText(), "30");

    Press(K::Accept);  // Ann: the first piece is on at once
    ASSERT_NE(screen->GetEquipmentMenu(), nullptr);
    EXPECT_EQ(screen->GetEquipmentMenu()->GetNrOptions(), 2);
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), ring);
    EXPECT_EQ(screen->GetAttributeText(0, A::MaxHp)->GetText(), "40");
    EXPECT_EQ(screen->GetAttributeText(0, A::MaxHp)->GetColor(), SceneManagerEquipment::BetterColor);
    Press(K::MoveDown);  // the cloak instead: mana above its new maximum is cut
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), cloak);
    EXPECT_FALSE(ring->IsEquipped());
    EXPECT_EQ(ann->GetMp(), 5);
    EXPECT_EQ(screen->GetAttributeText(0, A::MaxMp)->GetColor(), SceneManagerEquipment::WorseColor);
    EXPECT_EQ(screen->GetAttributeText(0, A::Speed)->GetColor(), SceneManagerEquipment::BetterColor);
    EXPECT_EQ(screen->GetAttributeText(0, A::MaxHp)->GetColor(), sf::Color::Black);
    EXPECT_EQ(screen->GetDescription()->GetText(), Localization::GetInstance()->GetLocalization(cloak->GetDescription()));
    Shoot("equipment-trying");

    Press(K::Cancel);  // back to what Ann wore when chosen: nothing
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), nullptr);
    EXPECT_EQ(ann->GetHp(), 20);
    EXPECT_EQ(ann->GetMp(), 18);
    for (int a = 0; a < BattleEnums::AttributeCount; ++a)
        EXPECT_EQ(screen->GetAttributeText(0, static_cast<A>(a))->GetColor(), sf::Color::Black) << a;
    EXPECT_EQ(screen->GetAttributeText(0, A::MaxMp)->GetText(), "20");
    EXPECT_TRUE(OnStack(screen)) << "cancel only closed the list";

    // Keeping the ring; the cloak tried on the way is not kept.
    Press(K::Accept);
    Press(K::MoveDown);
    Press(K::MoveUp);
    Press(K::Accept);
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), ring);
    EXPECT_EQ(ann->GetHp(), 26) << "the same share of the new maximum, fraction dropped";
    EXPECT_EQ(screen->GetAttributeText(0, A::MaxHp)->GetColor(), sf::Color::Black) << "kept: all black again";
    EXPECT_EQ(screen->GetChosenHero(), nullptr);
    Press(K::Cancel);
    EXPECT_FALSE(OnStack(screen));
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), ring);
}

TEST_F(EquipmentScreenTest, APieceIsNeverOnTwoHeroesAndTheFirstIsTriedOnUnlessWorn) {
    PartyMember* ann = AddHero("Ann");
    PartyMember* bob = AddHero("Bob");
    Piece ring = AddPiece(1, {{A::PhysicalAttack, 3}});
    Piece cloak = AddPiece(2, {{A::MagicDefense, 3}});
    bob->SetEquipment(Equipment::Position0, ring);
    ann->SetEquipment(Equipment::Position0, cloak);
    SceneManagerEquipment* screen = Open();

    Press(K::Accept);  // Ann: the ring is Bob's, so nothing is tried on yet
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), cloak);
    EXPECT_EQ(bob->GetEquipment(Equipment::Position0), ring);
    Press(K::MoveDown);
    Press(K::MoveUp);  // the ring highlighted: off Bob at once
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), ring);
    EXPECT_EQ(bob->GetEquipment(Equipment::Position0), nullptr);
    EXPECT_EQ(Wearers(ring), 1);
    EXPECT_EQ(screen->GetAttributeText(1, A::PhysicalAttack)->GetColor(), sf::Color::Black) << "only Ann is coloured";
    Press(K::Accept);  // kept: Bob's position stays empty, the cloak nobody's
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), ring);
    EXPECT_EQ(bob->GetEquipment(Equipment::Position0), nullptr);
    EXPECT_FALSE(cloak->IsEquipped());
    EXPECT_EQ(screen->GetAttributeText(1, A::PhysicalAttack)->GetText(), "5");

    Press(K::MoveDown);
    Press(K::Accept);  // Bob: the ring is Ann's; moving on tries the cloak
    Press(K::MoveDown);
    EXPECT_EQ(bob->GetEquipment(Equipment::Position0), cloak);
    Press(K::MoveUp);
    EXPECT_EQ(bob->GetEquipment(Equipment::Position0), ring);
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), nullptr);
    Press(K::Cancel);  // put back: Bob wore nothing; the ring goes back to Ann
    EXPECT_EQ(bob->GetEquipment(Equipment::Position0), nullptr);
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), ring);
    for (const Piece& piece : {ring, cloak}) EXPECT_LE(Wearers(piece), 1);
}

TEST_F(EquipmentScreenTest, TheSkillPanelShowsLearnedSkillsAndTheProgressToTheNext) {
    PartyMember* ann = AddHero("Ann");
    Piece ring = AddPiece(1, {});
    std::shared_ptr<PartyMember> shared = party()->GetSharedPointerOf(ann);
    struct Case {
        int level;
        int experience;
        float green;          // height of the learned rectangle
        bool progress;        // the red bar shows
        float progressY, progressWidth;
    };
    // Progress (experience - (L-1)^2 * 20) / (L^2 * 20).
    const Case cases[] = {{1, 10, 0.f, true, 0.f, 75.f},
                          {2, 50, 25.f, true, 25.f, 56.f},
                          {4, 300, 75.f, false, 0.f, 0.f},
                          {6, 900, 75.f, false, 0.f, 0.f}};
    for (const Case& c : cases) {
        ring->SetWearerRecord(shared, c.level, c.experience);
        SceneManagerEquipment* screen = Open();
        Press(K::Accept);
        MenuNodeItems<Skill*>* skills = screen->GetSkillsMenu();
        ASSERT_NE(skills, nullptr);
        ASSERT_EQ(skills->GetNrOptions(), 3);
        EXPECT_EQ(skills->GetOption(0)->GetName(), "S12");
        EXPECT_EQ(skills->GetOption(2)->GetValue(), "3");
        EXPECT_FALSE(skills->GetOption(0)->IsAvailable());
        EXPECT_EQ(screen->GetLearnedRect()->getSize(), sf::Vector2f(150.f, c.green)) << c.level;
        EXPECT_EQ(screen->GetProgressNode()->IsVisible(), c.progress) << c.level;
        if (c.progress) {
            EXPECT_EQ(screen->GetProgressNode()->getTransform().transformPoint(0.f, 0.f), sf::Vector2f(0.f, c.progressY));
            EXPECT_EQ(screen->GetProgressRect()->getSize(), sf::Vector2f(c.progressWidth, 25.f)) << c.level;
        }
        if (c.level == 2) Shoot("equipment-skills");
        // Right moves the keys to the skills, with the first one's text.
        Press(K::MoveRight);
        EXPECT_TRUE(screen->IsSkillPanelSelected());
        EXPECT_EQ(screen->GetDescription()->GetText(), "S12 desc");
        Press(K::MoveDown);
        EXPECT_EQ(screen->GetDescription()->GetText(), "S13 desc");
        Press(K::MoveLeft);
        EXPECT_FALSE(screen->IsSkillPanelSelected());
        EXPECT_TRUE(skills->IsVisible());
        Press(K::Cancel);
        Press(K::Cancel);
        EXPECT_FALSE(OnStack(screen));
    }
}

TEST_F(EquipmentScreenTest, AnEmptyListIsSafeForEveryKey) {
    PartyMember* ann = AddHero("Ann");
    SceneManagerEquipment* screen = Open();
    Press(K::Accept);
    ASSERT_NE(screen->GetEquipmentMenu(), nullptr);
    EXPECT_EQ(screen->GetEquipmentMenu()->GetNrOptions(), 0);
    EXPECT_EQ(screen->GetSkillPanel(), nullptr) << "no piece, no panel";
    for (K key : {K::MoveRight, K::MoveDown, K::Action, K::Action, K::MoveLeft}) Press(key);
    EXPECT_FALSE(screen->IsSkillPanelSelected());
    Press(K::Accept);
    Press(K::Cancel);
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), nullptr);
    EXPECT_EQ(screen->GetSkillPanel(), nullptr);
    EXPECT_TRUE(OnStack(screen));
}

TEST_F(EquipmentScreenTest, ReorderingMovesThePartysStacksForGood) {
    AddHero("Ann");
    Piece a = AddPiece(1, {});
    Piece b = AddPiece(2, {});
    Piece c = AddPiece(3, {});
    Open();
    Press(K::Accept);
    Press(K::Action);  // pick up a
    Press(K::MoveDown);
    Press(K::Action);  // one row down: swapped with b
    const auto order = [this] {
        std::vector<Item*> items;
        for (const auto& stack : *party()->GetItems()) items.push_back(stack.second.get());
        return items;
    };
    EXPECT_EQ(order(), (std::vector<Item*>{b.get(), a.get(), c.get()}));
    Press(K::MoveDown);
    Press(K::Action);  // c picked up
    Press(K::MoveUp);
    Press(K::MoveUp);
    Press(K::Action);  // to the top
    EXPECT_EQ(order(), (std::vector<Item*>{c.get(), b.get(), a.get()}));
}

TEST_F(EquipmentScreenTest, ValuesFollowTheMembersMenuScroll) {
    for (const char* name : {"Ann", "Bob", "Cid", "Dee"}) AddHero(name);
    Piece ring = AddPiece(1, {{A::Speed, 2}});
    SceneManagerEquipment* screen = Open();
    EXPECT_EQ(screen->GetMembersMenu()->GetShownRows(), 3);
    for (int i = 0; i < 3; ++i) Press(K::MoveDown);
    EXPECT_EQ(screen->GetMembersMenu()->GetScrollPosition(), 1);
    Press(K::Accept);  // Dee tries the ring on
    EXPECT_EQ(screen->GetAttributeText(3, A::Speed)->GetText(), "7");
    EXPECT_EQ(screen->GetAttributeText(3, A::Speed)->GetColor(), SceneManagerEquipment::BetterColor);
    Shoot("equipment-scrolled");
    Press(K::Accept);
    EXPECT_EQ((*party()->GetAllPartyMembers())[3]->GetEquipment(Equipment::Position0), ring);
}

TEST_F(EquipmentScreenTest, TheBattleMenuOpensItAndTheTurnGoesOnAfterwards) {
    PartyMember* ann = AddHero("Ann", 50);
    Piece ring = AddPiece(1, {{A::PhysicalAttack, 4}});
    auto* enemy = new Entity(1);
    enemy->SetName("Bat");
    enemy->SetTeamId(1);
    enemy->SetBattleSprite(TextureList::Bat);
    enemy->InitAllAttributes(20, 0, 3, 3, 2, 2, 1);
    auto* battle = new SceneManagerBattle();
    battle->AddEnemy(enemy);
    m_controller->LoadSceneManager(battle);
    for (int i = 0; i < 10 && battle->GetActor() != ann; ++i) m_keys.Frames();
    ASSERT_EQ(battle->GetActor(), ann);
    Press(K::MoveDown);
    Press(K::MoveDown);
    Press(K::Accept);
    auto* screen = dynamic_cast<SceneManagerEquipment*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsTransparent());
    Press(K::Accept);
    Shoot("equipment-battle");
    Press(K::Accept);
    Press(K::Cancel);
    EXPECT_EQ(m_controller->GetActiveSceneManager(), battle);
    EXPECT_EQ(battle->GetActor(), ann);
    EXPECT_TRUE(battle->GetMenu()->IsVisible());
    EXPECT_EQ(ann->GetAttribute(A::PhysicalAttack), 9);
}

TEST_F(EquipmentScreenTest, APieceTakenOffAnotherHeroShowsInHisRowAndIsMarkedAsHis) {
    PartyMember* ann = AddHero("Ann");
    PartyMember* bob = AddHero("Bob");
    PartyMember* cid = AddHero("Cidonia");
    Piece ring = AddPiece(1, {{A::PhysicalAttack, 3}});
    Piece cloak = AddPiece(2, {{A::Speed, 2}});
    Piece boots = AddPiece(3, {});
    Piece belt = AddPiece(4, {});
    bob->SetEquipment(Equipment::Position0, ring);
    cid->SetEquipment(Equipment::Position0, cloak);
    ann->SetEquipment(Equipment::Position0, belt);
    SceneManagerEquipment* screen = Open();
    ASSERT_EQ(screen->GetAttributeText(1, A::PhysicalAttack)->GetText(), "8");

    Press(K::Accept);  // Ann's list: each worn piece carries its wearer's initial
    MenuNode* list = screen->GetEquipmentMenu();
    ASSERT_EQ(list->GetNrOptions(), 4);
    EXPECT_EQ(list->GetOption(0)->GetValue(), "B");
    EXPECT_EQ(list->GetOption(1)->GetValue(), "C");
    EXPECT_EQ(list->GetOption(2)->GetValue(), "") << "nobody wears it";
    EXPECT_EQ(list->GetOption(3)->GetValue(), "") << "the chosen hero's own piece";

    // Each piece the highlight takes off a hero shows in that hero's row at once.
    struct Step {
        K key;
        int slot;
        A attribute;
        const char* shown;
    };
    const Step steps[] = {{K::MoveDown, 2, A::Speed, "5"},         // the cloak: off Cid
                          {K::MoveUp, 1, A::PhysicalAttack, "5"},  // the ring: off Bob
                          {K::MoveUp, 2, A::Speed, "5"}};          // Cid stays without it while Ann chooses
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(screen->GetAttributeText(step.slot, step.attribute)->GetText(), step.shown) << step.slot;
        EXPECT_EQ(screen->GetAttributeText(step.slot, step.attribute)->GetColor(), sf::Color::Black);
    }
    EXPECT_EQ(screen->GetAttributeText(0, A::PhysicalAttack)->GetText(), "8");
    Shoot("equipment-worn-by-others");

    // Keeping the ring: Cid gets his cloak back, Bob's position stays empty.
    Press(K::Accept);
    EXPECT_EQ(cid->GetEquipment(Equipment::Position0), cloak);
    EXPECT_EQ(screen->GetAttributeText(2, A::Speed)->GetText(), "7");
    EXPECT_EQ(screen->GetAttributeText(1, A::PhysicalAttack)->GetText(), "5");
}

// The list's panel in the screen's picture (centred on the window, so at the
// same place on the screen) spans x 321 to 478; its parchment, inside the
// border, 326 to 473.
constexpr float kListInsideLeft = 326.f;
constexpr float kListInsideRight = 474.f;

TEST_F(EquipmentScreenTest, NamesAndMarksStayInsideTheListAndMarksFollowTheWearers) {
    PartyMember* ann = AddHero("Ann");
    PartyMember* bob = AddHero("Bob");
    AddHero("Wil");
    // The longest name of the game, worn by Bob, and short ones beside it.
    Piece renewal = AddPiece(1201, {{A::Speed, 2}});
    Piece sword = AddPiece(1, {});
    AddPiece(102, {});
    bob->SetEquipment(Equipment::Position0, renewal);
    ann->SetEquipment(Equipment::Position0, sword);
    SceneManagerEquipment* screen = Open();
    Press(K::Accept);  // Ann's list
    MenuNode* list = screen->GetEquipmentMenu();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNrOptions(), 3);
    ASSERT_EQ(list->GetOption(0)->GetName(), "Cloak of Renewal");
    const sf::Transform onScreen = list->getGlobalTransform();

    // Every row's name and mark on the panel's parchment, the name clear of
    // the mark.
    const auto expectInside = [&](const std::string& when) {
        for (int row = 0; row < list->GetShownRows(); ++row) {
            SCOPED_TRACE(when + ", row " + std::to_string(row));
            const sf::FloatRect name = onScreen.transformRect(list->GetRowTextBounds(row, false));
            EXPECT_GE(name.left, kListInsideLeft);
            EXPECT_LE(name.left + name.width, kListInsideRight);
            if (list->GetOption(row)->GetValue().empty()) continue;
            const sf::FloatRect mark = onScreen.transformRect(list->GetRowTextBounds(row, true));
            EXPECT_LE(mark.left + mark.width, kListInsideRight);
            EXPECT_GT(mark.left, name.left + name.width + 1.f) << "the name runs into the mark";
        }
    };
    EXPECT_EQ(list->GetOption(0)->GetValue(), "B");
    expectInside("opened");
    Shoot("equipment-long-name-marked");

    // The marks say who wears each piece now, as the highlight moves.
    Press(K::MoveDown);  // the sword: Bob still wears the cloak
    EXPECT_EQ(list->GetOption(0)->GetValue(), "B");
    Press(K::MoveUp);  // the cloak, on Ann now
    EXPECT_EQ(ann->GetEquipment(Equipment::Position0), renewal);
    EXPECT_EQ(list->GetOption(0)->GetValue(), "") << "the mark named its old wearer";
    expectInside("the cloak tried on");
    Shoot("equipment-long-name-tried-on");
    // Bob's own piece after the cloak comes off him: his mark follows it.
    Press(K::Cancel);  // Ann back to the sword; the cloak back to Bob
    EXPECT_EQ(bob->GetEquipment(Equipment::Position0), renewal);
    Press(K::MoveDown);
    Press(K::Accept);  // Bob's list: the sword is Ann's
    list = screen->GetEquipmentMenu();
    ASSERT_EQ(list->GetNrOptions(), 3);
    EXPECT_EQ(list->GetOption(0)->GetValue(), "");
    EXPECT_EQ(list->GetOption(1)->GetValue(), "A");
    Press(K::MoveDown);  // the sword on Bob: Ann's mark goes
    EXPECT_EQ(bob->GetEquipment(Equipment::Position0), sword);
    EXPECT_EQ(list->GetOption(1)->GetValue(), "");
    EXPECT_EQ(list->GetOption(0)->GetValue(), "") << "nobody wears the cloak while Bob tries the sword";
}

}  // namespace
