#pragma once
// The save game file: the party, then the scene stack, in one archive. The
// controller writes it through the atomic write and reads it into fresh
// objects that replace its own only after the whole file was read and
// checked. While a file is read one SaveGame::Reading lives: it knows under
// which class every object of the file was made, so a damaged object number
// naming an object of another class is refused instead of used, and it holds
// what the loaded levels share until the controller takes it over.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "battle/BattleEnums.h"
#include "core/SaveArchive.h"

class DungeonConfiguration;
class Party;
class SceneManager;

class SaveGame {
public:
    using SceneList = std::vector<std::shared_ptr<SceneManager>>;

    // Writes the party and the saved scenes of `stack` to the file at `path`
    // (atomically); throws SaveArchive::WriteError when it cannot, with the
    // old file left.
    static void WriteFile(const std::string& path, Party& party, const SceneList& stack);

    // What a whole read of the file gave: its scenes, bottom first, and the
    // dungeon its levels share (null when it holds none), which goes after
    // the levels that refer to it.
    struct Loaded {
        std::unique_ptr<DungeonConfiguration> configuration;
        SceneList scenes;
    };
    // Reads and checks the whole file at `path`. While it reads, `party`
    // holds the loaded party (scenes built meanwhile read it, the game menu's
    // money line among them); on success it keeps it and `loaded` holds the
    // rest, after any fault it has its previous contents back, `failureKey`
    // names the localization key of a few words on why, and the answer is
    // false.
    static bool ReadFile(const std::string& path, Party& party, Loaded& loaded, const char*& failureKey);

    // The scenes of the stack that have a saved form (main menu, village,
    // dungeon levels, game menu), bottom first. Anything else on the stack, a
    // message box left below a level for instance, is not saved.
    static SceneList SavedScenes(const SceneList& stack);
    // True for a scene whose class has a saved form.
    static bool HasSavedForm(const SceneManager& scene);

    // The whole file after the byte-order byte: party, then scenes.
    static void Write(SaveArchive::Output& ar, Party& party, const SceneList& scenes);
    // The scene part: count, then every scene; none may be null.
    static void ReadScenes(SaveArchive::Input& ar, SceneList& scenes);
    // The shape the game saves: a main menu at the bottom, a game menu on top,
    // between them nothing or a village followed by dungeon levels 1 to k of
    // one dungeon. Throws cereal::Exception otherwise.
    static void CheckStack(const SceneList& scenes);

    // The attribute and resistance tables of heroes and pieces: a count, then
    // (attribute, int32) or (attack type, float) pairs. Loading refuses
    // attributes and attack types outside their ranges and resistances that
    // are no finite number.
    static void SaveAttributes(SaveArchive::Output& ar, const std::map<BattleEnums::Attribute, int>& table);
    static void SaveResistances(SaveArchive::Output& ar, const std::map<BattleEnums::AttackType, float>& table);
    static std::map<BattleEnums::Attribute, int> LoadAttributes(SaveArchive::Input& ar);
    static std::map<BattleEnums::AttackType, float> LoadResistances(SaveArchive::Input& ar);

    // Raises the load error every failed check of a record raises.
    [[noreturn]] static void Fail(const std::string& what);

    // Lives while one file is read; only one at a time.
    class Reading {
    public:
        Reading();
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

        void Note(const void* object, const std::type_info& type) { m_made.emplace(object, std::type_index(type)); }
        bool WasMadeAs(const void* object, const std::type_info& type) const {
            return m_made.count({object, std::type_index(type)}) != 0;
        }

        // The dungeon of the file's levels, made by the first of them.
        DungeonConfiguration* GetConfiguration() const { return m_configuration.get(); }
        void SetConfiguration(std::unique_ptr<DungeonConfiguration> configuration);
        std::unique_ptr<DungeonConfiguration> TakeConfiguration();

    private:
        std::set<std::pair<const void*, std::type_index>> m_made;
        std::unique_ptr<DungeonConfiguration> m_configuration;
    };
    // The file being read, null outside a load.
    static Reading* Current();

    // Loaders call this first thing for the object they read: `object` is
    // their `this` as the class whose load runs.
    static void NoteLoaded(const void* object, const std::type_info& type) {
        if (Reading* reading = Current()) reading->Note(object, type);
    }
    // Checks a shared pointer just read: null only where allowed, and an
    // object of the declared class.
    template <class T>
    static void CheckShared(const std::shared_ptr<T>& pointer, bool mayBeNull, const char* what) {
        if (!pointer) {
            if (!mayBeNull) Fail(std::string("Null ") + what);
            return;
        }
        const Reading* reading = Current();
        if (reading && !reading->WasMadeAs(static_cast<const void*>(pointer.get()), typeid(T)))
            Fail(std::string("Object of another kind as ") + what);
    }
};
