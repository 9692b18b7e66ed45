// Cost of whole frames of the heaviest scenes: one controller tick (logic and
// drawing) into an off-screen 640 x 480 target, then the hand-over to the
// driver, waited for as the window's display() waits for it every frame.
// Reports the median and 99th percentile of the main thread's CPU time per
// frame (counters cpu_p50_us, cpu_p99_us) and of the wall time (wall_p50_us,
// wall_p99_us), both with the hand-over. Needs a display
// (xvfb-run -a); without one each scene is reported as skipped. With
// FRAME_BENCH_SHOTS set to a folder, the last frame of each scene is saved
// there as <scene>.png, to see what was measured.
#include <benchmark/benchmark.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/AIBase.h"
#include "battle/Entity.h"
#include "core/CRandom.h"
#include "core/Configuration.h"
#include "bench/OffscreenController.h"
#include "game/GameController.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/AnimationFactory.h"
#include "presentation/TextureList.h"
#include "map/DungeonConfiguration.h"
#include "party/CharacterClass.h"
#include "party/Equipment.h"
#include "party/ItemFactory.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerEquipment.h"
#include "scenes/SceneManagerVillage.h"
#include "map/MapFillVillage.h"
#include "map/TileLayerCache.h"
#include "tests/FakeKeySource.h"
#include "tests/PlainScene.h"

namespace {

double ThreadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())));
    return values[at];
}

// A frame handed over as the main loop hands it: the window's display()
// waits for the driver, an off-screen target's does not, and without the
// wait the software driver gathers many frames into one batch and draws
// them all in some later frame.
void EndFrame(sf::RenderTexture& target) {
    target.display();
    glFinish();
}

// One timed frame, kept out of line so that valgrind --tool=callgrind
// --toggle-collect='*TimedFrame*' counts the timed frames only.
__attribute__((noinline)) void TimedFrame(GameController* controller, sf::RenderTexture& target) {
    controller->Tick();
    EndFrame(target);
}

// The controller set up to draw into an off-screen target with a fixed frame
// time and no keys down; the stack emptied before and after.
class FrameRig {
public:
    bool Begin(benchmark::State& state) {
        m_controller = DriveOffscreen(state, m_target, m_keys);
        if (!m_controller) return false;
        CloseAll();
        m_controller->setParty(Party());
        m_controller->LoadSceneManager(new test::PlainScene(SceneManager::MainMenu));
        return true;
    }
    void End() {
        CloseAll();
        m_controller->setParty(Party());
        m_controller->SetKeySource(nullptr);
        m_controller->SetRenderTarget(nullptr);
    }
    // Times every frame; `between` runs untimed before each one. `shot`
    // names the picture of the last frame.
    void Run(benchmark::State& state, const std::string& shot, const std::function<void()>& between) {
        // First frames load textures and glyphs: not what a frame costs.
        for (int i = 0; i < 120; ++i) {
            if (between) between();
            m_controller->Tick();
            EndFrame(*m_target);
        }
        std::vector<double> cpu, wall;
        for (auto _ : state) {
            state.PauseTiming();
            if (between) between();
            state.ResumeTiming();
            const double cpuStart = ThreadCpuMicros();
            const auto wallStart = std::chrono::steady_clock::now();
            TimedFrame(m_controller, *m_target);
            cpu.push_back(ThreadCpuMicros() - cpuStart);
            wall.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wallStart).count());
        }
        if (const char* folder = std::getenv("FRAME_BENCH_SHOTS")) {
            m_target->getTexture().copyToImage().saveToFile(std::string(folder) + "/" + shot + ".png");
        }
        state.counters["cpu_p50_us"] = Percentile(cpu, 0.5);
        state.counters["cpu_p90_us"] = Percentile(cpu, 0.9);
        state.counters["cpu_p99_us"] = Percentile(cpu, 0.99);
        state.counters["wall_p50_us"] = Percentile(wall, 0.5);
        state.counters["wall_p99_us"] = Percentile(wall, 0.99);
    }
    GameController* Controller() { return m_controller; }
    FakeKeySource& Keys() { return m_keys; }

private:
    void CloseAll() {
        while (m_controller->GetSceneCount() > 0) m_controller->CloseActiveSceneManger();
    }
    GameController* m_controller = nullptr;
    // Made only once a display is known to be there: a GL resource made
    // without one ends the process.
    std::unique_ptr<sf::RenderTexture> m_target;
    FakeKeySource m_keys;
};

// Enemies that never act: the battle stays open at a hero's menu for as long
// as the benchmark runs.
class Idle : public AIBase {
public:
    using AIBase::AIBase;
    void UseNextSkill() override {}
};

// The lone hero who walks the maps: strong enough that no group ends the run.
void AddWalkingHero(GameController* controller) {
    auto* hero = new PartyMember();
    hero->SetName("Aldric");
    hero->SetTeamId(0);
    hero->InitAllAttributes(500, 50, 10, 10, 10, 10, 10);
    controller->getParty()->AddPartyMember(hero);
}

