/*
 * Saves and loads the game as one archive, the party first and then the scenes of the stack, with
 * each polymorphic class bound to a fixed name so records can be matched on reading. WriteFile
 * keeps only the scenes with a saved form and writes them atomically. ReadFile reads the whole
 * file into fresh objects: the party is read, moved into the caller's party, and then the scenes
 * are read and checked as a stack. Any fault puts the previous party back and returns an outcome.
 * A ReadError gives NotRead, a missing file gives Unreadable, and any other fault gives Damaged.
 */
#include "game/SaveGame.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <iostream>
#include <typeindex>

#include "battle/PassiveSkill.h"
#include "core/ArchiveFile.h"
#include "core/Exceptions.h"
#include "core/FileOutcome.h"
#include "core/SaveArchive.h"
#include "map/DungeonConfiguration.h"
#include "map/MapEventChest.h"
#include "map/MapEventDungeonEntrance.h"
#include "map/MapEventEnemy.h"
#include "map/MapEventHero.h"
#include "map/MapEventShop.h"
#include "map/MapEventStairs.h"
#include "map/MapEventTile.h"
#include "map/MapFillDungeon.h"
#include "map/MapFillVillage.h"
#include "party/Equipment.h"
#include "party/Party.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerMoveable.h"
#include "scenes/SceneManagerVillage.h"

// The saved classes under their own names, in the order the game registers
// them. The names are in every save file; they never change.
CEREAL_REGISTER_TYPE_WITH_NAME(SceneManagerGameMenu, "SceneManagerGameMenu")
CEREAL_REGISTER_POLYMORPHIC_RELATION(SceneManager, SceneManagerGameMenu)
CEREAL_REGISTER_TYPE_WITH_NAME(SceneManagerMainMenu, "SceneManagerMainMenu")
CEREAL_REGISTER_POLYMORPHIC_RELATION(SceneManager, SceneManagerMainMenu)
CEREAL_REGISTER_TYPE_WITH_NAME(SceneManagerVillage, "SceneManagerVillage")
CEREAL_REGISTER_POLYMORPHIC_RELATION(SceneManagerMoveable, SceneManagerVillage)
CEREAL_REGISTER_TYPE_WITH_NAME(SceneManagerMoveable, "SceneManagerMoveable")
CEREAL_REGISTER_POLYMORPHIC_RELATION(SceneManager, SceneManagerMoveable)
CEREAL_REGISTER_TYPE_WITH_NAME(SceneManagerDungeon, "SceneManagerDungeon")
CEREAL_REGISTER_POLYMORPHIC_RELATION(SceneManagerMoveable, SceneManagerDungeon)
CEREAL_REGISTER_TYPE_WITH_NAME(MapFillVillage, "MapFillVillage")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapFill, MapFillVillage)
CEREAL_REGISTER_TYPE_WITH_NAME(MapFillDungeon, "MapFillDungeon")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapFill, MapFillDungeon)
CEREAL_REGISTER_TYPE_WITH_NAME(MapFillDungeon2, "MapFillDungeon2")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapFillDungeon, MapFillDungeon2)
CEREAL_REGISTER_TYPE_WITH_NAME(MapFillIceDungeon, "MapFillIceDungeon")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapFillDungeon, MapFillIceDungeon)
CEREAL_REGISTER_TYPE_WITH_NAME(MapEventTile, "MapEventTile")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapEvent, MapEventTile)
CEREAL_REGISTER_TYPE_WITH_NAME(MapEventDungeonEntrance, "MapEventDungeonEntrance")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapEventTile, MapEventDungeonEntrance)
CEREAL_REGISTER_TYPE_WITH_NAME(MapEventShop, "MapEventShop")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapEventTile, MapEventShop)
CEREAL_REGISTER_TYPE_WITH_NAME(MapEventHero, "MapEventHero")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapEventTile, MapEventHero)
CEREAL_REGISTER_TYPE_WITH_NAME(MapEventChest, "MapEventChest")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapEventTile, MapEventChest)
CEREAL_REGISTER_TYPE_WITH_NAME(MapEventStairs, "MapEventStairs")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapEventTile, MapEventStairs)
CEREAL_REGISTER_TYPE_WITH_NAME(MapEventEnemy, "MapEventEnemy")
CEREAL_REGISTER_POLYMORPHIC_RELATION(MapEvent, MapEventEnemy)
CEREAL_REGISTER_TYPE_WITH_NAME(Equipment, "Equipment")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Item, Equipment)
CEREAL_REGISTER_TYPE_WITH_NAME(PassiveSkill, "PassiveSkill")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Skill, PassiveSkill)

SaveArchive::FileOutcome SaveGame::WriteFile(const std::string& path, Party& party, const SceneList& stack) {
    // Filtered before the write, so the scene count written matches the scenes that follow it.
    const SceneList scenes = SavedScenes(stack);
    try {
        // A throw from the atomic write or from Write inside the lambda is turned into an outcome
        // rather than passed on.
        SaveArchive::WriteFileAtomically(path, [&](SaveArchive::Output& ar) { Write(ar, party, scenes); });
    } catch (const std::exception& error) {
        return SaveArchive::FileOutcome::OfWrite(error);
    }
    // Reached only when the atomic write returned without throwing.
    return SaveArchive::FileOutcome();
}

