/*
 * Keeps the lasting progress (start money, start members, shop level and item count, dungeons
 * cleared, unlocked classes) and has it written after every change through the game controller's
 * SaveProgress. Each setter and adder changes one field and then calls Save, and ClearedDungeon
 * only ever raises its count. WriteFile and ReadFile move the whole object to and from a file
 * through SaveArchive and report a FileOutcome instead of throwing. A path that could not be read
 * this time is remembered, and WriteFile refuses that path until the next ReadFile clears it. save
 * and load keep a versioned layout: five 32-bit numbers, then, from any version other than 0, the
 * class set.
 */
#include "game/PersistentProgress.h"

#include <algorithm>
#include <iostream>

#include "core/ArchiveFile.h"
#include "core/FileOutcome.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"

bool PersistentProgress::IsClassUnlocked(CharacterClass::CharacterClassEnum characterClass) const {
    return m_unlockedClasses.count(characterClass) > 0;
}

// The result of SaveProgress is dropped here; a failed write is reported by the controller, not by
// the setter that caused it.
void PersistentProgress::Save() { GameController::getInstance()->SaveProgress(); }

void PersistentProgress::SetStartMoney(int value) {
    m_startMoney = value;
    Save();
}
void PersistentProgress::SetStartMember(int value) {
    m_startMember = value;
    Save();
}
void PersistentProgress::SetShopLevel(int value) {
    m_shopLevel = value;
    Save();
}
void PersistentProgress::SetShopNrItems(int value) {
    m_shopNrItems = value;
    Save();
}
void PersistentProgress::AddStartMoney(int amount) {
    m_startMoney += amount;
    Save();
}
void PersistentProgress::AddStartMember(int amount) {
    m_startMember += amount;
    Save();
}
void PersistentProgress::AddShopLevel(int amount) {
    m_shopLevel += amount;
    Save();
}
void PersistentProgress::AddShopNrItems(int amount) {
    m_shopNrItems += amount;
    Save();
}

// Only a higher number counts: clearing dungeon 2 after dungeon 3 changes nothing and writes
// nothing.
void PersistentProgress::ClearedDungeon(int dungeonNumber) {
    if (dungeonNumber <= m_nrDungeonsCleared) return;
    m_nrDungeonsCleared = dungeonNumber;
    Save();
}

void PersistentProgress::UnlockClass(CharacterClass::CharacterClassEnum characterClass) {
    m_unlockedClasses.insert(characterClass);
    Save();
}

void PersistentProgress::SaveChanges() { Save(); }

SaveArchive::FileOutcome PersistentProgress::WriteFile(const std::string& path) {
    // This progress did not start from the file there: writing it, or
    // moving that file aside for it, would lose what the file holds.
    if (m_leftUnread == path) return SaveArchive::FileOutcome::NotRead(m_unreadDetail, m_unreadError);
    try {
        SaveArchive::WriteFileAtomically(path, [this](SaveArchive::Output& ar) { ar(*this); });
    } catch (const std::exception& error) {
        return SaveArchive::FileOutcome::OfWrite(error);
    }
    return SaveArchive::FileOutcome();
}

