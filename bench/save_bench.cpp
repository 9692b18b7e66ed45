// Timings of saving and loading a whole run: three heroes of real classes,
// twenty pieces (three worn), on level 2 of a 100 x 70 dungeon above its
// level 1, the village and the main menu. Loading regenerates the village and
// both levels. The scenes need textures, so both need a display (xvfb-run
// will do); without one they are reported as skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "core/ArchiveFile.h"
#include "core/Configuration.h"
#include "core/FileOutcome.h"
#include "game/GameController.h"
#include "game/KeySource.h"
#include "map/DungeonConfiguration.h"
#include "map/MapFillVillage.h"
#include "party/CharacterClass.h"
#include "party/ItemFactory.h"
#include "party/PartyMember.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/MapTestLevel.h"

namespace {

bool MakeRun(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (run under xvfb-run -a)");
        return false;
    }
    GameController* controller = GameController::getInstance();
    if (controller->GetSceneCount() > 0) return true;
    controller->LoadSceneManager(new SceneManagerMainMenu());
    Party* party = controller->getParty();
    for (auto type : {CharacterClass::Paladin, CharacterClass::Mage, CharacterClass::Vampire}) {
        PartyMember* hero = CharacterClass::GetCharacterClass(type)->GetNewPartyMember();
        hero->SetTeamId(0);
        hero->GetStartingSkills(3);
        party->AddPartyMember(hero);
    }
    for (int i = 0; i < 20; ++i) {
        auto piece = std::dynamic_pointer_cast<Equipment>(
            party->AddItem(ItemFactory::GetInstance()->GetRandomEquipment(Equipment::Position0, ItemFactory::Common)));
        if (i < 3) party->GetAllPartyMembers()->at(static_cast<std::size_t>(i))->SetEquipment(Equipment::Position0, piece);
    }
    controller->LoadSceneManager(new SceneManagerVillage(30, 20, 17u, new MapFillVillage()));
    controller->SetDungeonConfiguration(new DungeonConfiguration(3, 4711u, 2));
    controller->GotoNextLevel();
    controller->GotoNextLevel();
    controller->LoadSceneManager(new SceneManagerGameMenu());
    return true;
}

void BM_SaveRun(benchmark::State& state) {
    maptest::QuietOutput quiet;
    if (!MakeRun(state)) return;
    GameController* controller = GameController::getInstance();
    for (auto _ : state) controller->SaveToFile();
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(Configuration::GetInstance()->GetSaveFilePath()));
    state.counters["scenes"] = static_cast<double>(controller->GetSceneCount());
}

// The same save with the flushes to the disk left out: what they cost is the
// difference to BM_SaveRun.
void BM_SaveRunWithoutFlushes(benchmark::State& state) {
    maptest::QuietOutput quiet;
    if (!MakeRun(state)) return;
    GameController* controller = GameController::getInstance();
    SaveArchive::FileCalls calls = SaveArchive::SystemFileCalls();
    calls.sync = [](int) { return 0; };
    SaveArchive::SetFileCalls(&calls);
    for (auto _ : state) controller->SaveToFile();
    SaveArchive::SetFileCalls(nullptr);
}

void BM_LoadRun(benchmark::State& state) {
    maptest::QuietOutput quiet;
    if (!MakeRun(state)) return;
    GameController* controller = GameController::getInstance();
    controller->SaveToFile();
    bool ok = true;
    for (auto _ : state) ok = controller->LoadFromFile() && ok;
    if (!ok) state.SkipWithError("a load failed");
    state.counters["scenes"] = static_cast<double>(controller->GetSceneCount());
}

}  // namespace

BENCHMARK(BM_SaveRun)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SaveRunWithoutFlushes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadRun)->Unit(benchmark::kMillisecond)->MinTime(1.0);
