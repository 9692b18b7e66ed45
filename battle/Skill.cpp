/*
 * Keeps a skill's effects together with the data needed to rebuild them, prices the skill from the
 * effects' values, gathers targets from the active battle and the party, and runs the effects.
 * AddEffect is the one path that fills the four parallel lists and the mana base, both during
 * generation and inside RebuildEffects. load reads and checks the stored lists, then hands them to
 * RebuildEffects. Use pays mana first, then collects targets through CollectTargets and applies
 * every effect in list order.
 */
#include "battle/Skill.h"

#include <cmath>

#include "battle/Attack.h"
#include "battle/EffectBase.h"
#include "battle/EffectFactoryBase.h"
#include "battle/EffectFactoryList.h"
#include "battle/Entity.h"
#include "battle/IBattleScene.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "core/LoadCheck.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/NameGenerator.h"
#include "party/Party.h"
#include "party/PartyMember.h"

Skill::Skill() = default;

Skill::Skill(BattleEnums::Target target)
    : m_name(NameGenerator::GetInstance()->GetCapitalizedName(3, 6)), m_defaultTarget(target) {}

// The skill owns its effects, while the stored strength vectors are value copies that need no
// freeing.
Skill::~Skill() {
    for (EffectBase* effect : m_effects) delete effect;
}

std::string Skill::GetName() {
    if (m_effects.empty()) return m_name;
    return Localization::GetInstance()->GetLocalization(m_effects.front()->GetName());
}

std::string Skill::GetLocalizedDescription() {
    std::string text =
        Localization::GetInstance()->GetLocalization("effect.target." + std::to_string(static_cast<int>(m_defaultTarget)));
    for (EffectBase* effect : m_effects) text += " " + effect->GetLocalizedDescription();
    return text;
}

void Skill::AddEffect(EffectBase* effect, bool positive) {
    if (!effect) return;
    m_effectIds.push_back(effect->GetFactoryId());
    // A copy of the effect's strength, or an empty vector when it has none, so that all four lists
    // keep the same length.
    m_strengthVectors.push_back(effect->GetStrength() ? *effect->GetStrength() : std::vector<float>());
    m_effects.push_back(effect);
    m_positiveFlags.push_back(positive);
    // Example: effects worth 100 with a positive flag and 40 with a false flag give a base of 100
    // - 20 = 80.
    if (positive)
        m_manaBase += effect->GetValue();
    else
        m_manaBase = static_cast<float>(static_cast<double>(m_manaBase) - static_cast<double>(effect->GetValue()) / 2.0);
}

int Skill::GetManaUse() {
    // A base of 0 or below (only from stored false flags) has no root: free.
    if (!(m_manaBase > 0.f)) return 0;
    // Example: a base of 80 has a root of about 8.94, rounded up to 9, and a base of 100 gives
    // exactly 10.
    const double cost = std::ceil(std::sqrt(static_cast<double>(m_manaBase)));
    // The comparison happens in double before the cast, so a huge base cannot overflow the
    // conversion to int.
    return cost >= Attack::MaxAmount ? Attack::MaxAmount : static_cast<int>(cost);
}

int Skill::GetManaBase() const { return Attack::TruncateClamped(m_manaBase); }

void Skill::RebuildEffects(const std::vector<int>& ids, const std::vector<std::vector<float>>& strengths,
                           const std::vector<bool>& positive) {
    // Refused because AddEffect appends, so the rebuilt effects would land after the existing
    // ones.
    if (!m_effects.empty()) throw InvalidArgumentException("Skill already has effects");
    if (ids.size() != strengths.size() || ids.size() != positive.size())
        throw InvalidArgumentException("Skill effect lists differ in length");
    EffectFactoryList* catalogue = EffectFactoryList::GetInstance();
    std::vector<EffectFactoryBase*> factories;
    // A first pass checks every entry before any effect is made, so a throw leaves the skill
    // without effects.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EffectFactoryBase* factory = catalogue->getWithId(ids[i]);
        if (static_cast<int>(strengths[i].size()) < factory->GetStrengthCalculation()->GetRowCount())
            throw InvalidArgumentException("Too few strength values for Effect: " + std::to_string(ids[i]));
        for (float value : strengths[i])
            if (!std::isfinite(value))
                throw InvalidArgumentException("Strength value is no number for Effect: " + std::to_string(ids[i]));
        factories.push_back(factory);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Each effect gets a fresh heap copy of its stored strengths, made for the default target.
        EffectBase* effect =
            factories[i]->GetEffectWithStrength(new std::vector<float>(strengths[i]), m_defaultTarget);
        AddEffect(effect, positive[i]);
    }
}

