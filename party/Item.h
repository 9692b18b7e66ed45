#pragma once
// A thing the party carries in its item stacks: the item factory's id and a
// type (1 is equipment, the only kind there is). Its name is the localization
// key "item." and the id; the description key adds ".desc". Items are held by
// shared ownership, so whoever holds only the object can still reach it.
#include <cstdint>
#include <memory>
#include <string>

#include "core/LoadCheck.h"
#include "core/SaveArchive.h"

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
    void save(SaveArchive::Output& ar, std::uint32_t version) const {
        (void)version;
        ar(static_cast<std::int32_t>(m_itemId), static_cast<std::int32_t>(m_itemType));
    }
    void load(SaveArchive::Input& ar, std::uint32_t version) {
        (void)version;
        LoadCheck::NoteLoaded(ar, this, typeid(Item));
        std::int32_t id = 0;
        ar(id);
        m_itemId = id;
        SaveArchive::Enum(ar, m_itemType, EquipmentType, EquipmentType);
    }

protected:
    int m_itemId = 0;
    ItemType m_itemType = EquipmentType;
};
