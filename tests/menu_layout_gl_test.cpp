// Every menu of the default look (black box, white outline, 24-pixel text)
// as the game builds it, drawn under the test run's X server: the glyphs of
// each row's name and value lie inside that row and so inside the box (the
// shop's prices as far in from the right as its names from the left), the
// rebinding mark stands in the row being rebound, and a message box holds
// its text with room on every side and above its attached menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/Entity.h"
#include "core/Configuration.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "map/MapEventShop.h"
#include "party/ItemFactory.h"
#include "party/Party.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerOptions.h"
#include "tests/ScreenFixture.h"

namespace {

using Keys = Configuration::Keys;

std::string Text(const std::string& key) { return Localization::GetInstance()->GetLocalization(key); }

std::string Describe(const sf::FloatRect& r) {
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ") " << r.width << " x " << r.height;
    return out.str();
}

// Whether inner lies within outer, each side at least margin pixels in, and
// its bottom clear of outer's by at least bottom pixels (a glyph that ends on
// a row's last line of pixels touches the outline or the row below).
bool Inside(const sf::FloatRect& inner, const sf::FloatRect& outer, float margin = 0.f, float bottom = 0.f) {
    return inner.left >= outer.left + margin && inner.top >= outer.top + margin &&
           inner.left + inner.width <= outer.left + outer.width - margin &&
           inner.top + inner.height <= outer.top + outer.height - std::max(margin, bottom);
}

constexpr float kClearBelow = 0.5f;

class MenuLayoutTest : public test::ScreenFixture {
protected:
    // The name and value of every shown row, each within its own row.
    void ExpectRowsInside(const MenuNode& menu, const std::string& what) {
        ASSERT_GT(menu.GetShownRows(), 0) << what;
        const float width = static_cast<float>(menu.GetWidth());
        const float line = static_cast<float>(menu.GetLineHeight());
        for (int row = 0; row < menu.GetShownRows(); ++row) {
            const sf::FloatRect rowBox(0.f, row * line, width, line);
            const MenuNodeOption* option = menu.GetOption(menu.GetScrollPosition() + row);
            ASSERT_NE(option, nullptr);
            const sf::FloatRect name = menu.GetRowTextBounds(row, false);
            EXPECT_GT(name.height, 0.f) << what << " row " << row;
            EXPECT_TRUE(Inside(name, rowBox, 0.f, kClearBelow)) << what << ": \"" << option->GetName() << "\" at " << Describe(name)
                                              << " crosses its row " << Describe(rowBox);
            if (option->GetValue().empty()) continue;
            const sf::FloatRect value = menu.GetRowTextBounds(row, true);
            EXPECT_TRUE(Inside(value, rowBox, 0.f, kClearBelow)) << what << ": value \"" << option->GetValue() << "\" at "
                                               << Describe(value) << " crosses its row " << Describe(rowBox);
        }
    }
    // The box's inside on the screen (its outline lies around it).
    static sf::FloatRect BoxOf(const SceneManagerMessage& box) {
        const sf::Vector2f size = box.GetBoxShape()->getSize();
        return box.GetBoxNode()->getGlobalTransform().transformRect(sf::FloatRect(0.f, 0.f, size.x, size.y));
    }
    static MenuNode* MenuOf(const SceneManagerMessage& box) {
        for (Node* child : box.GetTextNode()->GetChildren())
            if (auto* menu = dynamic_cast<MenuNode*>(child)) return menu;
        return nullptr;
    }
    // The message text wholly inside its box, clear of the outline.
    void ExpectTextInsideBox(const SceneManagerMessage& box, const std::string& what) {
        const sf::FloatRect text = box.GetTextNode()->getGlobalBoundingBox();
        EXPECT_GT(text.width, 0.f) << what;
        EXPECT_TRUE(Inside(text, BoxOf(box), 2.f))
            << what << ": text " << Describe(text) << " box " << Describe(BoxOf(box));
    }
    // The rows of a box's menu keep about the inset of the box's text on
    // both sides: names from the left outline, prices from the right one,
    // with at least two free columns of pixels.
    void ExpectInsetLikeTheText(const SceneManagerMessage& box, const MenuNode& menu, const std::string& what) {
        const float textInset = box.GetTextNode()->getGlobalBoundingBox().left - BoxOf(box).left;
        const sf::Transform onScreen = menu.getGlobalTransform();
        const float left = onScreen.transformPoint(0.f, 0.f).x;
        const float right = left + static_cast<float>(menu.GetWidth());
        for (int row = 0; row < menu.GetShownRows(); ++row) {
            SCOPED_TRACE(what + " row " + std::to_string(row));
            const sf::FloatRect name = onScreen.transformRect(menu.GetRowTextBounds(row, false));
            EXPECT_GE(name.left - left, 2.f);
            EXPECT_NEAR(name.left - left, textInset, 2.5f) << "names start as the question does";
            if (menu.GetOption(menu.GetScrollPosition() + row)->GetValue().empty()) continue;
            const sf::FloatRect value = onScreen.transformRect(menu.GetRowTextBounds(row, true));
            const float gap = right - (value.left + value.width);
            EXPECT_GE(gap, 2.f) << "the price touches the outline";
            EXPECT_NEAR(gap, name.left - left, 2.5f) << "as far from the right as the name from the left";
        }
    }
    SceneManagerMessage* TopMessage() {
        return dynamic_cast<SceneManagerMessage*>(m_controller->GetActiveSceneManager());
    }
};

TEST_F(MenuLayoutTest, TheBattleMenuHoldsItsRows) {
    PartyMember* ann = AddHero("Ann", 50);
    auto* bat = new Entity(1);
    bat->SetName("Bat");
    bat->SetTeamId(1);
    bat->SetBattleSprite(TextureList::Bat);
    bat->InitAllAttributes(20, 0, 3, 3, 2, 2, 1);
    auto* battle = new SceneManagerBattle();
    battle->AddEnemy(bat);
    m_controller->LoadSceneManager(battle);
    for (int i = 0; i < 10 && battle->GetActor() != ann; ++i) Tick();
    ASSERT_EQ(battle->GetActor(), ann);
    ASSERT_EQ(battle->GetMenu()->GetNrOptions(), 4);
    ExpectRowsInside(*battle->GetMenu(), "battle menu");
    EXPECT_EQ(battle->GetMenu()->getGlobalTransform().transformPoint(0.f, 0.f), sf::Vector2f(0.f, 0.f))
        << "the menu stays where it was";
    Shoot("layout-battle-menu");
}

TEST_F(MenuLayoutTest, TheKeyBindingsHoldTheirRowsAndTheMarkStandsInTheRowBeingRebound) {
    auto* options = new SceneManagerOptions();
    m_controller->LoadSceneManager(options);
    Press(Keys::Accept);
    MenuNode* keys = options->GetKeyBindingsMenu();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetShownRows(), 8);
    ExpectRowsInside(*keys, "key bindings");
    Shoot("layout-key-bindings");

