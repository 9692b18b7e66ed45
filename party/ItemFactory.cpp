/*
 * Builds equipment from a fixed recipe table keyed by item id. Each recipe holds buff ranges, a
 * skill strength, a skill-count range, pointers to shared target, attack-type and effect-type
 * weight tables, and a list of extras. GetEquipment draws the buffs and skill count, loads the
 * weight tables into the piece's own skill generator and attaches the extras. RestoreExtras puts
 * back only the function extras on a loaded piece. The random pickers draw one CRandom value and
 * map it onto the id lists the singleton holds per position and rarity.
 */
#include "party/ItemFactory.h"

#include <functional>
#include <string>

#include "battle/PassiveEffectFunctions.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "core/MathHelper.h"

namespace {

using BattleEnums::Attribute;
using BattleEnums::AttackType;
using BattleEnums::EffectType;
using BattleEnums::Target;

// One attribute bonus; GetRandomInt receives these fields as (max, min, true), max first, so id
// 1's attack row passes 6 and 3.
struct BuffRow {
    Attribute attribute;
    int max;
    int min;
};
// One weighted target choice; in every T table the weights add up to 1, e.g. T1:
// 0.7+0.1+0.01+0.09+0.005+0.005+0.09.
struct TargetRow {
    Target target;
    float weight;
};
struct AttackTypeRow {
    AttackType type;
    float weight;
};
// friendly picks which of the generator's two effect tables the row joins; in E1 to E4 the
// friendly rows and the hostile rows each sum to 1 on their own.
struct EffectTypeRow {
    EffectType type;
    float weight;
    bool friendly;
};

// What an id adds after its skills. Resistances are kept by the save file;
// the functions are not and come back through RestoreExtras.
struct Extra {
    enum Kind { FireResistance, MultiplyDamage, AddFire, HealOnTurn } kind;
    // The resistance for FireResistance, the multiplier for MultiplyDamage, the heal amount for
    // HealOnTurn; AddFire ignores it.
    float value;
    // Passed unchanged to MultiplyDmg and AddAttackType; FireResistance and HealOnTurn do not read
    // it.
    bool physical;
};

constexpr bool F = true;   // friendly effect-type table
constexpr bool H = false;  // hostile effect-type table

// Target kinds: 0 friend, 1 enemy, 2 all friends, 3 all enemies, 4 self,
// 7 passive, 8 random friend, 9 random enemy. Order matters where weights tie.
const std::vector<TargetRow> T1{{Target(1), 0.7f}, {Target(9), 0.1f},   {Target(2), 0.01f}, {Target(4), 0.09f},
                                {Target(0), 0.005f}, {Target(8), 0.005f}, {Target(3), 0.09f}};
// T2, T5 and T7 are the only target tables with kind 7 (passive); they serve ids 2, 102 and 1101.
const std::vector<TargetRow> T2{{Target(1), 0.18f}, {Target(9), 0.02f},  {Target(2), 0.1f},  {Target(4), 0.3f},
                                {Target(0), 0.025f}, {Target(8), 0.025f}, {Target(3), 0.05f}, {Target(7), 0.3f}};
const std::vector<TargetRow> T3{{Target(1), 0.08f}, {Target(9), 0.01f}, {Target(2), 0.3f}, {Target(4), 0.1f},
                                {Target(0), 0.45f}, {Target(8), 0.05f}, {Target(3), 0.01f}};
const std::vector<TargetRow> T4{{Target(1), 0.55f}, {Target(9), 0.05f},  {Target(2), 0.01f}, {Target(4), 0.09f},
                                {Target(0), 0.005f}, {Target(8), 0.005f}, {Target(3), 0.29f}};
const std::vector<TargetRow> T5{{Target(1), 0.2f},   {Target(9), 0.05f},  {Target(2), 0.1f},  {Target(4), 0.3f},
                                {Target(0), 0.025f}, {Target(8), 0.025f}, {Target(3), 0.05f}, {Target(7), 0.25f}};
const std::vector<TargetRow> T6{{Target(1), 0.08f}, {Target(9), 0.01f}, {Target(2), 0.3f}, {Target(4), 0.1f},
                                {Target(0), 0.48f}, {Target(8), 0.02f}, {Target(3), 0.01f}};
const std::vector<TargetRow> T7{{Target(1), 0.25f},  {Target(9), 0.05f},  {Target(2), 0.1f},  {Target(4), 0.3f},
                                {Target(0), 0.025f}, {Target(8), 0.025f}, {Target(3), 0.05f}, {Target(7), 0.2f}};

// Attack types: 0 physical, 1 fire, 2 water, 3 stone, 4 wind.
const std::vector<AttackTypeRow> A1{{AttackType(0), 0.8f}, {AttackType(2), 0.05f}, {AttackType(1), 0.05f},
                                    {AttackType(3), 0.05f}, {AttackType(4), 0.05f}};
const std::vector<AttackTypeRow> A2{{AttackType(0), 0.05f}, {AttackType(2), 0.35f}, {AttackType(1), 0.05f},
                                    {AttackType(3), 0.25f}, {AttackType(4), 0.3f}};
const std::vector<AttackTypeRow> A3{{AttackType(0), 0.04f}, {AttackType(2), 0.24f}, {AttackType(1), 0.24f},
                                    {AttackType(3), 0.24f}, {AttackType(4), 0.24f}};
const std::vector<AttackTypeRow> A4{
    {AttackType(0), 0.4f}, {AttackType(1), 0.5f}, {AttackType(3), 0.05f}, {AttackType(4), 0.05f}};
// Used only by id 1301, whose skills can then only get attack type 1.
const std::vector<AttackTypeRow> A5{{AttackType(1), 1.0f}};

const std::vector<EffectTypeRow> E1{{EffectType(5), 0.5f, F}, {EffectType(4), 0.2f, F}, {EffectType(1), 0.3f, F},
                                    {EffectType(0), 0.5f, H}, {EffectType(2), 0.5f, H}};
const std::vector<EffectTypeRow> E2{{EffectType(5), 0.1f, F}, {EffectType(4), 0.5f, F}, {EffectType(1), 0.4f, F},
                                    {EffectType(0), 0.3f, H}, {EffectType(2), 0.7f, H}};
const std::vector<EffectTypeRow> E3{{EffectType(5), 0.1f, F}, {EffectType(4), 0.1f, F}, {EffectType(1), 0.8f, F},
                                    {EffectType(0), 0.3f, H}, {EffectType(2), 0.7f, H}};
const std::vector<EffectTypeRow> E4{
    {EffectType(5), 0.7f, F}, {EffectType(1), 0.3f, F}, {EffectType(0), 0.7f, H}, {EffectType(2), 0.3f, H}};

// One id's full recipe; the table pointers refer to the namespace-level tables above, so recipes
// share them (T1 serves ids 1, 101 and 1001).
struct Recipe {
    int id;
    std::vector<BuffRow> buffs;  // in draw order
    float skillStrength;
    // Drawn max first like the buffs: bounds 3 and 1 for ids 1 to 4, 4 and 2 for 101 to 104, 5 and
    // 2 for the rare ids.
    int skillCountMax;
    int skillCountMin;
    const std::vector<TargetRow>* targets;
    const std::vector<AttackTypeRow>* attackTypes;
    const std::vector<EffectTypeRow>* effectTypes;
    std::vector<Extra> extras;  // in order
};

// Attributes: 0 max hp, 1 max mana, 2 attack, 3 magic attack, 4 defence,
// 5 magic defence, 6 speed.
const std::vector<Recipe>& Recipes() {
    // A function-local static built on the first call, so the returned reference stays valid. Its
    // ids match the constructor's Position0 lists: 1 to 4 Common, 101 to 104 Uncommon, 1001, 1101,
    // 1201 and 1301 Rare.
    static const std::vector<Recipe> recipes{
        {1, {{Attribute(2), 6, 3}, {Attribute(4), 3, 0}, {Attribute(6), 3, 0}, {Attribute(0), 3, 0}}, 10, 3, 1,
         &T1, &A1, &E1, {{Extra::MultiplyDamage, 1.5f, true}}},
        {2, {{Attribute(4), 6, 3}, {Attribute(5), 6, 3}, {Attribute(0), 6, 3}}, 10, 3, 1, &T2, &A1, &E2, {}},
        {3, {{Attribute(4), 3, 0}, {Attribute(5), 6, 3}, {Attribute(0), 6, 3}, {Attribute(6), 6, 3}}, 10, 3, 1,
         &T3, &A2, &E3, {}},
        {4, {{Attribute(5), 3, 0}, {Attribute(1), 6, 3}, {Attribute(3), 6, 3}, {Attribute(6), 3, 0}}, 10, 3, 1,
         &T4, &A3, &E4, {{Extra::MultiplyDamage, 1.5f, false}}},
        {101, {{Attribute(2), 10, 5}, {Attribute(4), 5, 2}, {Attribute(6), 5, 2}, {Attribute(0), 5, 2}}, 20, 4, 2,
         &T1, &A1, &E1, {{Extra::MultiplyDamage, 1.75f, true}}},
        {102, {{Attribute(4), 10, 5}, {Attribute(5), 10, 5}, {Attribute(0), 10, 5}}, 20, 4, 2, &T5, &A1, &E2, {}},
        {103, {{Attribute(4), 5, 2}, {Attribute(5), 10, 5}, {Attribute(0), 10, 5}, {Attribute(6), 10, 5}}, 20, 4, 2,
         &T6, &A2, &E3, {}},
        {104, {{Attribute(5), 5, 2}, {Attribute(1), 10, 5}, {Attribute(3), 10, 5}, {Attribute(6), 5, 2}}, 20, 4, 2,
         &T4, &A3, &E4, {{Extra::MultiplyDamage, 1.75f, false}}},
        {1001, {{Attribute(2), 10, 5}, {Attribute(4), 5, 2}, {Attribute(6), 5, 2}, {Attribute(0), 5, 2}}, 30, 5, 2,
         &T1, &A4, &E1,
         {{Extra::FireResistance, 1.3f, true}, {Extra::AddFire, 0.f, true}, {Extra::MultiplyDamage, 2.0f, true}}},
        {1101, {{Attribute(4), 10, 5}, {Attribute(5), 10, 5}, {Attribute(0), 10, 5}}, 30, 5, 2, &T7, &A4, &E2,
         {{Extra::FireResistance, 2.0f, true}}},
        {1201, {{Attribute(4), 5, 2}, {Attribute(5), 10, 5}, {Attribute(0), 10, 5}, {Attribute(6), 10, 5}}, 30, 5, 2,
         &T6, &A2, &E3, {{Extra::HealOnTurn, 2.f, true}}},
        {1301, {{Attribute(5), 5, 2}, {Attribute(1), 10, 5}, {Attribute(3), 10, 5}, {Attribute(6), 5, 2}}, 30, 5, 2,
         &T4, &A5, &E4, {{Extra::AddFire, 0.f, false}, {Extra::MultiplyDamage, 2.0f, false}}},
    };
    return recipes;
}

// Linear search in table order; nullptr for an unknown id, which IsEquipmentId and RecipeOrThrow
// rely on.
const Recipe* FindRecipe(int id) {
    for (const Recipe& recipe : Recipes())
        if (recipe.id == id) return &recipe;
    return nullptr;
}

// Marked noreturn, so GetItem, which only calls this, needs no return statement.
[[noreturn]] void ThrowInvalidId(int id) {
    throw GenericException("Invalid ItemId " + std::to_string(id) + " given.");
}

const Recipe& RecipeOrThrow(int id) {
    const Recipe* recipe = FindRecipe(id);
    if (!recipe) ThrowInvalidId(id);
    return *recipe;
}

// The functions of the id's extras; with `withResistances` also what the
// save file keeps anyway.
void AttachExtras(Equipment& piece, const Recipe& recipe, bool withResistances) {
    namespace ph = std::placeholders;
    // Extras attach in list order, so ids 1001 and 1301 register their AddFire attack function
    // before their MultiplyDamage one.
    for (const Extra& extra : recipe.extras) {
        switch (extra.kind) {
            case Extra::FireResistance:
                // Skipped on restore, where the resistance has already come back from the save
                // file.
                if (withResistances) piece.SetTypeResistance(BattleEnums::Fire, extra.value);
                break;
            case Extra::MultiplyDamage:
                // The bound function takes the two call arguments in the placeholder slots,
                // followed by the recipe's multiplier and physical flag, e.g. 1.5 and true for id
                // 1.
                piece.AddAttack(std::bind(PassiveEffectFunctions::MultiplyDmg, ph::_1, ph::_2, extra.value, extra.physical));
                break;
            case Extra::AddFire:
                piece.AddAttack(
                    std::bind(PassiveEffectFunctions::AddAttackType, ph::_1, ph::_2, BattleEnums::Fire, extra.physical));
                break;
            case Extra::HealOnTurn:
                piece.AddOnTurnEffect(
                    std::bind(PassiveEffectFunctions::Heal, ph::_1, ph::_2, static_cast<int>(extra.value)));
                break;
        }
    }
}

}  // namespace

