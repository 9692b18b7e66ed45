/*
 * Makes a wearable piece both an item and a passive effect of its wearer, and tracks the level and
 * experience each hero has earned with it. MakeRecord creates a hero's record on first touch and
 * first prunes heroes who no longer exist. AddExp raises experience and calls LevelUp while the
 * current level is full, and each new level may hand over a skill prepared in m_skillsToLearn.
 * save writes the tables in a fixed order, and load reads them back in the same order with range
 * checks.
 */
#include "party/Equipment.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/Attack.h"
#include "battle/Skill.h"
#include "core/LoadCheck.h"
#include "core/Localization.h"
#include "core/SaveArchive.h"
#include "party/ItemFactory.h"
#include "party/PartyMember.h"
#include "party/SavedTables.h"

Equipment::Equipment() {
    // Every attack type starts at a multiplier of 1.0, so a piece without a set resistance leaves
    // incoming values unchanged.
    for (int t = 0; t < BattleEnums::AttackTypeCount; ++t) m_typeResistances[static_cast<BattleEnums::AttackType>(t)] = 1.f;
}

Equipment::Equipment(int id, EquipmentPosition position) : Equipment() {
    m_itemId = id;
    m_itemType = EquipmentType;
    m_position = position;
}

Equipment::~Equipment() = default;

std::string Equipment::GetLocalizedDescription() {
    return Localization::GetInstance()->GetLocalization(Item::GetDescription());
}

void Equipment::OnTurn(Entity* holder) {
    // The holder whose turn ends is the wearer.
    if (!holder) return;
    for (std::size_t i = 0; i < m_onTurnFunctions.size(); ++i) (*m_onTurnFunctions[i])(holder, this);
}

float Equipment::GetResistance(float value, BattleEnums::AttackType type) {
    auto it = m_typeResistances.find(type);
    // Resistances multiply: a stored 0.5 for Fire turns 40 into 20, and a type with no entry
    // passes the value through.
    return it == m_typeResistances.end() ? value : value * it->second;
}

float Equipment::GetAttribute(float value, BattleEnums::Attribute attribute) {
    auto it = m_attributeBuffs.find(attribute);
    // Buffs add: a +3 buff turns 10 into 13.
    return it == m_attributeBuffs.end() ? value : value + static_cast<float>(it->second);
}

void Equipment::AttackEntity(Attack* attack, Entity* holder) {
    if (!attack) return;
    // The types go onto the attack before the base class handles it, so that handling already sees
    // them.
    for (BattleEnums::AttackType type : m_attackTypes) attack->AddAttackType(type);
    IPassiveEffect::AttackEntity(attack, holder);
}

void Equipment::MakeRecord(const std::shared_ptr<PartyMember>& hero) {
    // An existing record is never reset here. Gone wearers are pruned from both tables only when a
    // new hero is added.
    if (m_levelByMember.count(hero)) return;
    DropGoneWearers();
    m_levelByMember[hero] = 1;
    m_expByMember[hero] = 0;
}

void Equipment::AddExp(int experience) {
    if (std::shared_ptr<PartyMember> wearer = GetEquipTarget()) AddExp(wearer, experience);
}

void Equipment::AddExp(std::shared_ptr<PartyMember> hero, int experience) {
    if (!hero) return;
    MakeRecord(hero);
    if (!CanLearnSomething(hero)) return;
    // The sum is done in long long so a large gain cannot overflow int, then clamped to
    // 0..Attack::MaxAmount. Negative experience can lower the total but never below 0, and it
    // never lowers the level.
    const long long total = static_cast<long long>(m_expByMember[hero]) + experience;
    m_expByMember[hero] = static_cast<int>(std::clamp<long long>(total, 0, Attack::MaxAmount));
    // Each level needs more than the one before, so this ends after a few
    // thousand steps even for the largest total.
    while (GetEquipmentExpPercent(hero) >= 1.f) LevelUp(hero);
}

int Equipment::GetEquipmentExp() { return GetEquipmentExp(GetEquipTarget()); }

float Equipment::GetEquipmentExpPercent() { return GetEquipmentExpPercent(GetEquipTarget()); }

int Equipment::GetLevel() { return GetLevel(GetEquipTarget()); }

