#pragma once
// The shared layer under the progress file and the save game: cereal portable
// binary archives over files that are written atomically and read whole into
// memory (core/ArchiveFile.h), with loading helpers that never allocate more
// than the file can hold. Only the files that define serialize functions or
// read a file's records include it; headers that declare them take
// core/SaveArchiveFwd.h, and what a file came to is core/FileOutcome.h.
//
// How a saved class uses it:
// - Give every saved class a version, CEREAL_CLASS_VERSION(Class, n), written
//   by cereal once per class per file. Read a field added in version 1 only
//   when the stored version is not 0; leave it at its constructor value
//   otherwise.
// - Write the base class record first: ar(cereal::base_class<Base>(this)),
//   then the class's own fields in their fixed order.
// - Register polymorphic classes under their own class name, in this order:
//   CEREAL_REGISTER_TYPE_WITH_NAME(SceneManagerGameMenu, "SceneManagerGameMenu")
//   and CEREAL_REGISTER_POLYMORPHIC_RELATION(Base, Derived), in the class's
//   .cpp after including the archive headers (this header includes them).
//   The names: SceneManagerGameMenu, SceneManagerMainMenu, SceneManagerVillage,
//   SceneManagerMoveable, SceneManagerDungeon, MapFillVillage, MapFillDungeon,
//   MapFillDungeon2, MapFillIceDungeon, MapEventTile, MapEventDungeonEntrance,
//   MapEventShop, MapEventHero, MapEventChest, MapEventStairs, MapEventEnemy,
//   Equipment, PassiveSkill.
// - Saving may use cereal's ar(x) for everything. Loading vectors, sets and
//   maps must go through SaveArchive::Vector / Set / Map (they also save, so
//   one serialize function can use them both ways): plain cereal resizes to
//   the stored count before reading, so a damaged count would allocate
//   without bound. Strings are bounded by the Input itself, however read
//   (SaveArchive::String reads them like the other fields).
// - Write with WriteFileAtomically; read with ReadWholeFile (core/ArchiveFile.h)
//   and InputFile, into a fresh object that replaces the live one only after
//   the whole read succeeded. Any failure is an exception (cereal::Exception, GenericException).
//   Every loader takes SaveArchive::Input: it carries the file's bound and its
//   load checks (LoadCheck), so reads never share state.
// - Saved files are untrusted input: a damaged shared-pointer number can still
//   make cereal hand back an object of another class, so loaders check what
//   they read (nulls, ranges, enumerations) before the game uses it.
#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/set.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/LoadCheck.h"
#include "core/SaveArchiveFwd.h"

namespace SaveArchive {

// Files are written with cereal's own archive, Output (core/SaveArchiveFwd.h);
// Input, the reading side, is below.

// The archive every file of the game is read with: cereal's portable binary
// format over the file's bytes in memory, which it owns. It carries what the
// read knows about its file, so no read asks anything outside it: the bytes
// left behind its read position, the bound of every count and string, and
// the load checks' Reading. Its own type (not cereal's) is what every loader
// takes, so cereal binds and dispatches everything read for it, the class
// names of polymorphic pointers among them, through the bounded loads below.
// No output archive is tied to it, so an enumeration read through cereal
// itself does not compile: enumerations go through Enum, which checks them.
class Input : public cereal::InputArchive<Input, cereal::AllowEmptyClassElision> {
public:
    // Reads the byte-order byte; throws GenericException when there is none
    // (cereal would take any first byte as a byte order; only 0 and 1 are).
    explicit Input(std::string bytes);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    std::uint64_t BytesLeft() const { return m_bytes.size() - m_position; }
    // The load checks of this file: the classes its objects were made as and
    // the dungeon its levels share.
    LoadCheck::Reading& Checks() { return m_reading; }

