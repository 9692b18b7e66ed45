/*
 * Turns one row of the kind table into a new Entity. The level is fed through each LevelValue to
 * get experience, attributes and skill strengths, and then name, sprite, resistances and skills
 * are set in that order. Skills are built from the effect catalogue by fixed id, with the level
 * value as the effect's value. Everything is held by unique_ptr until the enemy is complete, so a
 * throw part way frees what was built.
 */
#include "battle/EnemyFactory.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "battle/EffectFactoryBase.h"
#include "battle/EffectFactoryList.h"
#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/Exceptions.h"
#include "core/Localization.h"

namespace {

using BattleEnums::Fire;
using BattleEnums::Physical;
using BattleEnums::Stone;
using BattleEnums::Water;
using BattleEnums::Wind;
using BattleEnums::TargetAllEnemies;
using BattleEnums::TargetEnemy;
using LV = EnemyFactory::LevelValue;

// L + c, 2L + c, 3L + c, L/2 + c and L/3 + c.
constexpr LV L(int add) { return {1, 1, add}; }
constexpr LV L2(int add) { return {2, 1, add}; }
constexpr LV L3(int add) { return {3, 1, add}; }
// E.g. Half(6) at level 5 gives 1*5/2 + 6 = 8, and Third(2) at level 5 gives 5/3 + 2 = 3.
constexpr LV Half(int add) { return {1, 2, add}; }
constexpr LV Third(int add) { return {1, 3, add}; }

// Damage effects: 1 fire, 2 wind, 3 water, 4 stone; 10005 lowers speed.
const EnemyFactory::Kind kKinds[EnemyFactory::EnemyCount] = {
    {"enemy.bat", TextureList::Bat, L(10),
     {L(8), L(9), L(5), Third(2), L(9), Half(6), L(9)},
     {{Physical, 0.9f}, {Fire, 0.7f}},
     {{TargetEnemy, 4, L(2)}}},
    {"enemy.dead_wizard", TextureList::DeadWizard, L(20),
     {L2(18), L3(35), Half(7), L(14), Half(11), L(15), Half(14)},
     {{Fire, 0.7f}},
     {{TargetEnemy, 1, L(10)}}},
    {"enemy.stone_golem", TextureList::StoneGolem, L(15),
     {L2(18), L(10), L(5), Half(5), L(8), L(7), L(10)},
     {{Physical, 2.0f}, {Stone, 1.5f}, {Water, 0.7f}, {Fire, 1.5f}, {Wind, 1.2f}},
     {{TargetAllEnemies, 1, L(4)}}},
    {"enemy.wind_eye", TextureList::WindEye, L(10),
     {L(10), L(9), L(5), L(12), Half(6), L(9), L(9)},
     {{Physical, 0.9f}, {Stone, 0.7f}, {Fire, 0.9f}, {Wind, 1.3f}},
     {{TargetEnemy, 2, L(6)}}},
    {"enemy.water_slime", TextureList::WaterSlime, L(10),
     {L3(7), L(9), Third(3), L2(3), L2(6), Third(3), L(7)},
     {{Physical, 1.5f}, {Stone, 1.3f}, {Water, 1.3f}, {Fire, 1.5f}, {Wind, 1.2f}},
     {{TargetEnemy, 3, L(3)}}},
    {"enemy.ice_golem", TextureList::IceGolem, L(20),
     {L3(30), L3(35), L(10), Half(7), L(12), L2(20), Half(7)},
     {{Physical, 1.5f}, {Water, 1.5f}, {Fire, 0.5f}, {Wind, 1.3f}},
     {{TargetAllEnemies, 3, L(4)}}},
    {"enemy.ice_spirit", TextureList::IceSpirit, L(10),
     {L2(10), L2(25), L(7), L(9), L(8), L2(16), L(8)},
     {{Physical, 1.5f}, {Water, 1.5f}, {Fire, 0.5f}, {Wind, 1.3f}},
     {{TargetEnemy, 3, L(4)}, {TargetEnemy, 10005, L(4)}}},
};

}  // namespace

int EnemyFactory::LevelValue::At(int level) const {
    // A damaged saved level must not overflow: saturate at the int range.
    const long long value = static_cast<long long>(mul) * level / div + add;
    // The product is taken in long long, so mul times a huge level cannot wrap; e.g. L2(18) at
    // level 10 is 2*10/1 + 18 = 38, and Half(0) at level -3 gives -1, truncated toward zero.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

const EnemyFactory::Kind& EnemyFactory::GetKind(EnemyList kind) {
    // Tested as an int because a cast or loaded value can lie outside the enum's named values.
    const int number = static_cast<int>(kind);
    if (number < 0 || number >= EnemyCount)
        throw InvalidArgumentException("Cannot create Enemy with Type: " + std::to_string(number));
    // The row index is the enum value, so the table's rows must follow the order of EnemyList.
    return kKinds[number];
}

Entity* EnemyFactory::GetEntity(EnemyList kind, int level) {
    const Kind& row = GetKind(kind);
    // Held by unique_ptr until the end, so a throw from getWithId or from an effect factory frees
    // the half-built enemy.
    auto enemy = std::make_unique<Entity>(row.experience.At(level));
    // Looked up once: an enemy keeps the text, not the key.
    enemy->SetName(Localization::GetInstance()->GetLocalization(row.nameKey));
    // Attributes go in enum order through InitAttribute, which also fills hit points and mana up
    // to their new maxima.
    for (int a = 0; a < BattleEnums::AttributeCount; ++a)
        enemy->InitAttribute(static_cast<BattleEnums::Attribute>(a), row.attributes[a].At(level));
    enemy->SetBattleSprite(row.sprite);
    // A type listed twice keeps its later value; unlisted types keep the 1.0 set by the Entity
    // constructor.
    for (const auto& [type, value] : row.resistances) enemy->SetResistance(type, value);
    // Each skill whole before the next: its name, then its effect's strength.
    for (const SkillRow& skillRow : row.skills) {
        auto skill = std::make_unique<Skill>(skillRow.target);
        // Throws InvalidArgumentException for an unlisted id, and the partly built enemy and skill
        // are then freed.
        EffectFactoryBase* factory = EffectFactoryList::GetInstance()->getWithId(skillRow.effectId);
        // The level value becomes the effect's float value; e.g. the bat's L(2) at level 5 gives
        // 7.
        skill->AddEffect(factory->GetEffectWithValue(static_cast<float>(skillRow.value.At(level)), skillRow.target), true);
        // Released into AddSkill, which takes it over with a shared_ptr.
        enemy->AddSkill(skill.release());
    }
    return enemy.release();
}
