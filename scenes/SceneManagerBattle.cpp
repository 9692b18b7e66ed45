/*
 * Runs the battle scene. The constructor lays out the background, combatant nodes, animation node
 * and description line in the world tree, and the turn bar with one marker per combatant in the
 * screen tree, then starts the rules. Each Tick either reads target keys, lets the current actor
 * choose (heroes through the menu), or, once animations have played out, asks the rules for the
 * next actor. BattleFunctions are the menu's callbacks: they bind the scene and actor, hand
 * actions that need a target to the rules, and close the turn through TurnIsFinished. Node lists
 * and markers are matched to combatants by order.
 */
#include "scenes/SceneManagerBattle.h"

#include <SFML/Graphics/Sprite.hpp>
#include <algorithm>
#include <memory>

#include "battle/Entity.h"
#include "battle/Skill.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/DrawableNode.h"
#include "presentation/EntityNode.h"
#include "presentation/MenuNode.h"
#include "presentation/MenuNodeItems.h"
#include "presentation/TextNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerEquipment.h"
#include "scenes/SceneManagerStatus.h"

namespace {

bool Pressed(Configuration::Keys key) { return GameController::getInstance()->IsKeyPressed(key, true); }

std::string Text(const std::string& key) { return Localization::GetInstance()->GetLocalization(key); }

// Team id 1 selects the second node list and slot column (the right side); every other id selects
// the first.
int TeamIndex(Entity* entity) { return entity->GetTeamId() == 1 ? 1 : 0; }

}  // namespace

SceneManagerBattle::SceneManagerBattle() : m_rules(GameController::getInstance()->getParty()) {
    // Runs first so the party bars exist before they are moved up further below.
    SetMemberStats();

    m_mainNode = new Node();
    m_background = new DrawableNode(new sf::Sprite(*TextureList::getTexture(TextureList::BattleBackground)));
    m_mainNode->addChild(m_background);
    m_entityNode = new Node();
    m_mainNode->addChild(m_entityNode);
    // The animation node joins the world after the combatant nodes; the base destructor detaches
    // it again before deleting this tree.
    m_mainNode->addChild(m_animationNode);
    m_description = new TextNode("");
    m_description->moveNode(20.f, static_cast<float>(m_windowHeight - 64));
    m_description->SetColor(sf::Color::Black);
    m_description->SetFontSize(20);
    m_description->SetMaxLength(m_windowWidth - 40);
    m_mainNode->addChild(m_description);

    m_menu->SetPadding(5, 0);

    m_timeBar = new DrawableNode(new sf::Sprite(*TextureList::getTexture(TextureList::TimeArrow)));
    m_timeBar->moveNode(20.f, 50.f);
    m_gui->addChild(m_timeBar, 0);
    auto* label = new TextNode(Text("battle_gui.next"));
    label->SetFontSize(14);
    // The label sits at the foot of the bar: 30 pixels right, its bottom at the bar height of 294.
    label->moveNode(30.f, m_barHeight - label->getBoundingBox().height);
    m_timeBar->addChild(label);

    m_party = GameController::getInstance()->getParty();
    m_showEnemyHealth = m_party->ShowEnemyHealth();
    m_entityNodes.resize(2);
    // Slots zig-zag down each side. The step is added and then its x flips. Heroes sit at
    // (100,150), (140,190), (100,230) and (140,270); the right side starts at (width-100,155),
    // then (width-140,195).
    m_slotPositions = {sf::Vector2f(100.f, 150.f), sf::Vector2f(static_cast<float>(m_windowWidth - 100), 155.f)};
    m_slotSteps = {sf::Vector2f(40.f, 40.f), sf::Vector2f(-40.f, 40.f)};
    // SetMemberStats put the bars 45 pixels above the bottom. Lifting them 64 more puts them above
    // the description line: for height 600, bars at 491, description at 536.
    m_memberStats->moveNode(0.f, -64.f);

    // Heroes get their nodes and markers before the rules start; enemies arrive afterwards through
    // AddEnemy.
    for (const auto& hero : *m_party->GetActivePartyMembers()) {
        AddSpriteForEntity(hero.get(), false);
        AddMarker(hero.get(), true);
    }
    m_rules.StartBattle();
}

