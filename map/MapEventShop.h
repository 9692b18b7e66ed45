#pragma once
// A house door in the village that opens a shop or, for type 2, the inn, when
// the hero faces it and presses accept. A shop stocks pieces of one line at
// random when it is made (by the lasting shop level and size) and owns each
// offered piece until it is bought, which moves it to the party; nothing
// refills it. The inn restores every hero for its price. Each visit builds a
// message box with a menu; the shop only points at the latest menu, which
// that box owns and deletes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "map/MapEventTile.h"

class Item;
class MenuNode;

class MapEventShop : public MapEventTile {
public:
    enum ShopTypes { Weapons = 0, Armor = 1, Inn = 2, Staffs = 3, Cloaks = 4 };
    // Weight to (price, item id), by shop level.
    using Stock = std::map<int, std::multimap<float, std::pair<int, int>>>;
    // Price to piece, cheapest first, equal prices in the order offered.
    using Offer = std::multimap<int, std::unique_ptr<Item>>;

    // Fills the stock and, unless an inn, restocks once per point of shop size.
    MapEventShop(int x, int y, ShopTypes type);
    // For loading: type, inn price and offer come from the file.
    MapEventShop();
    ~MapEventShop() override;

    void Activate() override;
    void SetAvailableItems();
    // Adds at most one piece, drawn by weight from the stock of the levels up
    // to the shop level; always one draw of the C-style generator.
    void Restock();
    void ShowShop();
    void ShowInn();
    // The actions behind the menu options; each hides the menu, which closes
    // its box. Buying a piece no longer offered does nothing.
    void BuyItem(Item* item);
    void Sleep();
    void Quit();

    ShopTypes GetShopType() const { return m_type; }
    int GetInnPrice() const { return m_innPrice; }
    const Stock& GetStock() const { return m_stock; }
    const Offer& GetOffer() const { return m_forSale; }
    // The offer as a save keeps it: (price, item id), cheapest first.
    std::vector<std::pair<int, int>> GetOfferIds() const;
    // The menu of the box open now, null when none is.
    MenuNode* GetMenu() const { return m_menu; }

    // For loading.
    void SetShopType(ShopTypes type) { m_type = type; }
    void SetInnPrice(int price) { m_innPrice = price; }
    // Offers the piece at the price; the shop takes ownership.
    void OfferItem(int price, std::unique_ptr<Item> item);

    // [MapEventTile], shop type, inn price and the offer as (price, item id)
    // pairs. Loading makes each offered piece anew from its id (its values
    // rolled again); the stock stays empty.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

private:
    // Pays the price; a price of 0 or less costs nothing.
    static bool Pay(int price);
    // A menu that cancels, which becomes the shop's menu.
    MenuNode* NewMenu();
    void PushBox(const std::string& text, MenuNode* menu);
    void HideMenu();

    MenuNode* m_menu = nullptr;
    Stock m_stock;
    Offer m_forSale;
    int m_innPrice = 10;
    ShopTypes m_type = Weapons;
};

namespace MenuFunctions {
void BuyItem(MapEventShop* shop, Item* item);
// The inn's yes: the shop's Sleep.
void Heal(MapEventShop* shop);
void QuitShop(MapEventShop* shop);
}  // namespace MenuFunctions
