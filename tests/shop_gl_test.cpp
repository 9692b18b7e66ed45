// The shop and the inn as doors on a small village map, driven with keys
// through the game controller: the hero faces a shop, opens it, sees the
// unaffordable pieces disabled, buys one, cancels, finds it sold out, and
// sleeps at the inn with enough and with too little money; with pictures of
// the shop menu and the inn's question.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CRandom.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "map/MapEventShop.h"
#include "map/MapFillVillage.h"
#include "map/TileMap.h"
#include "party/ItemFactory.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerMoveable.h"
#include "tests/ControllerReset.h"
#include "tests/KeyFrames.h"
#include "tests/PartyFakes.h"
#include "tests/TestSupport.h"

namespace {

using test::FakeClass;

// Expectations go through the loaded localization rather than fixed strings, so they hold in
// whatever language the texts are.
std::string Text(const std::string& key) { return Localization::GetInstance()->GetLocalization(key); }

class ShopOnMap : public ::testing::Test {
protected:
    // Each test starts with no scenes, a fixed tick of 1/60 s, a 640 by 480 render texture, a
    // fresh party holding one hero, both random generators seeded with 31, and the village with
    // its shop and inn events as the only scene.
    void SetUp() override {
        m_controller = GameController::getInstance();
        test::CloseAllScenes(m_controller);
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(1.f / 60.f);
        ASSERT_TRUE(m_target.create(640, 480));
        m_controller->SetRenderTarget(&m_target);
        m_controller->setParty(Party());
        m_controller->GetRandomGenerator()->seed(31u);
        CRandom::Srand(31u);

        m_hero = std::make_shared<PartyMember>(&m_class);
        // The first two values are what the inn test expects after a night's sleep: 40 HP and 20
        // MP.
        m_hero->InitAllAttributes(40, 20, 5, 5, 5, 5, 5);
        m_hero->SetTeamId(0);
        m_controller->getParty()->AddPartyMember(m_hero);

        // The default progress: shop level 1, one piece per shop.
        m_shop = std::make_shared<MapEventShop>(kShopDoor, kDoorRow, MapEventShop::Weapons);
        m_inn = std::make_shared<MapEventShop>(kInnDoor, kDoorRow, MapEventShop::Inn);
        m_scene = MakeVillage();
        m_scene->AddEvent(m_shop);
        m_scene->AddEvent(m_inn);
        m_controller->LoadSceneManager(m_scene);
        // Two frames run before any test presses a key, so the loaded village has already ticked.
        m_keys.Frames(2);
    }
    void TearDown() override {
        test::ClearScenesAndParty(m_controller);
        m_controller->SetKeySource(nullptr);
        m_controller->SetRenderTarget(nullptr);
        m_controller->SetFixedTickTime(-1.f);
    }

    // The houses cover columns 3 to 8 and 11 to 16 on rows 2 to 4. Door column 5 lies inside the
    // first house and column 13 inside the second, both on the houses' bottom row.
    static constexpr int kShopDoor = 5, kInnDoor = 13, kDoorRow = 4;

    // Grass with a street, two houses whose doors are on row 4.
    std::shared_ptr<SceneManagerMoveable> MakeVillage() {
        auto scene = std::make_shared<SceneManagerMoveable>(20, 12);
        Map& map = scene->GetMap();
        // Only types 1 and 3 block the hero. The houses are type 1, so the type-2 street on row 6
        // and the grass around it can be walked on.
        map.AddCollidingType(1);
        map.AddCollidingType(3);
        for (int x = 0; x < 20; ++x) map.SetTileToType(x, 6, 2);
        for (int house : {3, 11})
            for (int x = house; x < house + 6; ++x)
                for (int y = 2; y <= kDoorRow; ++y) map.SetTileToType(x, y, 1);
        map.init(5);
        map.SetStart(9, 8, 0);
        map.SetEnd(18, 10, 0);
        MapFillVillage fill;
        fill.SetMap(&map);
        fill.FillLayer(MapFill::Base, 0, -1, -1);
        fill.FillLayer(MapFill::WallFaces, 0, 3, -1);
        fill.FillLayer(MapFill::WallTops, 3, -1, -1);
        for (int door : {kShopDoor, kInnDoor}) {
            fill.PlaceItemAt(1, 2, 4, 0, door, kDoorRow, false);
            fill.PlaceItemAt(1, 2, 4, door == kShopDoor ? 4 : 6, door + 1, 2, false);
        }
        // Each of the five layers is copied into the scene's own tile map, untinted white.
        for (int layer = 0; layer < 5; ++layer) map.writeToTileMap(*scene->GetTileMap(layer), layer, sf::Color::White);
        scene->SetTileColors({sf::Color::Green, sf::Color(120, 60, 20), sf::Color(200, 200, 120), sf::Color::Green,
                              sf::Color::Green, sf::Color::Red});
        return scene;
    }

