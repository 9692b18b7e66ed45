// Timings of making a piece of equipment (buffs, skill-generator tables, the
// skills it will teach and its extras) for one id of each rarity, and of a
// village's five shop doors with the default progress.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/CRandom.h"
#include "game/GameController.h"
#include "map/MapEventShop.h"
#include "party/ItemFactory.h"

namespace {

void BM_MakePiece(benchmark::State& state) {
    const int id = static_cast<int>(state.range(0));
    // The buffs' normal draws use the controller's engine.
    GameController::getInstance();
    ItemFactory* factory = ItemFactory::GetInstance();
    CRandom::Srand(1);
    for (auto _ : state) {
        std::unique_ptr<Item> piece(factory->GetEquipment(Equipment::Position0, id));
        benchmark::DoNotOptimize(piece.get());
    }
}
BENCHMARK(BM_MakePiece)->Arg(1)->Arg(101)->Arg(1001)->Arg(1201);

void BM_VillageShops(benchmark::State& state) {
    CRandom::Srand(1);
    for (auto _ : state) {
        for (int type = 0; type < 5; ++type) {
            MapEventShop shop(type, 0, static_cast<MapEventShop::ShopTypes>(type));
            benchmark::DoNotOptimize(shop.GetOffer().size());
        }
    }
}
BENCHMARK(BM_VillageShops);

}  // namespace
