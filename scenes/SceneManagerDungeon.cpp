/*
 * Builds one dungeon level from a seed and rebuilds it the same way from a save. Both the
 * constructor and load store the settings, bind the generator to the map with the seed and call
 * Generate. Generate lays out the map, dresses it through the fill, writes the tile maps and, only
 * on creation, adds stairs, the chest and its guards, the boss, a possible hero and wandering
 * groups. Tick counts down a timer that adds more groups. The save holds only the seed and
 * settings. On load, events restored by the base class are re-attached after regeneration.
 */
#include "scenes/SceneManagerDungeon.h"

#include <SFML/Graphics/Sprite.hpp>
#include <iostream>

#include "battle/Entity.h"
#include "core/Configuration.h"
#include "core/Exceptions.h"
#include "core/CRandom.h"
#include "core/LoadCheck.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "map/DungeonConfiguration.h"
#include "map/MapEventChest.h"
#include "map/MapEventEnemy.h"
#include "map/MapEventHero.h"
#include "map/MapEventStairs.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"
#include "presentation/DrawableNode.h"
#include "presentation/TextureList.h"

namespace {
// Draws allowed for the chest and the hero. The last try takes its position even inside the start
// or end room.
constexpr int kPlaceTries = 200;
// Tries 1 to 99 pass true to GetFreePosition; tries 100 to 200 pass false.
constexpr int kDeadEndTries = 99;
// Draws allowed for a wanderer to land outside the hero's room. After the tenth, the last draw is
// used even if it lies in that room.
constexpr int kSpawnTries = 10;
}  // namespace

SceneManagerDungeon::SceneManagerDungeon(int width, int height, unsigned int seed, int level,
                                         DungeonConfiguration* configuration, MapFill* fill,
                                         Enums::GenerationType generation, bool wallsAbove)
    : SceneManagerMoveable(width, height) {
    // The generator is seeded before anything draws from it; load repeats this order so the same
    // layout comes out.
    m_generator.Init(&m_map, seed);
    SetValues(seed, level, width, height, wallsAbove, generation, configuration, fill);
    // The fill needs the map before Generate calls FillLayer on it.
    if (m_fill) m_fill->SetMap(&m_map);
    Generate(width, height, generation, false);
}

// Leaves the fill empty and the generator unbound until load sets both.
SceneManagerDungeon::SceneManagerDungeon() = default;

void SceneManagerDungeon::SetValues(unsigned int seed, int level, int width, int height, bool wallsAbove,
                                    Enums::GenerationType generation, DungeonConfiguration* configuration,
                                    MapFill* fill) {
    m_seed = seed;
    m_level = level;
    m_width = width;
    m_height = height;
    m_wallsAbove = wallsAbove;
    m_generationType = generation;
    m_configuration = configuration;
    // Takes ownership of the fill; any previous fill is deleted by the reset.
    m_fill.reset(fill);
}

// The transparency fraction scaled to 0–255, e.g. 0.5 gives 127 and 1.0 gives 255.
int SceneManagerDungeon::WallAlpha(float transparency) {
    return static_cast<int>(transparency * 255.f) % 256;
}