int Equipment::GetEquipmentExp(std::shared_ptr<PartyMember> hero) {
    if (!hero) return 0;
    MakeRecord(hero);
    return m_expByMember[hero];
}

float Equipment::GetEquipmentExpPercent(std::shared_ptr<PartyMember> hero) {
    if (!hero) return 0.f;
    MakeRecord(hero);
    const long long level = m_levelByMember[hero];
    // With factor 20, level 1 spans 0 to 20, so 25 experience gives 1.25 and a level up. At level
    // 2, below is 20 and span is 80, so (25 - 20) / 80 = 0.0625 and the loop stops.
    const long long below = (level - 1) * (level - 1) * m_expFactor;
    const long long span = level * level * m_expFactor;
    // A non-positive span, which a factor of 0 or less would give, reads as 0 instead of being
    // divided by.
    if (span <= 0) return 0.f;
    return static_cast<float>(m_expByMember[hero] - below) / static_cast<float>(span);
}

int Equipment::GetLevel(std::shared_ptr<PartyMember> hero) {
    if (!hero) return 0;
    MakeRecord(hero);
    return m_levelByMember[hero];
}

bool Equipment::CanLearnSomething(std::shared_ptr<PartyMember> hero) {
    if (m_skillsToLearn.empty() || !hero) return false;
    MakeRecord(hero);
    // Map keys are sorted, so rbegin is the highest prepared level. With skills for levels 2 to 4,
    // experience stops counting once the hero reaches level 4.
    return m_skillsToLearn.rbegin()->first > m_levelByMember[hero];
}

void Equipment::LevelUp(std::shared_ptr<PartyMember> hero) {
    if (!hero) return;
    MakeRecord(hero);
    // The level rises even when no skill, or a null one, waits at it; only the learning is skipped
    // then.
    const int level = ++m_levelByMember[hero];
    auto it = m_skillsToLearn.find(level);
    if (it == m_skillsToLearn.end() || !it->second) return;
    hero->AddSkill(it->second);
    std::vector<std::string> names{hero->GetName(), it->second->GetName()};
    // The localized text is filled with the hero's name first, then the skill's.
    PartyMember::ShowMessage(Localization::GetInstance()->GetLocalizationWithStrings("character.learn_skill", &names));
}

int Equipment::NeededExp(int level) const {
    // long long keeps large levels from overflowing before the cap; level 3 gives 3 * 3 * 20 =
    // 180.
    const long long needed = static_cast<long long>(level) * level * m_expFactor;
    return static_cast<int>(std::min<long long>(needed, Attack::MaxAmount));
}

void Equipment::AddSkillsToLearn(int count) {
    // Counting on from the highest prepared level means repeated calls never overwrite a prepared
    // skill. An empty table with count 3 and strength 5 prepares levels 2, 3 and 4 with values 7,
    // 8 and 9.
    int level = m_skillsToLearn.empty() ? 2 : m_skillsToLearn.rbegin()->first + 1;
    for (int i = 0; i < count; ++i, ++level) {
        Skill* skill = m_skillGenerator.GetNewSkill(static_cast<float>(level) + m_skillStrength);
        // The table takes ownership of the generated skill.
        m_skillsToLearn[level] = std::shared_ptr<Skill>(skill);
    }
}

void Equipment::ClearFunctions() {
    m_attackFunctions.clear();
    m_neededMpFunctions.clear();
    m_onTurnFunctions.clear();
}

void Equipment::DropGoneWearers() {
    // Both tables are pruned together so they keep naming the same heroes, which load checks for.
    for (WearerTable* table : {&m_levelByMember, &m_expByMember}) {
        for (auto it = table->begin(); it != table->end();) {
            if (it->first.expired())
                it = table->erase(it);
            else
                ++it;
        }
    }
}

void Equipment::SetWearerRecord(std::shared_ptr<PartyMember> hero, int level, int experience) {
    if (!hero) return;
    DropGoneWearers();
    // Overwrites any earlier record without range checks; load checks the values before it calls
    // this.
    m_levelByMember[hero] = level;
    m_expByMember[hero] = experience;
}

