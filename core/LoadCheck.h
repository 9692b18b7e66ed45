#pragma once
// The checks every saved record makes while it loads. Every input archive
// (SaveArchive::Input) holds one LoadCheck::Reading for its file: it knows
// under which class every object of the file was made, so a damaged object
// number naming an object of another class is refused instead of used, and it
// holds what the loaded levels share (their dungeon) until the loader takes
// it over. Loaders reach it through the archive they read from.
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

class DungeonConfiguration;

class LoadCheck {
public:
    // Raises the load error every failed check of a record raises.
    [[noreturn]] static void Fail(const std::string& what);

    // What the load checks know of one file while it is read; owned by the
    // archive that reads it.
    class Reading {
    public:
        Reading() = default;
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

        void Note(const void* object, const std::type_info& type) { m_made.emplace(object, std::type_index(type)); }
        bool WasMadeAs(const void* object, const std::type_info& type) const {
            return m_made.count({object, std::type_index(type)}) != 0;
        }

        // The dungeon of the file's levels, made by the first of them. Its
        // class lives in the map, above this folder: setting and taking are
        // templates so that they are made where the class is known, and the
        // dungeon is held with the deletion its setter made.
        DungeonConfiguration* GetConfiguration() const { return m_configuration.get(); }
        template <class Dungeon = DungeonConfiguration>
        void SetConfiguration(std::unique_ptr<Dungeon> configuration) {
            m_configuration = Held(configuration.release(), [](DungeonConfiguration* held) {
                delete static_cast<Dungeon*>(held);
            });
        }
        template <class Dungeon = DungeonConfiguration>
        std::unique_ptr<Dungeon> TakeConfiguration() {
            return std::unique_ptr<Dungeon>(static_cast<Dungeon*>(m_configuration.release()));
        }

    private:
        using Held = std::unique_ptr<DungeonConfiguration, void (*)(DungeonConfiguration*)>;

        std::set<std::pair<const void*, std::type_index>> m_made;
        Held m_configuration{nullptr, nullptr};
    };

    // Loaders call this first thing for the object they read from `ar` (a
    // SaveArchive::Input): `object` is their `this` as the class whose load
    // runs. The archive is a template parameter only because its class is
    // defined on top of this one.
    template <class Input>
    static void NoteLoaded(Input& ar, const void* object, const std::type_info& type) {
        ar.Checks().Note(object, type);
    }
    // Checks a shared pointer just read from `ar`: null only where allowed,
    // and an object of the declared class.
    template <class Input, class T>
    static void CheckShared(Input& ar, const std::shared_ptr<T>& pointer, bool mayBeNull, const char* what) {
        if (!pointer) {
            if (!mayBeNull) Fail(std::string("Null ") + what);
            return;
        }
        if (!ar.Checks().WasMadeAs(static_cast<const void*>(pointer.get()), typeid(T)))
            Fail(std::string("Object of another kind as ") + what);
    }
};