// Created on the first call and kept from then on; nothing here deletes it.
ItemFactory* ItemFactory::GetInstance() {
    if (!m_instance) m_instance = new ItemFactory();
    return m_instance;
}

ItemFactory::ItemFactory() {
    // Only Position0 gets id lists and m_itemIds stays empty, so other positions and every
    // non-equipment type find no ids.
    m_equipmentIds[Equipment::Position0][Common] = {1, 2, 3, 4};
    m_equipmentIds[Equipment::Position0][Uncommon] = {101, 102, 103, 104};
    m_equipmentIds[Equipment::Position0][Rare] = {1001, 1101, 1201, 1301};
}

bool ItemFactory::IsEquipmentId(int id) { return FindRecipe(id) != nullptr; }

Item* ItemFactory::GetEquipment(Equipment::EquipmentPosition position, int id) {
    // Resolved first, so an invalid id throws before any random value is drawn.
    const Recipe& recipe = RecipeOrThrow(id);
    MathHelper* random = MathHelper::GetInstance();
    // The unique_ptr frees the piece if a later step throws; release hands ownership to the
    // caller.
    auto piece = std::make_unique<Equipment>(id, position);
    for (const BuffRow& buff : recipe.buffs)
        piece->SetAttributeBuff(buff.attribute, random->GetRandomInt(buff.max, buff.min, true));

    SkillGenerator* generator = piece->GetSkillGenerator();
    for (const TargetRow& row : *recipe.targets) generator->AddSkillTarget(row.target, row.weight);
    for (const AttackTypeRow& row : *recipe.attackTypes) generator->AddSkillAttackType(row.type, row.weight);
    for (const EffectTypeRow& row : *recipe.effectTypes)
        generator->AddSkillEffectType(row.type, row.weight, row.friendly);

    piece->SetSkillStrength(recipe.skillStrength);
    piece->AddSkillsToLearn(random->GetRandomInt(recipe.skillCountMax, recipe.skillCountMin, true));
    AttachExtras(*piece, recipe, true);
    return piece.release();
}

