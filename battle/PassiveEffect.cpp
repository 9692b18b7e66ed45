/*
 * Implements the general passive effect: each hook runs its own list of owned function objects in
 * adding order, passing each the value the previous one returned, so an empty list answers the
 * value unchanged. The duration counts down in OnTurn, and the description is assembled from it,
 * the source and an optional extra key.
 */
#include "battle/PassiveEffect.h"

#include "core/Localization.h"

PassiveEffect::PassiveEffect(int duration, NamedItem* source, bool staysAfterBattle)
    : m_source(source), m_duration(duration), m_staysAfterBattle(staysAfterBattle) {}

// Without a source the name is empty.
std::string PassiveEffect::GetName() { return m_source ? m_source->GetName() : std::string(); }

std::string PassiveEffect::GetLocalizedDescription() {
    Localization* localization = Localization::GetInstance();
    std::string text;
    // Only a counting duration is shown; -1 (permanent) and 0 add no prefix.
    if (m_duration > 0) {
        // The count goes in as a one-element float list, the form the localization call takes.
        std::vector<float> duration{static_cast<float>(m_duration)};
        text += localization->GetLocalizationWithFloats("effect.duration", &duration);
        text += " ";
    }
    if (m_source) text += m_source->GetLocalizedDescription();
    if (!m_extraDescriptionKey.empty()) {
        text += " ";
        text += localization->GetLocalizationWithFloats(m_extraDescriptionKey, m_extraDescriptionValues.get());
    }
    return text;
}

void PassiveEffect::OnTurn(Entity* holder) {
    // Counted down before the on-turn functions run, so they see the new count; -1 and 0 stay as
    // they are, and 2 becomes 1, then 0, when IsStillActive turns false.
    if (m_duration > 0) --m_duration;
    IPassiveEffect::OnTurn(holder);
}

// Index loops throughout: a function may add another function to this effect.
float PassiveEffect::GetResistance(float value, BattleEnums::AttackType type) {
    for (std::size_t i = 0; i < m_resistanceFunctions.size(); ++i) value = (*m_resistanceFunctions[i])(value, type);
    return value;
}

float PassiveEffect::GetAttribute(float value, BattleEnums::Attribute attribute) {
    for (std::size_t i = 0; i < m_attributeFunctions.size(); ++i) value = (*m_attributeFunctions[i])(value, attribute);
    return value;
}

void PassiveEffect::GetAttacked(Attack* attack, Entity* holder, Entity* attacker) {
    for (std::size_t i = 0; i < m_onAttackedFunctions.size(); ++i) (*m_onAttackedFunctions[i])(attack, holder, attacker);
}

// Each function gets the damage the previous one left; a function taking 5 off 12 leaves 7 for the
// next.
int PassiveEffect::LooseHp(Attack* attack, Entity* holder, Entity* attacker, int damage) {
    for (std::size_t i = 0; i < m_looseHpFunctions.size(); ++i)
        damage = (*m_looseHpFunctions[i])(attack, holder, attacker, damage);
    return damage;
}

float PassiveEffect::GetExp(float experience) {
    for (std::size_t i = 0; i < m_expFunctions.size(); ++i) experience = (*m_expFunctions[i])(experience);
    return experience;
}

void PassiveEffect::OnBattleFinished(Entity* holder) {
    for (std::size_t i = 0; i < m_battleFinishedFunctions.size(); ++i) (*m_battleFinishedFunctions[i])(holder);
}

// Either the earlier effects or this flag turns the view on; an effect can never turn it off.
bool PassiveEffect::ShowEnemyHealth(bool shown) { return shown || m_showEnemyHealth; }

bool PassiveEffect::ShowCompleteMap(bool shown) { return shown || m_showCompleteMap; }

// A multiplier of 0.5 turns speed 4 into 2; effects stack by multiplying.
float PassiveEffect::Movementspeed(float speed) { return speed * m_movementSpeedMultiplier; }

void PassiveEffect::AddAttributeEffect(AttributeFunction* function) {
    if (function) m_attributeFunctions.emplace_back(function);
}

void PassiveEffect::AddGetResistance(ResistanceFunction* function) {
    if (function) m_resistanceFunctions.emplace_back(function);
}

void PassiveEffect::AddOnAttacked(OnAttackedFunction* function) {
    if (function) m_onAttackedFunctions.emplace_back(function);
}

void PassiveEffect::AddOnLooseHp(LooseHpFunction* function) {
    if (function) m_looseHpFunctions.emplace_back(function);
}

void PassiveEffect::AddGetExp(ExpFunction* function) {
    if (function) m_expFunctions.emplace_back(function);
}

void PassiveEffect::AddOnBattleFinished(BattleFinishedFunction* function) {
    if (function) m_battleFinishedFunctions.emplace_back(function);
}

void PassiveEffect::AddDescription(std::string key, std::vector<float>* values) {
    // A second call replaces the key and frees the earlier values.
    m_extraDescriptionKey = std::move(key);
    m_extraDescriptionValues.reset(values);
}
