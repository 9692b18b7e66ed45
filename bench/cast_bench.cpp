// Timings of the cast: making an enemy of each kind (a dungeon level makes
// dozens while it populates itself), one enemy turn of the random behaviour
// in a battle to the rules with nothing shown, and a new hero of each class.
// Set ALSOFT_DRIVERS=null: the effects play their sounds.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/EnemyFactory.h"
#include "battle/Entity.h"
#include "game/GameController.h"
#include "party/CharacterClass.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "tests/BattleFakes.h"
#include "tests/MapTestLevel.h"

namespace {

void BM_MakeEnemy(benchmark::State& state) {
    const auto kind = static_cast<EnemyFactory::EnemyList>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<Entity> enemy(EnemyFactory::GetEntity(kind, 12));
        benchmark::DoNotOptimize(enemy->GetHp());
    }
}
BENCHMARK(BM_MakeEnemy)->DenseRange(0, EnemyFactory::EnemyCount - 1);

// Ice spirits against three heroes who never fall; every turn is a skill or
// an attack on a random living target.
void BM_EnemyTurn(benchmark::State& state) {
    GameController* controller = GameController::getInstance();
    controller->setParty(Party());
    for (int i = 0; i < 3; ++i) {
        PartyMember* hero = CharacterClass::GetCharacterClass(CharacterClass::Paladin)->GetNewPartyMember();
        hero->SetTeamId(0);
        hero->InitAttribute(BattleEnums::MaxHp, 1000000000);
        controller->getParty()->AddPartyMember(hero);
    }
    auto* battle = new test::RulesBattleScene();
    std::vector<Entity*> enemies;
    for (int i = 0; i < 3; ++i) {
        Entity* enemy = EnemyFactory::GetEntity(EnemyFactory::IceSpirit, 12);
        enemy->SetTeamId(1);
        battle->AddEnemy(enemy);
        enemies.push_back(enemy);
    }
    controller->LoadSceneManager(battle);
    // Without battle nodes there are no animations, and the scene says so
    // for each one it is handed.
    std::unique_ptr<maptest::QuietOutput> quiet = std::make_unique<maptest::QuietOutput>();
    std::size_t i = 0;
    for (auto _ : state) {
        Entity* enemy = enemies[i++ % enemies.size()];
        enemy->SetMp(1000);
        enemy->GetBehaviour()->UseNextSkill();
    }
    quiet.reset();
    while (controller->GetSceneCount() > 0) controller->CloseActiveSceneManger();
    controller->setParty(Party());
}
BENCHMARK(BM_EnemyTurn);

void BM_NewHero(benchmark::State& state) {
    CharacterClass* cls = CharacterClass::GetCharacterClass(static_cast<CharacterClass::CharacterClassEnum>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<PartyMember> hero(cls->GetNewPartyMember());
        benchmark::DoNotOptimize(hero->GetHp());
    }
}
BENCHMARK(BM_NewHero)->DenseRange(0, CharacterClass::ClassCount - 1);

}  // namespace
