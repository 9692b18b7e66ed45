// The names in the game's lists as a player reads them off the screen: the
// shop's pieces, the heroes and the pieces bought there in the equipment
// screen (the long name shrunk to its row, worn pieces marked, a piece moved
// down the list), the skills a worn piece taught in the equipment screen's
// panel, the status screen and the battle's skill list, and the game and
// battle menus. Each row is read from a picture of the frame, so a name the menu
// holds but does not draw, or draws cut, smaller or from another row, fails;
// with pictures in build*/screenshots/.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <memory>
#include <string>
#include <vector>

#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "core/Configuration.h"
#include "core/Localization.h"
#include "game/GameController.h"
#include "map/MapEventShop.h"
#include "party/Equipment.h"
#include "party/ItemFactory.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerEquipment.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerMoveable.h"
#include "scenes/SceneManagerStatus.h"
#include "tests/DrawnNames.h"
#include "tests/ScreenFixture.h"

namespace {

using K = Configuration::Keys;
using test::ShownName;

std::string Text(const std::string& key) { return Localization::GetInstance()->GetLocalization(key); }

// The font sizes the screens give their lists.
constexpr unsigned kShopSize = 24, kEquipmentSize = 20, kHeroSize = 30, kPanelSize = 15, kStatusSize = 15,
                   kBattleSize = 24, kGameMenuSize = 50;

// The cloak that teaches, the longest name a piece has, and pieces of every
// price besides. The shop stocks a cheap cloak of its own, listed first:
// cheapest first, and among the same price the first stocked.
constexpr int kRenewal = 1201;
const std::pair<int, int> kOffers[] = {{30, 1}, {100, 102}, {200, kRenewal}, {200, 1001}};
// Where the cloak is in the shop's list, and so among the pieces bought.
constexpr int kCloakRow = 3;

class ListNamesTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (!m_controller) return;
        CloseAll();
        // The same stock, skills and turns on every run.
        m_controller->GetRandomGenerator()->seed(51u);
        CRandom::Srand(51u);
        m_controller->LoadSceneManager(new test::PlainScene(SceneManager::MainMenu));
        m_ann = AddHero("Ann", 20, TextureList::Mage);
        m_bob = AddHero("Bob", 5, TextureList::Paladin);