SceneManagerBattle::~SceneManagerBattle() {
    // The nodes let go of their combatants before the rules delete the
    // enemies: the node trees are deleted only later, by the base.
    for (auto& team : m_entityNodes)
        for (EntityNode* node : team) node->SetEntity(nullptr);
}

// The fight counts as over only once the last animations have played out as well.
bool SceneManagerBattle::IsFinished() { return m_rules.IsFinished() && !HasRunningAnimations(); }

void SceneManagerBattle::AddEnemy(Entity* enemy) {
    if (!enemy) return;
    m_rules.AddEnemy(enemy);
    AddSpriteForEntity(enemy, true);
    AddMarker(enemy, false);
}

const std::vector<EntityNode*>& SceneManagerBattle::GetEntityNodes(int team) const {
    // Any team other than 1 reads the first list, as TeamIndex does.
    return m_entityNodes[team == 1 ? 1 : 0];
}

void SceneManagerBattle::AddMarker(Entity*, bool hero) {
    std::vector<TextNode*>& markers = hero ? m_heroMarkers : m_enemyMarkers;
    // Labels number each side from 1 in order of arrival: H1, H2, E1.
    auto* marker = new TextNode((hero ? "H" : "E") + std::to_string(markers.size() + 1));
    marker->SetFontSize(12);
    auto* holder = new Node();
    const sf::Rect<float> bounds = marker->getBoundingBox();
    // The holder fixes the column: heroes at 0, enemies 20 to the right. It is centred by half the
    // label width and lifted by its height. MoveMarker only sets the label's y inside it.
    holder->moveNode((hero ? 0.f : 20.f) - bounds.width / 2.f, -bounds.height);
    holder->addChild(marker);
    m_timeBar->addChild(holder);
    markers.push_back(marker);
}

void SceneManagerBattle::MoveMarker(TextNode* marker, Entity* entity) {
    // Time to the next attack maps onto the bar: 0 gives 294 (the foot, next to the label), 0.05
    // gives 147 and 0.1 gives the top. Longer times go above it.
    const float y = m_barHeight - m_barHeight * 10.f * entity->GetTimeToNextAttack();
    // m_lastActor is the combatant whose turn just ended. Its marker is set with the two-argument
    // call, the others with the three-argument one. CalculateNext and PassTime clear it once the
    // markers have moved.
    if (entity == m_lastActor)
        marker->setPosition(0.f, y);
    else
        marker->setPosition(0.f, y, 0.1f);
}

void SceneManagerBattle::MoveMarkers() {
    const std::vector<Entity*> heroes = m_rules.ActiveHeroes();
    // The i-th marker follows the i-th active hero (or enemy), stopping at the shorter list.
    for (std::size_t i = 0; i < heroes.size() && i < m_heroMarkers.size(); ++i) MoveMarker(m_heroMarkers[i], heroes[i]);
    const std::vector<Entity*>& enemies = m_rules.Enemies();
    for (std::size_t i = 0; i < enemies.size() && i < m_enemyMarkers.size(); ++i)
        MoveMarker(m_enemyMarkers[i], enemies[i]);
}

