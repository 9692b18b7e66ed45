/*
 * Holds a combatant's battle state and runs its values through its passive effects: base
 * attributes, resistances and mana costs are read from maps and then passed through the effects in
 * activation-priority order. An attack travels from AttackEntity through the attacker's effects to
 * the target's GetHit, which applies defence, resistances and the target's effects before hit
 * points drop. PassTime counts the turn timer down in proportion to speed, and FinishedTurn
 * refills it, ticks the effects and removes expired ones. Effects are held by shared_ptr and
 * visited through a snapshot plus a removal counter, so callbacks may add or remove effects during
 * a visit.
 */
#include "battle/Entity.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "battle/AIRandom.h"
#include "battle/Attack.h"
#include "battle/IBattleScene.h"
#include "battle/IPassiveEffect.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "game/GameController.h"
#include "presentation/Animation.h"
#include "presentation/AnimationFactory.h"
#include "presentation/EntityNode.h"
#include "presentation/TextureList.h"

namespace {

// Every combatant starts with the random behaviour; heroes carry it too but
// never use it (the player acts for them).
std::unique_ptr<AIBase> MakeDefaultBehaviour(Entity* self) { return std::make_unique<AIRandom>(self); }

// Battle animations come from the animation factory of the presentation;
// these two are its only uses here. A combatant without a node gets none.
Animation* MakeTextAnimation(Entity* target, const std::string& text, sf::Color colour) {
    return AnimationFactory::GetTextAnimation(target, text, colour);
}
Animation* MakeStrikeAnimation(Entity* target) { return AnimationFactory::GetAnimation(AnimationFactory::Sword, target); }

void QueueOnActiveScene(Animation* animation) {
    // Without an active scene the animation is deleted here instead of being queued.
    SceneManager* scene = GameController::getInstance()->GetActiveSceneManager();
    if (scene)
        scene->AddAnimation(animation);
    else
        delete animation;
}

// Speed below 1 (debuffs and truncation reach 0 and below) would give
// infinite or negative times; it counts as 1 for the turn timer.
float EffectiveSpeed(int speed) { return static_cast<float>(std::max(speed, 1)); }

}  // namespace

Entity::Entity(int expToGive) {
    // AIRandom receives this pointer while the fields below are still unset.
    m_behaviour = MakeDefaultBehaviour(this);
    // Every attribute starts at 0 and every resistance at 1.0, which leaves damage unchanged, so
    // each lookup finds an entry.
    for (int a = 0; a < BattleEnums::AttributeCount; ++a) m_attributes[static_cast<BattleEnums::Attribute>(a)] = 0;
    for (int t = 0; t < BattleEnums::AttackTypeCount; ++t) m_resistances[static_cast<BattleEnums::AttackType>(t)] = 1.f;
    m_battleSprite = std::make_unique<sf::Sprite>();
    SetBattleSprite(TextureList::Rogue);
    // Stays at 1.0 until StartBattle draws a random start.
    m_timeToNextAttack = 1.f;
    m_name = "Entity";
    m_analyzed = false;
    m_useHpInsteadOfMp = false;
    m_node = nullptr;
    m_expToGive = expToGive;
}

Entity::~Entity() {
    // A battle node still showing this combatant forgets it, so that neither
    // the node nor its bar ever reads a deleted combatant.
    if (m_node) m_node->SetEntity(nullptr);
}

void Entity::ForEachPassiveEffect(const std::function<void(const std::shared_ptr<IPassiveEffect>&)>& visit) {
    // With no effects there is nothing to copy or visit.
    if (m_passiveEffects.empty()) return;
    // Visiting a copy means a callback that adds or erases effects cannot break the iteration;
    // effects added during the visit are not visited this round.
    std::vector<std::shared_ptr<IPassiveEffect>> snapshot;
    snapshot.reserve(m_passiveEffects.size());
    for (auto& entry : m_passiveEffects) snapshot.push_back(entry.second);
    // The counter only grows on removal, so the linear membership test runs only once something
    // was removed during this visit, and removed effects are then skipped.
    const std::uint64_t removalsBefore = m_removals;
    for (const auto& effect : snapshot) {
        if (m_removals != removalsBefore && !HasPassiveEffect(effect.get())) continue;
        visit(effect);
    }
}

