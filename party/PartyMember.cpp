/*
 * A hero: experience and levels, equipment by position, passive effects and saving. Gained
 * experience passes through the passive effects, then to worn pieces by the hero's shared
 * reference, then into level-ups that draw attribute gains and show a message. SetEquipment keeps
 * each piece on one wearer and registers it as a passive effect; SaveBeforeEquipping and
 * ResetAfterEquipping bracket a round of trying pieces on and carry hit and mana points over as
 * shares of the changed maxima. load reads every field before applying most of them through the
 * setters used in play.
 */
#include "party/PartyMember.h"

#include <algorithm>
#include <cmath>

#include "battle/Attack.h"
#include "battle/IPassiveEffect.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "core/LoadCheck.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/MathHelper.h"
#include "core/NameGenerator.h"
#include "party/CharacterClass.h"
#include "party/Party.h"
#include "party/SavedTables.h"
#include "scenes/SceneManagerMessage.h"

PartyMember::PartyMember(CharacterClass* characterClass) : m_characterClass(characterClass) { Init(); }

PartyMember::PartyMember() { Init(); }

PartyMember::~PartyMember() = default;

void PartyMember::Init() {
    Analyze();
    m_controlType = 1;
    m_exp = 0;
    m_level = 1;
    m_expFactor = 10.f;
    m_name = NameGenerator::GetInstance()->GetCapitalizedName(5, 10);
    // Every position gets an entry, even empty, so save writes one pair per position.
    for (int p = 0; p < Equipment::PositionCount; ++p)
        m_equipment[static_cast<Equipment::EquipmentPosition>(p)] = nullptr;
}

void PartyMember::SetCharacterClass(CharacterClass* characterClass) {
    // Only the first class sticks; a hero constructed with a class keeps it when load passes
    // another.
    if (!m_characterClass) m_characterClass = characterClass;
}

int PartyMember::NeededExp(int level) const {
    // level × level × m_expFactor, e.g. 3 × 3 × 10 = 90; level 0 gives 0.
    return Attack::TruncateClamped(static_cast<float>(level) * static_cast<float>(level) * m_expFactor);
}

float PartyMember::GetExpPercent() const {
    const int threshold = NeededExp(m_level);
    if (threshold == 0) return 0.f;
    // Example at level 2 with factor 10: exp 25 gives (25 − 10) / 40 = 0.375.
    return static_cast<float>(m_exp - NeededExp(m_level - 1)) / static_cast<float>(threshold);
}

void PartyMember::AddExp(int experience) {
    float gain = static_cast<float>(experience);
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) {
        // Each effect gets the running gain; once it turns negative, later effects are skipped.
        if (gain >= 0.f) gain = e->GetExp(gain);
    });
    // A zero, negative or NaN gain returns before experience or pieces change.
    if (!(gain > 0.f)) return;
    m_exp = Attack::TruncateClamped(static_cast<float>(m_exp) + gain);

    // A piece may teach a passive skill here, which joins the passive effects
    // during this walk; the walk only visits what was there before. The
    // pieces keep their records by this hero's shared reference, so a hero no
    // shared owner holds yet has none to give them.
    const std::shared_ptr<PartyMember> self = weak_from_this().lock();
    if (self) {
        ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) {
            if (!e->IsEquipment()) return;
            if (auto piece = std::dynamic_pointer_cast<Equipment>(e)) piece->AddExp(self, m_exp);
        });
    }

    while (NeededExp(m_level) < m_exp) LevelUp();
}

void PartyMember::LevelUp() {
    ++m_level;
    if (m_characterClass) {
        GameController::RandomEngine& engine = *GameController::getInstance()->GetRandomGenerator();
        for (int a = 0; a < BattleEnums::AttributeCount; ++a) {
            const auto attribute = static_cast<BattleEnums::Attribute>(a);
            const float mean = m_characterClass->GetAttributePerLevel(attribute);
            const int gain = Attack::TruncateClamped(MathHelper::DrawNormal(engine, mean, 0.5f));
            // A draw truncating to 0 or less adds nothing.
            if (gain > 0) m_attributes[attribute] += gain;
        }
    }
    std::vector<std::string> name{GetName()};
    ShowMessage(Localization::GetInstance()->GetLocalizationWithStrings("character.level_up", &name));
}