std::vector<Entity*> Skill::CollectTargets(Entity* user, BattleEnums::Target target, Entity* chosen) {
    std::vector<Entity*> targets;
    // Single-target kinds and self return at once, and group and random kinds fall through to the
    // scan below. Every other kind, passive included, gets an empty list.
    switch (target) {
        case BattleEnums::TargetFriend:
        case BattleEnums::TargetEnemy:
            if (chosen) targets.push_back(chosen);
            return targets;
        case BattleEnums::TargetSelf:
            targets.push_back(user);
            return targets;
        case BattleEnums::TargetAll:
        case BattleEnums::TargetAllEnemies:
        case BattleEnums::TargetRandomEnemy:
        case BattleEnums::TargetAllFriends:
        case BattleEnums::TargetRandomFriend: break;
        default: return targets;
    }
    // Enemies of the active battle scene, if there is one, come first, then the active party
    // members, and the random pick indexes this order.
    std::vector<Entity*> everybody;
    GameController* controller = GameController::getInstance();
    if (IBattleScene* battle = BattleSceneOf(controller->GetActiveSceneManager()))
        if (std::vector<Entity*>* enemies = battle->GetEnemies()) everybody = *enemies;
    for (const auto& hero : *controller->getParty()->GetActivePartyMembers()) everybody.push_back(hero.get());

    // TargetAll sets neither flag, so it keeps every living combatant of both teams, the user
    // included.
    const bool hostile = target == BattleEnums::TargetAllEnemies || target == BattleEnums::TargetRandomEnemy;
    const bool friendly = target == BattleEnums::TargetAllFriends || target == BattleEnums::TargetRandomFriend;
    for (Entity* e : everybody) {
        if (!e || e->IsDead()) continue;
        if (hostile && e->GetTeamId() == user->GetTeamId()) continue;
        if (friendly && e->GetTeamId() != user->GetTeamId()) continue;
        targets.push_back(e);
    }
    return targets;
}

void Skill::Use(Entity* user, BattleEnums::Target target, Entity* chosen) {
    // A refused payment or a null user ends the call silently, with no description and no
    // exception.
    if (!user || !user->UseMp(GetManaUse())) return;
    Localization* localization = Localization::GetInstance();
    if (IBattleScene* battle = BattleSceneOf(GameController::getInstance()->GetActiveSceneManager()))
        battle->SetDescription(localization->GetLocalization(GetName()));
    // This check runs only after UseMp has succeeded.
    if ((target == BattleEnums::TargetFriend || target == BattleEnums::TargetEnemy) && !chosen)
        throw InvalidArgumentException("Targeted Entity cannot be null");

    std::vector<Entity*> targets = CollectTargets(user, target, chosen);
    // With fewer than two candidates the list is kept as it is, holding one target or none.
    if ((target == BattleEnums::TargetRandomFriend || target == BattleEnums::TargetRandomEnemy) && targets.size() >= 2) {
        // Example: five candidates and a draw of 12 pick index 2.
        const std::size_t k = static_cast<std::size_t>(CRandom::Rand()) % targets.size();
        targets = {targets[k]};
    }
    // Every effect receives the same target vector, in the order of m_effects.
    for (EffectBase* effect : m_effects) effect->UseEffectOn(user, &targets);
}

void Skill::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    // The target kind is written as a 32-bit int, so the save does not depend on the enum's size.
    ar(m_effectIds, m_strengthVectors, m_positiveFlags, m_name, static_cast<std::int32_t>(m_defaultTarget));
}

void Skill::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    LoadCheck::NoteLoaded(ar, this, typeid(Skill));
    std::vector<int> ids;
    std::vector<std::vector<float>> strengths;
    std::vector<bool> positive;
    std::string name;
    // Values are read into locals first, and the name and target change only after every check has
    // passed.
    BattleEnums::Target target = BattleEnums::TargetEnemy;
    SaveArchive::Vector(ar, ids);
    SaveArchive::Vector(ar, strengths);
    SaveArchive::Vector(ar, positive);
    SaveArchive::String(ar, name);
    SaveArchive::Enum(ar, target, BattleEnums::TargetFriend, BattleEnums::TargetRandomEnemy);
    if (ids.size() != strengths.size() || ids.size() != positive.size()) LoadCheck::Fail("skill lists of unequal length");
    for (const auto& vector : strengths)
        for (float value : vector)
            if (!std::isfinite(value)) LoadCheck::Fail("skill strength not finite");
    if (!m_effects.empty()) LoadCheck::Fail("skill read twice");
    m_name = std::move(name);
    m_defaultTarget = target;
    // RebuildEffects makes every effect for m_defaultTarget, which is why the target is assigned
    // before this call.
    RebuildEffects(ids, strengths, positive);
}