bool Entity::HasPassiveEffect(IPassiveEffect* effect) const {
    for (const auto& entry : m_passiveEffects)
        if (entry.second.get() == effect) return true;
    return false;
}

int Entity::GetAttribute(BattleEnums::Attribute attribute) {
    // Each effect gets the value produced by the one before it, and truncation happens once at the
    // end; e.g. 10 times 1.25 then 1.1 gives 13.75, returned as 13.
    float value = static_cast<float>(GetBaseAttribute(attribute));
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) { value = e->GetAttribute(value, attribute); });
    return Attack::TruncateClamped(value);
}

float Entity::GetResistanceFor(BattleEnums::AttackType type) {
    float value = GetBaseResistance(type);
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) { value = e->GetResistance(value, type); });
    return value;
}

int Entity::GetNeededMana(int cost) {
    float value = static_cast<float>(cost);
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) { value = e->GetNeededMP(value); });
    return Attack::TruncateClamped(value);
}

bool Entity::CanCastSkill(Skill* skill) {
    if (!skill) return false;
    // When paying with hit points the caster must keep at least 1, hence < m_hp, while mana may be
    // spent down to 0.
    const int needed = GetNeededMana(skill->GetManaUse());
    if (m_useHpInsteadOfMp) return needed < m_hp;
    return needed <= m_mp;
}

bool Entity::UseMp(int cost) {
    const int needed = GetNeededMana(cost);
    if (m_useHpInsteadOfMp) {
        // Same rule as CanCastSkill, with nothing spent on failure.
        if (needed >= m_hp) return false;
        m_hp -= needed;
        return true;
    }
    if (needed > m_mp) return false;
    m_mp -= needed;
    return true;
}

void Entity::InitAttribute(BattleEnums::Attribute attribute, int value) {
    // Setting a maximum also fills the current value, so hit points and mana start full.
    m_attributes[attribute] = value;
    if (attribute == BattleEnums::MaxHp) m_hp = value;
    if (attribute == BattleEnums::MaxMp) m_mp = value;
}

void Entity::InitAllAttributes(int maxHp, int maxMp, int attack, int magicAttack, int defense, int magicDefense,
                               int speed) {
    const int values[BattleEnums::AttributeCount] = {maxHp, maxMp, attack, magicAttack, defense, magicDefense, speed};
    for (int a = 0; a < BattleEnums::AttributeCount; ++a) InitAttribute(static_cast<BattleEnums::Attribute>(a), values[a]);
}

int Entity::GetBaseAttribute(BattleEnums::Attribute attribute) const {
    auto it = m_attributes.find(attribute);
    return it == m_attributes.end() ? 0 : it->second;
}

float Entity::GetBaseResistance(BattleEnums::AttackType type) const {
    auto it = m_resistances.find(type);
    return it == m_resistances.end() ? 1.f : it->second;
}

void Entity::SetResistance(BattleEnums::AttackType type, float value) { m_resistances[type] = value; }

void Entity::Heal(int amount) {
    // Combatants at 0 hit points or below are not healed.
    if (m_hp <= 0) return;
    // The maximum includes passive effects, and the overshoot is cut from both the new value and
    // the number shown; e.g. 90 of 100 healed by 25 shows +10.
    const long long maxHp = GetAttribute(BattleEnums::MaxHp);
    long long healed = amount;
    long long hp = static_cast<long long>(m_hp) + healed;
    if (hp > maxHp) {
        healed -= hp - maxHp;
        hp = maxHp;
    }
    // Negative amounts come only from broken effects; never leave the int range.
    hp = std::clamp<long long>(hp, -Attack::MaxAmount, Attack::MaxAmount);
    m_hp = static_cast<int>(hp);
    // Only a positive amount shows a green number, so a heal at full health shows nothing.
    if (healed > 0) ShowNumber(static_cast<int>(healed), sf::Color::Green, false);
}

void Entity::RestoreMana(int amount) {
    long long mp = static_cast<long long>(m_mp) + amount;
    const long long maxMp = GetAttribute(BattleEnums::MaxMp);
    if (mp > maxMp) mp = maxMp;
    // Unlike Heal, there is no check for 0 hit points and no number is shown.
    m_mp = static_cast<int>(std::clamp<long long>(mp, -Attack::MaxAmount, Attack::MaxAmount));
}