SaveArchive::FileOutcome PersistentProgress::ReadFile(const std::string& path) {
    // Cleared first, so a read that succeeds, finds no file or finds it damaged lets writes go to
    // that path again; only a ReadError marks it unread anew.
    m_leftUnread.clear();
    try {
        std::string bytes;
        // A file that cannot be opened leaves every value as it was and the path unmarked, so the
        // next write may create the file.
        if (!SaveArchive::ReadWholeFile(path, bytes, MaxFileSize))
            return SaveArchive::FileOutcome::Unreadable("Could not open file: " + path);
        // Read into a fresh object: a read that fails half way changes nothing.
        PersistentProgress loaded;
        {
            // The inner scope ends the input file before the loaded values replace this object.
            SaveArchive::InputFile file(std::move(bytes));
            file.Archive()(loaded);
        }
        *this = loaded;
    } catch (const SaveArchive::ReadError& error) {
        // The system failed, not the file: a later read may read it whole.
        m_leftUnread = path;
        m_unreadDetail = error.what();
        m_unreadError = error.Error();
        std::cout << "Progress file " << path << " could not be read this time (" << error.what()
                  << "); left where it is, unwritten, to be read again" << std::endl;
        return SaveArchive::FileOutcome::NotRead(error.what(), error.Error());
    } catch (const std::exception& error) {
        std::string keptAs;
        // The damaged file is kept under another name and the progress keeps its values; whether
        // the move worked changes only the log line.
        const bool moved = SaveArchive::MoveAside(path, &keptAs);
        std::cout << "Progress file " << path << " is damaged (" << error.what() << "); "
                  << (moved ? "kept as " + keptAs : std::string("could not move it aside"))
                  << ", starting with new progress" << std::endl;
        return SaveArchive::FileOutcome::Damaged(error.what());
    }
    return SaveArchive::FileOutcome();
}

// Compares only the six stored values, not the unread path or its error details.
bool PersistentProgress::operator==(const PersistentProgress& other) const {
    return m_startMoney == other.m_startMoney && m_startMember == other.m_startMember &&
           m_shopLevel == other.m_shopLevel && m_shopNrItems == other.m_shopNrItems &&
           m_nrDungeonsCleared == other.m_nrDungeonsCleared && m_unlockedClasses == other.m_unlockedClasses;
}

void PersistentProgress::save(SaveArchive::Output& ar, std::uint32_t version) const {
    ar(static_cast<std::int32_t>(m_startMoney), static_cast<std::int32_t>(m_startMember),
       static_cast<std::int32_t>(m_shopLevel), static_cast<std::int32_t>(m_shopNrItems),
       static_cast<std::int32_t>(m_nrDungeonsCleared));
    // Version 0 holds no class set, so loading such a file keeps the classes this object already
    // had.
    if (version == 0) return;
    ar(cereal::make_size_tag(static_cast<cereal::size_type>(m_unlockedClasses.size())));
    for (const CharacterClass::CharacterClassEnum characterClass : m_unlockedClasses)
        ar(static_cast<std::int32_t>(characterClass));
}

void PersistentProgress::load(SaveArchive::Input& ar, std::uint32_t version) {
    std::int32_t values[5] = {};
    for (std::int32_t& value : values) ar(value);
    m_startMoney = values[0];
    m_startMember = values[1];
    m_shopLevel = values[2];
    m_shopNrItems = values[3];
    m_nrDungeonsCleared = values[4];
    if (version != 0) {
        // The count is read as the size tag that save writes before the classes.
        const std::uint64_t count = SaveArchive::LoadCount(ar, sizeof(std::int32_t));
        // The set is cleared only when the file has one, so classes come from the file alone.
        m_unlockedClasses.clear();
        for (std::uint64_t i = 0; i < count; ++i) {
            std::int32_t characterClass = 0;
            ar(characterClass);
            // Only the seven class numbers are kept: any other number has no
            // defined value in the enumeration.
            if (characterClass >= 0 && characterClass < NumberClasses)
                m_unlockedClasses.insert(static_cast<CharacterClass::CharacterClassEnum>(characterClass));
        }
        // A set without any class would leave no hero to choose.
        if (m_unlockedClasses.empty()) m_unlockedClasses.insert(CharacterClass::Paladin);
    }
    // A damaged number must not hang the hero choice or the shop: counts back
    // to their start value from below and to a sane maximum from above.
    m_startMoney = std::max(m_startMoney, 0);
    // A damaged count is pulled into range: a start member count of 0 becomes 1, one above
    // MaxStartMember becomes MaxStartMember, and negative money or cleared dungeons become 0.
    m_startMember = std::clamp(m_startMember, 1, MaxStartMember);
    m_shopLevel = std::clamp(m_shopLevel, 1, MaxShopLevel);
    m_shopNrItems = std::clamp(m_shopNrItems, 1, MaxShopNrItems);
    m_nrDungeonsCleared = std::max(m_nrDungeonsCleared, 0);
}
