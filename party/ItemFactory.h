#pragma once
// Makes every piece of equipment from its id: random attribute buffs, the
// piece's own skill-generator tables, the skills it will teach and the extras
// of the id (damage multipliers, added fire, fire resistance, healing each
// turn). A singleton made on first use; the caller owns what it makes. Only
// position 0 has ids; a pick from an empty id list is an error, never a
// remainder by zero.
#include <map>
#include <vector>

#include "party/Equipment.h"
#include "party/Item.h"

class ItemFactory {
public:
    enum ItemRarity { Common = 0, Uncommon = 1, Rare = 2 };

    static ItemFactory* GetInstance();
    virtual ~ItemFactory() = default;

    // A new piece of the id; throws GenericException "Invalid ItemId <id>
    // given." for an id it does not know. Draws: the buffs and the skill
    // count from the shared engine, then the skills from CRandom.
    Item* GetEquipment(Equipment::EquipmentPosition position, int id);
    // One CRandom draw picks among the ids of that position and rarity; an
    // empty list throws GenericException after the draw.
    Item* GetRandomEquipment(Equipment::EquipmentPosition position, ItemRarity rarity);
    // The position is drawn first (rand() % 5).
    Item* GetRandomEquipment(ItemRarity rarity);
    Item* GetRandomItem(Item::ItemType type, ItemRarity rarity);
    // No kind of item but equipment exists: throws for every id.
    Item* GetItem(Item::ItemType type, int id);

    // A loaded piece gets back the attack and on-turn functions of its id,
    // which the file does not keep; what the file keeps (buffs, resistances,
    // skills) is left alone and nothing is drawn. Calling it twice attaches
    // them once. Throws like GetEquipment for an unknown id.
    void RestoreExtras(Equipment* piece);

    // The ids of a position and rarity, in table order; empty for none.
    const std::vector<int>& GetEquipmentIds(Equipment::EquipmentPosition position, ItemRarity rarity) const;
    static bool IsEquipmentId(int id);

private:
    ItemFactory();
    static const std::vector<int>& PickList(const std::map<ItemRarity, std::vector<int>>* byRarity, ItemRarity rarity);

    static inline ItemFactory* m_instance = nullptr;
    std::map<Item::ItemType, std::map<ItemRarity, std::vector<int>>> m_itemIds;
    std::map<Equipment::EquipmentPosition, std::map<ItemRarity, std::vector<int>>> m_equipmentIds;
};