void ItemFactory::RestoreExtras(Equipment* piece) {
    if (!piece) return;
    // Looked up before ClearFunctions, so an unknown id throws with the piece's current functions
    // still in place.
    const Recipe& recipe = RecipeOrThrow(piece->GetItemId());
    // Clearing first keeps repeated calls from stacking duplicate attack and on-turn functions.
    piece->ClearFunctions();
    AttachExtras(*piece, recipe, false);
}

const std::vector<int>& ItemFactory::PickList(const std::map<ItemRarity, std::vector<int>>* byRarity,
                                              ItemRarity rarity) {
    // A static empty list lets every path return a reference, including a null map or a missing
    // rarity.
    static const std::vector<int> none;
    if (!byRarity) return none;
    auto it = byRarity->find(rarity);
    return it == byRarity->end() ? none : it->second;
}

const std::vector<int>& ItemFactory::GetEquipmentIds(Equipment::EquipmentPosition position, ItemRarity rarity) const {
    auto it = m_equipmentIds.find(position);
    return PickList(it == m_equipmentIds.end() ? nullptr : &it->second, rarity);
}

Item* ItemFactory::GetRandomEquipment(Equipment::EquipmentPosition position, ItemRarity rarity) {
    // The draw comes before the emptiness check, so even a call that throws consumes one CRandom
    // value.
    const int r = CRandom::Rand();
    const std::vector<int>& ids = GetEquipmentIds(position, rarity);
    if (ids.empty())
        throw GenericException("No item ids for equipment position " + std::to_string(position) + " and rarity " +
                               std::to_string(rarity) + ".");
    // Example: r = 7 with the Common ids {1, 2, 3, 4} gives index 7 % 4 = 3, so id 4.
    return GetEquipment(position, ids[static_cast<std::size_t>(r) % ids.size()]);
}

Item* ItemFactory::GetRandomEquipment(ItemRarity rarity) {
    // Any position can be drawn, but only Position0 has ids, so other draws reach the empty-list
    // exception.
    const auto position = static_cast<Equipment::EquipmentPosition>(CRandom::Rand() % Equipment::PositionCount);
    return GetRandomEquipment(position, rarity);
}

Item* ItemFactory::GetRandomItem(Item::ItemType type, ItemRarity rarity) {
    // Every other type goes to m_itemIds, which nothing here fills, so it throws after its draw.
    if (type == Item::EquipmentType) return GetRandomEquipment(rarity);
    const int r = CRandom::Rand();
    auto it = m_itemIds.find(type);
    const std::vector<int>& ids = PickList(it == m_itemIds.end() ? nullptr : &it->second, rarity);
    if (ids.empty())
        throw GenericException("No item ids for item type " + std::to_string(type) + " and rarity " +
                               std::to_string(rarity) + ".");
    return GetItem(type, ids[static_cast<std::size_t>(r) % ids.size()]);
}

Item* ItemFactory::GetItem(Item::ItemType, int id) { ThrowInvalidId(id); }
