#pragma once
// The general passive effect that effects put on their targets and that a
// passive skill carries: a duration (-1 permanent, a positive count of the
// holder's remaining turns, 0 expired), a source that names and describes it
// (not owned; it must outlive every use of the name and description), and a
// list of function objects per hook that the effect functions fill. With empty
// lists every hook answers its value unchanged.
#include <memory>
#include <string>
#include <vector>

#include "battle/IPassiveEffect.h"

class PassiveEffect : public IPassiveEffect {
public:
    using ResistanceFunction = std::function<float(float, BattleEnums::AttackType)>;
    using AttributeFunction = std::function<float(float, BattleEnums::Attribute)>;
    using OnAttackedFunction = std::function<void(Attack*, Entity*, Entity*)>;
    using LooseHpFunction = std::function<int(Attack*, Entity*, Entity*, int)>;
    using ExpFunction = std::function<float(float)>;
    using BattleFinishedFunction = std::function<void(Entity*)>;

    PassiveEffect(int duration, NamedItem* source, bool staysAfterBattle);
    ~PassiveEffect() override = default;

    std::string GetName() override;
    // The remaining turns (when counting), the source's description, then the
    // extra description with its current values.
    std::string GetLocalizedDescription() override;
    // Counts a positive duration down, then runs the on-turn functions.
    void OnTurn(Entity* holder) override;
    float GetResistance(float value, BattleEnums::AttackType type) override;
    float GetAttribute(float value, BattleEnums::Attribute attribute) override;
    void GetAttacked(Attack* attack, Entity* holder, Entity* attacker) override;
    int LooseHp(Attack* attack, Entity* holder, Entity* attacker, int damage) override;
    float GetExp(float experience) override;
    void OnBattleFinished(Entity* holder) override;
    bool ShowEnemyHealth(bool shown) override;
    bool ShowCompleteMap(bool shown) override;
    float Movementspeed(float speed) override;
    bool IsStillActive() override { return m_duration != 0; }
    bool StaysAfterBattle() override { return m_staysAfterBattle; }
    int GetActivationPriority() override { return m_activationPriority; }
    virtual void SetDuration(int duration) { m_duration = duration; }

    int GetDuration() const { return m_duration; }
    NamedItem* GetSource() const { return m_source; }
    float GetMovementSpeedMultiplier() const { return m_movementSpeedMultiplier; }

    // Each takes ownership of the function object.
    void AddAttributeEffect(AttributeFunction* function);
    void AddGetResistance(ResistanceFunction* function);
    void AddOnAttacked(OnAttackedFunction* function);
    void AddOnLooseHp(LooseHpFunction* function);
    void AddGetExp(ExpFunction* function);
    void AddOnBattleFinished(BattleFinishedFunction* function);
    void AddAttributeEffect(AttributeFunction function) { AddAttributeEffect(new AttributeFunction(std::move(function))); }
    void AddGetResistance(ResistanceFunction function) { AddGetResistance(new ResistanceFunction(std::move(function))); }
    void AddOnAttacked(OnAttackedFunction function) { AddOnAttacked(new OnAttackedFunction(std::move(function))); }
    void AddOnLooseHp(LooseHpFunction function) { AddOnLooseHp(new LooseHpFunction(std::move(function))); }
    void AddGetExp(ExpFunction function) { AddGetExp(new ExpFunction(std::move(function))); }
    void AddOnBattleFinished(BattleFinishedFunction function) {
        AddOnBattleFinished(new BattleFinishedFunction(std::move(function)));
    }

    // Takes ownership of the values; function objects may keep referring to
    // the same vector, so the text always shows the current numbers.
    void AddDescription(std::string key, std::vector<float>* values);
    // Multiplies the current multiplier (1 at first) by the factor.
    void SetMovementSpeedMultiplier(float factor) { m_movementSpeedMultiplier *= factor; }
    void SetShowEnemyHealth(bool show) { m_showEnemyHealth = show; }
    void SetShowCompleteMap(bool show) { m_showCompleteMap = show; }

protected:
    NamedItem* m_source;
    int m_activationPriority = 0;
    int m_duration;
    bool m_staysAfterBattle;
    std::vector<std::unique_ptr<ResistanceFunction>> m_resistanceFunctions;
    std::vector<std::unique_ptr<AttributeFunction>> m_attributeFunctions;
    std::vector<std::unique_ptr<OnAttackedFunction>> m_onAttackedFunctions;
    std::vector<std::unique_ptr<LooseHpFunction>> m_looseHpFunctions;
    std::vector<std::unique_ptr<ExpFunction>> m_expFunctions;
    std::vector<std::unique_ptr<BattleFinishedFunction>> m_battleFinishedFunctions;
    float m_movementSpeedMultiplier = 1.f;
    bool m_showEnemyHealth = false;
    bool m_showCompleteMap = false;
    std::string m_extraDescriptionKey;
    std::unique_ptr<std::vector<float>> m_extraDescriptionValues;
};
