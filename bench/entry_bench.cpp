// Cost of entering a map scene, the way the player enters it: from the frame
// of the key (or of the stairs' call) to the first frame of the new scene
// handed to the driver and drawn (glFinish, as the window's display() waits
// for it), into an off-screen 640 x 480 target. Three entries: New Journey
// (the hero chosen) to the village, the stairs down to a new level, and
// Continue from the main menu to a saved level (made again from its seed).
// Counters: wall_p50_ms, wall_max_ms (every entry after the first),
// cold_ms (the first entry of the case: the process's first map scene
// only for the first case run, so run one case per process to read it),
// longest_frame_ms (the longest single frame of an entry, median over the
// entries). Needs a display (xvfb-run -a); without one each case is skipped.
#include <benchmark/benchmark.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CRandom.h"
#include "bench/OffscreenController.h"
#include "core/FileOutcome.h"
#include "game/GameController.h"
#include "game/KeySource.h"
#include "map/DungeonConfiguration.h"
#include "map/MapFillVillage.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "scenes/MapDrawingPreparation.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerVillage.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The keys held down: the ones in the set.
class HeldKeys : public IKeySource {
public:
    bool IsKeyDown(sf::Keyboard::Key key) const override { return m_down.count(key) > 0; }
    void Press(sf::Keyboard::Key key) { m_down.insert(key); }
    void ReleaseAll() { m_down.clear(); }

private:
    std::set<sf::Keyboard::Key> m_down;
};

// The controller drawing into an off-screen target at a fixed frame time; the
// stack, the party and the dungeon emptied before and after.
class EntryRig {
public:
    bool Begin(benchmark::State& state) {
        m_controller = DriveOffscreen(state, m_target, m_keys);
        if (!m_controller) return false;
        // As the program does before its main menu.
        MapDrawingPreparation::PrepareResources(*m_target);
        Clear();
        return true;
    }
    void End() {
        Clear();
        m_controller->SetKeySource(nullptr);
        m_controller->SetRenderTarget(nullptr);
    }
    void Clear() {
        while (m_controller->GetSceneCount() > 0) m_controller->CloseActiveSceneManger();
        m_controller->SetDungeonConfiguration(nullptr);
        m_controller->setParty(Party());
        m_keys.ReleaseAll();
    }
    // One hero over the main menu and the village, on the first level of a
    // dungeon (of three levels) of that seed and number.
    void StartJourney(unsigned int seed, int dungeon) {
        auto* hero = new PartyMember();
        hero->SetName("Aldric");
        hero->SetTeamId(0);
        hero->InitAllAttributes(500, 50, 10, 10, 10, 10, 10);
        m_controller->getParty()->AddPartyMember(hero);
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
        m_controller->LoadSceneManager(new SceneManagerVillage(30, 20, 17u, new MapFillVillage()));
        m_controller->SetDungeonConfiguration(new DungeonConfiguration(3, seed, dungeon));
        m_controller->GotoNextLevel();
    }
    // One frame as the main loop makes it; its wall time in milliseconds.
    double Frame() {
        const Clock::time_point start = Clock::now();
        m_controller->Tick();
        m_target->display();
        glFinish();
        return Millis(Clock::now() - start);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Times one entry: `enter` runs at the start of the first of `frames`
    // frames (the key's frame, up to the new scene's first); false when
    // `entered` then says the new scene is not on top.
    bool Time(int frames, const std::function<void()>& enter, const std::function<bool()>& entered) {
        const Clock::time_point start = Clock::now();
        enter();
        double longest = 0.0;
        for (int frame = 0; frame < frames; ++frame) {
            longest = std::max(longest, Frame());
            m_keys.ReleaseAll();
        }
        const double took = Millis(Clock::now() - start);
        if (!entered()) return false;
        m_entries.push_back(took);
        m_longest.push_back(longest);
        return true;
    }
    void Report(benchmark::State& state) {
        if (m_entries.empty()) return;
        const std::vector<double> warm(m_entries.begin() + (m_entries.size() > 1 ? 1 : 0), m_entries.end());
        state.counters["cold_ms"] = m_entries.front();
        state.counters["wall_p50_ms"] = Median(warm);
        state.counters["wall_max_ms"] = *std::max_element(warm.begin(), warm.end());
        state.counters["longest_frame_ms"] = Median(m_longest);
    }
    GameController* Controller() { return m_controller; }
    HeldKeys& Keys() { return m_keys; }

private:
    GameController* m_controller = nullptr;
    // Made only once a display is known to be there: a GL resource made
    // without one ends the process.
    std::unique_ptr<sf::RenderTexture> m_target;
    HeldKeys m_keys;
    std::vector<double> m_entries;
    std::vector<double> m_longest;
};

bool TopIs(GameController* controller, SceneManager::SceneManagerType type) {
    SceneManager* top = controller->GetActiveSceneManager();
    return top && top->GetType() == type;
}

// The hero screen of a new journey over the main menu; Return chooses the
// first hero and the village comes up under the screen, which closes.
void BM_EnterVillage(benchmark::State& state) {
    EntryRig rig;
    if (!rig.Begin(state)) return;
    GameController* controller = rig.Controller();
    for (auto _ : state) {
        state.PauseTiming();
        rig.Clear();
        CRandom::Srand(17u);
        controller->LoadSceneManager(new SceneManagerMainMenu());
        controller->LoadSceneManager(new SceneManagerChooseHero());
        rig.Frames(3);
        // The key's frame puts the village under the closing screen; the
        // next one draws it.
        const bool ok = rig.Time(2, [&] { rig.Keys().Press(sf::Keyboard::Return); },
                                 [&] { return TopIs(controller, SceneManager::Village); });
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the village did not come up");
            break;
        }
    }
    rig.Report(state);
    rig.End();
}

