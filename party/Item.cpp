/*
 * Writes an item as its id and type in 32-bit form and reads them back, registering the object
 * with LoadCheck and bounding the type to EquipmentType.
 */
#include "party/Item.h"

#include "core/LoadCheck.h"
#include "core/SaveArchive.h"

void Item::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(static_cast<std::int32_t>(m_itemId), static_cast<std::int32_t>(m_itemType));
}

void Item::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    LoadCheck::NoteLoaded(ar, this, typeid(Item));
    std::int32_t id = 0;
    ar(id);
    m_itemId = id;
    SaveArchive::Enum(ar, m_itemType, EquipmentType, EquipmentType);
}
