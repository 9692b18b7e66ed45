#pragma once
// The attribute and resistance tables of heroes and pieces as they are saved:
// a count, then (attribute, int32) or (attack type, float) pairs. Loading
// refuses attributes and attack types outside their ranges and resistances
// that are no finite number.
#include <map>

#include "battle/BattleEnums.h"
#include "core/SaveArchiveFwd.h"

class SavedTables {
public:
    static void SaveAttributes(SaveArchive::Output& ar, const std::map<BattleEnums::Attribute, int>& table);
    static void SaveResistances(SaveArchive::Output& ar, const std::map<BattleEnums::AttackType, float>& table);
    static std::map<BattleEnums::Attribute, int> LoadAttributes(SaveArchive::Input& ar);
    static std::map<BattleEnums::AttackType, float> LoadResistances(SaveArchive::Input& ar);
};