void SceneManagerBattle::AddSpriteForEntity(Entity* entity, bool showHpBar) {
    if (!entity) return;
    const int team = TeamIndex(entity);
    const float spriteWidth = entity->GetBattleSprite()->getLocalBounds().width;
    auto* marker = new DrawableNode(new sf::Sprite(*TextureList::getTexture(TextureList::Target)));
    // The target marker sits 10 pixels above the sprite, offset from its middle: a 64-pixel-wide
    // sprite puts it at x 24.
    marker->moveNode(spriteWidth / 2.f - 8.f, -10.f);

    auto* node = new EntityNode(this, entity);
    m_entityNodes[static_cast<std::size_t>(team)].push_back(node);
    node->SetTargetedNode(marker);
    sf::Vector2f& slot = m_slotPositions[static_cast<std::size_t>(team)];
    sf::Vector2f& step = m_slotSteps[static_cast<std::size_t>(team)];
    node->moveNode(slot.x, slot.y);
    slot += step;
    step.x = -step.x;
    // Enemies pass showHpBar true; the bar appears only if the party option also allows it.
    if (showHpBar && m_showEnemyHealth) node->ShowHpBar(true);
    m_entityNode->addChild(node);
}

void SceneManagerBattle::Tick() {
    Entity* actor = m_rules.GetActor();
    // Target choice takes priority. Otherwise the actor decides while its turn is open. Only when
    // no actor is pending and no animation runs does time move on to the next actor.
    if (m_rules.IsWaitingForTarget()) {
        HandleTargetKeys();
    } else if (actor && !m_rules.IsTurnFinished()) {
        actor->CalculateMove(this);
        // Control type 1 is the one that gets the battle menu in CalculateNext.
        if (actor->GetControllType() == 1) {
            m_inMenuInput = true;
            m_menu->CheckKeyboardInput();
            m_inMenuInput = false;
            // A reset requested by TurnIsFinished during the menu's own handling is carried out
            // here, after it has returned.
            if (m_menuResetPending) {
                m_menuResetPending = false;
                m_menu->ResetOptions();
            }
        }
    } else if (!HasRunningAnimations()) {
        CalculateNext();
    }
    // Checked every tick, whichever branch ran.
    CheckBattleEnd();
}

void SceneManagerBattle::CalculateNext() {
    Entity* actor = m_rules.CalculateNext();
    // With no next actor, the markers and m_lastActor stay as they were.
    if (!actor) return;
    // The rules have let the time pass; the markers follow.
    MoveMarkers();
    m_lastActor = nullptr;
    if (actor->GetControllType() == 1) ShowMenuForNext();
}

void SceneManagerBattle::PassTime(float time) {
    m_rules.PassTime(time);
    MoveMarkers();
    m_lastActor = nullptr;
}

void SceneManagerBattle::TurnIsFinished() {
    m_menu->setVisibility(false);
    // The skill list's own option may be running this very call.
    if (m_inMenuInput)
        m_menuResetPending = true;
    else
        m_menu->ResetOptions();
    m_rules.TurnIsFinished();
    // Read after the rules end the turn, so the marker that jumps is the one whose turn just
    // closed.
    m_lastActor = m_rules.GetActor();
}

void SceneManagerBattle::UseOnTarget(TargetAction* action, BattleEnums::Target kind, Entity* user) {
    // Ownership passes to the rules with the unique_ptr.
    m_rules.UseOnTarget(std::unique_ptr<TargetAction>(action), kind, user);
}

void SceneManagerBattle::HandleTargetKeys() {
    const int kind = m_rules.GetTargetKind();
    // Only the single-target kinds can step the choice, down by +1 and up by -1. Any other kind
    // can only be accepted or cancelled. Accept wins when both keys are pressed.
    if (kind == BattleEnums::TargetFriend || kind == BattleEnums::TargetEnemy) {
        if (Pressed(Configuration::MoveDown))
            m_rules.StepTarget(1);
        else if (Pressed(Configuration::MoveUp))
            m_rules.StepTarget(-1);
    }
    if (Pressed(Configuration::Accept))
        m_rules.AcceptTarget();
    else if (Pressed(Configuration::Cancel))
        m_rules.CancelTarget();
}