void Entity::CheckMaxValues() {
    // Only lowers the current values to the effective maxima and never raises them.
    const int maxHp = GetAttribute(BattleEnums::MaxHp);
    const int maxMp = GetAttribute(BattleEnums::MaxMp);
    if (m_hp > maxHp) m_hp = maxHp;
    if (m_mp > maxMp) m_mp = maxMp;
}

float Entity::GetHpPercent() {
    const int maxHp = GetAttribute(BattleEnums::MaxHp);
    // A zero maximum gives 0 rather than a division by zero.
    return maxHp == 0 ? 0.f : static_cast<float>(m_hp) / static_cast<float>(maxHp);
}

float Entity::GetMpPercent() {
    const int maxMp = GetAttribute(BattleEnums::MaxMp);
    return maxMp == 0 ? 0.f : static_cast<float>(m_mp) / static_cast<float>(maxMp);
}

void Entity::AddPassiveEffect(std::shared_ptr<IPassiveEffect> effect) {
    if (!effect) return;
    const int key = effect->GetActivationPriority();
    // upper_bound: after every entry with an equal key.
    m_passiveEffects.insert(m_passiveEffects.upper_bound(key), {key, effect});
    // Started only after insertion, so the effect is already listed when OnEffectStart runs.
    effect->OnEffectStart();
}

void Entity::AddPassiveEffect(IPassiveEffect* effect) {
    if (!effect) return;
    // Takes ownership of the raw pointer, so it must not be passed twice or be an object already
    // held by another shared_ptr.
    AddPassiveEffect(std::shared_ptr<IPassiveEffect>(effect));
}

void Entity::RemovePassiveEffect(IPassiveEffect* effect) {
    // Keep the effect alive until the container is consistent again: its
    // destructor may run code that reads this combatant.
    std::vector<std::shared_ptr<IPassiveEffect>> removed;
    for (auto it = m_passiveEffects.begin(); it != m_passiveEffects.end();) {
        if (it->second.get() == effect) {
            removed.push_back(it->second);
            it = m_passiveEffects.erase(it);
        } else {
            ++it;
        }
    }
    // Counted once per call, which is all ForEachPassiveEffect needs to begin checking membership.
    if (!removed.empty()) ++m_removals;
}

// Unlike RemovePassiveEffect, this erases only the first matching entry in priority order and
// leaves other entries of the same object.
bool Entity::RemoveFirstEntryOf(IPassiveEffect* effect) {
    for (auto it = m_passiveEffects.begin(); it != m_passiveEffects.end(); ++it) {
        if (it->second.get() == effect) {
            // Holds the effect until erase has returned, so its destructor runs with the map
            // consistent.
            std::shared_ptr<IPassiveEffect> keep = it->second;
            m_passiveEffects.erase(it);
            ++m_removals;
            return true;
        }
    }
    return false;
}

void Entity::AddSkill(Skill* skill) {
    if (!skill) return;
    AddSkill(std::shared_ptr<Skill>(skill));
}

void Entity::AddSkill(std::shared_ptr<Skill> skill) {
    if (!skill) return;
    // A type-1 skill that is not an IPassiveEffect is only stored as a skill.
    if (skill->GetSkillType() == 1) {
        // The passive part is the same object: share the skill's ownership.
        if (auto passive = std::dynamic_pointer_cast<IPassiveEffect>(skill)) AddPassiveEffect(passive);
    }
    m_skills.push_back(std::move(skill));
}

// The first parameter is ignored: the hit goes to attack->GetTarget() after the attacker's effects
// have run, wherever they left it.
void Entity::AttackEntity(Entity*, Attack* attack) {
    if (!attack) return;
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) { e->AttackEntity(attack, this); });
    if (Entity* target = attack->GetTarget()) target->GetHit(attack, this);
}

