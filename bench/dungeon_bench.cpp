// Timings of a whole dungeon level scene of 100 x 70 tiles made by its
// configuration (layout, fills, chest, stairs, boss, 23 wandering groups
// with their enemies, tile maps), for each variant, and of one logic tick
// of such a level with its wandering groups moving and chasing. The scenes
// need textures: run under a display.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/GameController.h"
#include "map/DungeonConfiguration.h"
#include "map/MapEventEnemy.h"
#include "scenes/SceneManagerDungeon.h"
#include "tests/FakeKeySource.h"
#include "tests/MapTestLevel.h"

namespace {

// One level, out of line so that a profiler can be told to count only this
// (valgrind --tool=callgrind --toggle-collect='*MakeOneLevel*').
[[gnu::noinline]] SceneManager* MakeOneLevel(DungeonConfiguration& dungeon) { return dungeon.GetLevel(1); }

void MakeLevel(benchmark::State& state, bool ice, bool secondStyle, Enums::GenerationType generation) {
    maptest::QuietOutput quiet;
    // Textures, font and catalogues load on first use: not part of a level.
    delete DungeonConfiguration(3, 999u, 2).GetLevel(1);
    unsigned int seed = 1;
    std::size_t events = 0;
    std::size_t enemies = 0;
    for (auto _ : state) {
        DungeonConfiguration dungeon(3, seed++, 2);
        dungeon.SetVariant(ice, secondStyle, generation);
        std::unique_ptr<SceneManager> level(MakeOneLevel(dungeon));
        const auto& made = static_cast<SceneManagerDungeon*>(level.get())->GetEvents();
        events = made.size();
        enemies = 0;
        for (const auto& event : made)
            if (auto* enemy = dynamic_cast<MapEventEnemy*>(event.get())) enemies += enemy->GetGroup()->size();
        state.PauseTiming();
        level.reset();  // the level's destruction is not part of its making
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["enemies"] = static_cast<double>(enemies);
}

void BM_LevelCaves(benchmark::State& state) { MakeLevel(state, false, false, Enums::CellularAutomata); }
void BM_LevelRooms(benchmark::State& state) { MakeLevel(state, false, true, Enums::ConnectedRooms); }
void BM_LevelIce(benchmark::State& state) { MakeLevel(state, true, false, Enums::CellularAutomata); }

// One tick of a 100 x 70 level: the spawn timer, every event offered the
// hero (wanderers walk, turn and chase), the hero walking. A battle started
// by contact is closed outside the timing and counted.
void BM_LevelTick(benchmark::State& state) {
    maptest::QuietOutput quiet;
    GameController* controller = GameController::getInstance();
    FakeKeySource keys;
    controller->SetKeySource(&keys);
    controller->SetFixedTickTime(1.f / 60.f);
    controller->SetDungeonConfiguration(new DungeonConfiguration(3, 4242u, 2));
    controller->GetDungeonConfiguration()->SetVariant(false, false, Enums::CellularAutomata);
    controller->GotoNextLevel();
    auto* level = dynamic_cast<SceneManagerDungeon*>(controller->GetActiveSceneManager());
    int battles = 0;
    int tick = 0;
    for (auto _ : state) {
        keys.ReleaseAll();
        const int leg = (tick++ / 60) % 4;
        keys.Press(leg == 0 ? sf::Keyboard::Right : leg == 1 ? sf::Keyboard::Down : leg == 2 ? sf::Keyboard::Left : sf::Keyboard::Up);
        controller->Tick();
        if (controller->GetActiveSceneManager() != level) {
            state.PauseTiming();
            while (controller->GetActiveSceneManager() != level) controller->CloseActiveSceneManger();
            ++battles;
            state.ResumeTiming();
        }
    }
    int groups = 0;
    for (const auto& event : level->GetEvents())
        if (auto* enemy = dynamic_cast<MapEventEnemy*>(event.get())) groups += enemy->GetKind() == Enums::Wanderer;
    state.counters["wandering_groups"] = groups;
    state.counters["battles"] = battles;
    controller->CloseActiveSceneManger();
    controller->SetDungeonConfiguration(nullptr);
    controller->SetKeySource(nullptr);
}

}  // namespace

BENCHMARK(BM_LevelCaves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelRooms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelIce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelTick)->Unit(benchmark::kMicrosecond);
