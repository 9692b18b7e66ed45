/*
 * Runs the village door that opens a shop or the inn. The constructor copies this type's rows of
 * kStock into m_stock before restocking, since each Restock draws from m_stock. A visit builds a
 * message box whose menu options go through MenuFunctions to BuyItem, Sleep or Quit, and each of
 * those ends in HideMenu. m_menu is the shop's only link to that menu. Saves keep the offer as
 * (price, item id) pairs.
 */
#include "map/MapEventShop.h"

#include <cstdio>
#include <string>

#include "core/CRandom.h"
#include "core/LoadCheck.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Item.h"
#include "party/ItemFactory.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/MenuNode.h"
#include "scenes/SceneManagerMessage.h"

namespace {

// The inset of a message box's text from its outline, kept by the rows of
// the shop's and the inn's menus.
constexpr int kRowInset = 2;

// One row of kStock: level is the lowest shop level at which Restock can draw the row, and weight
// is its share of a draw among the rows allowed.
struct StockRow {
    MapEventShop::ShopTypes type;
    int level;
    float weight;
    int price;
    int itemId;
};

// Each shop sells one line at three qualities: common, uncommon and rare.
const StockRow kStock[] = {
    {MapEventShop::Weapons, 1, 1.f, 30, 1},   {MapEventShop::Weapons, 2, 2.f, 100, 101},
    {MapEventShop::Weapons, 3, 1.f, 200, 1001}, {MapEventShop::Armor, 1, 1.f, 30, 2},
    {MapEventShop::Armor, 2, 2.f, 100, 102},  {MapEventShop::Armor, 3, 1.f, 200, 1101},
    {MapEventShop::Staffs, 1, 1.f, 30, 4},    {MapEventShop::Staffs, 2, 2.f, 100, 104},
    {MapEventShop::Staffs, 3, 1.f, 200, 1301}, {MapEventShop::Cloaks, 1, 1.f, 30, 3},
    {MapEventShop::Cloaks, 2, 2.f, 100, 103}, {MapEventShop::Cloaks, 3, 1.f, 200, 1201},
};

std::string Text(const std::string& key) { return Localization::GetInstance()->GetLocalization(key); }

}  // namespace

// An inn returns before Restock, so it makes no random draws and offers nothing. A weapons shop of
// shop size 3 makes three draws and offers up to three pieces, repeats allowed.
MapEventShop::MapEventShop(int x, int y, ShopTypes type) : MapEventTile(true, x, y, false), m_type(type) {
    SetAvailableItems();
    if (m_type == Inn) return;
    const int size = GameController::getInstance()->GetPersistentProgress()->GetShopNrItems();
    for (int i = 0; i < size; ++i) Restock();
}

MapEventShop::MapEventShop() : MapEventTile(true, 0, 0, false) {}

MapEventShop::~MapEventShop() = default;

// Within a level the multimap orders entries by ascending weight, equal weights in table order,
// which is the order Restock walks them.
void MapEventShop::SetAvailableItems() {
    m_stock.clear();
    for (const StockRow& row : kStock)
        if (row.type == m_type) m_stock[row.level].emplace(row.weight, std::make_pair(row.price, row.itemId));
}

void MapEventShop::Restock() {
    const int level = GameController::getInstance()->GetPersistentProgress()->GetShopLevel();
    // Drawing before the level test keeps one draw per call, so the draws after it stay in step
    // whatever the shop level.
    const int r = CRandom::Rand();
    if (level <= 0) return;
    float sum = 0.f;
    for (const auto& [stockLevel, entries] : m_stock) {
        if (stockLevel < 1 || stockLevel > level) continue;
        for (const auto& entry : entries) sum += entry.first;
    }
    // For a weapons shop at shop level 2, the allowed weights are 1 (level 1) and 2 (level 2), so
    // sum is 3 and x lies in 0 to 3. An x up to 1 lands on the level-1 row, and an x above 1 on
    // the level-2 row. With no allowed rows, as in the empty stock after loading, no entry is
    // reached and nothing is offered.
    float x = static_cast<float>(r) / static_cast<float>(CRandom::RandMax) * sum;
    for (const auto& [stockLevel, entries] : m_stock) {
        if (stockLevel < 1 || stockLevel > level) continue;
        for (const auto& [weight, priceAndId] : entries) {
            x -= weight;
            if (x <= 0.f) {
                // OfferItem drops a null piece from the factory, so a draw can still add nothing.
                OfferItem(priceAndId.first, std::unique_ptr<Item>(ItemFactory::GetInstance()->GetEquipment(
                                                Equipment::Position0, priceAndId.second)));
                return;
            }
        }
    }
}

void MapEventShop::OfferItem(int price, std::unique_ptr<Item> item) {
    if (item) m_forSale.emplace(price, std::move(item));
}

std::vector<std::pair<int, int>> MapEventShop::GetOfferIds() const {
    std::vector<std::pair<int, int>> ids;
    for (const auto& [price, item] : m_forSale) ids.emplace_back(price, item->GetItemId());
    return ids;
}

void MapEventShop::Activate() {
    // A door never counts as used: it opens on every visit.
    if (m_type == Inn) ShowInn();
    else ShowShop();
}

