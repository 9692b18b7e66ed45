#pragma once
// The numbered kinds of the battle rules: attributes, attack types, effect
// types and target kinds. The numbers are stored in save games and used as
// table indexes, so they never change; Target and EffectType carry a prefix
// because their names would otherwise clash inside the namespace.
namespace BattleEnums {

enum Attribute {
    MaxHp = 0,
    MaxMp = 1,
    PhysicalAttack = 2,
    MagicAttack = 3,
    PhysicalDefense = 4,
    MagicDefense = 5,
    Speed = 6,
};
constexpr int AttributeCount = 7;

// A resistance below 1 is a weakness to that type, above 1 it resists it.
enum AttackType {
    Physical = 0,
    Fire = 1,
    Water = 2,
    Stone = 3,
    Wind = 4,
};
constexpr int AttackTypeCount = 5;

enum EffectType {
    EffectDamage = 0,
    EffectHeal = 1,
    EffectDebuff = 2,
    EffectBuff = 3,
    EffectDefenseBuff = 4,
    EffectPhysicalBuff = 5,
    EffectMagicBuff = 6,
    EffectDefenseDebuff = 7,
    EffectPhysicalDebuff = 8,
    EffectMagicDebuff = 9,
    EffectPassive = 10,
};

// Whom a skill or effect is aimed at, seen from its user: "friend" is the
// user's own team.
enum Target {
    TargetFriend = 0,
    TargetEnemy = 1,
    TargetAllFriends = 2,
    TargetAllEnemies = 3,
    TargetSelf = 4,
    TargetNone = 5,
    TargetAll = 6,
    TargetPassive = 7,
    TargetRandomFriend = 8,
    TargetRandomEnemy = 9,
};

}  // namespace BattleEnums
