#pragma once
// Anything attached to a combatant that changes its battle values: buffs,
// debuffs, damage over time, shields, the permanent part of a passive skill
// and worn equipment. The holder passes every value through these hooks in
// activation-priority order (lowest first, equal priorities in the order of
// adding). The defaults here are neutral; the function lists run in the order
// they were added and are owned by the effect.
#include <functional>
#include <memory>
#include <vector>

#include "battle/BattleEnums.h"
#include "core/NamedItem.h"

class Attack;
class Entity;

class IPassiveEffect : public virtual NamedItem {
public:
    using AttackFunction = std::function<void(Attack*, Entity*)>;
    using NeededMpFunction = std::function<float(float)>;
    using OnTurnFunction = std::function<void(Entity*, IPassiveEffect*)>;

    IPassiveEffect() = default;
    IPassiveEffect(const IPassiveEffect&) = delete;
    IPassiveEffect& operator=(const IPassiveEffect&) = delete;
    ~IPassiveEffect() override = default;

    // Called once, right after the holder added this effect.
    virtual void OnEffectStart() {}
    // At the end of each of the holder's turns: every on-turn function with
    // (holder, this).
    virtual void OnTurn(Entity* holder);
    virtual float GetResistance(float value, BattleEnums::AttackType type) = 0;
    virtual float GetAttribute(float value, BattleEnums::Attribute attribute) = 0;
    // When the holder attacks, before the hit lands: every attack function.
    virtual void AttackEntity(Attack* attack, Entity* holder);
    // When the holder is hit, before the damage is worked out.
    virtual void GetAttacked(Attack* attack, Entity* holder, Entity* attacker) = 0;
    // The hit points the holder is about to lose; may lower them to 0.
    virtual int LooseHp(Attack* attack, Entity* holder, Entity* attacker, int damage);
    virtual float GetExp(float experience) = 0;
    virtual void OnBattleFinished(Entity* /*holder*/) {}
    virtual bool ShowEnemyHealth(bool shown) { return shown; }
    virtual bool ShowCompleteMap(bool shown) { return shown; }
    virtual float Movementspeed(float speed) { return speed; }
    // A mana cost passed through every needed-mana function.
    virtual float GetNeededMP(float cost);
    // False after a turn: the holder drops the effect.
    virtual bool IsStillActive() = 0;
    // False: a hero drops the effect when a won battle ends.
    virtual bool StaysAfterBattle() = 0;
    virtual int GetActivationPriority() = 0;
    virtual bool IsEquipment() { return false; }
    virtual bool DeleteEffect() { return true; }

    // The effect takes ownership of the function object.
    void AddAttack(AttackFunction* function);
    void AddGetNeededMp(NeededMpFunction* function);
    void AddOnTurnEffect(OnTurnFunction* function);
    void AddAttack(AttackFunction function) { AddAttack(new AttackFunction(std::move(function))); }
    void AddGetNeededMp(NeededMpFunction function) { AddGetNeededMp(new NeededMpFunction(std::move(function))); }
    void AddOnTurnEffect(OnTurnFunction function) { AddOnTurnEffect(new OnTurnFunction(std::move(function))); }

protected:
    std::vector<std::unique_ptr<AttackFunction>> m_attackFunctions;
    std::vector<std::unique_ptr<NeededMpFunction>> m_neededMpFunctions;
    std::vector<std::unique_ptr<OnTurnFunction>> m_onTurnFunctions;
};
