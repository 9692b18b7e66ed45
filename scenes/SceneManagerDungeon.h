#pragma once
// One level of a dungeon: a walkable map generated from its seed, dressed by
// its fill (owned) and populated with stairs, a chest and its guards, the
// boss on the stairs down, sometimes a hero who may join, and wandering
// groups, more of which come while the level runs. It refers to its
// dungeon's configuration, which the game controller owns. A level is saved
// as its seed and settings: generation draws the same numbers in the same
// order on creation and on load up to the chest, and skips the events after.
#include <cereal/cereal.hpp>
#include <memory>

#include "core/Enums.h"
#include "map/MapFillDungeon.h"
#include "map/MapGeneratorDungeon.h"
#include "scenes/SceneManagerMoveable.h"

class DungeonConfiguration;
class Entity;
class MapEventEnemy;
class MapEventHero;

class SceneManagerDungeon : public SceneManagerMoveable {
public:
    // Seconds before the first spawn of a level rebuilt from a save.
    static constexpr float LoadedSpawnTime = 10.f;

    // Takes the fill and generates the level at once.
    SceneManagerDungeon(int width, int height, unsigned int seed, int level, DungeonConfiguration* configuration,
                        MapFill* fill, Enums::GenerationType generation, bool wallsAbove);
    // An empty level for loading: the load sets the fields, binds the
    // generator and calls Generate(..., true), then AfterLoad on the events.
    SceneManagerDungeon();
    ~SceneManagerDungeon() override = default;

    // Everything after construction, in the one order a saved level is
    // rebuilt in; fromLoad skips the events.
    void Generate(int width, int height, Enums::GenerationType generation, bool fromLoad);
    void Tick() override;

    // One wandering group away from the hero's room; resets the spawn timer.
    void SpawnEnemy();
    // An enemy event of the kind at a tile, chasing within chaseTiles.
    MapEventEnemy* SpawnEnemy(int x, int y, float speed, float chaseSpeed, int chaseTiles, Enums::EnemyTypes kind);
    // Gives an event its sprite at a pixel position and a new group.
    void SpawnEnemy(MapEventEnemy* event, Enums::EnemyTypes kind, float x, float y);
    void PlaceHeroSprite(MapEventHero* event);
    void PlaceHero();
    void PlaceChest(bool fromLoad);
    // A new group of the kind for this level; the caller owns it.
    std::vector<Entity*>* MakeGroup(Enums::EnemyTypes kind);

    // What saving needs and loading sets.
    unsigned int GetSeed() const { return m_seed; }
    int GetLevel() const { return m_level; }
    std::optional<int> GetDungeonLevel() override { return m_level; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool HasWallsAbove() const { return m_wallsAbove; }
    Enums::GenerationType GetGenerationType() const { return m_generationType; }
    DungeonConfiguration* GetConfiguration() const { return m_configuration; }
    MapGeneratorDungeon& GetGenerator() { return m_generator; }
    float GetSpawnTimer() const { return m_spawnTimer; }
    // The level's settings; takes the fill (the load sets them so too).
    void SetValues(unsigned int seed, int level, int width, int height, bool wallsAbove,
                   Enums::GenerationType generation, DungeonConfiguration* configuration, MapFill* fill);
    // [SceneManagerMoveable], seed, fill, size, generation type, level
    // number, the dungeon's three values, walls above (version 1). Loading
    // regenerates the level from them and re-attaches the events; the first
    // level of a file makes the run's configuration (variant from its fill
    // and generation type), later levels share it.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

    // The alpha of the walls drawn over the figures, from the configuration.
    static int WallAlpha(float transparency);

private:
    MapGeneratorDungeon m_generator;
    float m_spawnTimer = LoadedSpawnTime;
    int m_level = 0;
    std::unique_ptr<MapFill> m_fill;
    unsigned int m_seed = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_wallsAbove = true;
    Enums::GenerationType m_generationType = Enums::CellularAutomata;
    DungeonConfiguration* m_configuration = nullptr;
};

CEREAL_CLASS_VERSION(SceneManagerDungeon, 1)
