// The shop and the inn without a display (their boxes are in shop_gl_test):
// the stock of each type, restocking by shop level and size with its one
// draw, buying with enough and too little money, the piece moving to the
// party, the offer as a save keeps it, and sleeping at the inn.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/CRandom.h"
#include "game/GameController.h"
#include "map/MapEventShop.h"
#include "party/ItemFactory.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "tests/PartyFakes.h"
#include "tests/SkillFixtures.h"
#include "tests/TestSupport.h"

namespace {

using test::FakeClass;
using Shop = MapEventShop;

// Every test starts with an empty party, shop level 1, one item per shop and seed 5, all set
// before any shop is built, so a shop made in a test stocks a known offer. TearDown swaps in an
// empty party again because the controller is one shared instance, and bought pieces or added
// heroes would otherwise reach the next test.
class ShopTest : public ::testing::Test {
protected:
    // The progress values must be in place before a Shop is constructed, since construction stocks
    // the offer from them. Reseeding last makes whatever draws that stocking needs repeatable.
    void SetUp() override {
        m_controller = GameController::getInstance();
        m_controller->setParty(Party());
        Progress()->SetShopLevel(1);
        Progress()->SetShopNrItems(1);
        CRandom::Srand(5u);
    }
    void TearDown() override { m_controller->setParty(Party()); }
    PersistentProgress* Progress() { return m_controller->GetPersistentProgress(); }
    Party* GetParty() { return m_controller->getParty(); }
    // Drops the price from each (price, id) pair and keeps the offer's order, for tests that only
    // compare which pieces are on offer.
    std::vector<int> OfferedIds(const Shop& shop) {
        std::vector<int> ids;
        for (auto [price, id] : shop.GetOfferIds()) ids.push_back(id);
        return ids;
    }

