#pragma once
// The enemy catalogue: every enemy of the game is made here by kind and
// level, as one row of a table (name key, sprite, experience, attributes as
// functions of the level, resistances, skills from fixed effect ids). The
// caller owns the new enemy and sets its team. An enemy draws from the C
// generator its skills' names and strengths only, in skill order, so the order
// of the steps is part of what a level seed produces.
#include <string>
#include <vector>

#include "battle/BattleEnums.h"
#include "presentation/TextureList.h"

class Entity;

class EnemyFactory {
public:
    // Stored in saved enemy events and in the dungeons' enemy tables.
    enum EnemyList { Bat = 0, DeadWizard = 1, StoneGolem = 2, WindEye = 3, WaterSlime = 4, IceGolem = 5, IceSpirit = 6 };
    static constexpr int EnemyCount = 7;

    // An integer value of the level: mul * L / div + add, the division
    // truncating toward zero.
    struct LevelValue {
        int mul;
        int div;
        int add;
        int At(int level) const;
    };
    struct SkillRow {
        BattleEnums::Target target;
        int effectId;
        LevelValue value;
    };
    struct Kind {
        const char* nameKey;
        TextureList::TextureFiles sprite;
        LevelValue experience;
        // In attribute order: max hit points, max mana, physical attack, magic
        // attack, physical defence, magic defence, speed.
        LevelValue attributes[BattleEnums::AttributeCount];
        // Set in this order; the types not listed keep 1.0.
        std::vector<std::pair<BattleEnums::AttackType, float>> resistances;
        std::vector<SkillRow> skills;
    };

    EnemyFactory() = default;
    virtual ~EnemyFactory() = default;

    // A new enemy of the kind at the level; InvalidArgumentException "Cannot
    // create Enemy with Type: " and the kind for an unknown kind, with nothing
    // made and nothing drawn.
    static Entity* GetEntity(EnemyList kind, int level);
    // The row of a kind; InvalidArgumentException as above.
    static const Kind& GetKind(EnemyList kind);
};