void Entity::GetHit(Attack* attack, Entity* attacker) {
    if (!attack) return;
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) { e->GetAttacked(attack, this, attacker); });

    const int defense = GetAttribute(attack->IsPhysical() ? BattleEnums::PhysicalDefense : BattleEnums::MagicDefense);
    // Damage is divided by the square root of defence, e.g. 40 against defence 16 gives 10, and
    // then by each resistance, so a resistance of 0.5 doubles it.
    const float base = static_cast<float>(attack->GetDamage()) / std::sqrt(static_cast<float>(defense));
    float value = base;
    for (BattleEnums::AttackType type : *attack->GetAttackTypes()) value = value / GetResistanceFor(type);

    sf::Color colour = sf::Color::Black;
    // Red when resistances raised the value by more than 0.1%, which also shortens the attacker's
    // next wait; blue when they lowered it by more than 0.1%; black otherwise.
    if (value > 1.001f * base) {
        colour = sf::Color::Red;
        if (attacker) attacker->AttackWasEffective();
    } else if (0.999f * base > value) {
        colour = sf::Color::Blue;
    }

    // The target's effects may then change the lost amount, each getting the result of the one
    // before in priority order.
    int lost = Attack::HitPointsFromValue(value);
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) { lost = e->LooseHp(attack, this, attacker, lost); });

    ShowNumber(lost, colour, true);
    // Subtracted in long long and clamped so that a huge loss cannot wrap; at 0 or below the
    // combatant dies with hit points set to 0.
    const long long hp = static_cast<long long>(m_hp) - lost;
    m_hp = static_cast<int>(std::clamp<long long>(hp, INT_MIN, INT_MAX));
    // Recorded on the Attack, which is how the drain effects learn the total.
    attack->AddDamageDealt(lost);
    if (m_hp <= 0) {
        m_hp = 0;
        Died();
    }
}

void Entity::AttackEntity(Entity* target) {
    if (!target) return;
    QueueOnActiveScene(MakeStrikeAnimation(target));
    // A plain strike with the physical attack attribute and the Physical type.
    Attack attack(GetAttribute(BattleEnums::PhysicalAttack), true, target, BattleEnums::Physical);
    AttackEntity(target, &attack);
}

void Entity::ShowNumber(int number, sf::Color colour, bool queueWithoutNode) {
    Animation* animation = MakeTextAnimation(this, std::to_string(number), colour);
    if (animation || queueWithoutNode) QueueOnActiveScene(animation);
}

// A random fraction from CRandom, so the opening turn order depends on the generator's state.
void Entity::StartBattle() { m_timeToNextAttack = CRandom::RandFraction(); }

// The remaining time is divided by speed, e.g. 0.8 remaining at speed 4 is 0.2, and speed 0 or
// below counts as 1.
float Entity::GetTimeToNextAttack() { return m_timeToNextAttack / EffectiveSpeed(GetAttribute(BattleEnums::Speed)); }

void Entity::PassTime(float time) { m_timeToNextAttack -= EffectiveSpeed(GetAttribute(BattleEnums::Speed)) * time; }

void Entity::StartTurn() { m_attackWasEffective = false; }

void Entity::FinishedTurn() {
    // An effective hit in this turn makes the next wait 0.75 instead of 1.
    m_timeToNextAttack += m_attackWasEffective ? 0.75f : 1.f;
    ForEachPassiveEffect([&](const std::shared_ptr<IPassiveEffect>& e) {
        // Each effect ticks first, then an expired one loses its first entry, while the snapshot
        // keeps it alive.
        e->OnTurn(this);
        if (!e->IsStillActive()) RemoveFirstEntryOf(e.get());
    });
}

void Entity::CalculateMove(IBattleScene* battle) {
    // Only control type 0 is driven here; any other type returns without telling the battle the
    // turn is over.
    if (GetControllType() != 0) return;
    if (m_behaviour) m_behaviour->UseNextSkill();
    if (battle) battle->TurnIsFinished();
}

void Entity::SetBattleSprite(TextureList::TextureFiles texture) {
    // Only records the texture, and binding waits for GetBattleSprite, so building or configuring
    // a combatant loads no texture.
    m_spriteTexture = texture;
    m_numberSprites = TextureList::GetNumberFrames(texture);
    m_textureBound = false;
}

sf::Sprite* Entity::GetBattleSprite() {
    if (!m_textureBound) {
        // The texture rectangle stays as it is: the battle node sets the frame.
        m_battleSprite->setTexture(*TextureList::getTexture(m_spriteTexture));
        m_textureBound = true;
    }
    return m_battleSprite.get();
}

int Entity::GetNumberSprites() { return m_numberSprites; }
