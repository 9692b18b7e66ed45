#pragma once
// A thing the party carries in its item stacks: the item factory's id and a
// type (1 is equipment, the only kind there is). Its name is the localization
// key "item." and the id; the description key adds ".desc". Items are held by
// shared ownership, so whoever holds only the object can still reach it.
#include <cstdint>
#include <memory>
#include <string>

#include "core/SaveArchiveFwd.h"

class Item : public std::enable_shared_from_this<Item> {
public:
    enum ItemType { EquipmentType = 1 };

    Item() = default;
    Item(int id, ItemType type) : m_itemId(id), m_itemType(type) {}
    virtual ~Item() = default;

    int GetItemId() const { return m_itemId; }
    ItemType GetItemType() const { return m_itemType; }
    std::string GetName() const { return "item." + std::to_string(m_itemId); }
    std::string GetDescription() const { return GetName() + ".desc"; }

    // The item record: id and type. The id is checked by whoever makes the
    // piece's values from it.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

protected:
    int m_itemId = 0;
    ItemType m_itemType = EquipmentType;
};
