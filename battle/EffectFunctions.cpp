/*
 * Implements the active effects. Each public function reads its amounts from the strength vector,
 * then either acts on the targets at once (damage, drain, heal, analyse) or gives every non-null
 * target its own new PassiveEffect carrying a callback for the combatant to run later. Damage goes
 * through the user's AttackEntity, so the passive effects of both sides take part, and drain reads
 * the total back from the Attack objects. The anonymous helpers hold the shared loops, and null
 * entries in the target list are skipped everywhere.
 */
#include "battle/EffectFunctions.h"

#include <cmath>
#include <functional>

#include "battle/Attack.h"
#include "battle/Entity.h"
#include "battle/IBattleScene.h"
#include "battle/PassiveEffect.h"
#include "battle/PassiveEffectFunctions.h"
#include "game/GameController.h"

using namespace std::placeholders;

namespace {

// c1 becomes a whole turn count through Attack::TruncateClamped, so 3.9 turns gives 3.
int Turns(std::vector<float>* strength) { return Attack::TruncateClamped(strength->at(0)); }

// One hit per target of the user's attack attribute plus c1; the hit points
// the hits took, wherever a taunt sent them.
long long DealDamage(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets,
                     BattleEnums::AttackType type, bool physical) {
    long long dealt = 0;
    // c1 is read once, but the attack attribute is fetched again for each target, so a change made
    // by an earlier hit's passive effects shows in later hits.
    const float added = strength->at(0);
    for (Entity* target : *targets) {
        if (!target) continue;
        const int attribute = user->GetAttribute(physical ? BattleEnums::PhysicalAttack : BattleEnums::MagicAttack);
        // E.g. a magic attack of 12 with c1 = 3.5 gives an attack of 15 (15.5 truncated).
        Attack attack(Attack::TruncateClamped(static_cast<float>(attribute) + added), physical, target, type);
        user->AttackEntity(target, &attack);
        // Summed in long long so that several hits near the int maximum cannot overflow the total.
        dealt += attack.GetDamageDealt();
    }
    return dealt;
}

void Drain(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, BattleEnums::AttackType type,
           bool physical) {
    // Read before any damage, so a missing c2 makes at() throw before a single hit lands.
    const float share = strength->at(1);
    const long long dealt = DealDamage(strength, user, targets, type, physical);
    // E.g. 25 dealt with c2 = 0.3 heals ceil(7.5) = 8.
    const double healed = std::ceil(static_cast<double>(dealt) * static_cast<double>(share));
    // Zero or negative results heal nothing; a result at or above Attack::MaxAmount is capped
    // before the int conversion.
    if (healed > 0.0) user->Heal(healed >= Attack::MaxAmount ? Attack::MaxAmount : static_cast<int>(healed));
}

// Every target gets its own passive effect of c1 turns, set up by `configure`.
template <typename Configure>
void PutOnEach(std::vector<Entity*>* targets, NamedItem* source, int duration, Configure configure) {
    for (Entity* target : *targets) {
        if (!target) continue;
        // A fresh effect for each target, so each holder's copy runs out and is removed on its
        // own.
        auto* effect = new PassiveEffect(duration, source, false);
        configure(effect);
        // Configured before it is added, because adding it calls OnEffectStart; the target then
        // holds it in a shared_ptr.
        target->AddPassiveEffect(effect);
    }
}

// For c1 turns, one value of the kind goes through the worker with c2.
template <typename Kind>
using ValueWorker = float (*)(float, Kind, float, Kind);

void ChangeAttribute(std::vector<float>* strength, std::vector<Entity*>* targets, NamedItem* source,
                     ValueWorker<BattleEnums::Attribute> worker, BattleEnums::Attribute attribute) {
    const float amount = strength->at(1);
    // This outer lambda captures by reference only because it runs inside PutOnEach, during this
    // call.
    PutOnEach(targets, source, Turns(strength), [&](PassiveEffect* effect) {
        // The stored lambda copies worker, amount and attribute, since it runs on later turns
        // after this call's locals are gone.
        effect->AddAttributeEffect([worker, amount, attribute](float v, BattleEnums::Attribute a) {
            return worker(v, a, amount, attribute);
        });
    });
}

void ChangeResistance(std::vector<float>* strength, std::vector<Entity*>* targets, NamedItem* source,
                      ValueWorker<BattleEnums::AttackType> worker, BattleEnums::AttackType type) {
    const float amount = strength->at(1);
    PutOnEach(targets, source, Turns(strength), [&](PassiveEffect* effect) {
        effect->AddGetResistance([worker, amount, type](float v, BattleEnums::AttackType t) {
            return worker(v, t, amount, type);
        });
    });
}

}  // namespace