void PartyMember::ShowMessage(const std::string& text) {
    GameController* controller = GameController::getInstance();
    auto message = std::make_shared<SceneManagerMessage>(text, 0.5f);
    SceneManager* top = controller->GetActiveSceneManager();
    // During a battle the message goes through LoadSceneManagerBefore with a null second argument
    // instead of LoadSceneManager.
    if (top && top->GetType() == SceneManager::Battle)
        controller->LoadSceneManagerBefore(message, nullptr);
    else
        controller->LoadSceneManager(message);
}

void PartyMember::GetStartingSkills(int count) {
    if (!m_characterClass) return;
    const float chance = m_characterClass->GetSkillChance();
    for (int i = 0; i < count; ++i) {
        const float roll = CRandom::RandFraction();
        // One roll per count, so count 3 can teach 0 to 3 skills; a null skill is skipped.
        if (chance > roll) {
            if (Skill* skill = m_characterClass->GetNewSkill(this)) AddSkill(skill);
        }
    }
}

std::shared_ptr<Equipment> PartyMember::GetEquipment(Equipment::EquipmentPosition position) {
    auto it = m_equipment.find(position);
    return it == m_equipment.end() ? nullptr : it->second;
}

void PartyMember::SetEquipment(Equipment::EquipmentPosition position, std::shared_ptr<Equipment> equipment) {
    if (std::shared_ptr<Equipment> old = GetEquipment(position)) {
        RemoveFirstEntryOf(old.get());
        old->UnEquip();
    }
    if (equipment) {
        // One wearer at a time: wherever the piece is worn, it comes off first.
        if (std::shared_ptr<PartyMember> wearer = equipment->GetEquipTarget()) {
            // Iterates a copy because the nested SetEquipment rewrites the wearer's map, which may
            // be this hero's own.
            for (const auto& [worn, piece] : EquipmentMap(wearer->m_equipment))
                if (piece == equipment) wearer->SetEquipment(worn, nullptr);
        }
        // For a hero not in the party this falls back to weak_from_this and may pass an empty
        // reference.
        equipment->EquipTo(GameController::getInstance()->getParty()->GetSharedPointerOf(this));
        AddPassiveEffect(std::static_pointer_cast<IPassiveEffect>(equipment));
    }
    m_equipment[position] = std::move(equipment);
    CheckMaxValues();
}

void PartyMember::SaveBeforeEquipping() {
    m_savedHp = m_hp;
    m_savedMp = m_mp;
    m_savedMaxHp = GetAttribute(BattleEnums::MaxHp);
    m_savedMaxMp = GetAttribute(BattleEnums::MaxMp);
    m_savedEquipment = m_equipment;
}

namespace {
// The same share of a new maximum, in whole points: floor(value * newMax /
// oldMax), exact, so an unchanged maximum gives the value back unchanged.
int Rescale(int value, int oldMax, int newMax) {
    if (oldMax <= 0 || value <= 0 || newMax <= 0) return 0;
    // Example: 30 of 50 with a new maximum of 60 gives 30 × 60 / 50 = 36; long long keeps the
    // product from overflowing.
    const long long scaled = static_cast<long long>(value) * newMax / oldMax;
    return static_cast<int>(std::min<long long>(scaled, newMax));
}
}  // namespace

void PartyMember::ResetAfterEquipping() {
    // Put back first the pieces that another hero tried on and left, so the
    // fractions are taken of the maxima the hero really ends with.
    for (auto& [position, saved] : m_savedEquipment) {
        // Skips a saved piece whose slot is filled again or that someone now wears.
        if (!saved || GetEquipment(position) || saved->IsEquipped()) continue;
        SetEquipment(position, saved);
    }
    m_hp = Rescale(m_savedHp, m_savedMaxHp, GetAttribute(BattleEnums::MaxHp));
    // e.g. 1 of 100 hit points with a new maximum of 50 rescales to 0 and is raised to 1.
    if (m_hp <= 0 && m_savedHp > 0) m_hp = 1;  // a living hero stays alive
    m_mp = Rescale(m_savedMp, m_savedMaxMp, GetAttribute(BattleEnums::MaxMp));
    m_savedEquipment = m_equipment;
}

bool PartyMember::ShowEnemyHealth() {
    bool shown = false;
    // Each effect sees the answer so far, so a later one can override an earlier one.
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) { shown = e->ShowEnemyHealth(shown); });
    return shown;
}

bool PartyMember::ShowCompleteMap() {
    bool shown = false;
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) { shown = e->ShowCompleteMap(shown); });
    return shown;
}

float PartyMember::MovementSpeed(float speed) {
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) { speed = e->Movementspeed(speed); });
    return speed;
}