        // A walled room, a house wall across it with the shop's door, the
        // hero below the door.
        const int width = 20, height = 15;
        m_map = std::make_shared<SceneManagerMoveable>(width, height);
        Map& map = m_map->GetMap();
        map.AddCollidingType(0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool wall =
                    x == 0 || y == 0 || x == width - 1 || y == height - 1 || (y == kDoorY && x > 4 && x < 15);
                map.SetTileToType(x, y, wall ? 0 : 1);
            }
        m_map->SetTileColors({sf::Color(120, 60, 20), sf::Color(90, 160, 60)});
        m_shop = std::make_shared<MapEventShop>(kDoorX, kDoorY, MapEventShop::Cloaks);
        for (const auto& [price, id] : kOffers)
            m_shop->OfferItem(
                price, std::unique_ptr<Item>(ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, id)));
        m_map->AddEvent(m_shop);
        m_controller->LoadSceneManager(m_map);
        m_map->GetHero()->setPosition(kDoorX * 32.f, (kDoorY + 1) * 32.f - 14.f);
        m_keys.Press(sf::Keyboard::Up);  // to face the door; the wall stops the step
        Tick(10);
        m_keys.ReleaseAll();
        Tick();
    }

    static constexpr int kDoorX = 10, kDoorY = 4;

    // The shop's question and its list, opened at the door.
    MenuNode* OpenShop() {
        Press(K::Accept);
        auto* box = dynamic_cast<SceneManagerMessage*>(m_controller->GetActiveSceneManager());
        if (!box) return nullptr;
        for (Node* child : box->GetTextNode()->GetChildren())
            if (auto* menu = dynamic_cast<MenuNode*>(child)) return menu;
        return nullptr;
    }
    // Buys the cheapest piece left, as accept on the first row does.
    void BuyCheapest() {
        ASSERT_NE(OpenShop(), nullptr);
        Press(K::Accept);
        ASSERT_EQ(m_controller->GetActiveSceneManager(), m_map.get()) << "buying closes the shop";
    }
    // The game menu opened from the map, its entry chosen.
    SceneManager* OpenFromGameMenu(int entry) {
        Press(K::Cancel);
        if (!dynamic_cast<SceneManagerGameMenu*>(m_controller->GetActiveSceneManager())) return nullptr;
        for (int i = 0; i < entry; ++i) Press(K::MoveDown);
        Press(K::Accept);
        return m_controller->GetActiveSceneManager();
    }
    // Back down to the map, closing every screen above it.
    void BackToMap() {
        for (int i = 0; i < 6 && m_controller->GetActiveSceneManager() != m_map.get(); ++i) Press(K::Cancel);
        ASSERT_EQ(m_controller->GetActiveSceneManager(), m_map.get());
    }
    // The frame as the player sees it now.
    sf::Image Frame(const std::string& picture) {
        Tick();
        return Screenshot(picture);
    }
    // The names of the party's pieces, in the order it keeps them.
    std::vector<ShownName> PieceNames() {
        std::vector<ShownName> names;
        for (const auto& stack : *party()->GetItems()) {
            const int id = stack.second->GetItemId();
            names.push_back({Text(stack.second->GetName()), id == kRenewal});
        }
        return names;
    }
    // Ann wears the teaching cloak, bought and put on in the equipment
    // screen, and a won battle teaches her its first skills.
    void AnnLearnsFromTheCloak() {
        m_controller->getParty()->SetMoney(1000);
        for (int i = 0; i < kCloakRow + 1; ++i) BuyCheapest();
        auto* screen = dynamic_cast<SceneManagerEquipment*>(OpenFromGameMenu(0));
        ASSERT_NE(screen, nullptr);
        Press(K::Accept);  // Ann's list
        for (int i = 0; i < kCloakRow; ++i) Press(K::MoveDown);
        Press(K::Accept);  // the cloak kept
        m_cloak = m_ann->GetEquipment(Equipment::Position0);
        ASSERT_NE(m_cloak, nullptr);
        ASSERT_EQ(m_cloak->GetItemId(), kRenewal);
        BackToMap();

        auto* bat = new Entity(100);
        bat->SetName("Bat");
        bat->SetTeamId(1);
        bat->SetBattleSprite(TextureList::Bat);
        bat->InitAllAttributes(1, 0, 1, 1, 1, 1, 1);
        FightByAccept(PushBattle({bat}), 2000);
        // The messages of what she learned, each closed by a key.
        for (int i = 0; i < 40 && m_controller->GetActiveSceneManager() != m_map.get(); ++i) {
            Tick(40);
            Press(K::Accept);
        }
        ASSERT_EQ(m_controller->GetActiveSceneManager(), m_map.get());
        ASSERT_FALSE(m_ann->GetSkillList()->empty()) << "the battle taught nothing";
    }

    PartyMember* m_ann = nullptr;
    PartyMember* m_bob = nullptr;
    std::shared_ptr<SceneManagerMoveable> m_map;
    std::shared_ptr<MapEventShop> m_shop;
    std::shared_ptr<Equipment> m_cloak;
};

TEST_F(ListNamesTest, TheShopShowsEachPieceForSaleAffordableOrNot) {
    // Enough for the cheap pieces only: the dear ones are greyed out.
    m_controller->getParty()->SetMoney(150);
    MenuNode* list = OpenShop();
    ASSERT_NE(list, nullptr);
    std::vector<ShownName> names;
    for (const auto& [price, id] : m_shop->GetOfferIds()) names.push_back({Text("item." + std::to_string(id))});
    ASSERT_EQ(names.size(), 5u);
    EXPECT_TRUE(test::ShowsNames(Frame("names-shop"), *list, kShopSize, names));
    // The highlight on a greyed row.
    for (int i = 0; i < 4; ++i) Press(K::MoveDown);
    EXPECT_TRUE(test::ShowsNames(Frame("names-shop-dear"), *list, kShopSize, names));
}

TEST_F(ListNamesTest, TheEquipmentListShowsEveryPieceBoughtWithTheLongOneFitted) {
    m_controller->getParty()->SetMoney(1000);
    for (int i = 0; i < 5; ++i) BuyCheapest();
    ASSERT_EQ(party()->GetItems()->size(), 5u);
    auto* screen = dynamic_cast<SceneManagerEquipment*>(OpenFromGameMenu(0));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(
        test::ShowsNames(Frame("names-equipment-heroes"), *screen->GetMembersMenu(), kHeroSize, {{"Ann"}, {"Bob"}}));
    Press(K::Accept);  // Ann's list; the first piece is on her at once
    MenuNode* list = screen->GetEquipmentMenu();
    ASSERT_NE(list, nullptr);
    const std::vector<ShownName> names = PieceNames();
    EXPECT_TRUE(test::ShowsNames(Frame("names-equipment"), *list, kEquipmentSize, names)) << "opened";

    // Down the list, each piece tried on in turn: the names stay as they are,
    // the highlighted one included.
    for (int row = 1; row < 5; ++row) {
        Press(K::MoveDown);
        EXPECT_TRUE(test::ShowsNames(Frame("names-equipment-" + std::to_string(row)), *list, kEquipmentSize, names))
            << "highlight on row " << row;
    }
    // Ann keeps the last piece; in Bob's list it carries her mark beside its
    // name.
    Press(K::Accept);
    Press(K::MoveDown);
    Press(K::Accept);
    list = screen->GetEquipmentMenu();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetOption(4)->GetValue(), "A");
    EXPECT_TRUE(test::ShowsNames(Frame("names-equipment-marked"), *list, kEquipmentSize, names)) << "Bob's list";

    // The first piece moved down two rows: every row between shows its new
    // piece.
    Press(K::Action);
    Press(K::MoveDown);
    Press(K::MoveDown);
    Press(K::Action);
    const std::vector<ShownName> moved = PieceNames();
    ASSERT_NE(moved[0].words, names[0].words);
    EXPECT_TRUE(test::ShowsNames(Frame("names-equipment-moved"), *list, kEquipmentSize, moved)) << "reordered";
}

