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

using namespace std::placeholders;
using BattleEnums::AttackType;
using BattleEnums::Attribute;
using BattleEnums::EffectType;
using Combining = StrengthCalculation::CombiningType;

struct Row {
    float minimum, maximum, step, factor;
    Combining combining;
};

// One line of the catalogue. Exactly one of the two functions is set.
struct Entry {
    int id;
    Effect::Function active;
    EffectPassive::Function passive;
    float chance;
    std::initializer_list<int> attackTypes;
    std::initializer_list<int> effectTypes;
    std::initializer_list<Row> rows;
    float multiplier;
};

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

Effect::Function Magic(AttackType type) { return std::bind(EffectFunctions::DealMagicDmg, _1, _2, _3, _4, type); }
Effect::Function Physical(AttackType type) {
    return std::bind(EffectFunctions::DealPhysicalDmg, _1, _2, _3, _4, type);
}
Effect::Function Dot(AttackType type) { return std::bind(EffectFunctions::DamageOverTime, _1, _2, _3, _4, type); }
Effect::Function DrainMagic(AttackType type) {
    return std::bind(EffectFunctions::DrainMagicDmg, _1, _2, _3, _4, type);
}
Effect::Function DrainPhysical(AttackType type) {
    return std::bind(EffectFunctions::DrainPhysicalDmg, _1, _2, _3, _4, type);
}
Effect::Function Buff(Attribute attribute) {
    return std::bind(EffectFunctions::BuffAttribute, _1, _2, _3, _4, attribute);
}
Effect::Function Debuff(Attribute attribute) {
    return std::bind(EffectFunctions::DebuffAttribute, _1, _2, _3, _4, attribute);
}
Effect::Function BuffRes(AttackType type) { return std::bind(EffectFunctions::BuffResistance, _1, _2, _3, _4, type); }
Effect::Function DebuffRes(AttackType type) {
    return std::bind(EffectFunctions::DebuffResistance, _1, _2, _3, _4, type);
}

EffectFactoryBase* Build(const Entry& entry) {
    EffectFactoryBase* factory;
    if (entry.active)
        factory = new EffectFactory(new Effect::Function(entry.active), entry.id, entry.chance);
    else
        factory = new EffectFactoryPassive(new EffectPassive::Function(entry.passive), entry.id, entry.chance);
    StrengthCalculation* calculation = factory->GetStrengthCalculation();
    for (const Row& row : entry.rows)
        calculation->AddStrengthValue(row.minimum, row.maximum, row.step, row.factor, row.combining);
    calculation->SetMultiplier(entry.multiplier);
    for (int type : entry.attackTypes) factory->AddAttackType(static_cast<AttackType>(type));
    for (int type : entry.effectTypes) factory->AddEffectType(static_cast<EffectType>(type));
    return factory;
}