// Chunk pictures of the map's layers drawn, over every frame of the run
// (warm-up included).
void CountPictures(benchmark::State& state, const SceneManagerMoveable& scene) {
    state.counters["pictures"] =
        scene.GetLayerCache(false)->GetChunkRenders() + scene.GetLayerCache(true)->GetChunkRenders();
    // Tiles near the last frame's view drawn from the tile set instead.
    state.counters["loose_tiles"] = static_cast<double>(scene.GetLayerCache(false)->GetKeptLooseTiles() +
                                                        scene.GetLayerCache(true)->GetKeptLooseTiles());
}

// Three heroes against three or five enemies (the argument), the battle menu
// open, and effect animations and floating numbers over every combatant
// running all the time.
void BM_FrameBattle(benchmark::State& state) {
    FrameRig rig;
    if (!rig.Begin(state)) return;
    Party* party = rig.Controller()->getParty();
    const TextureList::TextureFiles heroSprites[] = {TextureList::Barbarian, TextureList::Mage, TextureList::Cleric};
    const TextureList::TextureFiles enemySprites[] = {TextureList::Bat, TextureList::WaterSlime, TextureList::WindEye,
                                                      TextureList::StoneGolem, TextureList::IceSpirit};
    const int enemies = static_cast<int>(state.range(0));
    const char* heroNames[] = {"Aldric", "Brena", "Cato"};
    for (int i = 0; i < 3; ++i) {
        auto* hero = new PartyMember();
        hero->SetName(heroNames[i]);
        hero->SetTeamId(0);
        hero->SetBattleSprite(heroSprites[i]);
        hero->InitAllAttributes(500, 50, 10, 10, 10, 10, 10 + i);
        party->AddPartyMember(hero);
    }
    auto* battle = new SceneManagerBattle();
    for (int i = 0; i < enemies; ++i) {
        auto* enemy = new Entity(4);
        enemy->SetName("Enemy");
        enemy->SetTeamId(1);
        enemy->SetBattleSprite(enemySprites[i]);
        enemy->InitAllAttributes(500, 0, 10, 10, 10, 10, 1);
        enemy->SetBehaviour(std::make_unique<Idle>(enemy));
        battle->AddEnemy(enemy);
    }
    rig.Controller()->LoadSceneManager(battle);
    std::vector<Entity*> all;
    for (const auto& hero : *party->GetActivePartyMembers()) all.push_back(hero.get());
    for (Entity* enemy : *battle->GetEnemies()) all.push_back(enemy);
    int frame = 0;
    rig.Run(state, "battle3v" + std::to_string(enemies), [&] {
        // A new effect on some combatant every few frames, each with its number.
        if (frame++ % 4 == 0) {
            Entity* target = all[static_cast<std::size_t>(frame / 4) % all.size()];
            const auto kind = static_cast<AnimationFactory::AnimationList>((frame / 4) % 5);
            battle->AddAnimation(AnimationFactory::GetAnimation(kind, target));
            battle->AddAnimation(AnimationFactory::GetTextAnimation(target, std::to_string(frame % 97), sf::Color::Red));
        }
    });
    rig.End();
}

// A 100 x 70 level of a later dungeon (rooms), its wandering groups walking
// and new ones spawning, the minimap shown, the hero walking a square. A group
// that catches the hero would start a battle: the benchmark closes it
// untimed, so every timed frame is a frame of the level.
void BM_FrameDungeon(benchmark::State& state) {
    FrameRig rig;
    if (!rig.Begin(state)) return;
    GameController* controller = rig.Controller();
    AddWalkingHero(controller);
    DungeonConfiguration::SetEnemyMaker([](int, int level) {
        auto* enemy = new Entity(level);
        enemy->SetName("Enemy");
        enemy->SetTeamId(1);
        enemy->InitAllAttributes(10, 0, 1, 1, 1, 1, 1);
        enemy->SetBehaviour(std::make_unique<Idle>(enemy));
        return enemy;
    });
    Configuration::GetInstance()->ShowMinimap(true);
    auto* dungeon = new DungeonConfiguration(3, 4242u, 2);
    dungeon->SetVariant(false, false, static_cast<Enums::GenerationType>(state.range(0)));
    controller->SetDungeonConfiguration(dungeon);
    controller->SetCurrentLevel(0);
    controller->GotoNextLevel();
    SceneManager* level = controller->GetSceneAt(controller->GetSceneCount() - 1);
    int frame = 0;
    rig.Run(state, "dungeon" + std::to_string(state.range(0)), [&] {
        while (controller->GetSceneCount() > 2 && controller->GetSceneAt(controller->GetSceneCount() - 1) != level)
            controller->CloseActiveSceneManger();
        // Two seconds a side: right, down, left, up.
        const int leg = (frame++ / 120) % 4;
        rig.Keys().ReleaseAll();
        rig.Keys().Press(leg == 0 ? sf::Keyboard::Right : leg == 1 ? sf::Keyboard::Down
                         : leg == 2 ? sf::Keyboard::Left : sf::Keyboard::Up);
    });
    state.counters["map_tiles"] = static_cast<double>(static_cast<SceneManagerDungeon*>(level)->GetMap().GetWidth() *
                                                      static_cast<SceneManagerDungeon*>(level)->GetMap().GetHeight());
    CountPictures(state, *static_cast<SceneManagerMoveable*>(level));
    rig.End();
    controller->SetDungeonConfiguration(nullptr);
    controller->SetCurrentLevel(0);
    DungeonConfiguration::SetEnemyMaker(nullptr);
}

