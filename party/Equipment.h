#pragma once
// A wearable piece: an item that, while worn, is one of its wearer's passive
// effects (priority 0, never dropped by a turn or a battle's end) adding its
// buffs, multiplying resistances and adding attack types. It refers to its
// wearer weakly and never owns it, and keeps every hero who ever wore it in
// its level and experience tables, weakly too: a hero owns the pieces he
// wears, so owning him back would keep a discarded party alive for good. A
// record lasts as long as its hero does. It owns the skills it teaches, which
// it shares with every learner.
#include <map>
#include <memory>
#include <set>

#include "battle/IPassiveEffect.h"
#include "battle/SkillGenerator.h"
#include "party/Item.h"

class PartyMember;
class Skill;

class Equipment : public IPassiveEffect, public Item {
public:
    enum EquipmentPosition { Position0 = 0, Position1 = 1, Position2 = 2, Position3 = 3, Position4 = 4 };
    static constexpr int PositionCount = 5;

    // Keyed by the hero's ownership, so an entry stays in its place after its
    // hero is gone (such entries are dropped at the next new record).
    using WearerTable = std::map<std::weak_ptr<PartyMember>, int, std::owner_less<std::weak_ptr<PartyMember>>>;
    using SkillTable = std::map<int, std::shared_ptr<Skill>>;

    // For loading: id, type and every table come from the file.
    Equipment();
    Equipment(int id, EquipmentPosition position);
    ~Equipment() override;

    // The passive-effect hooks.
    std::string GetName() override { return Item::GetName(); }
    std::string GetLocalizedDescription() override;
    void OnEffectStart() override {}
    // Every on-turn function with (the wearer, this piece).
    void OnTurn(Entity* holder) override;
    float GetResistance(float value, BattleEnums::AttackType type) override;
    float GetAttribute(float value, BattleEnums::Attribute attribute) override;
    // Adds the piece's attack types, then runs its attack functions.
    void AttackEntity(Attack* attack, Entity* holder) override;
    void GetAttacked(Attack*, Entity*, Entity*) override {}
    float GetExp(float experience) override { return experience; }
    bool IsStillActive() override { return true; }
    bool StaysAfterBattle() override { return true; }
    int GetActivationPriority() override { return 0; }
    bool IsEquipment() override { return true; }
    // The wearer's list never deletes a piece: its owners are the item
    // stacks, the equipment positions and the menus.
    bool DeleteEffect() override { return false; }

    // Experience with the piece. The forms without a hero mean the current
    // wearer and do nothing while nobody wears it. A hero's first use makes
    // its record: level 1, no experience.
    virtual void AddExp(int experience);
    virtual void AddExp(std::shared_ptr<PartyMember> hero, int experience);
    virtual int GetEquipmentExp();
    virtual float GetEquipmentExpPercent();
    virtual int GetLevel();
    virtual int GetEquipmentExp(std::shared_ptr<PartyMember> hero);
    // (experience - (L-1)^2 * factor) / (L^2 * factor) at level L.
    virtual float GetEquipmentExpPercent(std::shared_ptr<PartyMember> hero);
    virtual int GetLevel(std::shared_ptr<PartyMember> hero);
    virtual SkillTable* GetSkillsToLearn() { return &m_skillsToLearn; }
    // False without prepared skills or once the hero's level reached the
    // highest teaching level: then no experience is counted any more.
    virtual bool CanLearnSomething(std::shared_ptr<PartyMember> hero);
    virtual void EquipTo(std::shared_ptr<PartyMember> hero) { m_wearer = hero; }
    virtual void UnEquip() { m_wearer.reset(); }
    // One level up; the skill prepared for the new level is learned, with a
    // message.
    virtual void LevelUp(std::shared_ptr<PartyMember> hero);

    std::shared_ptr<PartyMember> GetEquipTarget() const { return m_wearer.lock(); }
    // A wearer is set and still alive as an object.
    bool IsEquipped() const { return !m_wearer.expired(); }
    EquipmentPosition GetEquipmentPosition() const { return m_position; }
    // L * L * factor; no rule of the game uses it.
    int NeededExp(int level) const;

    // Building, by the item factory.
    void SetAttributeBuff(BattleEnums::Attribute attribute, int value) { m_attributeBuffs[attribute] = value; }
    void SetTypeResistance(BattleEnums::AttackType type, float value) { m_typeResistances[type] = value; }
    void AddAttackType(BattleEnums::AttackType type) { m_attackTypes.insert(type); }
    SkillGenerator* GetSkillGenerator() { return &m_skillGenerator; }
    void SetSkillStrength(float strength) { m_skillStrength = strength; }
    float GetSkillStrength() const { return m_skillStrength; }
    // Generates `count` skills for the levels after the highest prepared one
    // (from 2), each for the value level + skill strength.
    void AddSkillsToLearn(int count);
    // Drops the attack, needed-mana and on-turn functions, so the extras of
    // the id can be attached afresh.
    void ClearFunctions();
    std::size_t GetAttackFunctionCount() const { return m_attackFunctions.size(); }
    std::size_t GetOnTurnFunctionCount() const { return m_onTurnFunctions.size(); }

    // What a save keeps, and how loading puts it back.
    const std::map<BattleEnums::Attribute, int>& GetAttributeBuffs() const { return m_attributeBuffs; }
    const std::map<BattleEnums::AttackType, float>& GetTypeResistances() const { return m_typeResistances; }
    const std::set<BattleEnums::AttackType>& GetAttackTypes() const { return m_attackTypes; }
    const WearerTable& GetLevelByWearer() const { return m_levelByMember; }
    const WearerTable& GetExpByWearer() const { return m_expByMember; }
    void SetItemId(int id) { m_itemId = id; }
    void SetItemType(ItemType type) { m_itemType = type; }
    void SetSkillToLearn(int level, std::shared_ptr<Skill> skill) { m_skillsToLearn[level] = std::move(skill); }
    // [Item], position, buffs, resistances, attack types, the prepared
    // skills and the per-wearer level and experience of the heroes still
    // alive, in the order of their addresses. Loading refuses what the game
    // never writes and puts the id's extras back; a hero only the tables name
    // is read and let go.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

    // Sets a hero's record as stored; a null hero is ignored.
    void SetWearerRecord(std::shared_ptr<PartyMember> hero, int level, int experience);

private:
    // Level 1 and no experience for a hero seen for the first time.
    void MakeRecord(const std::shared_ptr<PartyMember>& hero);
    void DropGoneWearers();

    SkillGenerator m_skillGenerator;
    EquipmentPosition m_position = Position0;
    std::map<BattleEnums::Attribute, int> m_attributeBuffs;
    std::map<BattleEnums::AttackType, float> m_typeResistances;
    std::set<BattleEnums::AttackType> m_attackTypes;
    SkillTable m_skillsToLearn;
    float m_skillStrength = 0.f;
    WearerTable m_levelByMember;
    WearerTable m_expByMember;
    int m_expFactor = 20;
    std::weak_ptr<PartyMember> m_wearer;
};