void SceneManagerDungeon::Generate(int width, int height, Enums::GenerationType generation, bool fromLoad) {
    SetTileColors({sf::Color::White, sf::Color::Black, sf::Color::White, sf::Color::Black, sf::Color::Black,
                   sf::Color::Red});
    SetMemberStats();
    m_map.init(5);

    // The faster variant is used once either side exceeds 200 tiles. The sizes load accepts (40×30
    // and 100×70) use the plain one.
    if (generation == Enums::CellularAutomata) {
        if (height > 200 || width > 200)
            m_generator.FasterCellularAutomata(0.45f);
        else
            m_generator.CellularAutomata(0.45f);
    } else if (generation == Enums::ConnectedRooms) {
        // The room count grows with the area; 100×70 gives 7000 / 160 = 43 after integer division.
        m_generator.ConnectedRooms(10, 8, width * height / 160);
    }
    // Rooms are numbered before anything asks GetRoomNr, which the chest, hero and spawn placement
    // rely on.
    m_generator.NumberRooms();

    // Layer 0 always gets the base. Walls go either as faces and tops drawn over the figures, or
    // as walls below them.
    if (m_fill) {
        m_fill->FillLayer(MapFill::Base, 0, -1, -1);
        if (m_wallsAbove) {
            m_fill->FillLayer(MapFill::WallFaces, 0, 3, -1);
            m_fill->FillLayer(MapFill::WallTops, 3, -1, -1);
        } else {
            m_fill->FillLayer(MapFill::WallsBelow, 3, -1, -1);
        }
    }
    m_generator.PlaceStartingAndEndPosition();

    const float tile = static_cast<float>(TileMap::GetTileWidth());
    // A position the base class loaded wins over the start tile. Otherwise, with 32-pixel tiles,
    // start (3, 4) puts the hero at (96, 114), 14 pixels above the tile.
    if (m_positionLoaded)
        m_hero->setPosition(m_loadedHeroX, m_loadedHeroY);
    else
        m_hero->setPosition(static_cast<float>(m_map.GetStartX()) * tile, static_cast<float>(m_map.GetStartY()) * tile - 14.f);
    UpdateCamPosition();

    // Item layer, plus a marker on the start tile and one on the end tile.
    if (m_fill) {
        m_fill->FillLayer(MapFill::Items, 1, 2, 4);
        m_fill->PlaceItemAt(1, 2, 4, 0, m_map.GetStartX(), m_map.GetStartY(), false);
        m_fill->PlaceItemAt(1, 2, 4, 1, m_map.GetEndX(), m_map.GetEndY(), false);
    }
    // Runs on load as well, so its random draws and its fill item happen in the same order; it
    // returns before adding events when fromLoad.
    PlaceChest(fromLoad);

    // On load the stairs and any hero come back from the save instead. The 1-in-50 hero roll comes
    // after the layout, so skipping it does not change the map.
    if (!fromLoad) {
        AddEvent(std::make_shared<MapEventStairs>(false, m_map.GetStartX(), m_map.GetStartY()));
        AddEvent(std::make_shared<MapEventStairs>(true, m_map.GetEndX(), m_map.GetEndY()));
        if (CRandom::Rand() % 50 == 0) PlaceHero();
    }

    // Layers 0–2 go to tile maps 0–2. Layers 3 and 4 go to tile maps 3–4 when walls are above
    // (layer 3 with the configured alpha), and to 5–6 otherwise.
    m_map.writeToTileMap(*m_tileMaps[0], 0, sf::Color::White);
    m_map.writeToTileMap(*m_tileMaps[1], 1, sf::Color::White);
    m_map.writeToTileMap(*m_tileMaps[2], 2, sf::Color::White);
    if (m_wallsAbove) {
        const int alpha = WallAlpha(Configuration::GetInstance()->GetWallTransparency());
        m_map.writeToTileMap(*m_tileMaps[3], 3, sf::Color(255, 255, 255, static_cast<sf::Uint8>(alpha)));
        m_map.writeToTileMap(*m_tileMaps[4], 4, sf::Color::White);
    } else {
        m_map.writeToTileMap(*m_tileMaps[5], 3, sf::Color::White);
        m_map.writeToTileMap(*m_tileMaps[6], 4, sf::Color::White);
    }

    if (!fromLoad) {
        // The boss stands with speed 0 on the stairs down.
        auto boss = std::make_shared<MapEventEnemy>(0.f, Enums::Boss);
        SpawnEnemy(boss.get(), Enums::Boss, static_cast<float>(m_map.GetEndX()) * tile,
                   static_cast<float>(m_map.GetEndY()) * tile);
        AddEvent(boss);
        // One group per 300 tiles: 40×30 gives 4 and 100×70 gives 23. Each call also resets the
        // spawn timer.
        const int groups = static_cast<int>(m_map.GetWidth() * m_map.GetHeight() / 300);
        for (int i = 0; i < groups; ++i) SpawnEnemy();
    }
}