    // Puts the hero on the tile below a door and walks into it, so that the
    // hero faces it (the house stops the step).
    void StandBelow(int door) {
        // For the shop door this gives (160, 144). Holding Up for ten frames then walks the hero
        // into the colliding house, which leaves the hero facing the door without moving onto it.
        m_scene->GetHero()->setPosition(door * 32.f, (kDoorRow + 1) * 32.f - 20.f + 4.f);
        m_keys.Press(sf::Keyboard::Up);
        m_keys.Frames(10);
        // Releasing and running one more frame leaves every key up, so the test's next single
        // press counts as new.
        m_keys.ReleaseAll();
        m_keys.Frames(1);
        ASSERT_EQ(m_scene->GetDirection(), Enums::Up);
    }
    // Returns null when Accept opened nothing or opened something that is not a message box. That
    // is why the tests assert on the result before using it.
    SceneManagerMessage* OpenBox() {
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(1);
        return dynamic_cast<SceneManagerMessage*>(m_controller->GetActiveSceneManager());
    }
    // The attached menu hangs under the box's text node. Only the first MenuNode child is
    // returned, and null means a box without a menu, as in the sold-out message.
    MenuNode* BoxMenu(SceneManagerMessage* box) {
        for (Node* child : box->GetTextNode()->GetChildren())
            if (auto* menu = dynamic_cast<MenuNode*>(child)) return menu;
        return nullptr;
    }
    void Shoot(const std::string& name) {
        // The render texture is displayed first, so the copied image holds what the last frame
        // drew.
        m_target.display();
        ASSERT_TRUE(m_target.getTexture().copyToImage().saveToFile((test::ScreenshotFolder() / name).string()));
    }
    // True for any active scene other than the village, not only for a message box.
    bool BoxOpen() { return m_controller->GetActiveSceneManager() != m_scene.get(); }