    // Copies the next `size` bytes to `data`, each element of DataSize bytes
    // turned to this machine's byte order; throws cereal::Exception when
    // fewer are left.
    template <std::size_t DataSize>
    void LoadBinary(void* data, std::size_t size);

private:
    std::string m_bytes;
    std::size_t m_position = 0;
    bool m_swapBytes = false;
    LoadCheck::Reading m_reading;
};

template <std::size_t DataSize>
void Input::LoadBinary(void* data, std::size_t size) {
    if (size > BytesLeft()) {
        const std::uint64_t left = BytesLeft();
        m_position = m_bytes.size();
        throw cereal::Exception("Failed to read " + std::to_string(size) + " bytes from input stream! Read " +
                                std::to_string(left));
    }
    // An empty vector's data may be null, which memcpy must not be given.
    if (size == 0) return;
    char* to = static_cast<char*>(data);
    std::memcpy(to, m_bytes.data() + m_position, size);
    m_position += size;
    if (m_swapBytes && DataSize > 1)
        for (std::size_t i = 0; i + DataSize <= size; i += DataSize) std::reverse(to + i, to + i + DataSize);
}

// How cereal reads each kind of value from an Input, found by argument-
// dependent lookup wherever Input is known: numbers, raw bytes, the names
// and size tags of cereal's own records, and strings, whose length is
// checked against the bytes left before anything is allocated.
template <class T>
std::enable_if_t<std::is_arithmetic<T>::value> load(Input& ar, T& value) {
    static_assert(!std::is_floating_point<T>::value || std::numeric_limits<T>::is_iec559,
                  "saved floating point is IEEE 754");
    ar.LoadBinary<sizeof(T)>(std::addressof(value), sizeof(T));
}
template <class T>
void load(Input& ar, cereal::BinaryData<T>& data) {
    using Element = std::remove_pointer_t<T>;
    static_assert(!std::is_floating_point<Element>::value || std::numeric_limits<Element>::is_iec559,
                  "saved floating point is IEEE 754");
    ar.LoadBinary<sizeof(Element)>(data.data, static_cast<std::size_t>(data.size));
}
template <class T>
void load(Input& ar, cereal::NameValuePair<T>& pair) {
    ar(pair.value);
}
template <class T>
void load(Input& ar, cereal::SizeTag<T>& tag) {
    ar(tag.size);
}
void load(Input& ar, std::string& text);

// An Input over bytes read from a file, for the readers that hold one while
// they read.
class InputFile {
public:
    // Throws GenericException when the first byte is no byte-order mark (0 or 1).
    explicit InputFile(std::string bytes) : m_archive(std::move(bytes)) {}
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    Input& Archive() { return m_archive; }
    std::uint64_t BytesLeft() const { return m_archive.BytesLeft(); }

private:
    Input m_archive;
};

// Bytes left to read in the archive.
inline std::uint64_t BytesLeft(Input& ar) { return ar.BytesLeft(); }

// Reads a count and checks that `count` elements of at least `minBytes` bytes
// each can still follow; throws cereal::Exception otherwise.
std::uint64_t LoadCount(Input& ar, std::uint64_t minBytes);

// The fewest bytes an element of T can take in a file.
template <class T>
struct MinBytes {
    static constexpr std::uint64_t value = 1;
};
template <class T>
constexpr std::uint64_t MinBytesOf() {
    if constexpr (std::is_arithmetic<T>::value || std::is_enum<T>::value) return sizeof(T);
    else return MinBytes<T>::value;
}
template <>
struct MinBytes<std::string> {
    static constexpr std::uint64_t value = 8;
};
template <class T>
struct MinBytes<std::shared_ptr<T>> {
    static constexpr std::uint64_t value = 4;
};
template <class A, class B>
struct MinBytes<std::pair<A, B>> {
    static constexpr std::uint64_t value = MinBytesOf<A>() + MinBytesOf<B>();
};

// --- Fields that save with cereal and load bounded -------------------------

// One element: strings and containers through the bounded helpers, anything
// else through cereal.
template <class A, class T>
void Field(A& ar, T& value);
template <class A>
void Field(A& ar, std::string& value);
template <class A>
void Field(A& ar, bool& value);
template <class A, class T>
void Field(A& ar, std::vector<T>& value);
template <class A, class T>
void Field(A& ar, std::set<T>& value);
template <class A, class K, class V, class C>
void Field(A& ar, std::map<K, V, C>& value);
template <class A, class F, class S>
void Field(A& ar, std::pair<F, S>& value);

// Both ways through cereal: reading one from an Input is bounded anyway.
inline void String(Output& ar, std::string& text) { ar(text); }
inline void String(Input& ar, std::string& text) { ar(text); }

// A bool is one byte; any byte but 0 and 1 is damage (and would be undefined
// behaviour read straight into a bool).
inline void Bool(Output& ar, bool& value) { ar(value); }
void Bool(Input& ar, bool& value);

// An enumeration as its int32 number; loading refuses numbers outside
// [first, last] before they become the enumeration.
template <class E>
void Enum(Output& ar, E& value, int first, int last) {
    (void)first;
    (void)last;
    ar(static_cast<std::int32_t>(value));
}
template <class E>
void Enum(Input& ar, E& value, int first, int last) {
    std::int32_t number = 0;
    ar(number);
    if (number < first || number > last)
        throw cereal::Exception("Enumeration value " + std::to_string(number) + " out of range");
    value = static_cast<E>(number);
}

template <class T>
void Vector(Output& ar, std::vector<T>& values) {
    ar(values);
}
template <class T>
void Vector(Input& ar, std::vector<T>& values) {
    const std::uint64_t count = LoadCount(ar, MinBytesOf<T>());
    values.clear();
    if constexpr (std::is_arithmetic<T>::value && !std::is_same<T, bool>::value) {
        // Raw values, as cereal writes them; the count is checked exactly.
        values.resize(static_cast<std::size_t>(count));
        ar(cereal::binary_data(values.data(), static_cast<std::size_t>(count) * sizeof(T)));
    } else {
        // One element at a time: memory grows only with bytes really read.
        for (std::uint64_t i = 0; i < count; ++i) {
            T value{};
            Field(ar, value);
            values.push_back(std::move(value));
        }
    }
}

template <class T>
void Set(Output& ar, std::set<T>& values) {
    ar(values);
}
template <class T>
void Set(Input& ar, std::set<T>& values) {
    const std::uint64_t count = LoadCount(ar, MinBytesOf<T>());
    values.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        T value{};
        Field(ar, value);
        values.insert(values.end(), std::move(value));
    }
}

