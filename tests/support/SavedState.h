#pragma once
// What a save keeps of a journey, one line a thing: each hero's values,
// level, experience, skills and worn pieces, the records pieces keep of their
// wearers, the money and the item stacks, the saved scenes with their maps,
// levels, hero positions and events, and the dungeon. Two descriptions of the
// same journey are equal line for line, so the one taken when the game saved
// can be held against the one a Continue restored.
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/Skill.h"
#include "game/SaveGame.h"
#include "map/DungeonConfiguration.h"
#include "party/CharacterClass.h"
#include "party/Equipment.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerMoveable.h"
#include "tests/support/SavedGame.h"

namespace test {

namespace saved_state {

inline bool IsMember(Party& party, const PartyMember* hero) {
    for (const auto& member : *party.GetAllPartyMembers())
        if (member.get() == hero) return true;
    return false;
}

// The place of an item in the party's stacks, which is how a worn piece and
// its stack are known to be one object.
inline int StackOf(Party& party, const Item* item) {
    const auto& stacks = *party.GetItems();
    for (std::size_t i = 0; i < stacks.size(); ++i)
        if (stacks[i].second.get() == item) return static_cast<int>(i);
    return -1;
}

// The records of the party's heroes. A fallen hero lives on only in the
// records of the pieces he wore, which a load writes into the pieces and then
// lets go, as no hero of the party can be him: those records are not part
// of the journey.
inline std::string Wearers(Party& party, const Equipment& piece) {
    std::vector<std::string> living;
    const auto& experience = piece.GetExpByWearer();
    for (const auto& [who, level] : piece.GetLevelByWearer()) {
        const std::shared_ptr<PartyMember> hero = who.lock();
        if (!hero || !IsMember(party, hero.get())) continue;
        const auto exp = experience.find(who);
        std::ostringstream out;
        out << hero->GetName() << " level " << level << " exp " << (exp == experience.end() ? -1 : exp->second);
        living.push_back(out.str());
    }
    // The tables are ordered by address: by name here.
    std::sort(living.begin(), living.end());
    std::ostringstream out;
    out << "wearers";
    for (const std::string& each : living) out << " [" << each << "]";
    return out.str();
}

inline std::string Piece(Party& party, const std::shared_ptr<Item>& item) {
    std::ostringstream out;
    if (!item) return "none";
    out << "item " << item->GetItemId() << " type " << item->GetItemType();
    if (auto* piece = dynamic_cast<Equipment*>(item.get())) {
        out << " position " << piece->GetEquipmentPosition() << " buffs";
        for (const auto& [attribute, value] : piece->GetAttributeBuffs()) out << " " << attribute << ":" << value;
        out << " resist";
        for (const auto& [type, value] : piece->GetTypeResistances()) out << " " << type << ":" << value;
        out << " types";
        for (auto type : piece->GetAttackTypes()) out << " " << type;
        out << " teaches " << piece->GetSkillsToLearn()->size() << "; " << Wearers(party, *piece);
    }
    return out.str();
}

inline std::string Hero(Party& party, PartyMember& hero) {
    std::ostringstream out;
    out << hero.GetName() << " class " << (hero.GetClass() ? hero.GetClass()->GetClassType() : -1) << " level "
        << hero.GetLevel() << " exp " << hero.GetExp() << " hp " << hero.GetHp() << " mp " << hero.GetMp()
        << " team " << hero.GetTeamId() << " sprite " << hero.GetSpriteTexture() << " pays with hp "
        << hero.GetUseHpInsteadOfMp() << "; values";
    for (const auto& [attribute, value] : hero.GetBaseAttributes()) out << " " << attribute << ":" << value;
    out << " resist";
    for (const auto& [type, value] : hero.GetBaseResistances()) out << " " << type << ":" << value;
    out << "; skills";
    for (const auto& skill : *hero.GetSkillList()) out << " [" << (skill ? skill->GetName() : "none") << "]";
    out << "; wears";
    for (const auto& [position, piece] : hero.GetAllEquipment()) {
        if (!piece) continue;
        out << " " << position << ": item " << piece->GetItemId() << " stack " << StackOf(party, piece.get())
            << " worn by him " << (piece->GetEquipTarget().get() == &hero);
    }
    return out.str();
}

}  // namespace saved_state

// The journey as a save keeps it: the party, then the scenes of the stack
// that have a saved form, bottom first, then the dungeon.
inline std::vector<std::string> DescribeSavedState(Party& party, const std::vector<SceneManager*>& stack,
                                                   const DungeonConfiguration* dungeon) {
    std::vector<std::string> lines;
    lines.push_back("money " + std::to_string(party.GetMoney()));
    for (const auto& member : *party.GetAllPartyMembers())
        lines.push_back("hero " + (member ? saved_state::Hero(party, *member) : std::string("none")));
    const auto& stacks = *party.GetItems();
    for (std::size_t i = 0; i < stacks.size(); ++i)
        lines.push_back("stack " + std::to_string(i) + ": " + std::to_string(stacks[i].first) + " of " +
                        saved_state::Piece(party, stacks[i].second));
    bool levels = false;
    for (SceneManager* scene : stack) {
        if (!scene || !SaveGame::HasSavedForm(*scene)) continue;
        std::ostringstream out;
        out << "scene " << StateOf(scene);
        if (auto* level = dynamic_cast<SceneManagerDungeon*>(scene)) {
            out << " level " << level->GetLevel();
            levels = true;
        }
        lines.push_back(out.str());
    }
    // Without a level on the stack the dungeon is not part of the journey.
    if (dungeon && levels)
        lines.push_back("dungeon " + std::to_string(dungeon->GetDungeonId()) + " of " +
                        std::to_string(dungeon->GetNrLevels()) + " levels, seed " +
                        std::to_string(dungeon->GetBaseSeed()));
    return lines;
}

// The first few lines where two descriptions part, for a failure's text.
inline std::string SavedStateDifference(const std::vector<std::string>& saved, const std::vector<std::string>& back,
                                        std::size_t most = 4) {
    std::ostringstream out;
    std::size_t told = 0;
    for (std::size_t i = 0; i < std::max(saved.size(), back.size()) && told < most; ++i) {
        const std::string* a = i < saved.size() ? &saved[i] : nullptr;
        const std::string* b = i < back.size() ? &back[i] : nullptr;
        if (a && b && *a == *b) continue;
        ++told;
        out << "\n    saved:    " << (a ? *a : "(nothing)") << "\n    restored: " << (b ? *b : "(nothing)");
    }
    return out.str();
}

}  // namespace test
