#pragma once
// What the player keeps across runs, also after game over: start money and
// heroes of a new run, the shop's level and size, the highest dungeon number
// cleared and the unlocked hero classes. A value member of the game
// controller; every change is written to the progress file at once through
// GameController::SaveProgress(), the changes of one dungeon's clear in one
// write (GameController::ProgressChanges). Stored as class version 1
// (version 0 files have no class set).
#include <cereal/cereal.hpp>
#include <cstdint>
#include <set>
#include <string>

#include "core/SaveArchiveFwd.h"
#include "party/CharacterClass.h"

class PersistentProgress {
public:
    // Bounds for values read from a file: the counts drive loops in the hero
    // choice and the shop.
    static constexpr int MaxStartMember = 100;
    // Class numbers 0 to 6 exist.
    static constexpr int NumberClasses = 7;
    static constexpr int MaxShopLevel = 100;
    static constexpr int MaxShopNrItems = 100;
    // A real progress file has some 60 bytes.
    static constexpr std::size_t MaxFileSize = 64 * 1024;

    PersistentProgress() = default;
    virtual ~PersistentProgress() = default;

    int GetStartMoney() const { return m_startMoney; }
    int GetStartMember() const { return m_startMember; }
    int GetShopLevel() const { return m_shopLevel; }
    int GetShopNrItems() const { return m_shopNrItems; }
    int GetNrDungeonsCleared() const { return m_nrDungeonsCleared; }
    bool IsClassUnlocked(CharacterClass::CharacterClassEnum characterClass) const;
    const std::set<CharacterClass::CharacterClassEnum>& GetUnlockedClasses() const { return m_unlockedClasses; }

    // Each of these changes the value, then saves.
    void SetStartMoney(int value);
    void SetStartMember(int value);
    void SetShopLevel(int value);
    void SetShopNrItems(int value);
    void AddStartMoney(int amount);
    void AddStartMember(int amount);
    void AddShopLevel(int amount);
    void AddShopNrItems(int amount);
    // Stores and saves only a number above the highest cleared so far.
    void ClearedDungeon(int dungeonNumber);
    // Saves even when the class was unlocked already.
    void UnlockClass(CharacterClass::CharacterClassEnum characterClass);
    void SaveChanges();

    // Writes this progress to the file at `path` (atomically); what it came
    // to, the old file left unless it is in place. Progress is only written
    // from progress that was read, or where there was nothing to read or
    // the damaged file was moved aside: while the last read of `path` could
    // not read the file there (IsLeftUnread), nothing is written nor moved,
    // and the answer is that read's NotRead, for the file is kept as it was.
    SaveArchive::FileOutcome WriteFile(const std::string& path);
    // Reads the file at `path` into this progress if there is one (no file
    // is Unreadable and changes nothing). A damaged file changes nothing
    // here either: it is moved aside (SaveArchive::MoveAside), and a line on
    // standard output says so and where. A file the system could not read
    // this time (NotRead) stays where it is, whole, the progress keeps the
    // values it had, and the file counts as left unread until a read of it
    // gives anything else.
    SaveArchive::FileOutcome ReadFile(const std::string& path);
    // Whether the last read found a file there that the system could not
    // read, so that nothing may be written over it.
    bool IsLeftUnread() const { return !m_leftUnread.empty(); }

    bool operator==(const PersistentProgress& other) const;
    bool operator!=(const PersistentProgress& other) const { return !(*this == other); }

    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    // Reads a record; values a damaged file could make harmful are brought
    // back into their bounds.
    void load(SaveArchive::Input& ar, std::uint32_t version);

private:
    void Save();

    int m_startMoney = 0;
    int m_startMember = 1;
    int m_shopLevel = 1;
    int m_shopNrItems = 1;
    int m_nrDungeonsCleared = 0;
    std::set<CharacterClass::CharacterClassEnum> m_unlockedClasses{CharacterClass::Paladin};
    // The file the last read left unread, "" when there is none, and what
    // that read came to.
    std::string m_leftUnread;
    std::string m_unreadDetail;
    int m_unreadError = 0;
};

CEREAL_CLASS_VERSION(PersistentProgress, 1)
