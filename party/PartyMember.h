#pragma once
// A hero: a combatant with a class, experience and a level, five equipment
// positions and a generated name. Heroes are held by shared ownership (the
// party, equipment records, scenes); whoever needs a shared reference to a
// hero takes it from shared_from_this, never from a second owner. The level
// only grows; leaving level L takes more than trunc(L * L * factor) experience.
#include <cereal/cereal.hpp>
#include <map>
#include <memory>

#include "battle/Entity.h"
#include "party/Equipment.h"
#include "core/SaveArchiveFwd.h"

class CharacterClass;

class PartyMember : public Entity, public std::enable_shared_from_this<PartyMember> {
public:
    using EquipmentMap = std::map<Equipment::EquipmentPosition, std::shared_ptr<Equipment>>;

    // A new hero of a class (null only while loading sets it later).
    explicit PartyMember(CharacterClass* characterClass);
    PartyMember();
    ~PartyMember() override;

    // Sets the class only while the hero has none.
    void SetCharacterClass(CharacterClass* characterClass);
    CharacterClass* GetClass() const { return m_characterClass; }
    int GetLevel() const { return m_level; }
    int GetExp() const { return m_exp; }
    // trunc(level * level * factor).
    int NeededExp(int level) const;
    float GetExpPercent() const;
    // Gains experience through the passive effects, feeds the worn pieces and
    // levels up as often as the total passes the thresholds.
    void AddExp(int experience);
    void LevelUp();
    // `count` rolls against the class's skill chance.
    void GetStartingSkills(int count);

    std::shared_ptr<Equipment> GetEquipment(Equipment::EquipmentPosition position);
    // Puts a piece on, or with an empty pointer takes the old one off. A
    // piece another hero wears comes off that hero first.
    void SetEquipment(Equipment::EquipmentPosition position, std::shared_ptr<Equipment> equipment);
    const EquipmentMap& GetAllEquipment() const { return m_equipment; }
    // Around the equipment screen: remember hit points, mana and pieces, and
    // afterwards put back pieces nobody took and restore the fractions.
    void SaveBeforeEquipping();
    void ResetAfterEquipping();

    bool ShowEnemyHealth();
    bool ShowCompleteMap();
    float MovementSpeed(float speed);
    // End of a won battle: every effect's end-of-battle hook, then the
    // effects that do not outlast a battle are dropped.
    void BattleFinished();
    // Drops the effects that do not outlast a battle, without their hooks.
    void DropBattleEffects();

    // Loading restores these directly; the level is not recomputed.
    void SetLevel(int level) { m_level = level; }
    void SetExp(int experience) { m_exp = experience; }

    // Level-up and learned-skill messages: below a running battle, so they
    // show when it closes; elsewhere on top, so they are not buried under a
    // map. Either way the most recent shows first.
    static void ShowMessage(const std::string& text);

    // The hero record (class version 1 adds paying with hit points). Loading
    // rebuilds the class, the sprite, the skills and the worn pieces through
    // the usual operations, and refuses values the game never writes.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

private:
    void Init();

    int m_exp = 0;
    int m_level = 1;
    float m_expFactor = 10.f;
    // What SaveBeforeEquipping saw, in whole points so that restoring loses
    // nothing to float rounding.
    int m_savedHp = 0;
    int m_savedMaxHp = 0;
    int m_savedMp = 0;
    int m_savedMaxMp = 0;
    EquipmentMap m_savedEquipment;
    EquipmentMap m_equipment;
    CharacterClass* m_characterClass = nullptr;
};

CEREAL_CLASS_VERSION(PartyMember, 1)
