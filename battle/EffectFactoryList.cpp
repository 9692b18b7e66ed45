/*
 * Builds the catalogue of every effect factory from a fixed table and answers lookups by id or by
 * a weighted random pick. Each table line becomes an active or a passive factory, with its
 * strength rows, its multiplier and the attack and effect types it is listed under. GetInstance
 * makes the catalogue on the first request, and the catalogue owns the factories and deletes them
 * with itself. PickRandom sums the chances of the matching factories, draws a fraction of that
 * sum, and walks the same order subtracting chances until the remainder runs out.
 */
#include "battle/EffectFactoryList.h"

#include <functional>
#include <initializer_list>

#include "battle/EffectFactory.h"
#include "battle/EffectFactoryPassive.h"
#include "battle/EffectFunctions.h"
#include "battle/PassiveSkillEffectFunctions.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"

namespace {

using BattleEnums::AttackType;
using BattleEnums::Attribute;
using BattleEnums::EffectType;
using Combining = StrengthCalculation::CombiningType;

// The arguments of one AddStrengthValue call, in the same order.
struct Row {
    float minimum, maximum, step, factor;
    Combining combining;
};

// One line of the catalogue. Exactly one of the two functions is set.
struct Entry {
    int id;
    Effect::Function active;
    EffectPassive::Function passive;
    // The weight in the random pick: among the same candidates, a line with 0.3 is drawn about a
    // third as often as one with 1.
    float chance;
    // Plain ints that Build casts to AttackType and EffectType, so the numbers follow BattleEnums.
    std::initializer_list<int> attackTypes;
    std::initializer_list<int> effectTypes;
    std::initializer_list<Row> rows;
    float multiplier;
};

// Short names that keep each table line on one line.
constexpr Combining M = StrengthCalculation::Multiply;
constexpr Combining A = StrengthCalculation::Add;

// The strength rows shared by many lines.
const Row kDamage{1, 100, 0, 1, M};
const Row kTurns{2, 10, 1, 1, M};
const Row kDotDamage{1, 10, 1, 1, M};
const Row kDrainDamage{3, 100, 0, 1, M};
const Row kDrainShare{0.05f, 3, 0, 10, A};
const Row kBuff{0.05f, 3, 0, 1, M};
const Row kDebuff{0.02f, 0.66f, 0, 1, M};
const Row kHealing{1, 300, 1, 1, M};
const Row kShortTurns{1, 10, 1, 1, M};

// The effect function with its extra argument bound. A small capture keeps
// the function object free of a heap allocation.
template <typename Arg>
using Work = void (*)(std::vector<float>*, Entity*, std::vector<Entity*>*, NamedItem*, Arg);

template <typename Arg>
Effect::Function Bind(Work<Arg> work, Arg arg) {
    return [work, arg](std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source) {
        work(strength, user, targets, source, arg);
    };
}

// The active function decides the kind: a line whose active function is empty becomes a passive
// factory, and each function is moved into a heap copy that the factory owns.
EffectFactoryBase* Build(Entry& entry) {
    EffectFactoryBase* factory;
    if (entry.active)
        factory = new EffectFactory(new Effect::Function(std::move(entry.active)), entry.id, entry.chance);
    else
        factory = new EffectFactoryPassive(new EffectPassive::Function(std::move(entry.passive)), entry.id, entry.chance);
    StrengthCalculation* calculation = factory->GetStrengthCalculation();
    calculation->ReserveRows(entry.rows.size());
    for (const Row& row : entry.rows)
        calculation->AddStrengthValue(row.minimum, row.maximum, row.step, row.factor, row.combining);
    calculation->SetMultiplier(entry.multiplier);
    // Each number in a line's type list is cast straight to the enum, so {0, 1} lists Physical and
    // Fire.
    for (int type : entry.attackTypes) factory->AddAttackType(static_cast<AttackType>(type));
    for (int type : entry.effectTypes) factory->AddEffectType(static_cast<EffectType>(type));
    return factory;
}

std::vector<EffectFactoryBase*> BuildCatalogue() {
    using namespace BattleEnums;
    // Empty functions that fill the unused slot of each line: none on active lines, passive on
    // passive ones.
    const EffectPassive::Function none;
    const Effect::Function passive;
    // Columns: id, active function, passive function, chance, attack types, effect types, strength
    // rows, multiplier. Every passive line carries effect type 10, EffectPassive. getWithId
    // returns the first line with a given id, so a repeated id would hide the later line.
    Entry table[] = {
        {1, Bind(EffectFunctions::DealMagicDmg, Fire), none, 1, {1}, {0}, {kDamage}, 1},
        {2, Bind(EffectFunctions::DealMagicDmg, Wind), none, 1, {4}, {0}, {kDamage}, 1},
        {3, Bind(EffectFunctions::DealMagicDmg, Water), none, 1, {2}, {0}, {kDamage}, 1},
        {4, Bind(EffectFunctions::DealMagicDmg, Stone), none, 1, {3}, {0}, {kDamage}, 1},
        {5, Bind(EffectFunctions::DealPhysicalDmg, BattleEnums::Physical), none, 1, {0}, {0}, {kDamage}, 1},
        {11, Bind(EffectFunctions::DamageOverTime, Fire), none, 1, {0, 1}, {0}, {kTurns, kDotDamage}, 1},
        {12, Bind(EffectFunctions::DamageOverTime, Stone), none, 1, {2, 3}, {0}, {kTurns, kDotDamage}, 1},
        {51, Bind(EffectFunctions::DrainMagicDmg, Fire), none, 0.3f, {1}, {0}, {kDrainDamage, kDrainShare}, 1},
        {52, Bind(EffectFunctions::DrainMagicDmg, Wind), none, 0.3f, {4}, {0}, {kDrainDamage, kDrainShare}, 1},
        {53, Bind(EffectFunctions::DrainMagicDmg, Water), none, 0.3f, {2}, {0}, {kDrainDamage, kDrainShare}, 1},
        {54, Bind(EffectFunctions::DrainMagicDmg, Stone), none, 0.3f, {3}, {0}, {kDrainDamage, kDrainShare}, 1},
        {55, Bind(EffectFunctions::DrainPhysicalDmg, BattleEnums::Physical), none, 0.3f, {0}, {0}, {kDrainDamage, kDrainShare}, 1},
        {101, Bind(EffectFunctions::BuffAttribute, PhysicalAttack), none, 1, {0, 1, 3}, {3, 5}, {kTurns, kBuff}, 10},
        {102, Bind(EffectFunctions::BuffAttribute, PhysicalDefense), none, 1, {0, 3}, {3, 4}, {kTurns, kBuff}, 10},
        {103, Bind(EffectFunctions::BuffAttribute, MagicDefense), none, 1, {3}, {3, 4}, {kTurns, kBuff}, 10},
        {104, Bind(EffectFunctions::BuffAttribute, MagicAttack), none, 1, {1, 2}, {3, 6}, {kTurns, kBuff}, 10},
        {105, Bind(EffectFunctions::BuffAttribute, Speed), none, 1, {0, 2, 4}, {3, 5, 6}, {kTurns, kBuff}, 10},
        {151, Bind(EffectFunctions::BuffResistance, BattleEnums::Physical), none, 1, {0}, {3, 4}, {kTurns, kBuff}, 5},
        {152, Bind(EffectFunctions::BuffResistance, Water), none, 1, {2}, {3, 4}, {kTurns, kBuff}, 5},
        {153, Bind(EffectFunctions::BuffResistance, Wind), none, 1, {4}, {3, 4}, {kTurns, kBuff}, 5},
        {154, Bind(EffectFunctions::BuffResistance, Stone), none, 1, {3}, {3, 4}, {kTurns, kBuff}, 5},
        {155, Bind(EffectFunctions::BuffResistance, Fire), none, 1, {1}, {3, 4}, {kTurns, kBuff}, 5},
        {1001, EffectFunctions::Heal, none, 1, {1, 3}, {1}, {kHealing}, 2},
        {1002, EffectFunctions::Regenerate, none, 1, {0, 2, 4}, {1}, {kTurns, {1, 30, 1, 1, M}}, 1.5f},
        {1101, EffectFunctions::PreventDamage, none, 0.6f, {0, 3}, {1, 3, 4}, {kHealing}, 3},
        {1102, Bind(EffectFunctions::ReduceDamage, 1), none, 0.4f, {1, 4}, {3, 4}, {kShortTurns}, 10},
        {10001, Bind(EffectFunctions::DebuffAttribute, PhysicalAttack), none, 1, {0, 1, 3}, {2, 8}, {kTurns, kDebuff}, 15},
        {10002, Bind(EffectFunctions::DebuffAttribute, PhysicalDefense), none, 1, {0, 3}, {2, 7}, {kTurns, kDebuff}, 15},
        {10003, Bind(EffectFunctions::DebuffAttribute, MagicDefense), none, 1, {3, 4}, {2, 7}, {kTurns, kDebuff}, 15},
        {10004, Bind(EffectFunctions::DebuffAttribute, MagicAttack), none, 1, {1, 2}, {2, 9}, {kTurns, kDebuff}, 15},
        {10005, Bind(EffectFunctions::DebuffAttribute, Speed), none, 1, {0, 2, 4}, {2, 8, 9}, {kTurns, kDebuff}, 15},
        {10051, Bind(EffectFunctions::DebuffResistance, BattleEnums::Physical), none, 1, {0}, {2, 7}, {kTurns, kBuff}, 7},
        {10052, Bind(EffectFunctions::DebuffResistance, Water), none, 1, {2}, {2, 7}, {kTurns, kBuff}, 7},
        {10053, Bind(EffectFunctions::DebuffResistance, Wind), none, 1, {4}, {2, 7}, {kTurns, kBuff}, 7},
        {10054, Bind(EffectFunctions::DebuffResistance, Stone), none, 1, {3}, {2, 7}, {kTurns, kBuff}, 7},
        {10055, Bind(EffectFunctions::DebuffResistance, Fire), none, 1, {1}, {2, 7}, {kTurns, kBuff}, 7},
        {10101, EffectFunctions::Taunt, none, 1, {0, 3}, {2, 8}, {kShortTurns}, 5},
        {10201, EffectFunctions::AnalyzeEnemy, none, 1, {0, 2, 4}, {2}, {}, 20},
        {100001, passive, PassiveSkillEffectFunctions::HealAfterBattle, 1, {0, 3}, {10}, {kHealing}, 3},
        {100002, passive, PassiveSkillEffectFunctions::HealAfterTurn, 0.4f, {1, 2, 4}, {10}, {kHealing}, 10},
        {100101, passive, PassiveSkillEffectFunctions::Movementspeed, 1, {1, 2, 4}, {10}, {{0.01f, 0.5f, 0, 1, M}}, 100},
        {100102, passive, PassiveSkillEffectFunctions::ShowHp, 1, {0, 3}, {10}, {}, 20},
        {100103, passive, PassiveSkillEffectFunctions::MpCostMultiplier, 0.6f, {2, 4}, {10}, {{0.01f, 0.75f, 0, 1, M}}, 100},
        {100104, passive, PassiveSkillEffectFunctions::ShowMap, 1, {0, 1, 3, 4}, {10}, {}, 20},
    };
    std::vector<EffectFactoryBase*> factories;
    factories.reserve(sizeof(table) / sizeof(table[0]));
    for (Entry& entry : table) factories.push_back(Build(entry));
    return factories;
}

}  // namespace