std::vector<EffectFactoryBase*> BuildCatalogue() {
    using namespace BattleEnums;
    const EffectPassive::Function none;
    const Effect::Function passive;
    const Entry table[] = {
        {1, Magic(Fire), none, 1, {1}, {0}, {kDamage}, 1},
        {2, Magic(Wind), none, 1, {4}, {0}, {kDamage}, 1},
        {3, Magic(Water), none, 1, {2}, {0}, {kDamage}, 1},
        {4, Magic(Stone), none, 1, {3}, {0}, {kDamage}, 1},
        {5, Physical(BattleEnums::Physical), none, 1, {0}, {0}, {kDamage}, 1},
        {11, Dot(Fire), none, 1, {0, 1}, {0}, {kTurns, kDotDamage}, 1},
        {12, Dot(Stone), none, 1, {2, 3}, {0}, {kTurns, kDotDamage}, 1},
        {51, DrainMagic(Fire), none, 0.3f, {1}, {0}, {kDrainDamage, kDrainShare}, 1},
        {52, DrainMagic(Wind), none, 0.3f, {4}, {0}, {kDrainDamage, kDrainShare}, 1},
        {53, DrainMagic(Water), none, 0.3f, {2}, {0}, {kDrainDamage, kDrainShare}, 1},
        {54, DrainMagic(Stone), none, 0.3f, {3}, {0}, {kDrainDamage, kDrainShare}, 1},
        {55, DrainPhysical(BattleEnums::Physical), none, 0.3f, {0}, {0}, {kDrainDamage, kDrainShare}, 1},
        {101, Buff(PhysicalAttack), none, 1, {0, 1, 3}, {3, 5}, {kTurns, kBuff}, 10},
        {102, Buff(PhysicalDefense), none, 1, {0, 3}, {3, 4}, {kTurns, kBuff}, 10},
        {103, Buff(MagicDefense), none, 1, {3}, {3, 4}, {kTurns, kBuff}, 10},
        {104, Buff(MagicAttack), none, 1, {1, 2}, {3, 6}, {kTurns, kBuff}, 10},
        {105, Buff(Speed), none, 1, {0, 2, 4}, {3, 5, 6}, {kTurns, kBuff}, 10},
        {151, BuffRes(BattleEnums::Physical), none, 1, {0}, {3, 4}, {kTurns, kBuff}, 5},
        {152, BuffRes(Water), none, 1, {2}, {3, 4}, {kTurns, kBuff}, 5},
        {153, BuffRes(Wind), none, 1, {4}, {3, 4}, {kTurns, kBuff}, 5},
        {154, BuffRes(Stone), none, 1, {3}, {3, 4}, {kTurns, kBuff}, 5},
        {155, BuffRes(Fire), none, 1, {1}, {3, 4}, {kTurns, kBuff}, 5},
        {1001, EffectFunctions::Heal, none, 1, {1, 3}, {1}, {kHealing}, 2},
        {1002, EffectFunctions::Regenerate, none, 1, {0, 2, 4}, {1}, {kTurns, {1, 30, 1, 1, M}}, 1.5f},
        {1101, EffectFunctions::PreventDamage, none, 0.6f, {0, 3}, {1, 3, 4}, {kHealing}, 3},
        {1102, std::bind(EffectFunctions::ReduceDamage, _1, _2, _3, _4, 1), none, 0.4f, {1, 4}, {3, 4}, {kShortTurns}, 10},
        {10001, Debuff(PhysicalAttack), none, 1, {0, 1, 3}, {2, 8}, {kTurns, kDebuff}, 15},
        {10002, Debuff(PhysicalDefense), none, 1, {0, 3}, {2, 7}, {kTurns, kDebuff}, 15},
        {10003, Debuff(MagicDefense), none, 1, {3, 4}, {2, 7}, {kTurns, kDebuff}, 15},
        {10004, Debuff(MagicAttack), none, 1, {1, 2}, {2, 9}, {kTurns, kDebuff}, 15},
        {10005, Debuff(Speed), none, 1, {0, 2, 4}, {2, 8, 9}, {kTurns, kDebuff}, 15},
        {10051, DebuffRes(BattleEnums::Physical), none, 1, {0}, {2, 7}, {kTurns, kBuff}, 7},
        {10052, DebuffRes(Water), none, 1, {2}, {2, 7}, {kTurns, kBuff}, 7},
        {10053, DebuffRes(Wind), none, 1, {4}, {2, 7}, {kTurns, kBuff}, 7},
        {10054, DebuffRes(Stone), none, 1, {3}, {2, 7}, {kTurns, kBuff}, 7},
        {10055, DebuffRes(Fire), none, 1, {1}, {2, 7}, {kTurns, kBuff}, 7},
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
    for (const Entry& entry : table) factories.push_back(Build(entry));
    return factories;
}

}  // namespace

EffectFactoryList* EffectFactoryList::GetInstance() {
    if (!m_instance) m_instance = CreateCatalogue();
    return m_instance;
}

EffectFactoryList* EffectFactoryList::CreateCatalogue() { return new EffectFactoryList(BuildCatalogue()); }

EffectFactoryList::EffectFactoryList(std::vector<EffectFactoryBase*> factories) : m_factories(std::move(factories)) {}

EffectFactoryList::~EffectFactoryList() {
    for (EffectFactoryBase* factory : m_factories) delete factory;
}

EffectFactoryBase* EffectFactoryList::getWithId(int id) {
    for (EffectFactoryBase* factory : m_factories)
        if (factory->GetId() == id) return factory;
    throw InvalidArgumentException("No Effect with id:" + std::to_string(id));
}

EffectFactoryBase* EffectFactoryList::getRandom(BattleEnums::AttackType attackType, BattleEnums::EffectType effectType) {
    return PickRandom(attackType, effectType, nullptr);
}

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
    throw InvalidArgumentException("EffectFactory not found");
}
