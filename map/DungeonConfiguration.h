#pragma once
// One dungeon run: its number, level count, base seed and the variant rolled
// when it is made (tile style, caves or rooms, map size, enemy and boss
// tables). It builds the scene of each level and grants the rewards of a
// cleared dungeon. The game controller owns the current one; the levels of
// the dungeon refer to it without owning it.
#include <functional>
#include <map>
#include <string>

#include "core/Enums.h"

class Entity;
class MapFillDungeon;
class SceneManager;

class DungeonConfiguration {
public:
    // Enemy kinds by their catalogue numbers, to weights (ascending kind).
    using EnemyTable = std::map<int, float>;
    // Makes an enemy of a catalogue kind at an enemy level; the caller owns it.
    using EnemyMaker = std::function<Entity*(int kind, int level)>;
    enum EnemyKind { Bat = 0, DeadWizard = 1, StoneGolem = 2, WindEye = 3, WaterSlime = 4, IceGolem = 5, IceSpirit = 6 };

    // Empty; the loading path sets the three values and calls Init.
    DungeonConfiguration() = default;
    DungeonConfiguration(int nrLevels, unsigned int seed, int dungeonId);
    virtual ~DungeonConfiguration() = default;

    // Rolls the variant (no draw for dungeon 1) and fills both tables.
    void Init();
    // Sets the variant without drawing (a loaded dungeon takes it from its
    // levels) and refills the tables to match.
    void SetVariant(bool ice, bool secondStyle, Enums::GenerationType generation);
    void SetValues(int nrLevels, unsigned int seed, int dungeonId);

    // A new level scene of this dungeon, generated at once; the caller owns it.
    virtual SceneManager* GetLevel(int level);
    // The fill of this variant with its item chances set; the caller owns it.
    MapFillDungeon* MakeFill() const;
    int GetMapWidth() const { return m_dungeonId == 1 ? 40 : 100; }
    int GetMapHeight() const { return m_dungeonId == 1 ? 30 : 70; }
    bool HasWallsAbove() const { return m_ice == 0; }

    int GetDungeonId() const { return m_dungeonId; }
    int GetNrLevels() const { return m_nrLevels; }
    unsigned int GetBaseSeed() const { return m_seed; }
    bool IsIce() const { return m_ice != 0; }
    bool IsSecondStyle() const { return m_secondStyle != 0; }
    Enums::GenerationType GetGenerationType() const { return m_generationType; }
    const EnemyTable& GetEnemyTable() const { return m_enemies; }
    const EnemyTable& GetBossTable() const { return m_bosses; }

    // Size of a wandering group, and the boss's companions.
    int GetNrEnemies() const { return m_dungeonId == 1 ? 1 : 2; }
    int GetNrBossAdds() const { return m_dungeonId == 1 ? 0 : 2; }
    // The enemy level of a level argument: 5 for every dungeon above the first.
    int GetEnemyLevel(int level) const { return 5 * (m_dungeonId - 1) + level; }
    // One draw each; the caller owns the enemy.
    Entity* GetDungeonEnemy(int level);
    Entity* GetDungeonBoss(int level);
    // The kind a draw r picks from a table by weight (the last kind when float
    // error leaves some weight over; -1 for an empty table).
    static int ChooseKind(const EnemyTable& table, float sum, int r);

    // Grants the rewards of clearing this dungeon; their lines, each after
    // a newline.
    std::string ClearedDungeon();
    void PlayMusic();

    // Where enemies come from (the enemy catalogue unless replaced).
    static void SetEnemyMaker(EnemyMaker maker);
    // How a reward hero joins the run (a random hero of an unlocked class
    // unless replaced).
    static void SetMemberJoiner(std::function<void()> joiner);

private:
    void FillTables();
    Entity* MakeEnemy(const EnemyTable& table, float sum, int level);

    int m_ice = 0;
    int m_secondStyle = 0;
    Enums::GenerationType m_generationType = Enums::CellularAutomata;
    int m_nrLevels = 0;
    int m_dungeonId = 1;
    unsigned int m_seed = 0;
    EnemyTable m_enemies;
    float m_enemySum = 0.f;
    EnemyTable m_bosses;
    float m_bossSum = 0.f;
};