EffectFactoryList* EffectFactoryList::GetInstance() {
    // Made on the first call; after that, the same catalogue is returned each time.
    if (!m_instance) m_instance = CreateCatalogue();
    return m_instance;
}

EffectFactoryList* EffectFactoryList::CreateCatalogue() { return new EffectFactoryList(BuildCatalogue()); }

EffectFactoryList::EffectFactoryList(std::vector<EffectFactoryBase*> factories) : m_factories(std::move(factories)) {}

EffectFactoryList::~EffectFactoryList() {
    // Deletes every factory, so no effect that still points at its factory may outlive the
    // catalogue.
    for (EffectFactoryBase* factory : m_factories) delete factory;
}

// A linear search in table order; throws InvalidArgumentException when no factory has the id.
EffectFactoryBase* EffectFactoryList::getWithId(int id) {
    for (EffectFactoryBase* factory : m_factories)
        if (factory->GetId() == id) return factory;
    throw InvalidArgumentException("No Effect with id:" + std::to_string(id));
}

EffectFactoryBase* EffectFactoryList::getRandom(BattleEnums::AttackType attackType, BattleEnums::EffectType effectType) {
    return PickRandom(attackType, effectType, nullptr);
}

// This overload also filters on needTarget; the other one passes null so that it is ignored.
EffectFactoryBase* EffectFactoryList::getRandom(BattleEnums::AttackType attackType, BattleEnums::EffectType effectType,
                                                bool needTarget) {
    return PickRandom(attackType, effectType, &needTarget);
}