TEST_F(ListNamesTest, ASkillLearntFromAWornPieceShowsInThePanelTheStatusAndTheBattle) {
    AnnLearnsFromTheCloak();
    if (HasFatalFailure()) return;
    std::vector<ShownName> learnt;
    for (const auto& skill : *m_ann->GetSkillList())
        if (skill->GetDefaultTarget() != BattleEnums::TargetPassive) learnt.push_back({Text(skill->GetName())});
    ASSERT_FALSE(learnt.empty()) << "the cloak's first skills are to be used";

    // The equipment screen's panel: every skill the cloak teaches.
    auto* screen = dynamic_cast<SceneManagerEquipment*>(OpenFromGameMenu(0));
    ASSERT_NE(screen, nullptr);
    Press(K::Accept);
    for (int i = 0; i < kCloakRow; ++i) Press(K::MoveDown);  // the cloak, Ann's own
    ASSERT_NE(screen->GetSkillsMenu(), nullptr);
    std::vector<ShownName> taught;
    for (const auto& [level, skill] : *m_cloak->GetSkillsToLearn()) taught.push_back({Text(skill->GetName())});
    EXPECT_TRUE(test::ShowsNames(Frame("names-equipment-panel"), *screen->GetSkillsMenu(), kPanelSize, taught));
    Press(K::Cancel);
    BackToMap();

    // The status screen from the game menu.
    Press(K::Cancel);
    auto* menu = dynamic_cast<SceneManagerGameMenu*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(test::ShowsNames(
        Frame("names-game-menu"), *menu->GetMenu(), kGameMenuSize,
        {{Text("menu.equipment")}, {Text("menu.status")}, {Text("menu.option")}, {Text("menu.save")}}));
    Press(K::MoveDown);
    Press(K::Accept);
    auto* status = dynamic_cast<SceneManagerStatus*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->GetShown(), m_ann);
    EXPECT_TRUE(test::ShowsNames(Frame("names-status"), *status->GetSkillsMenu(), kStatusSize, learnt));
    BackToMap();

    // The battle's skill list on Ann's turn.
    auto* golem = new Entity(0);
    golem->SetName("Golem");
    golem->SetTeamId(1);
    golem->SetBattleSprite(TextureList::StoneGolem);
    golem->InitAllAttributes(400, 0, 1, 1, 4, 4, 1);
    SceneManagerBattle* battle = PushBattle({golem});
    // Bob, if his turn comes first, attacks.
    for (int frame = 0; frame < 2000; ++frame) {
        const bool menuUp = !battle->IsTurnFinished() && battle->GetMenu()->IsVisible();
        if (menuUp && battle->GetActor() == m_ann) break;
        if (battle->IsWaitingForTarget() || (menuUp && battle->GetActor() == m_bob))
            Press(K::Accept);
        else
            Tick();
    }
    ASSERT_EQ(battle->GetActor(), m_ann);
    ASSERT_TRUE(battle->GetMenu()->IsVisible());
    EXPECT_TRUE(test::ShowsNames(
        Frame("names-battle-menu"), *battle->GetMenu(), kBattleSize,
        {{Text("battle_menu.attack")}, {Text("battle_menu.skill")}, {Text("menu.equipment")}, {Text("menu.status")}}));
    Press(K::MoveDown);
    Press(K::Accept);
    ASSERT_EQ(battle->GetMenu()->GetChildren().size(), 1u);
    auto* skills = dynamic_cast<MenuNode*>(battle->GetMenu()->GetChildren().front());
    ASSERT_NE(skills, nullptr);
    EXPECT_TRUE(test::ShowsNames(Frame("names-battle-skills"), *skills, kBattleSize, learnt));
}

}  // namespace
