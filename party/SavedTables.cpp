/*
 * Writes and reads attribute and resistance tables as a size tag followed by one (key, value) pair
 * per entry, and loading reads them back in the same order. Keys are stored as int32 so the stored
 * width does not depend on the enum types, and loading checks each key's range through
 * SaveArchive::Enum.
 */
#include "party/SavedTables.h"

#include <cmath>
#include <cstdint>

#include "core/LoadCheck.h"
#include "core/SaveArchive.h"

void SavedTables::SaveAttributes(SaveArchive::Output& ar, const std::map<BattleEnums::Attribute, int>& table) {
    cereal::size_type count = table.size();
    ar(cereal::make_size_tag(count));
    // std::map iterates in key order, so equal tables always produce the same bytes.
    for (const auto& entry : table) ar(static_cast<std::int32_t>(entry.first), static_cast<std::int32_t>(entry.second));
}

void SavedTables::SaveResistances(SaveArchive::Output& ar, const std::map<BattleEnums::AttackType, float>& table) {
    cereal::size_type count = table.size();
    ar(cereal::make_size_tag(count));
    for (const auto& entry : table) ar(static_cast<std::int32_t>(entry.first), entry.second);
}

std::map<BattleEnums::Attribute, int> SavedTables::LoadAttributes(SaveArchive::Input& ar) {
    std::map<BattleEnums::Attribute, int> table;
    const std::uint64_t count = SaveArchive::LoadCount(ar, 8);
    for (std::uint64_t i = 0; i < count; ++i) {
        // The starting value is only a placeholder; Enum overwrites it or fails for a key outside
        // 0 to AttributeCount - 1.
        BattleEnums::Attribute attribute = BattleEnums::MaxHp;
        SaveArchive::Enum(ar, attribute, 0, BattleEnums::AttributeCount - 1);
        std::int32_t value = 0;
        ar(value);
        // A key stored twice keeps the later value and gives one entry, not two.
        table[attribute] = value;
    }
    return table;
}

std::map<BattleEnums::AttackType, float> SavedTables::LoadResistances(SaveArchive::Input& ar) {
    std::map<BattleEnums::AttackType, float> table;
    const std::uint64_t count = SaveArchive::LoadCount(ar, 8);
    for (std::uint64_t i = 0; i < count; ++i) {
        BattleEnums::AttackType type = BattleEnums::Physical;
        SaveArchive::Enum(ar, type, 0, BattleEnums::AttackTypeCount - 1);
        float value = 0.f;
        ar(value);
        // isfinite refuses NaN as well as both infinities, so every loaded resistance is a real
        // number.
        if (!std::isfinite(value)) LoadCheck::Fail("resistance not finite");
        table[type] = value;
    }
    return table;
}
