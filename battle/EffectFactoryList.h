#pragma once
// The catalogue of every kind of effect: the 44 factories, built once from
// one table on first use and never destroyed. Ids are stored in save games
// and name the localization keys, so they and the meaning of each strength
// component never change. Skill generation picks from it by attack and effect
// type, weighted by chance; everybody else fetches by id.
#include <vector>

#include "battle/BattleEnums.h"

class EffectFactoryBase;

class EffectFactoryList {
public:
    static EffectFactoryList* GetInstance();
    // A list of the shipped factories apart from the singleton (benchmarks).
    static EffectFactoryList* CreateCatalogue();
    // A list of the given factories, which it owns (fixture catalogues).
    explicit EffectFactoryList(std::vector<EffectFactoryBase*> factories);
    EffectFactoryList(const EffectFactoryList&) = delete;
    EffectFactoryList& operator=(const EffectFactoryList&) = delete;
    virtual ~EffectFactoryList();

    // Throws InvalidArgumentException for an id that is not listed.
    EffectFactoryBase* getWithId(int id);
    // One CRandom draw, weighted by chance among the factories listed under
    // both types; throws InvalidArgumentException (without drawing) when
    // there is none.
    EffectFactoryBase* getRandom(BattleEnums::AttackType attackType, BattleEnums::EffectType effectType);
    // The same among those whose need-target flag equals the given one.
    EffectFactoryBase* getRandom(BattleEnums::AttackType attackType, BattleEnums::EffectType effectType,
                                 bool needTarget);

    const std::vector<EffectFactoryBase*>& GetFactories() const { return m_factories; }

private:
    EffectFactoryBase* PickRandom(BattleEnums::AttackType attackType, BattleEnums::EffectType effectType,
                                  const bool* needTarget);

    static inline EffectFactoryList* m_instance = nullptr;
    std::vector<EffectFactoryBase*> m_factories;
};