namespace {
using StoredWearers = std::map<std::shared_ptr<PartyMember>, int>;

void SaveWearers(SaveArchive::Output& ar, const Equipment::WearerTable& table) {
    // Ordered by address, as the file always had them.
    StoredWearers alive;
    // Locking each entry skips expired heroes and keeps the living ones alive while they are
    // written; the shared_ptr key orders them by address.
    for (const auto& entry : table)
        if (std::shared_ptr<PartyMember> hero = entry.first.lock()) alive.emplace(std::move(hero), entry.second);
    cereal::size_type count = alive.size();
    // The count comes first, because LoadWearers reads it before the pairs.
    ar(cereal::make_size_tag(count));
    for (const auto& entry : alive) ar(entry.first, static_cast<std::int32_t>(entry.second));
}

StoredWearers LoadWearers(SaveArchive::Input& ar, int least) {
    StoredWearers table;
    const std::uint64_t count = SaveArchive::LoadCount(ar, 8);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::shared_ptr<PartyMember> hero;
        std::int32_t value = 0;
        ar(hero, value);
        LoadCheck::CheckShared(ar, hero, false, "wearer");
        // load passes 1 as the least value for levels and 0 for experience.
        if (value < least) LoadCheck::Fail("wearer record out of range");
        // A hero named twice in one table fails the load.
        if (!table.emplace(std::move(hero), value).second) LoadCheck::Fail("wearer listed twice");
    }
    return table;
}
}  // namespace

void Equipment::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    // The order of these writes is the file format; load reads the fields back in exactly this
    // order.
    ar(cereal::base_class<Item>(this));
    ar(static_cast<std::int32_t>(m_position));
    SavedTables::SaveAttributes(ar, m_attributeBuffs);
    SavedTables::SaveResistances(ar, m_typeResistances);
    cereal::size_type count = m_attackTypes.size();
    ar(cereal::make_size_tag(count));
    for (BattleEnums::AttackType type : m_attackTypes) ar(static_cast<std::int32_t>(type));
    count = m_skillsToLearn.size();
    ar(cereal::make_size_tag(count));
    for (const auto& entry : m_skillsToLearn) ar(static_cast<std::int32_t>(entry.first), entry.second);
    SaveWearers(ar, m_levelByMember);
    SaveWearers(ar, m_expByMember);
}

void Equipment::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    LoadCheck::NoteLoaded(ar, this, typeid(Equipment));
    ar(cereal::base_class<Item>(this));
    SaveArchive::Enum(ar, m_position, Position0, Position4);
    m_attributeBuffs = SavedTables::LoadAttributes(ar);
    m_typeResistances = SavedTables::LoadResistances(ar);
    std::uint64_t count = SaveArchive::LoadCount(ar, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        BattleEnums::AttackType type = BattleEnums::Physical;
        SaveArchive::Enum(ar, type, 0, BattleEnums::AttackTypeCount - 1);
        // Attack types go into a set, so a type repeated in the file collapses into one.
        m_attackTypes.insert(type);
    }
    count = SaveArchive::LoadCount(ar, 8);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::int32_t level = 0;
        std::shared_ptr<Skill> skill;
        ar(level, skill);
        LoadCheck::CheckShared(ar, skill, false, "skill to learn");
        if (level < 1) LoadCheck::Fail("teaching level out of range");
        // A level listed twice keeps the later skill.
        m_skillsToLearn[level] = std::move(skill);
    }
    const StoredWearers levels = LoadWearers(ar, 1);
    const StoredWearers experience = LoadWearers(ar, 0);
    // Equal sizes, plus finding every level-table hero in the experience table, prove the two
    // tables name the same heroes.
    if (levels.size() != experience.size()) LoadCheck::Fail("wearer tables differ");
    for (const auto& entry : levels) {
        const auto exp = experience.find(entry.first);
        if (exp == experience.end()) LoadCheck::Fail("wearer tables differ");
        // The records are stored weakly; once the two local tables go at the end of load, a hero
        // nothing else holds is released.
        SetWearerRecord(entry.first, entry.second, exp->second);
    }
    // The attack and on-turn functions of the id; an unknown id fails here.
    ItemFactory::GetInstance()->RestoreExtras(this);
}