    // The progress is written at every change: keep it out of the shared folder.
    test::ScratchDir m_scratch;
    // Not owned: points at the controller singleton and is set in SetUp.
    GameController* m_controller = nullptr;
};

// Whatever the shop level, the stock of a non-inn shop holds exactly levels 1 to 3 with one entry
// each. The ids differ by type, while the weights and prices are the same for all four types.
TEST_F(ShopTest, EachTypeStocksOneLineAtThreeQualitiesAndTheInnNothing) {
    const struct {
        Shop::ShopTypes type;
        std::vector<int> ids;  // levels 1, 2, 3
    } cases[] = {
        {Shop::Weapons, {1, 101, 1001}},
        {Shop::Armor, {2, 102, 1101}},
        {Shop::Staffs, {4, 104, 1301}},
        {Shop::Cloaks, {3, 103, 1201}},
    };
    // Level to (weight, price): level 2 weighs twice as much as levels 1 and 3, so at shop level 3
    // it takes 2 of the 4 weight units.
    const std::map<int, std::pair<float, int>> weightAndPrice{{1, {1.f, 30}}, {2, {2.f, 100}}, {3, {1.f, 200}}};
    for (const auto& c : cases) {
        // The constructor takes tile coordinates: (3, 4) becomes the box at 3 × 32 = 96, 4 × 32 =
        // 128, which is checked below.
        Shop shop(3, 4, c.type);
        const Shop::Stock& stock = shop.GetStock();
        ASSERT_EQ(stock.size(), 3u) << c.type;
        for (int level = 1; level <= 3; ++level) {
            ASSERT_EQ(stock.at(level).size(), 1u);
            // Splits each level's only entry into its weight and its (price, id).
            const auto& [weight, priceAndId] = *stock.at(level).begin();
            EXPECT_FLOAT_EQ(weight, weightAndPrice.at(level).first);
            EXPECT_EQ(priceAndId.first, weightAndPrice.at(level).second);
            EXPECT_EQ(priceAndId.second, c.ids[level - 1]) << c.type << " level " << level;
        }
        EXPECT_EQ(shop.GetInnPrice(), 10);
        EXPECT_TRUE(shop.NeedButtonPress());
        EXPECT_FALSE(shop.IsWalkOn()) << "the hero faces the door";
        EXPECT_EQ(shop.GetPosition(), sf::FloatRect(96, 128, 32, 32));
    }
    // Counted right before the inn is built, so any draw its constructor made would raise the
    // count.
    const std::uint64_t before = CRandom::GetDrawCount();
    Shop inn(1, 1, Shop::Inn);
    EXPECT_EQ(CRandom::GetDrawCount(), before) << "an inn makes no draws";
    EXPECT_TRUE(inn.GetStock().empty());
    EXPECT_TRUE(inn.GetOffer().empty());
}

// At level 1 only one entry can be drawn, so every seed and type gives the single level-1 piece of
// that type at price 30.
TEST_F(ShopTest, TheDefaultProgressOffersOneCommonPieceAt30) {
    for (auto [type, id] : {std::pair{Shop::Weapons, 1}, {Shop::Armor, 2}, {Shop::Staffs, 4}, {Shop::Cloaks, 3}}) {
        for (std::uint32_t seed : {1u, 77u, 31337u}) {
            CRandom::Srand(seed);
            Shop shop(0, 0, type);
            EXPECT_EQ(shop.GetOfferIds(), (std::vector<std::pair<int, int>>{{30, id}})) << type << " " << seed;
        }
    }
}

// x = r / 32767 * (sum of the weights up to the level), walked down level by
// level: the first entry taking x to 0 or below is stocked.
TEST_F(ShopTest, RestockDrawsByWeightUpToTheShopLevel) {
    // Worked example: at level 2 the weights sum to 1 + 2 = 3. At 0.33, x = 0.99, and the first
    // entry of weight 1 takes it to −0.01, stocking id 1. At 0.34, x = 1.02 stays above 0, so id
    // 101 is stocked. Level 3 sums to 4 and splits at 0.25 and 0.75. Level 10 still sums to 4.
    // Levels 0 and −3 sum to nothing.
    const struct {
        int level;
        float low, high;  // where r / 32767 lies
        int expected;     // item id; 0 for nothing
    } cases[] = {
        {1, 0.f, 0.01f, 1},         {1, 0.99f, 1.f, 1},
        {2, 0.f, 0.33f, 1},         {2, 0.34f, 0.99f, 101},     {2, 0.999f, 1.f, 101},
        {3, 0.f, 0.24f, 1},         {3, 0.26f, 0.74f, 101},     {3, 0.76f, 1.f, 1001},
        {10, 0.5f, 0.7f, 101},      {10, 0.8f, 1.f, 1001},      // levels without stock add nothing
        {0, 0.f, 1.f, 0},           {-3, 0.f, 1.f, 0},
    };
    for (const auto& c : cases) {
        Progress()->SetShopLevel(c.level);
        // A size of 0 keeps the constructor from stocking anything, so the single Restock below is
        // the only source of the offer.
        Progress()->SetShopNrItems(0);
        Shop shop(0, 0, Shop::Weapons);
        ASSERT_TRUE(shop.GetOffer().empty());
        // Seeds the generator so that the next draw's fraction falls inside [low, high).
        test::SeedForFraction(c.low, c.high);
        // Counted around Restock only; any draws the constructor made are already behind.
        const std::uint64_t before = CRandom::GetDrawCount();
        shop.Restock();
        if (c.expected == 0) {
            EXPECT_TRUE(shop.GetOffer().empty()) << c.level;
            EXPECT_EQ(CRandom::GetDrawCount() - before, 1u) << "one draw even when nothing is added";
        } else {
            EXPECT_EQ(OfferedIds(shop), std::vector<int>{c.expected}) << "level " << c.level << " in [" << c.low << ", " << c.high << ")";
        }
    }
}

// Twelve restocks at level 3 give twelve pieces, sorted by price with ties allowed, all from the
// armor line of levels 1 to 3.
TEST_F(ShopTest, TheShopSizeIsTheNumberOfRestocksAndTheOfferIsCheapestFirst) {
    Progress()->SetShopLevel(3);
    Progress()->SetShopNrItems(12);
    // A fixed seed makes the check for at least two distinct ids repeatable.
    CRandom::Srand(2026u);
    Shop shop(0, 0, Shop::Armor);
    const auto offer = shop.GetOfferIds();
    ASSERT_EQ(offer.size(), 12u);
    std::map<int, int> byId;
    for (std::size_t i = 0; i < offer.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(offer[i - 1].first, offer[i].first);
        }
        ++byId[offer[i].second];
    }
    for (auto [id, count] : byId) EXPECT_TRUE(id == 2 || id == 102 || id == 1101) << id;
    EXPECT_GE(byId.size(), 2u) << "duplicates are possible, one line only";

    // An inn never restocks, whatever the size.
    EXPECT_TRUE(Shop(0, 0, Shop::Inn).GetOffer().empty());
}

