// Timing of a whole village layout (ground, houses, streets, signs and every
// fill pass) on the village's 30 x 20 map, a new seed each run. No scene, no
// display needed.
#include <benchmark/benchmark.h>

#include "map/Map.h"
#include "map/MapFillVillage.h"
#include "map/MapGeneratorVillage.h"
#include "scenes/SceneManagerVillage.h"

namespace {

void BM_VillageLayout(benchmark::State& state) {
    unsigned int seed = 1;
    for (auto _ : state) {
        Map map(SceneManagerVillage::kWidth, SceneManagerVillage::kHeight);
        MapGeneratorVillage generator;
        MapFillVillage fill;
        benchmark::DoNotOptimize(SceneManagerVillage::LayOut(map, generator, fill, seed++).size());
    }
}
BENCHMARK(BM_VillageLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