    // The first row by its own key press, then every other one; the last row
    // is where the mark used to fall out of the box.
    Press(Keys::Accept);
    ASSERT_EQ(keys->GetOption(0)->GetValue(), "_");
    const float line = static_cast<float>(keys->GetLineHeight());
    for (int row = 0; row < keys->GetNrOptions(); ++row) {
        options->SetKey(static_cast<Keys>(row));
        ASSERT_EQ(keys->GetOption(row)->GetValue(), "_");
        const sf::FloatRect mark = keys->GetRowTextBounds(row, true);
        const sf::FloatRect rowBox(0.f, row * line, static_cast<float>(keys->GetWidth()), line);
        EXPECT_GT(mark.width, 0.f);
        EXPECT_TRUE(Inside(mark, rowBox, 0.f, kClearBelow)) << "row " << row << ": mark " << Describe(mark) << " row " << Describe(rowBox);
    }
    Shoot("layout-key-bindings-waiting");
}

TEST_F(MenuLayoutTest, TheSoundRowsHoldTheirTextsAndBars) {
    auto* options = new SceneManagerOptions();
    m_controller->LoadSceneManager(options);
    Press(Keys::MoveDown);
    Press(Keys::Accept);
    MenuNode* sound = options->GetSoundMenu();
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->GetShownRows(), 2);
    ExpectRowsInside(*sound, "sound rows");
    const float line = static_cast<float>(sound->GetLineHeight());
    for (int row = 0; row < 2; ++row) {
        Node* bar = sound->GetOption(row)->GetNode();
        ASSERT_NE(bar, nullptr);
        const sf::FloatRect barBox = bar->getTransform().transformRect(bar->getBoundingBox());
        EXPECT_TRUE(Inside(barBox, sf::FloatRect(0.f, 0.f, static_cast<float>(sound->GetWidth()), line)))
            << "bar of row " << row << " at " << Describe(barBox);
    }
    Shoot("layout-sound");
}