// A dungeon (the first, 40 x 30 levels, or a later one, 100 x 70: the
// argument) entered from the village, its first level walked; the stairs
// down make the next level.
void BM_EnterLevelByStairs(benchmark::State& state) {
    EntryRig rig;
    if (!rig.Begin(state)) return;
    GameController* controller = rig.Controller();
    const int dungeon = static_cast<int>(state.range(0));
    unsigned int seed = 4242u;
    for (auto _ : state) {
        state.PauseTiming();
        rig.Clear();
        rig.StartJourney(seed++, dungeon);
        rig.Frames(3);
        SceneManager* before = controller->GetActiveSceneManager();
        // The stairs' tick pushes the level and draws it.
        const bool ok = rig.Time(1, [&] { controller->GotoNextLevel(); },
                                 [&] {
                                     SceneManager* top = controller->GetActiveSceneManager();
                                     return top != before && dynamic_cast<SceneManagerDungeon*>(top);
                                 });
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the next level did not come up");
            break;
        }
    }
    rig.Report(state);
    rig.End();
}

// A journey saved on the first level of a dungeon (the argument, as above);
// the main menu's Continue reads it and makes the level again.
void BM_EnterLevelByContinue(benchmark::State& state) {
    EntryRig rig;
    if (!rig.Begin(state)) return;
    GameController* controller = rig.Controller();
    {
        rig.StartJourney(4242u, static_cast<int>(state.range(0)));
        controller->LoadSceneManager(new SceneManagerGameMenu());
        rig.Frames(2);
        controller->SaveToFile();
    }
    for (auto _ : state) {
        state.PauseTiming();
        rig.Clear();
        controller->LoadSceneManager(new SceneManagerMainMenu());
        rig.Frames(3);
        // Continue is the first row of the main menu; the key's tick loads
        // the journey and draws it.
        const bool ok = rig.Time(1, [&] { rig.Keys().Press(sf::Keyboard::Return); },
                                 [&] {
                                     return controller->GetSceneCount() >= 3 &&
                                            dynamic_cast<SceneManagerDungeon*>(controller->GetSceneAt(2));
                                 });
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("Continue did not bring the level back");
            break;
        }
    }
    rig.Report(state);
    rig.End();
}

int EntriesToTime() {
    const char* text = std::getenv("ENTRY_BENCH_ENTRIES");
    const int entries = text ? std::atoi(text) : 0;
    return entries > 0 ? entries : 20;
}

}  // namespace

BENCHMARK(BM_EnterVillage)->Unit(benchmark::kMillisecond)->Iterations(EntriesToTime());
BENCHMARK(BM_EnterLevelByStairs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(EntriesToTime());
BENCHMARK(BM_EnterLevelByContinue)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(EntriesToTime());