bool SceneManagerBattle::IsEntityTargeted(Entity* entity) {
    if (!entity) return false;
    if (m_rules.IsMarkedByTarget(entity)) return true;
    // The acting hero is marked while his menu waits for a choice.
    Entity* actor = m_rules.GetActor();
    // The acting hero shows the marker only while no target is being chosen and no animation is
    // running.
    return !m_rules.IsWaitingForTarget() && !HasRunningAnimations() && entity == actor &&
           actor->GetControllType() == 1;
}

void SceneManagerBattle::CheckBattleEnd() {
    // The rules decide whether and when the scene's sprites are refreshed through this callback.
    m_rules.CheckBattleEnd([this] { UpdatePlayerSprites(); });
}

void SceneManagerBattle::UpdatePlayerSprites() {
    const std::vector<Entity*> heroes = m_rules.ActiveHeroes();
    if (!heroes.empty()) {
        // Hero nodes are rebound in order to the current active heroes; nodes beyond their count
        // get null.
        std::vector<EntityNode*>& nodes = m_entityNodes[static_cast<std::size_t>(TeamIndex(heroes.front()))];
        for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->SetEntity(i < heroes.size() ? heroes[i] : nullptr);
    }
    const bool show = m_party->ShowEnemyHealth();
    // Enemy hit point bars are toggled only when the party option has changed since the last look.
    if (show != m_showEnemyHealth) {
        m_showEnemyHealth = show;
        for (EntityNode* node : m_entityNodes[1]) node->ShowHpBar(show);
    }
}

void SceneManagerBattle::Finished() { m_rules.Finished(); }

void SceneManagerBattle::SetDescription(std::string text) { m_description->SetText(std::move(text)); }

void SceneManagerBattle::ShowStatusOf(Entity* target) {
    if (!target) return;
    GameController::getInstance()->LoadSceneManager(new SceneManagerStatus(this, target));
}

std::string SceneManagerBattle::GetDescription() const { return m_description->GetText(); }

void SceneManagerBattle::ShowMenuForNext() {
    // Clearing first drops the previous actor's options and any reset still pending from the last
    // turn.
    m_menuResetPending = false;
    m_menu->ResetOptions();
    Entity* actor = m_rules.GetActor();
    bool hasActiveSkill = false;
    for (const auto& skill : *actor->GetSkillList())
        if (skill->GetDefaultTarget() != BattleEnums::TargetPassive) hasActiveSkill = true;
    const auto describe = [this](const std::string& key) {
        // Each option carries a callback that writes its localized description into the
        // description line.
        return std::function<void()>(std::bind(BattleFunctions::SetDescription, this, Text(key)));
    };
    m_menu->AddOption(Text("battle_menu.attack"), std::bind(BattleFunctions::Attack, this, actor),
                      describe("battle_menu.attack.desc"), true);
    m_menu->AddOption(Text("battle_menu.skill"), std::bind(BattleFunctions::SkillList, this, actor),
                      describe("battle_menu.skill.desc"), hasActiveSkill);
    m_menu->AddOption(Text("menu.equipment"), std::bind(MenuFunctions::OpenEquipment),
                      describe("battle_menu.equipment.desc"), true);
    m_menu->AddOption(Text("menu.status"), std::bind(BattleFunctions::OpenStatus, this),
                      describe("battle_menu.status.desc"), true);
    // The line starts with the text of the first option, attack.
    SetDescription(Text("battle_menu.attack.desc"));
    m_menu->setVisibility(true);
}