// The village (30 x 20, its houses, shops and the entrance), the minimap
// shown, the hero walking a square along the streets and bumping into houses.
// A shop or the entrance that opens is closed untimed.
void BM_FrameVillage(benchmark::State& state) {
    FrameRig rig;
    if (!rig.Begin(state)) return;
    GameController* controller = rig.Controller();
    AddWalkingHero(controller);
    Configuration::GetInstance()->ShowMinimap(true);
    auto* village = new SceneManagerVillage(30, 20, 17u, new MapFillVillage());
    controller->LoadSceneManager(village);
    int frame = 0;
    rig.Run(state, "village", [&] {
        while (controller->GetSceneCount() > 2 && controller->GetSceneAt(controller->GetSceneCount() - 1) != village)
            controller->CloseActiveSceneManger();
        const int leg = (frame++ / 120) % 4;
        rig.Keys().ReleaseAll();
        rig.Keys().Press(leg == 0 ? sf::Keyboard::Right : leg == 1 ? sf::Keyboard::Down
                         : leg == 2 ? sf::Keyboard::Left : sf::Keyboard::Up);
    });
    CountPictures(state, *village);
    rig.End();
}

// The equipment screen of a full party (three heroes shown, two more below)
// and a bag of sixteen pieces, five of them worn: the first hero's list open
// and the highlight walking down the list and back, so every eighth frame
// tries a piece on (values, colours, skill panel and description change).
void BM_FrameEquipment(benchmark::State& state) {
    FrameRig rig;
    if (!rig.Begin(state)) return;
    Party* party = rig.Controller()->getParty();
    CRandom::Srand(1234u);
    const CharacterClass::CharacterClassEnum classes[] = {CharacterClass::Paladin, CharacterClass::Mage,
                                                          CharacterClass::Cleric, CharacterClass::Barbarian,
                                                          CharacterClass::Thief};
    for (const auto kind : classes) {
        PartyMember* hero = CharacterClass::GetCharacterClass(kind)->GetNewPartyMember();
        hero->SetTeamId(0);
        party->AddPartyMember(hero);
    }
    const ItemFactory::ItemRarity rarities[] = {ItemFactory::Common, ItemFactory::Uncommon, ItemFactory::Rare};
    for (int i = 0; i < 16; ++i) {
        auto piece = std::dynamic_pointer_cast<Equipment>(party->AddItem(
            ItemFactory::GetInstance()->GetRandomEquipment(Equipment::Position0, rarities[i % 3])));
        if (piece && i < 5) (*party->GetAllPartyMembers())[static_cast<std::size_t>(i)]->SetEquipment(Equipment::Position0, piece);
    }
    auto* screen = new SceneManagerEquipment();
    rig.Controller()->LoadSceneManager(screen);
    // The first hero chosen: the list opens.
    rig.Keys().Press(sf::Keyboard::Return);
    rig.Controller()->Tick();
    rig.Keys().ReleaseAll();
    rig.Controller()->Tick();
    if (!screen->GetEquipmentMenu() || screen->GetEquipmentMenu()->GetNrOptions() < 16) {
        state.SkipWithError("the equipment list did not open with every piece");
        rig.End();
        return;
    }
    int frame = 0;
    rig.Run(state, "equipment", [&] {
        const int step = frame++;
        rig.Keys().ReleaseAll();
        if (step % 8 != 0) return;
        // Fifteen rows down, fifteen back up.
        rig.Keys().Press((step / 8) % 30 < 15 ? sf::Keyboard::Down : sf::Keyboard::Up);
    });
    rig.End();
}

// The floor: a frame of an empty scene (clear and hand-over only), so the
// scenes' figures can be read against what the machine's GL costs anyway.
void BM_FrameEmpty(benchmark::State& state) {
    FrameRig rig;
    if (!rig.Begin(state)) return;
    rig.Run(state, "empty", nullptr);
    rig.End();
}

// Frames timed per scene: 3000, or FRAME_BENCH_FRAMES (for runs under
// valgrind, say).
int FramesToTime() {
    const char* text = std::getenv("FRAME_BENCH_FRAMES");
    const int frames = text ? std::atoi(text) : 0;
    return frames > 0 ? frames : 3000;
}

}  // namespace

BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMicrosecond)->Iterations(FramesToTime());
BENCHMARK(BM_FrameDungeon)->Arg(Enums::CellularAutomata)->Arg(Enums::ConnectedRooms)->Unit(benchmark::kMicrosecond)->Iterations(FramesToTime());
BENCHMARK(BM_FrameEquipment)->Unit(benchmark::kMicrosecond)->Iterations(FramesToTime());
BENCHMARK(BM_FrameVillage)->Unit(benchmark::kMicrosecond)->Iterations(FramesToTime());
BENCHMARK(BM_FrameBattle)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond)->Iterations(FramesToTime());
