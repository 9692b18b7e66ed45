#include "scenes/SceneManagerVillage.h"

#include <iostream>

#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "core/LoadCheck.h"
#include "core/SaveArchive.h"
#include "map/MapEventDungeonEntrance.h"
#include "map/MapEventShop.h"
#include "map/MapFillVillage.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"

namespace {
// Where the signs hang: two tiles above the door, which is above its tile
// in the door list.
constexpr int kSignAboveDoorTile = 3;
}  // namespace

SceneManagerVillage::SceneManagerVillage(int width, int height, unsigned int seed, MapFill* fill)
    : SceneManagerMoveable(width, height), m_seed(seed), m_fill(fill) {
    Generate(false);
}

SceneManagerVillage::SceneManagerVillage() = default;

SceneManagerVillage::~SceneManagerVillage() = default;

MapFillVillage& SceneManagerVillage::VillageFill() {
    auto* fill = dynamic_cast<MapFillVillage*>(m_fill.get());
    if (!fill) throw InvalidArgumentException("SceneManagerVillage needs a MapFillVillage");
    return *fill;
}

void SceneManagerVillage::LayOutGround(Map& map, MapGeneratorVillage& generator, MapFill& fill, unsigned int seed) {
    generator.Init(&map, seed, dynamic_cast<MapFillVillage*>(&fill));
    map.init(5);
    fill.SetMap(&map);
    const int width = static_cast<int>(map.GetWidth());
    const int height = static_cast<int>(map.GetHeight());
    // Start row first, then the entrance column: the order is part of the
    // saved village.
    const int startY = height > 0 ? CRandom::Rand() % height : 0;
    map.SetStart(0, startY, 0);
    const int endX = width > 0 ? CRandom::Rand() % width : 0;
    map.SetEnd(endX, height - 1, 0);
    fill.PlaceItemAt(1, 2, 4, 3, endX, height - 1, false);
    generator.PlaceHouses(6, 3, width * height / 100);
    generator.PlaceStreets();
}

std::vector<SceneManagerVillage::ShopDoor> SceneManagerVillage::AddShops(MapGeneratorVillage& generator,
                                                                           MapFill& fill) {
    std::vector<ShopDoor> doors;
    for (int kind = 0; kind < kMaxShops && generator.GetNrOfDoors() > 0; ++kind) {
        const auto [x, y] = generator.PopDoor();
        fill.PlaceItemAt(1, 2, 4, 4 + kind, x, y - kSignAboveDoorTile, false);
        doors.push_back({x, y, kind});
    }
    return doors;
}

std::vector<SceneManagerVillage::ShopDoor> SceneManagerVillage::LayOut(Map& map, MapGeneratorVillage& generator,
                                                                       MapFill& fill, unsigned int seed) {
    LayOutGround(map, generator, fill, seed);
    std::vector<ShopDoor> doors = AddShops(generator, fill);
    fill.FillLayer(MapFill::Base, 0, -1, -1);
    fill.FillLayer(MapFill::WallFaces, 0, 3, -1);
    fill.FillLayer(MapFill::WallTops, 3, -1, -1);
    fill.FillLayer(MapFill::Items, 1, 2, 4);
    return doors;
}

void SceneManagerVillage::Generate(bool fromLoad) {
    std::cout << "Starting Generation of village" << std::endl;
    // The hero is placed after the last fill pass instead of before the
    // decorations: neither draws, so the sequence is the same.
    const std::vector<ShopDoor> doors = LayOut(m_map, m_generator, VillageFill(), m_seed);
    SetTileColors({sf::Color::Black, sf::Color::White, sf::Color::Yellow, sf::Color::Black, sf::Color::Black,
                   sf::Color::Red});
    // A loaded village brings its entrance and shops from the save.
    if (!fromLoad) AddEvent(std::make_shared<MapEventDungeonEntrance>(m_map.GetEndX(), m_map.GetEndY()));
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    // The hero's feet box (8, 20, 16, 16) then sits inside the start tile.
    if (m_positionLoaded) m_hero->setPosition(m_loadedHeroX, m_loadedHeroY);
    else m_hero->setPosition(m_map.GetStartX() * tile, m_map.GetStartY() * tile - 14.f);
    UpdateCamPosition();
    for (int layer = 0; layer < 5; ++layer) m_map.writeToTileMap(*m_tileMaps[layer], layer, sf::Color::White);
    m_shopDoors.clear();
    if (!fromLoad) {
        m_shopDoors = doors;
        // Stocking draws from CRandom: only after the last map draw, so a
        // loaded village, which makes no shops, has the same tiles.
        for (const ShopDoor& door : m_shopDoors)
            AddEvent(std::make_shared<MapEventShop>(door.x, door.y - 1, static_cast<MapEventShop::ShopTypes>(door.kind)));
    }
    std::cout << "Finished Generation of village" << std::endl;
}

void SceneManagerVillage::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<SceneManagerMoveable>(this));
    ar(static_cast<std::uint32_t>(m_seed), m_fill);
}

void SceneManagerVillage::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<SceneManagerMoveable>(this));
    RequireEventKinds<MapEventDungeonEntrance, MapEventShop>("village");
    std::uint32_t seed = 0;
    std::unique_ptr<MapFill> fill;
    ar(seed, fill);
    if (!fill || typeid(*fill) != typeid(MapFillVillage)) LoadCheck::Fail("village without its fill");
    // Seed 0 would make a new village from the clock under the saved events.
    if (seed == 0) LoadCheck::Fail("village seed 0");
    if (static_cast<int>(m_map.GetWidth()) != kWidth || static_cast<int>(m_map.GetHeight()) != kHeight)
        LoadCheck::Fail("village size");
    m_seed = seed;
    m_fill = std::move(fill);
    Generate(true);
}