void SceneManagerBattle::MoveSkillPosition(int from, int to) {
    Entity* actor = m_rules.GetActor();
    if (!actor) return;
    Entity::SkillList& skills = *actor->GetSkillList();
    int source = -1;
    int destination = -1;
    int active = 0;
    for (std::size_t i = 0; i < skills.size(); ++i) {
        // from and to count only skills of type 0, the rows SkillList shows. They are mapped to
        // indices in the full list. For [A, P, B, C] with P of another type, moving row 0 to row 2
        // gives source 0 and destination 3. Erasing A and inserting at 3 gives [P, B, C, A], so
        // the rows read B, C, A.
        if (skills[i]->GetSkillType() != 0) continue;
        if (active == from) source = static_cast<int>(i);
        if (active == to) destination = static_cast<int>(i);
        ++active;
    }
    // Rows out of range or equal leave the list unchanged.
    if (source < 0 || destination < 0 || source == destination) return;
    // The copy keeps the skill alive between erase and insert.
    std::shared_ptr<Skill> skill = skills[static_cast<std::size_t>(source)];
    skills.erase(skills.begin() + source);
    skills.insert(skills.begin() + destination, std::move(skill));
}

namespace BattleFunctions {

void Attack(SceneManagerBattle* battle, Entity* attacker) {
    using namespace std::placeholders;
    // The two placeholders take the target kind and target when one is accepted; the attacker is
    // bound now.
    battle->UseOnTarget(new SceneManagerBattle::TargetAction(std::bind(AttackOnTarget, battle, _1, _2, attacker)),
                        BattleEnums::TargetEnemy, attacker);
}

void AttackOnTarget(SceneManagerBattle* battle, BattleEnums::Target, Entity* target, Entity* attacker) {
    attacker->AttackEntity(target);
    battle->TurnIsFinished();
}

void UseSkill(SceneManagerBattle* battle, Entity* user, Skill* skill) {
    using namespace std::placeholders;
    const BattleEnums::Target kind = skill->GetDefaultTarget();
    // A skill without a target is used at once and ends the turn with no target choice.
    if (kind == BattleEnums::TargetNone) {
        skill->Use(user, BattleEnums::TargetNone, nullptr);
        battle->TurnIsFinished();
        return;
    }
    battle->UseOnTarget(
        new SceneManagerBattle::TargetAction(std::bind(UseSkillOnTarget, battle, _1, _2, user, skill)), kind, user);
}

void UseSkillOnTarget(SceneManagerBattle* battle, BattleEnums::Target kind, Entity* target, Entity* user, Skill* skill) {
    skill->Use(user, kind, target);
    battle->TurnIsFinished();
}

void OpenStatus(SceneManagerBattle* battle) {
    GameController::getInstance()->LoadSceneManager(new SceneManagerStatus(battle, nullptr));
}

void SkillList(SceneManagerBattle* battle, Entity* entity) {
    using namespace std::placeholders;
    auto* menu = new MenuNodeItems<Skill*>(GameController::getInstance()->GetWindowWidth(),
                                           std::bind(SetSkillDescription, battle, _1));
    // Dragging rows reorders the entity's skills through MoveSkillPosition with row numbers.
    menu->EnableSorting(std::bind(MoveSkill, battle, _1, _2));
    menu->CancelAvailable(true);
    menu->SetPadding(5, 0);
    // row counts only the listed type-0 skills, so AddValueToOption addresses the menu row, not
    // the skill list index.
    int row = 0;
    for (const auto& shared : *entity->GetSkillList()) {
        Skill* skill = shared.get();
        if (skill->GetSkillType() != 0) continue;
        battle->SetDescription(skill->GetLocalizedDescription());
        menu->AddOptionWithItem(Text(skill->GetName()), std::bind(UseSkill, battle, entity, skill), skill,
                                entity->CanCastSkill(skill));
        menu->AddValueToOption(row, std::to_string(entity->GetNeededMana(skill->GetManaUse())));
        ++row;
    }
    battle->AddSubMenu(menu);
}

void SetSkillDescription(SceneManagerBattle* battle, Skill* skill) {
    if (skill) battle->SetDescription(skill->GetLocalizedDescription());
}

void SetDescription(SceneManagerBattle* battle, std::string text) { battle->SetDescription(std::move(text)); }

void MoveSkill(SceneManagerBattle* battle, int from, int to) { battle->MoveSkillPosition(from, to); }

}  // namespace BattleFunctions
