// Timings of skill generation for a wanted value of 100 with tables in the
// manner of a character class, and of building the whole effect catalogue.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/EffectFactoryList.h"
#include "battle/Skill.h"
#include "battle/SkillGenerator.h"
#include "core/CRandom.h"
#include "tests/SkillFixtures.h"

namespace {

void BM_GenerateSkill100(benchmark::State& state) {
    SkillGenerator g = test::ClassLikeGenerator();
    EffectFactoryList::GetInstance();
    CRandom::Srand(1);
    for (auto _ : state) {
        std::unique_ptr<Skill> skill(g.GetNewSkill(100.f));
        benchmark::DoNotOptimize(skill->GetManaUse());
    }
}

void BM_BuildCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<EffectFactoryList> list(EffectFactoryList::CreateCatalogue());
        benchmark::DoNotOptimize(list->GetFactories().size());
    }
}

}  // namespace

BENCHMARK(BM_GenerateSkill100);
BENCHMARK(BM_BuildCatalogue);