void SceneManagerDungeon::PlaceChest(bool fromLoad) {
    int x = 0;
    int y = 0;
    int tries = 1;
    bool placed = false;
    // Each try draws a free position and skips the start and end rooms, except on the last try.
    // The loop stops at the first tile the fill accepts, or at try 200 with its position.
    for (; tries <= kPlaceTries; ++tries) {
        const std::pair<int, int> position = m_generator.GetFreePosition(tries <= kDeadEndTries);
        x = position.first;
        y = position.second;
        const int room = m_map.GetRoomNr(x, y);
        if ((room == m_map.GetStartRoom() || room == m_map.GetEndRoom()) && tries < kPlaceTries) continue;
        // Without a fill, placed stays false, so the loop runs to the last try and the chest goes
        // there.
        placed = m_fill && m_fill->PlaceItemAt(1, 2, 4, 3, x, y, true);
        if (placed || tries == kPlaceTries) break;
    }
    // On load the chest and guards come from the save; only the draws and the fill item were
    // needed.
    if (fromLoad) return;
    std::cout << "Chest at " << x << " " << y << " nr tries:" << tries << " placeable: " << (placed ? 1 : 0)
              << std::endl;
    AddEvent(std::make_shared<MapEventChest>(x, y));

    // The guard goes on the first non-colliding neighbour, checked right, left, down, up. If all
    // four collide, it goes on the chest tile.
    int gx = x;
    int gy = y;
    const int around[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& tile : around) {
        if (!m_map.DoesCollide(static_cast<unsigned int>(tile[0]), static_cast<unsigned int>(tile[1]))) {
            gx = tile[0];
            gy = tile[1];
            break;
        }
    }
    // Guards stand still (speed 0) and chase at 256 within 2 tiles.
    SpawnEnemy(gx, gy, 0.f, 256.f, 2, Enums::ChestGuard);
}

void SceneManagerDungeon::PlaceHero() {
    int x = 0;
    int y = 0;
    int tries = 1;
    // Takes the first draw outside the start and end rooms, or try 200's draw wherever it lies.
    for (; tries <= kPlaceTries; ++tries) {
        const std::pair<int, int> position = m_generator.GetFreePosition(tries <= kDeadEndTries);
        x = position.first;
        y = position.second;
        const int room = m_map.GetRoomNr(x, y);
        if ((room != m_map.GetStartRoom() && room != m_map.GetEndRoom()) || tries == kPlaceTries) break;
    }
    std::cout << "Hero at " << x << " " << y << " nr tries:" << tries << std::endl;
    auto hero = std::make_shared<MapEventHero>(x, y);
    PlaceHeroSprite(hero.get());
    AddEvent(hero);
}

void SceneManagerDungeon::PlaceHeroSprite(MapEventHero* event) {
    if (!event) return;
    Texture* texture = TextureList::getTexture(TextureList::Hero);
    // First 32×32 frame of the hero texture. The node joins the middle layer of the scene tree, at
    // the event's top-left pixel.
    auto* node = new DrawableNode(new sf::Sprite(*texture, sf::IntRect(0, 0, 32, 32)));
    m_middleNode->addChild(node);
    const sf::Rect<float> area = event->GetPosition();
    node->setPosition(area.left, area.top);
    event->SetNode(node);
}

// Returns a new vector the caller owns. It is empty without a configuration; null enemies are
// skipped and each added one is set to team 1.
std::vector<Entity*>* SceneManagerDungeon::MakeGroup(Enums::EnemyTypes kind) {
    auto* group = new std::vector<Entity*>();
    if (!m_configuration) return group;
    auto add = [group](Entity* enemy) {
        if (!enemy) return;
        enemy->SetTeamId(1);
        group->push_back(enemy);
    };
    switch (kind) {
        case Enums::Boss: {
            // The boss sits in the middle of its adds: 5 adds give 2 before it and 3 after; 0 adds
            // give the boss alone.
            const int adds = m_configuration->GetNrBossAdds();
            for (int i = 0; i < adds / 2; ++i) add(m_configuration->GetDungeonEnemy(m_level));
            add(m_configuration->GetDungeonBoss(m_level));
            for (int i = adds / 2; i < adds; ++i) add(m_configuration->GetDungeonEnemy(m_level));
            break;
        }
        case Enums::ChestGuard:
            // One more guard than a wandering group has, each drawn as if two levels deeper.
            for (int i = 0; i < m_configuration->GetNrEnemies() + 1; ++i) add(m_configuration->GetDungeonEnemy(m_level + 2));
            break;
        case Enums::Wanderer:
            for (int i = 0; i < m_configuration->GetNrEnemies(); ++i) add(m_configuration->GetDungeonEnemy(m_level));
            break;
    }
    return group;
}