namespace EffectFunctions {

void DealMagicDmg(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem*,
                  BattleEnums::AttackType type) {
    // The dealt total is discarded here; only drain uses it.
    DealDamage(strength, user, targets, type, false);
}

void DealPhysicalDmg(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem*,
                     BattleEnums::AttackType type) {
    DealDamage(strength, user, targets, type, true);
}

void DrainMagicDmg(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem*,
                   BattleEnums::AttackType type) {
    Drain(strength, user, targets, type, false);
}

void DrainPhysicalDmg(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem*,
                      BattleEnums::AttackType type) {
    Drain(strength, user, targets, type, true);
}

void DamageOverTime(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                    BattleEnums::AttackType type) {
    // Truncated once here, so every tick of this effect hits for the same amount.
    const int damage = Attack::TruncateClamped(strength->at(1));
    PutOnEach(targets, source, Turns(strength), [&](PassiveEffect* effect) {
        // The user is bound by pointer; the remaining two arguments come from whoever calls the
        // on-turn callback.
        effect->AddOnTurnEffect(std::bind(PassiveEffectFunctions::DamageOverTime, user, _1, _2, damage, type));
    });
}

void BuffAttribute(std::vector<float>* strength, Entity*, std::vector<Entity*>* targets, NamedItem* source,
                   BattleEnums::Attribute attribute) {
    ChangeAttribute(strength, targets, source, PassiveEffectFunctions::BuffAttribute, attribute);
}

void DebuffAttribute(std::vector<float>* strength, Entity*, std::vector<Entity*>* targets, NamedItem* source,
                     BattleEnums::Attribute attribute) {
    ChangeAttribute(strength, targets, source, PassiveEffectFunctions::DebuffAttribute, attribute);
}

void BuffResistance(std::vector<float>* strength, Entity*, std::vector<Entity*>* targets, NamedItem* source,
                    BattleEnums::AttackType type) {
    ChangeResistance(strength, targets, source, PassiveEffectFunctions::BuffResistance, type);
}

void DebuffResistance(std::vector<float>* strength, Entity*, std::vector<Entity*>* targets, NamedItem* source,
                      BattleEnums::AttackType type) {
    ChangeResistance(strength, targets, source, PassiveEffectFunctions::DebuffResistance, type);
}

void Heal(std::vector<float>* strength, Entity*, std::vector<Entity*>* targets, NamedItem*) {
    // Applied at once; Entity::Heal skips targets at 0 hit points or below and caps at the
    // maximum.
    const int amount = Attack::TruncateClamped(strength->at(0));
    for (Entity* target : *targets)
        if (target) target->Heal(amount);
}

void Regenerate(std::vector<float>* strength, Entity*, std::vector<Entity*>* targets, NamedItem* source) {
    // c2 is truncated once, and each tick heals that amount.
    const int amount = Attack::TruncateClamped(strength->at(1));
    PutOnEach(targets, source, Turns(strength), [&](PassiveEffect* effect) {
        effect->AddOnTurnEffect(std::bind(PassiveEffectFunctions::Heal, _1, _2, amount));
    });
}

void PreventDamage(std::vector<float>* strength, Entity*, std::vector<Entity*>* targets, NamedItem* source) {
    const float absorbs = strength->at(0);
    // Given -1 instead of Turns(strength), because c1 here is the amount absorbed, not a duration.
    PutOnEach(targets, source, -1, [&](PassiveEffect* effect) {
        // Each target gets its own remaining amount, and the damage callback and the description
        // receive the same vector, so both see the same count.
        auto* remaining = new std::vector<float>{absorbs};
        // The effect itself is bound as well, so the handler receives the effect it belongs to.
        effect->AddOnLooseHp(std::bind(PassiveEffectFunctions::PreventDamage, _1, _2, _3, _4, remaining, effect));
        effect->AddDescription("effect.1101.additional_desc", remaining);
    });
}

// Only c1 is read from the strength; the cap comes from the catalogue's extra argument.
void ReduceDamage(std::vector<float>* strength, Entity*, std::vector<Entity*>* targets, NamedItem* source, int cap) {
    PutOnEach(targets, source, Turns(strength), [&](PassiveEffect* effect) {
        effect->AddOnLooseHp(std::bind(PassiveEffectFunctions::ReduceDamage, _1, _2, _3, _4, cap));
    });
}

void Taunt(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source) {
    PutOnEach(targets, source, Turns(strength), [&](PassiveEffect* effect) {
        // The user is bound into each effect, so every holder is sent to this same user.
        effect->AddAttack(std::bind(PassiveEffectFunctions::Taunt, _1, _2, user));
    });
}

void AnalyzeEnemy(std::vector<float>*, Entity*, std::vector<Entity*>* targets, NamedItem*) {
    // Every non-null target is marked, but only the first entry's status is shown, and nothing is
    // shown when that entry is null.
    for (Entity* target : *targets)
        if (target) target->Analyze();
    if (targets->empty() || !targets->front()) return;
    // Shown only when BattleSceneOf yields a battle scene for the active scene manager.
    if (IBattleScene* battle = BattleSceneOf(GameController::getInstance()->GetActiveSceneManager()))
        battle->ShowStatusOf(targets->front());
}

}  // namespace EffectFunctions