    GameController* m_controller = nullptr;
    test::KeyFrames m_keys;
    sf::RenderTexture m_target;
    FakeClass m_class{0.f, {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f}};
    std::shared_ptr<PartyMember> m_hero;
    std::shared_ptr<MapEventShop> m_shop, m_inn;
    std::shared_ptr<SceneManagerMoveable> m_scene;
};

// The default offer is one piece at 30. Two more are added at 100 and 200. With 120 money the rows
// come out 30, 100 and 200, and only the 200 row is disabled.
TEST_F(ShopOnMap, TheHeroBuysWhatTheMoneyAllowsUntilTheShopIsSoldOut) {
    // Two dearer pieces besides the common one, as a richer shop would have.
    m_shop->OfferItem(200, std::unique_ptr<Item>(ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, 1001)));
    m_shop->OfferItem(100, std::unique_ptr<Item>(ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, 101)));
    m_controller->getParty()->SetMoney(120);

    StandBelow(kShopDoor);
    SceneManagerMessage* box = OpenBox();
    ASSERT_NE(box, nullptr) << "accept in front of the door opens the shop";
    EXPECT_EQ(box->GetTextNode()->GetText(), Text("menu.shop.buy"));
    MenuNode* menu = BoxMenu(box);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetNrOptions(), 3);
    const struct {
        const char* name;
        const char* price;
        bool available;
    } rows[] = {{"item.1", "30", true}, {"item.101", "100", true}, {"item.1001", "200", false}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->GetOption(i)->GetName(), Text(rows[i].name)) << "cheapest first";
        EXPECT_EQ(menu->GetOption(i)->GetValue(), rows[i].price);
        EXPECT_EQ(menu->GetOption(i)->IsAvailable(), rows[i].available) << i;
    }
    Shoot("shop_menu.png");

    // The disabled row takes no purchase.
    m_keys.PressAction(Configuration::MoveDown);
    m_keys.PressAction(Configuration::MoveDown);
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(1);
    EXPECT_TRUE(BoxOpen());
    EXPECT_EQ(m_controller->getParty()->GetMoney(), 120);

    // Up to the 100 piece and buy it: the box closes, the piece is the party's.
    m_keys.PressAction(Configuration::MoveUp);
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(1);
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(m_controller->getParty()->GetMoney(), 20);
    EXPECT_EQ(m_controller->getParty()->GetNumberOfItem(101), 1);
    EXPECT_EQ(m_shop->GetOfferIds(), (std::vector<std::pair<int, int>>{{30, 1}, {200, 1001}}));

    // Too little money for either piece left; cancel closes without buying.
    box = OpenBox();
    ASSERT_NE(box, nullptr);
    menu = BoxMenu(box);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->GetOption(0)->IsAvailable());
    EXPECT_FALSE(menu->GetOption(1)->IsAvailable());
    Shoot("shop_menu_poor.png");
    m_keys.PressAction(Configuration::Cancel);
    m_keys.Frames(1);
    EXPECT_FALSE(BoxOpen());
    // Cancel drops the shop's menu but keeps both offers.
    EXPECT_EQ(m_shop->GetMenu(), nullptr);
    EXPECT_EQ(m_shop->GetOffer().size(), 2u);

    // Buy out the rest, then the shop has nothing.
    m_controller->getParty()->SetMoney(1000);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(OpenBox(), nullptr);
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(1);
    }
    EXPECT_EQ(m_controller->getParty()->GetMoney(), 770);
    box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTextNode()->GetText(), Text("menu.shop.buy.nothing"));
    EXPECT_EQ(BoxMenu(box), nullptr);
    Shoot("shop_sold_out.png");
    // Forty frames of 1/60 s is about 0.67 s. That is past the time the sold-out message ignores
    // keys, so the next Accept closes it.
    m_keys.Frames(40);  // shown for at least half a second
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(1);
    EXPECT_FALSE(BoxOpen());
    // The party holds the three pieces bought: ids 101, 1 and 1001.
    EXPECT_EQ(m_controller->getParty()->GetItems()->size(), 3u);
}

// The inn's price is 10, which this money just meets, so "yes" is enabled. Sleeping takes all 10
// and restores HP and MP to the 40 and 20 given in SetUp.
TEST_F(ShopOnMap, TheHeroSleepsAtTheInnWhenTheMoneyAllows) {
    m_hero->SetHp(7);
    m_hero->SetMp(2);
    m_controller->getParty()->SetMoney(10);
    StandBelow(kInnDoor);

    SceneManagerMessage* box = OpenBox();
    ASSERT_NE(box, nullptr);
    std::vector<float> price{10.f};
    EXPECT_EQ(box->GetTextNode()->GetText(), Localization::GetInstance()->GetLocalizationWithFloats("menu.shop.inn", &price));
    MenuNode* menu = BoxMenu(box);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetNrOptions(), 2);
    EXPECT_EQ(menu->GetOption(0)->GetName(), Text("menu.yes"));
    EXPECT_TRUE(menu->GetOption(0)->IsAvailable());
    EXPECT_EQ(menu->GetOption(1)->GetName(), Text("menu.no"));
    Shoot("inn_question.png");
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(1);
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(m_controller->getParty()->GetMoney(), 0);
    EXPECT_EQ(m_hero->GetHp(), 40);
    EXPECT_EQ(m_hero->GetMp(), 20);

    // With 9 money "yes" is disabled; "no" closes the box.
    m_hero->SetHp(7);
    m_controller->getParty()->SetMoney(9);
    box = OpenBox();
    ASSERT_NE(box, nullptr);
    menu = BoxMenu(box);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->GetOption(0)->IsAvailable());
    Shoot("inn_question_poor.png");
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(1);
    EXPECT_TRUE(BoxOpen()) << "the disabled yes does nothing";
    m_keys.PressAction(Configuration::MoveDown);
    m_keys.PressAction(Configuration::Accept);
    m_keys.Frames(1);
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(m_controller->getParty()->GetMoney(), 9);
    EXPECT_EQ(m_hero->GetHp(), 7);
}

}  // namespace