void SceneManagerDungeon::SpawnEnemy(MapEventEnemy* event, Enums::EnemyTypes kind, float x, float y) {
    if (!event) return;
    // The boss uses its own texture and its full 32×32 box. Other enemies collide with a smaller
    // box in the lower part of the sprite.
    Texture* texture = TextureList::getTexture(kind == Enums::Boss ? TextureList::Boss : TextureList::Enemy);
    sf::Sprite sprite(*texture, sf::IntRect(0, 0, 32, 32));
    auto* node = new AnimatedNode(&sprite, texture->GetNumberAnimationSteps());
    node->setBoundingBox(kind == Enums::Boss ? sf::FloatRect(0.f, 0.f, 32.f, 32.f) : sf::FloatRect(4.f, 16.f, 20.f, 16.f));
    m_middleNode->addChild(node);
    node->setPosition(x, y);
    event->Init(&m_map, node, MakeGroup(kind));
}

MapEventEnemy* SceneManagerDungeon::SpawnEnemy(int x, int y, float speed, float chaseSpeed, int chaseTiles,
                                               Enums::EnemyTypes kind) {
    auto event = std::make_shared<MapEventEnemy>(speed, kind);
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    // Tile coordinates become pixels before the sprite is placed. The event is added before it is
    // told to follow the player. The returned pointer does not own it.
    SpawnEnemy(event.get(), kind, static_cast<float>(x) * tile, static_cast<float>(y) * tile);
    AddEvent(event);
    event->FollowPlayer(true, static_cast<float>(chaseTiles), chaseSpeed);
    return event.get();
}

void SceneManagerDungeon::SpawnEnemy() {
    std::cout << "Spawn Enemy" << std::endl;
    const sf::FloatRect box = m_hero->getGlobalBoundingBox();
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    // Hero centre in tiles. Negative or very large values skip the lookup and count as room 0.
    const float cx = (box.left + box.width / 2.f) / tile;
    const float cy = (box.top + box.height / 2.f) / tile;
    const int heroRoom = cx >= 0.f && cy >= 0.f && cx < 1e6f && cy < 1e6f
                             ? m_map.GetRoomNr(static_cast<unsigned int>(cx), static_cast<unsigned int>(cy))
                             : 0;
    int x = 0;
    int y = 0;
    for (int tries = 1; tries <= kSpawnTries; ++tries) {
        const std::pair<int, int> position = m_generator.GetFreePosition(false);
        x = position.first;
        y = position.second;
        if (m_map.GetRoomNr(x, y) != heroRoom) break;
    }
    // Wanderers walk at 110 and chase at 220 within 4 tiles.
    SpawnEnemy(x, y, 110.f, 220.f, 4, Enums::Wanderer);
    // Next spawn in 10 to 19 seconds.
    m_spawnTimer = static_cast<float>(CRandom::Rand() % 10 + 10);
}

void SceneManagerDungeon::Tick() {
    m_spawnTimer -= GameController::getInstance()->GetTickTimeSeconds();
    // SpawnEnemy resets the timer, so one tick spawns at most one group.
    if (m_spawnTimer <= 0.f) SpawnEnemy();
    SceneManagerMoveable::Tick();
}

void SceneManagerDungeon::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    // The field order here must match the reads in load exactly.
    ar(cereal::base_class<SceneManagerMoveable>(this));
    ar(static_cast<std::uint32_t>(m_seed), m_fill);
    ar(static_cast<std::int32_t>(m_width), static_cast<std::int32_t>(m_height),
       static_cast<std::int32_t>(m_generationType), static_cast<std::int32_t>(m_level));
    const DungeonConfiguration* configuration = m_configuration;
    // The three dungeon values are written from the configuration, so a level without one cannot
    // produce a valid record.
    if (!configuration) throw GenericException("A dungeon level without its dungeon cannot be saved");
    // The configuration record, in place: levels, number, base seed.
    ar(static_cast<std::int32_t>(configuration->GetNrLevels()), static_cast<std::int32_t>(configuration->GetDungeonId()),
       static_cast<std::uint32_t>(configuration->GetBaseSeed()));
    ar(m_wallsAbove);
}