SaveArchive::FileOutcome SaveGame::ReadFile(const std::string& path, Party& party, Loaded& loaded) {
    // A copy shares the heroes and items: putting it back restores the party.
    Party previous = party;
    bool opened = false;
    try {
        std::string bytes;
        // A missing file throws before `opened` is set, so the catch below reports it as
        // Unreadable rather than Damaged.
        if (!SaveArchive::ReadWholeFile(path, bytes)) throw GenericException("No file: " + path);
        // From here on, any fault except a ReadError means the bytes were refused, so the file
        // counts as Damaged.
        opened = true;
        SaveArchive::InputFile file(std::move(bytes));
        // Declared after the file: on a fault the levels go before the
        // dungeon they refer to, which the file's checks hold.
        SceneList scenes;
        Party read;
        file.Archive()(read);
        read.RebuildActiveParty();
        // Moved into the caller's party before the scenes are read, because scenes built while
        // reading look at the party.
        party = std::move(read);
        ReadScenes(file.Archive(), scenes);
        CheckStack(scenes);
        // A file with anything left after the last scene is refused, even if everything before it
        // read cleanly.
        if (file.BytesLeft() != 0) Fail("bytes after the scene stack");
        // The dungeon configuration is taken only after every level that refers to it has been
        // read and checked.
        loaded.configuration = file.Archive().Checks().TakeConfiguration();
        loaded.scenes = std::move(scenes);
    } catch (const SaveArchive::ReadError& error) {
        // The system failed, not the file: it may read whole next time.
        party = std::move(previous);
        std::cout << "Could not read the save file " << path << " this time: " << error.what() << std::endl;
        // ReadError is caught before std::exception, so a system failure is never reported as a
        // damaged file.
        return SaveArchive::FileOutcome::NotRead(error.what(), error.Error());
    } catch (const std::exception& error) {
        party = std::move(previous);
        std::cout << "Could not load the save file " << path << ": " << error.what() << std::endl;
        // A file that was opened but whose contents failed becomes Damaged; one that never opened
        // becomes Unreadable.
        return opened ? SaveArchive::FileOutcome::Damaged(error.what())
                      : SaveArchive::FileOutcome::Unreadable(error.what());
    }
    return SaveArchive::FileOutcome();
}

namespace {
// The scene classes registered above. A record is bound to its exact class:
// a class derived from one of these has none.
const std::type_index kSavedScenes[] = {typeid(SceneManagerGameMenu), typeid(SceneManagerMainMenu),
                                        typeid(SceneManagerVillage), typeid(SceneManagerMoveable),
                                        typeid(SceneManagerDungeon)};
}  // namespace

// Compares the exact dynamic type, so a class derived from a registered scene finds no match.
bool SaveGame::HasSavedForm(const SceneManager& scene) {
    return std::find(std::begin(kSavedScenes), std::end(kSavedScenes), std::type_index(typeid(scene))) !=
           std::end(kSavedScenes);
}

SaveGame::SceneList SaveGame::SavedScenes(const SceneList& stack) {
    SceneList saved;
    for (const auto& scene : stack)
        if (scene && HasSavedForm(*scene)) saved.push_back(scene);
    return saved;
}

void SaveGame::Write(SaveArchive::Output& ar, Party& party, const SceneList& scenes) {
    ar(party);
    // The count goes out as a size tag before the scenes, and ReadScenes reads it back with
    // LoadCount.
    cereal::size_type count = scenes.size();
    ar(cereal::make_size_tag(count));
    for (const auto& scene : scenes) ar(scene);
}

void SaveGame::ReadScenes(SaveArchive::Input& ar, SceneList& scenes) {
    scenes.clear();
    const std::uint64_t count = SaveArchive::LoadCount(ar, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::shared_ptr<SceneManager> scene;
        ar(scene);
        // A null scene fails here before it can reach CheckStack, which dereferences every entry.
        CheckShared(ar, scene, false, "scene");
        for (const auto& earlier : scenes)
            if (earlier == scene) Fail("scene twice on the stack");
        scenes.push_back(std::move(scene));
    }
}

void SaveGame::CheckStack(const SceneList& scenes) {
    // The smallest valid stack is two scenes, the main menu and the game menu, which returns at
    // the middle check below.
    if (scenes.size() < 2) Fail("stack without main menu and game menu");
    if (scenes.front()->GetType() != SceneManager::MainMenu) Fail("stack without main menu at the bottom");
    if (scenes.back()->GetType() != SceneManager::Menu) Fail("stack without game menu on top");
    for (std::size_t i = 1; i + 1 < scenes.size(); ++i)
        if (scenes[i]->GetType() == SceneManager::Menu || scenes[i]->GetType() == SceneManager::MainMenu)
            Fail("menu inside the stack");
    // The number of scenes between the main menu and the game menu; when it is zero, only the two
    // menus make up the stack.
    const std::size_t middle = scenes.size() - 2;
    if (middle == 0) return;
    if (scenes[1]->GetType() != SceneManager::Village) Fail("map stack without a village first");
    // Levels 1 to k of one dungeon (each level checked its dungeon's values).
    for (std::size_t i = 2; i + 1 < scenes.size(); ++i) {
        // For example, the stack [MainMenu, Village, L1, L2, Menu] has size 5, so the loop checks
        // i = 2 and 3 and needs levels 1 and 2 there.
        const std::optional<int> level = scenes[i]->GetDungeonLevel();
        if (!level) Fail("scene other than a dungeon level above the village");
        // The level at index i must be i - 1, so levels start at 1 directly above the village and
        // leave no gaps.
        if (*level != static_cast<int>(i - 1)) Fail("dungeon levels out of order");
    }
}
