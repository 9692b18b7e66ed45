// Timings of level generation (layout, connection, room numbering, fill
// passes, start and end, decorations) for each kind and size, and of one
// logic tick of the walkable scene on a 100 x 70 level with the minimap on.
// The scene needs textures, so the walk needs a display (xvfb-run will do);
// without one it is reported as skipped and the others still run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/Configuration.h"
#include "game/GameController.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"
#include "scenes/SceneManagerMoveable.h"
#include "tests/FakeKeySource.h"
#include "tests/MapTestLevel.h"

namespace {

void GenerateLevel(benchmark::State& state, Enums::GenerationType generation, maptest::Style style) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    maptest::QuietOutput quiet;
    unsigned int seed = 1;
    for (auto _ : state) {
        maptest::Level level;
        maptest::Generate(level, width, height, seed++, generation, style);
        benchmark::DoNotOptimize(level.map.GetStartX());
    }
}

void BM_Caves(benchmark::State& state) { GenerateLevel(state, Enums::CellularAutomata, maptest::Style::Dungeon); }
void BM_Rooms(benchmark::State& state) { GenerateLevel(state, Enums::ConnectedRooms, maptest::Style::Dungeon); }
void BM_CavesStyle2(benchmark::State& state) { GenerateLevel(state, Enums::CellularAutomata, maptest::Style::Dungeon2); }
void BM_CavesIce(benchmark::State& state) { GenerateLevel(state, Enums::CellularAutomata, maptest::Style::Ice); }
void BM_RoomsIce(benchmark::State& state) { GenerateLevel(state, Enums::ConnectedRooms, maptest::Style::Ice); }

// Only the numbering, on a fixed 100 x 70 cave layout.
void BM_NumberRooms(benchmark::State& state) {
    maptest::QuietOutput quiet;
    Map layout(100, 70);
    MapGeneratorDungeon generator;
    generator.Init(&layout, 7);
    generator.CellularAutomata(0.45f);
    for (auto _ : state) {
        Map map(100, 70);
        MapGeneratorDungeon numbering;
        numbering.Init(&map, 7);
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 70; ++y) map.SetTileToType(x, y, layout.GetTileType(x, y));
        numbering.NumberRooms();
        benchmark::DoNotOptimize(map.GetHighestRoomNr());
    }
}

// One tick of the walking logic with the hero walking and the minimap shown;
// nothing is drawn (no render target).
void BM_WalkTick(benchmark::State& state) {
    // Without a display the graphics library aborts on the first texture.
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (run under xvfb-run -a)");
        return;
    }
    maptest::QuietOutput quiet;
    GameController* controller = GameController::getInstance();
    FakeKeySource keys;
    controller->SetKeySource(&keys);
    controller->SetFixedTickTime(1.f / 60.f);
    Configuration::GetInstance()->ShowMinimap(true);
    auto scene = std::make_shared<SceneManagerMoveable>(100, 70);
    MapGeneratorDungeon generator;
    MapFillDungeon fill;
    Map& map = scene->GetMap();
    maptest::GenerateOnMap(map, generator, fill, 4242, Enums::CellularAutomata, true);
    for (int layer = 0; layer < 5; ++layer) map.writeToTileMap(*scene->GetTileMap(layer), layer, sf::Color::White);
    scene->SetTileColors({sf::Color::White, sf::Color::Black, sf::Color::White, sf::Color::Black, sf::Color::Black,
                          sf::Color::Red});
    const float startX = map.GetStartX() * 32.f, startY = map.GetStartY() * 32.f - 14.f;
    scene->GetHero()->setPosition(startX, startY);
    controller->LoadSceneManager(scene);
    int tick = 0;
    for (auto _ : state) {
        // Walk a square so the hero keeps moving and the minimap keeps updating.
        keys.ReleaseAll();
        const int leg = (tick++ / 60) % 4;
        keys.Press(leg == 0 ? sf::Keyboard::Right : leg == 1 ? sf::Keyboard::Down : leg == 2 ? sf::Keyboard::Left : sf::Keyboard::Up);
        controller->Tick();  // frame time, key bits, the scene's tick; no target, no drawing
    }
    const sf::FloatRect box = scene->GetHero()->getGlobalBoundingBox();
    state.counters["hero_moved_px"] = std::abs(box.left - startX - 8.f) + std::abs(box.top - startY - 20.f);
    controller->CloseActiveSceneManger();
    controller->SetKeySource(nullptr);
}

}  // namespace

BENCHMARK(BM_Caves)->Args({40, 30})->Args({100, 70})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rooms)->Args({40, 30})->Args({100, 70})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CavesStyle2)->Args({40, 30})->Args({100, 70})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CavesIce)->Args({40, 30})->Args({100, 70})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsIce)->Args({40, 30})->Args({100, 70})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberRooms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkTick)->Unit(benchmark::kMicrosecond);