// The one level-1 weapon costs 30. With 29 or 0 nothing happens; with 30 or 31 the price is taken
// and the change, 0 or 1, stays.
TEST_F(ShopTest, BuyingMovesThePieceToThePartyWhenTheMoneySuffices) {
    const struct {
        int money;
        bool bought;
        int moneyAfter;
    } cases[] = {{29, false, 29}, {30, true, 0}, {31, true, 1}, {0, false, 0}};
    for (const auto& c : cases) {
        GetParty()->SetMoney(c.money);
        // A new shop is built per case, since a purchase empties its one-piece offer.
        Shop shop(0, 0, Shop::Weapons);
        // A raw pointer into the offer, used both to name the piece to buy and to check that the
        // party then holds that same object.
        Item* piece = shop.GetOffer().begin()->second.get();
        shop.BuyItem(piece);
        EXPECT_EQ(GetParty()->GetMoney(), c.moneyAfter) << c.money;
        EXPECT_EQ(shop.GetOffer().empty(), c.bought) << c.money;
        EXPECT_EQ(GetParty()->GetNumberOfItem(1), c.bought ? 1 : 0);
        if (c.bought) {
            const std::shared_ptr<Item>& held = GetParty()->GetItems()->front().second;
            EXPECT_EQ(held.get(), piece) << "the very piece, not a copy";
            // A count of 1 shows the shop let go of its handle when the party took the piece.
            EXPECT_EQ(held.use_count(), 1) << "only the party holds it";
            EXPECT_NE(std::dynamic_pointer_cast<Equipment>(held), nullptr);
            // Buying it again finds nothing on offer and changes nothing.
            GetParty()->SetMoney(100);
            // The piece is no longer on offer, so this second buy leaves the money and the item
            // count as they were.
            shop.BuyItem(piece);
            EXPECT_EQ(GetParty()->GetMoney(), 100);
            EXPECT_EQ(GetParty()->GetNumberOfItem(1), 1);
        }
        // An empty party for the next case, so the item count starts from 0 again.
        m_controller->setParty(Party());
    }
}

// A default-constructed shop filled through OfferItem, as a loaded save is, keeps the given order,
// duplicates included, and never fills its stock.
TEST_F(ShopTest, ALoadedOfferIsMadeAgainFromItsIdsAndKeepsItsOrder) {
    Shop loaded;
    loaded.SetShopType(Shop::Staffs);
    loaded.SetInnPrice(10);
    const std::vector<std::pair<int, int>> stored{{30, 4}, {100, 104}, {100, 104}, {200, 1301}};
    for (auto [price, id] : stored)
        loaded.OfferItem(price, std::unique_ptr<Item>(ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, id)));
    EXPECT_EQ(loaded.GetOfferIds(), stored);
    EXPECT_TRUE(loaded.GetStock().empty()) << "only used while a shop is first made";
    GetParty()->SetMoney(150);
    // Index 2 is the second of the two pieces priced 100. Buying it removes only that entry and
    // takes 100 of the 150.
    Item* second = std::next(loaded.GetOffer().begin(), 2)->second.get();
    loaded.BuyItem(second);
    EXPECT_EQ(loaded.GetOfferIds(), (std::vector<std::pair<int, int>>{{30, 4}, {100, 104}, {200, 1301}}));
    EXPECT_EQ(GetParty()->GetMoney(), 50);
}

// The inn price is 10. With 9 nothing changes for the heroes or the money; with 10 or 25 the inn
// takes 10 and restores every hero's HP and MP.
TEST_F(ShopTest, TheInnRestoresEveryHeroForItsPrice) {
    FakeClass cls{0.f, {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f}};
    const struct {
        int money;
        bool rested;
    } cases[] = {{9, false}, {10, true}, {25, true}};
    for (const auto& c : cases) {
        GetParty()->SetMoney(c.money);
        std::vector<std::shared_ptr<PartyMember>> heroes;
        for (int i = 0; i < 4; ++i) {  // one more than fight: the reserve rests too
            auto hero = std::make_shared<PartyMember>(&cls);
            // The first two values are what a rest restores, 30 + i HP and 12 MP, as the checks
            // below expect.
            hero->InitAllAttributes(30 + i, 12, 5, 5, 5, 5, 5);
            // Both are set below those values so that a rest shows; hero i starts with i MP.
            hero->SetHp(3 + i);
            hero->SetMp(i);
            GetParty()->AddPartyMember(hero);
            heroes.push_back(hero);
        }
        // Built after the heroes are added, so Sleep finds all four in the party.
        Shop inn(0, 0, Shop::Inn);
        inn.Sleep();
        EXPECT_EQ(GetParty()->GetMoney(), c.rested ? c.money - 10 : c.money);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(heroes[i]->GetHp(), c.rested ? 30 + i : 3 + i) << c.money << " hero " << i;
            EXPECT_EQ(heroes[i]->GetMp(), c.rested ? 12 : i) << c.money << " hero " << i;
        }
        // Empties the party so the next case adds four fresh heroes and no others.
        m_controller->setParty(Party());
    }
}

}  // namespace