// The cancel callback clears m_menu only while it still points at this menu, since a later visit
// may already have made a newer menu the shop's.
MenuNode* MapEventShop::NewMenu() {
    auto* menu = new MenuNode(300);
    // The rows keep the inset of the box's own text: the prices, aligned to
    // the right edge, would otherwise touch the outline.
    menu->SetPadding(kRowInset, 0);
    menu->CancelAvailable(true);
    // The box deletes the menu once a cancel has hidden it.
    menu->CallOnCancel([this, menu] {
        if (m_menu == menu) m_menu = nullptr;
    });
    m_menu = menu;
    return menu;
}

void MapEventShop::PushBox(const std::string& text, MenuNode* menu) {
    auto box = std::make_shared<SceneManagerMessage>(text, 0.5f);
    if (menu) {
        menu->moveNode(-2.f, 10.f);
        box->AddMenuNode(menu);
    }
    GameController::getInstance()->LoadSceneManager(box);
}

void MapEventShop::ShowShop() {
    if (m_forSale.empty()) {
        PushBox(Text("menu.shop.buy.nothing"), nullptr);
        return;
    }
    const int money = GameController::getInstance()->getParty()->GetMoney();
    MenuNode* menu = NewMenu();
    int index = 0;
    // The option and value indices advance together, so each price sits on its own piece's row. An
    // option is enabled only if the party's money at build time covers the price.
    for (const auto& [price, item] : m_forSale) {
        // The callback keeps the raw pointer. BuyItem only compares it with the pieces still
        // offered, so a piece already sold is not found.
        Item* offered = item.get();
        menu->AddOption(Text(offered->GetName()), [this, offered] { MenuFunctions::BuyItem(this, offered); },
                        money >= price);
        // Sixteen bytes hold any int printed with %d, sign and terminator included.
        char value[16];
        std::snprintf(value, sizeof value, "%d", price);
        menu->AddValueToOption(index++, value);
    }
    PushBox(Text("menu.shop.buy"), menu);
}

void MapEventShop::ShowInn() {
    std::vector<float> price{static_cast<float>(m_innPrice)};
    const std::string text = Localization::GetInstance()->GetLocalizationWithFloats("menu.shop.inn", &price);
    const int money = GameController::getInstance()->getParty()->GetMoney();
    MenuNode* menu = NewMenu();
    menu->AddOption(Text("menu.yes"), [this] { MenuFunctions::Heal(this); }, money >= m_innPrice);
    menu->AddOption(Text("menu.no"), [this] { MenuFunctions::QuitShop(this); });
    PushBox(text, menu);
}

bool MapEventShop::Pay(int price) {
    return price <= 0 || GameController::getInstance()->getParty()->RemoveMoney(price);
}

// If paying fails, the piece stays on sale. The loop breaks right after erase, since the erased
// iterator must not be advanced.
void MapEventShop::BuyItem(Item* item) {
    for (auto it = m_forSale.begin(); it != m_forSale.end(); ++it) {
        if (it->second.get() != item) continue;
        // The piece moves: from here on only the party holds it.
        if (Pay(it->first)) {
            GameController::getInstance()->getParty()->AddItem(it->second.release());
            m_forSale.erase(it);
        }
        break;
    }
    HideMenu();
}

void MapEventShop::Sleep() {
    // Every party member is restored to full hit points and mana only if the price was paid. The
    // menu is hidden either way.
    if (Pay(m_innPrice)) {
        for (const std::shared_ptr<PartyMember>& hero : *GameController::getInstance()->getParty()->GetAllPartyMembers()) {
            hero->Heal(hero->GetAttribute(BattleEnums::MaxHp));
            hero->RestoreMana(hero->GetAttribute(BattleEnums::MaxMp));
        }
    }
    HideMenu();
}

void MapEventShop::Quit() { HideMenu(); }

void MapEventShop::HideMenu() {
    if (!m_menu) return;
    m_menu->setVisibility(false);
    m_menu = nullptr;
}

namespace MenuFunctions {

void BuyItem(MapEventShop* shop, Item* item) {
    if (shop) shop->BuyItem(item);
}

void Heal(MapEventShop* shop) {
    if (shop) shop->Sleep();
}

void QuitShop(MapEventShop* shop) {
    if (shop) shop->Quit();
}

}  // namespace MenuFunctions

void MapEventShop::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this));
    // The size tag counts the offer pairs that follow, in GetOfferIds' cheapest-first order.
    ar(static_cast<std::int32_t>(m_type), static_cast<std::int32_t>(m_innPrice));
    const std::vector<std::pair<int, int>> offer = GetOfferIds();
    cereal::size_type count = offer.size();
    ar(cereal::make_size_tag(count));
    for (const auto& entry : offer) ar(static_cast<std::int32_t>(entry.first), static_cast<std::int32_t>(entry.second));
}

void MapEventShop::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this));
    ShopTypes type = Weapons;
    SaveArchive::Enum(ar, type, Weapons, Cloaks);
    std::int32_t innPrice = 0;
    ar(innPrice);
    if (innPrice < 0) LoadCheck::Fail("negative inn price");
    std::vector<std::pair<std::int32_t, std::int32_t>> offer;
    // All values are read and checked into locals, and the members change only after the last
    // pair.
    const std::uint64_t count = SaveArchive::LoadCount(ar, 8);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::int32_t price = 0, id = 0;
        ar(price, id);
        if (price < 0) LoadCheck::Fail("negative price");
        offer.emplace_back(price, id);
    }
    m_type = type;
    m_innPrice = innPrice;
    m_forSale.clear();
    // An unknown id fails the load here ("Invalid ItemId ... given.").
    for (const auto& entry : offer)
        OfferItem(entry.first,
                  std::unique_ptr<Item>(ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, entry.second)));
}
