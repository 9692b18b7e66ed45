// Timings of skill generation for a wanted value of 100 with tables in the
// manner of a character class, and of building the whole effect catalogue.
// Skill names come from the letter tables: run from the run-time folder.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/EffectFactoryList.h"
#include "battle/Skill.h"
#include "battle/SkillGenerator.h"
#include "core/CRandom.h"

namespace {

SkillGenerator ClassLikeGenerator() {
    SkillGenerator g;
    g.AddSkillTarget(BattleEnums::TargetEnemy, 0.5f);
    g.AddSkillTarget(BattleEnums::TargetAllEnemies, 0.2f);
    g.AddSkillTarget(BattleEnums::TargetFriend, 0.2f);
    g.AddSkillTarget(BattleEnums::TargetPassive, 0.1f);
    g.AddSkillAttackType(BattleEnums::Fire, 0.4f);
    g.AddSkillAttackType(BattleEnums::Water, 0.3f);
    g.AddSkillAttackType(BattleEnums::Physical, 0.3f);
    g.AddSkillEffectType(BattleEnums::EffectHeal, 0.6f, true);
    g.AddSkillEffectType(BattleEnums::EffectBuff, 0.4f, true);
    g.AddSkillEffectType(BattleEnums::EffectDamage, 0.7f, false);
    g.AddSkillEffectType(BattleEnums::EffectDebuff, 0.3f, false);
    return g;
}

void BM_GenerateSkill100(benchmark::State& state) {
    SkillGenerator g = ClassLikeGenerator();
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