void SceneManagerDungeon::load(SaveArchive::Input& ar, std::uint32_t version) {
    // The levels of one file share the dungeon the first of them made.
    LoadCheck::Reading& reading = ar.Checks();
    ar(cereal::base_class<SceneManagerMoveable>(this));
    RequireEventKinds<MapEventStairs, MapEventChest, MapEventHero, MapEventEnemy>("dungeon level");
    std::uint32_t seed = 0;
    std::unique_ptr<MapFill> fill;
    ar(seed, fill);
    std::int32_t width = 0, height = 0, level = 0, nrLevels = 0, dungeonId = 0;
    Enums::GenerationType generation = Enums::CellularAutomata;
    ar(width, height);
    SaveArchive::Enum(ar, generation, Enums::CellularAutomata, Enums::ConnectedRooms);
    ar(level);
    std::uint32_t baseSeed = 0;
    ar(nrLevels, dungeonId, baseSeed);
    bool wallsAbove = true;
    // Version 0 saves have no walls flag and keep the default of walls above.
    if (version != 0) SaveArchive::Bool(ar, wallsAbove);

    // Only what the game makes: its fills, its sizes, levels of one dungeon.
    if (!fill) LoadCheck::Fail("dungeon level without a fill");
    // Seed 0 would make a new level from the clock under the saved events.
    if (seed == 0) LoadCheck::Fail("dungeon level seed 0");
    // The fill's type gives the variant: ice, second style or exactly the plain dungeon fill. Any
    // other type, including another subclass, fails.
    const bool ice = dynamic_cast<MapFillIceDungeon*>(fill.get()) != nullptr;
    const bool secondStyle = dynamic_cast<MapFillDungeon2*>(fill.get()) != nullptr;
    if (!ice && !secondStyle && typeid(*fill) != typeid(MapFillDungeon)) LoadCheck::Fail("dungeon level fill");
    // For example, 2 levels with level 3 fails, as does a dungeon number of 0.
    if (nrLevels < 1 || nrLevels > 3 || dungeonId < 1 || level < 1 || level > nrLevels)
        LoadCheck::Fail("dungeon level numbers");
    if (dungeonId == 1 && (ice || secondStyle || generation != Enums::CellularAutomata))
        LoadCheck::Fail("first dungeon of another variant");
    if (ice && generation != Enums::CellularAutomata) LoadCheck::Fail("ice dungeon of rooms");
    // Dungeon 1 is 40×30 and the others 100×70. The map the base class loaded must have that size
    // too.
    const int expectedWidth = dungeonId == 1 ? 40 : 100, expectedHeight = dungeonId == 1 ? 30 : 70;
    if (width != expectedWidth || height != expectedHeight || static_cast<int>(m_map.GetWidth()) != width ||
        static_cast<int>(m_map.GetHeight()) != height)
        LoadCheck::Fail("dungeon level size");

    // The first level read makes the configuration and hands it to the checks object. Every later
    // level must match all six of its values.
    DungeonConfiguration* configuration = reading.GetConfiguration();
    if (!configuration) {
        auto made = std::make_unique<DungeonConfiguration>();
        made->SetValues(nrLevels, baseSeed, dungeonId);
        made->Init();
        // The variant of the saved levels, not a new roll.
        made->SetVariant(ice, secondStyle, generation);
        configuration = made.get();
        reading.SetConfiguration(std::move(made));
    } else if (configuration->GetNrLevels() != nrLevels || configuration->GetDungeonId() != dungeonId ||
               configuration->GetBaseSeed() != baseSeed || configuration->IsIce() != ice ||
               configuration->IsSecondStyle() != secondStyle || configuration->GetGenerationType() != generation) {
        LoadCheck::Fail("dungeon levels of different dungeons");
    }

    // Ownership moves from the local pointer to m_fill through SetValues.
    MapFill* levelFill = fill.release();
    SetValues(seed, level, width, height, wallsAbove, generation, configuration, levelFill);
    // Same order as the constructor: settings, seeded generator, fill bound to the map, then
    // Generate with fromLoad set.
    m_generator.Init(&m_map, seed);
    m_fill->SetMap(&m_map);
    Generate(width, height, generation, true);
    // The events exist only after the base class load; they are re-attached once the regenerated
    // map is in place.
    for (const auto& event : m_events) event->AfterLoad(this);
}