EffectFactoryBase* EffectFactoryList::PickRandom(BattleEnums::AttackType attackType, BattleEnums::EffectType effectType,
                                                 const bool* needTarget) {
    const auto listed = [&](EffectFactoryBase* factory) {
        return factory->DoesContainAttackType(attackType) && factory->DoesContainEffectType(effectType) &&
               (!needTarget || factory->DoesNeedTarget() == *needTarget);
    };
    float sum = 0.f;
    for (EffectFactoryBase* factory : m_factories)
        if (listed(factory)) sum += factory->GetChance();
    // A zero sum means there is no candidate, or only zero chances; the message names the target
    // filter only when one was given.
    if (sum == 0.f) {
        std::string message = "No Effect with the AttackType:" + std::to_string(static_cast<int>(attackType));
        if (needTarget)
            message += ", the EffectType:" + std::to_string(static_cast<int>(effectType)) +
                       " and the Target:" + std::to_string(*needTarget ? 1 : 0);
        else
            message += " and the EffectType:" + std::to_string(static_cast<int>(effectType));
        throw InvalidArgumentException(message + " avaliable!");
    }
    float r = CRandom::RandFraction() * sum;
    for (EffectFactoryBase* factory : m_factories) {
        if (!listed(factory)) continue;
        r -= factory->GetChance();
        if (r <= 0.f) return factory;
    }
    // Reached only when r stays above zero after every candidate.
    throw InvalidArgumentException("EffectFactory not found");
}