template <class K, class V, class C>
void Map(Output& ar, std::map<K, V, C>& values) {
    ar(values);
}
template <class K, class V, class C>
void Map(Input& ar, std::map<K, V, C>& values) {
    const std::uint64_t count = LoadCount(ar, MinBytesOf<K>() + MinBytesOf<V>());
    values.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        K key{};
        V value{};
        Field(ar, key);
        Field(ar, value);
        values.emplace_hint(values.end(), std::move(key), std::move(value));
    }
}

template <class A, class T>
void Field(A& ar, T& value) {
    ar(value);
}
template <class A>
void Field(A& ar, std::string& value) {
    String(ar, value);
}
template <class A>
void Field(A& ar, bool& value) {
    Bool(ar, value);
}
template <class A, class T>
void Field(A& ar, std::vector<T>& value) {
    Vector(ar, value);
}
template <class A, class T>
void Field(A& ar, std::set<T>& value) {
    Set(ar, value);
}
template <class A, class K, class V, class C>
void Field(A& ar, std::map<K, V, C>& value) {
    Map(ar, value);
}
template <class A, class F, class S>
void Field(A& ar, std::pair<F, S>& value) {
    Field(ar, value.first);
    Field(ar, value.second);
}

}  // namespace SaveArchive

// Polymorphic pointers read from an Input get bindings of their own: every
// CEREAL_REGISTER_TYPE after this header makes them.
CEREAL_REGISTER_ARCHIVE(SaveArchive::Input)

namespace cereal {
namespace detail {

// The bindings of the game's own archive. cereal's make the object of the
// class a file names, read it, and only then look for the way from that
// class to the pointer's: a damaged name of another kind (a scene where a
// fill belongs) throws there, and an owned pointer's object, already let go
// of, is lost. These refuse such a name before anything is made, and keep
// owning what they made until it is handed over.
template <class T>
struct InputBindingCreator<SaveArchive::Input, T> {
    static void RequireKind(const std::type_info& declared) {
        if (!PolymorphicCasters::lookup_if_exists(std::type_index(declared), std::type_index(typeid(T))).first)
            throw Exception(std::string("Class ") + binding_name<T>::name() + " cannot stand for " +
                            util::demangle(declared.name()));
    }

    InputBindingCreator() {
        using Bindings = InputBindingMap<SaveArchive::Input>;
        auto& map = StaticObject<Bindings>::getInstance().map;
        auto lock = StaticObject<Bindings>::lock();
        std::string key(binding_name<T>::name());
        const auto at = map.lower_bound(key);
        if (at != map.end() && at->first == key) return;

        typename Bindings::Serializers serializers;
        serializers.shared_ptr = [](void* archive, std::shared_ptr<void>& made, const std::type_info& declared) {
            RequireKind(declared);
            std::shared_ptr<T> object;
            (*static_cast<SaveArchive::Input*>(archive))(memory_detail::make_ptr_wrapper(object));
            made = PolymorphicCasters::template upcast<T>(object, declared);
        };
        serializers.unique_ptr = [](void* archive, std::unique_ptr<void, EmptyDeleter<void>>& made,
                                    const std::type_info& declared) {
            RequireKind(declared);
            std::unique_ptr<T> object;
            (*static_cast<SaveArchive::Input*>(archive))(memory_detail::make_ptr_wrapper(object));
            void* as = PolymorphicCasters::template upcast<T>(object.get(), declared);
            object.release();
            made.reset(as);
        };
        map.insert(at, {std::move(key), std::move(serializers)});
    }
};

}  // namespace detail
}  // namespace cereal