void PartyMember::BattleFinished() {
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) {
        e->OnBattleFinished(this);
        // A non-staying effect is removed right after its OnBattleFinished call.
        if (!e->StaysAfterBattle()) RemoveFirstEntryOf(e.get());
    });
}

void PartyMember::DropBattleEffects() {
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) {
        if (!e->StaysAfterBattle()) RemoveFirstEntryOf(e.get());
    });
}

void PartyMember::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(m_name);
    ar(static_cast<std::int32_t>(m_hp), static_cast<std::int32_t>(m_mp), static_cast<std::int32_t>(m_level),
       static_cast<std::int32_t>(m_exp));
    ar(static_cast<std::int32_t>(m_characterClass ? m_characterClass->GetClassType() : CharacterClass::Paladin));
    SavedTables::SaveAttributes(ar, m_attributes);
    SavedTables::SaveResistances(ar, m_resistances);
    ar(m_skills);
    cereal::size_type count = m_equipment.size();
    ar(cereal::make_size_tag(count));
    // Empty positions are written too, as null pieces.
    for (const auto& entry : m_equipment) ar(static_cast<std::int32_t>(entry.first), entry.second);
    ar(static_cast<std::int32_t>(m_teamId), static_cast<std::int32_t>(m_spriteTexture));
    ar(m_useHpInsteadOfMp);
}

void PartyMember::load(SaveArchive::Input& ar, std::uint32_t version) {
    LoadCheck::NoteLoaded(ar, this, typeid(PartyMember));
    SaveArchive::String(ar, m_name);
    std::int32_t hp = 0, mp = 0, level = 0, exp = 0;
    ar(hp, mp, level, exp);
    // A hero who fell is still written inside the pieces that remember him,
    // with no hit points left; the party's own list is checked for the living.
    if (hp < 0 || mp < 0 || level < 1 || exp < 0) LoadCheck::Fail("hero values out of range");
    m_level = level;
    m_exp = exp;
    CharacterClass::CharacterClassEnum classType = CharacterClass::Paladin;
    SaveArchive::Enum(ar, classType, CharacterClass::Paladin, CharacterClass::Wizard);

    std::map<BattleEnums::Attribute, int> attributes = SavedTables::LoadAttributes(ar);
    std::map<BattleEnums::AttackType, float> resistances = SavedTables::LoadResistances(ar);
    SkillList skills;
    std::uint64_t count = SaveArchive::LoadCount(ar, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::shared_ptr<Skill> skill;
        ar(skill);
        LoadCheck::CheckShared(ar, skill, false, "skill");
        skills.push_back(std::move(skill));
    }
    EquipmentMap equipment;
    count = SaveArchive::LoadCount(ar, 8);
    for (std::uint64_t i = 0; i < count; ++i) {
        Equipment::EquipmentPosition position = Equipment::Position0;
        SaveArchive::Enum(ar, position, 0, Equipment::PositionCount - 1);
        std::shared_ptr<Equipment> piece;
        ar(piece);
        LoadCheck::CheckShared(ar, piece, true, "piece of equipment");
        equipment[position] = std::move(piece);
    }
    std::int32_t team = 0;
    TextureList::TextureFiles sprite = TextureList::Rogue;
    ar(team);
    if (team != 0) LoadCheck::Fail("hero not in the heroes' team");
    SaveArchive::Enum(ar, sprite, 0, TextureList::HeroMinimap);
    bool useHp = false;
    // Version 0 files lack the flag, which then stays false.
    if (version != 0) SaveArchive::Bool(ar, useHp);

    // Tables, skills and equipment come from locals, applied only after the last field has been
    // read.
    m_attributes = std::move(attributes);
    m_resistances = std::move(resistances);
    m_teamId = team;
    m_useHpInsteadOfMp = useHp;
    SetCharacterClass(CharacterClass::GetCharacterClass(classType));
    SetBattleSprite(sprite);
    for (const auto& skill : skills) AddSkill(skill);
    for (auto& entry : equipment) {
        if (!entry.second) continue;
        // One piece on two heroes, or twice on one, would have two wearers.
        if (entry.second->IsEquipped()) LoadCheck::Fail("piece worn twice");
        SetEquipment(entry.first, entry.second);
    }
    // Once every piece is on (each one held them to the maxima so far), the
    // maxima hold the values as in play; a living hero keeps a hit point.
    m_hp = hp;
    m_mp = mp;
    CheckMaxValues();
    // A living hero left below 1 hit point, or mana below 0, after CheckMaxValues fails the load.
    if (m_hp < (hp > 0 ? 1 : 0) || m_mp < 0) LoadCheck::Fail("hero maxima out of range");
}
