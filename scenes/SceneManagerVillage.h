#pragma once
// The village: a walkable 30 x 20 map generated from its seed, with houses,
// streets, up to five shops and inns at the last doors and the dungeon
// entrance on the bottom row. It owns its fill and its generator; a saved
// village is the seed, the fill and the hero position, and is generated
// again from them (without new events). No hero bars are shown here.
#include <memory>
#include <utility>
#include <vector>

#include "map/MapGeneratorVillage.h"
#include "scenes/SceneManagerMoveable.h"

class MapFill;
class MapFillVillage;

class SceneManagerVillage : public SceneManagerMoveable {
public:
    static constexpr int kWidth = 30;
    static constexpr int kHeight = 20;
    static constexpr int kMaxShops = 5;

    // A shop to be opened at a door: the tile below the door and its kind.
    struct ShopDoor {
        int x = 0;
        int y = 0;
        int kind = 0;
    };

    // Takes ownership of the fill; generates at once.
    SceneManagerVillage(int width, int height, unsigned int seed, MapFill* fill);
    // For loading: the load sizes the map, sets seed, fill and hero position,
    // then calls Generate(true).
    SceneManagerVillage();
    ~SceneManagerVillage() override;

    // A loaded village draws the same sequence up to its decorations and makes
    // no events of its own. Throws when the fill is missing or no village
    // fill.
    void Generate(bool fromLoad);

    SceneManagerType GetType() override { return Village; }

    unsigned int GetSeed() const { return m_seed; }
    void SetSeed(unsigned int seed) { m_seed = seed; }
    void SetFill(std::unique_ptr<MapFill> fill) { m_fill = std::move(fill); }
    const std::vector<ShopDoor>& GetShopDoors() const { return m_shopDoors; }

    // [SceneManagerMoveable], seed, fill. Loading regenerates the village;
    // its entrance and shops are the stored events.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

    // Everything of Generate that draws from CRandom or writes the map, on a
    // map already sized, without a scene: ground, houses, streets, signs and
    // every fill pass. Returns the shops' doors in door order.
    static std::vector<ShopDoor> LayOut(Map& map, MapGeneratorVillage& generator, MapFill& fill, unsigned int seed);
    // The signs over the last five doors, popped in door order: the doors
    // of the shops made after the last map draw. Fewer doors, fewer shops.
    static std::vector<ShopDoor> AddShops(MapGeneratorVillage& generator, MapFill& fill);

private:
    // Seeding, layers, start and end, the entrance, houses and streets.
    static void LayOutGround(Map& map, MapGeneratorVillage& generator, MapFill& fill, unsigned int seed);
    MapFillVillage& VillageFill();

    unsigned int m_seed = 0;
    std::unique_ptr<MapFill> m_fill;
    MapGeneratorVillage m_generator;
    std::vector<ShopDoor> m_shopDoors;
};