TEST_F(MenuLayoutTest, AShopWithFiveOffersAndTheInnHoldTheirRowsBelowTheirQuestion) {
    AddHero("Ann");
    party()->SetMoney(100000);
    MapEventShop armour(0, 0, MapEventShop::Armor);
    // Five offers of chain mail: the last row is the one that ran over the
    // outline.
    ItemFactory* items = ItemFactory::GetInstance();
    for (int price = 90; armour.GetOffer().size() < 5; price -= 10)
        armour.OfferItem(price, std::unique_ptr<Item>(items->GetEquipment(Equipment::Position0, 102)));
    ASSERT_EQ(armour.GetOffer().size(), 5u);
    MapEventShop inn(0, 0, MapEventShop::Inn);

    struct Case {
        const char* what;
        MapEventShop* shop;
    };
    for (const Case& c : {Case{"shop", &armour}, Case{"inn", &inn}}) {
        SCOPED_TRACE(c.what);
        c.shop->Activate();
        SceneManagerMessage* box = TopMessage();
        ASSERT_NE(box, nullptr);
        MenuNode* menu = MenuOf(*box);
        ASSERT_NE(menu, nullptr);
        Tick();
        ExpectTextInsideBox(*box, c.what);
        EXPECT_LE(box->GetTextNode()->getGlobalBoundingBox().top + box->GetTextNode()->getGlobalBoundingBox().height,
                  menu->getGlobalTransform().transformPoint(0.f, 0.f).y)
            << "the question ends above the menu";
        ExpectRowsInside(*menu, c.what);
        ExpectInsetLikeTheText(*box, *menu, c.what);
        Shoot(std::string("layout-") + c.what);
        // Scrolled down to the last offer.
        for (int i = 1; i < menu->GetNrOptions(); ++i) Press(Keys::MoveDown);
        ExpectRowsInside(*menu, std::string(c.what) + " scrolled");
        ExpectInsetLikeTheText(*box, *menu, std::string(c.what) + " scrolled");
        if (c.shop == &armour) Shoot("layout-shop-last-offer");
        Press(Keys::Cancel);
        Tick();
        EXPECT_NE(TopMessage(), box);
    }
}

TEST_F(MenuLayoutTest, AMessageBoxHoldsEachOfTheLongestMessages) {
    Localization* texts = Localization::GetInstance();
    std::vector<std::string> hero{"Maximiliana"};
    std::vector<std::string> skill{"Maximiliana", Text("effect.55")};
    std::vector<std::string> gold{"100"};
    // The end of a dungeon with every reward, as its longest message can be.
    std::string rewards = Text("dungeon.finished");
    for (const char* key : {"dungeon.finished.member", "dungeon.finished.start_member", "dungeon.finished.shop_number",
                            "dungeon.finished.shop_level"})
        rewards += "\n" + Text(key);
    rewards += "\n" + texts->GetLocalizationWithStrings("dungeon.finished.start_money", &gold);
    rewards += "\n" + texts->GetLocalizationWithStrings("dungeon.finished.money", &gold);
    const std::string messages[] = {rewards,
                                    texts->GetLocalizationWithStrings("character.level_up", &hero),
                                    texts->GetLocalizationWithStrings("character.learn_skill", &skill),
                                    Text("menu.shop.buy.nothing"),
                                    Text("menu.save.finished")};
    for (const std::string& message : messages) {
        auto* box = new SceneManagerMessage(message, 0.5f);
        m_controller->LoadSceneManager(box);
        ExpectTextInsideBox(*box, message);
        if (&message == &messages[0]) Shoot("layout-message-rewards");
        if (&message == &messages[2]) Shoot("layout-message-skill");
        m_controller->CloseActiveSceneManger();
    }
}

}  // namespace
