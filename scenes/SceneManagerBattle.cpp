#include "scenes/SceneManagerBattle.h"

#include <SFML/Graphics/Sprite.hpp>
#include <algorithm>
#include <iostream>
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

int TeamIndex(Entity* entity) { return entity->GetTeamId() == 1 ? 1 : 0; }

}  // namespace

SceneManagerBattle::SceneManagerBattle() : SceneManagerBattle(true) {}

SceneManagerBattle::SceneManagerBattle(bool withGraphics) : m_withGraphics(withGraphics) {
    SetMemberStats();

    m_mainNode = new Node();
    sf::Sprite* background = m_withGraphics ? new sf::Sprite(*TextureList::getTexture(TextureList::BattleBackground)) : nullptr;
    m_background = new DrawableNode(background);
    m_mainNode->addChild(m_background);
    m_entityNode = new Node();
    m_mainNode->addChild(m_entityNode);
    m_mainNode->addChild(m_animationNode);
    m_description = new TextNode("");
    m_description->moveNode(20.f, static_cast<float>(m_windowHeight - 64));
    m_description->SetColor(sf::Color::Black);
    m_description->SetFontSize(20);
    // Wrapping measures the text, which needs the graphics device.
    if (m_withGraphics) m_description->SetMaxLength(m_windowWidth - 40);
    m_mainNode->addChild(m_description);

    m_menu->SetPadding(5, 0);

    sf::Sprite* arrow = m_withGraphics ? new sf::Sprite(*TextureList::getTexture(TextureList::TimeArrow)) : nullptr;
    m_timeBar = new DrawableNode(arrow);
    m_timeBar->moveNode(20.f, 50.f);
    m_gui->addChild(m_timeBar, 0);
    auto* label = new TextNode(Text("battle_gui.next"));
    label->SetFontSize(14);
    const float labelHeight = m_withGraphics ? label->getBoundingBox().height : 0.f;
    label->moveNode(30.f, m_barHeight - labelHeight);
    m_timeBar->addChild(label);

    m_party = GameController::getInstance()->getParty();
    m_showEnemyHealth = m_party->ShowEnemyHealth();
    m_entityNodes.resize(2);
    m_slotPositions = {sf::Vector2f(100.f, 150.f), sf::Vector2f(static_cast<float>(m_windowWidth - 100), 155.f)};
    m_slotSteps = {sf::Vector2f(40.f, 40.f), sf::Vector2f(-40.f, 40.f)};
    m_memberStats->moveNode(0.f, -64.f);

    for (const auto& hero : *m_party->GetActivePartyMembers()) {
        AddSpriteForEntity(hero.get(), false);
        AddMarker(hero.get(), true);
    }
    // Reserves too: a reserve who steps in uses the timer drawn here.
    for (const auto& hero : *m_party->GetAllPartyMembers()) hero->StartBattle();
}

SceneManagerBattle::~SceneManagerBattle() {
    // The nodes let go of their combatants before any enemy is deleted: the
    // node trees are deleted only later, by the base.
    for (auto& team : m_entityNodes)
        for (EntityNode* node : team) node->SetEntity(nullptr);
    for (Entity* enemy : m_enemies) delete enemy;
    m_enemies.clear();
    delete m_pendingAction;
    m_pendingAction = nullptr;
}

bool SceneManagerBattle::IsFinished() { return m_finished && !HasRunningAnimations(); }

void SceneManagerBattle::AddEnemy(Entity* enemy) {
    if (!enemy) return;
    m_enemies.push_back(enemy);
    AddSpriteForEntity(enemy, true);
    enemy->StartBattle();
    AddMarker(enemy, false);
}

const std::vector<EntityNode*>& SceneManagerBattle::GetEntityNodes(int team) const {
    return m_entityNodes[team == 1 ? 1 : 0];
}

std::vector<Entity*> SceneManagerBattle::ActiveHeroes() const {
    std::vector<Entity*> heroes;
    for (const auto& hero : *m_party->GetActivePartyMembers()) heroes.push_back(hero.get());
    return heroes;
}

void SceneManagerBattle::AddMarker(Entity*, bool hero) {
    std::vector<TextNode*>& markers = hero ? m_heroMarkers : m_enemyMarkers;
    auto* marker = new TextNode((hero ? "H" : "E") + std::to_string(markers.size() + 1));
    marker->SetFontSize(12);
    auto* holder = new Node();
    if (m_withGraphics) {
        const sf::Rect<float> bounds = marker->getBoundingBox();
        holder->moveNode((hero ? 0.f : 20.f) - bounds.width / 2.f, -bounds.height);
    }
    holder->addChild(marker);
    m_timeBar->addChild(holder);
    markers.push_back(marker);
}

void SceneManagerBattle::MoveMarker(TextNode* marker, Entity* entity) {
    const float y = m_barHeight - m_barHeight * 10.f * entity->GetTimeToNextAttack();
    if (entity == m_lastActor)
        marker->setPosition(0.f, y);
    else
        marker->setPosition(0.f, y, 0.1f);
}

void SceneManagerBattle::AddSpriteForEntity(Entity* entity, bool showHpBar) {
    if (!entity || !m_withGraphics) return;
    const int team = TeamIndex(entity);
    const float spriteWidth = entity->GetBattleSprite()->getLocalBounds().width;
    auto* marker = new DrawableNode(new sf::Sprite(*TextureList::getTexture(TextureList::Target)));
    marker->moveNode(spriteWidth / 2.f - 8.f, -10.f);

    auto* node = new EntityNode(this, entity);
    m_entityNodes[static_cast<std::size_t>(team)].push_back(node);
    node->SetTargetedNode(marker);
    sf::Vector2f& slot = m_slotPositions[static_cast<std::size_t>(team)];
    sf::Vector2f& step = m_slotSteps[static_cast<std::size_t>(team)];
    node->moveNode(slot.x, slot.y);
    slot += step;
    step.x = -step.x;
    if (showHpBar && m_showEnemyHealth) node->ShowHpBar(true);
    m_entityNode->addChild(node);
}

void SceneManagerBattle::Tick() {
    if (m_pendingAction) {
        HandleTargetKeys();
    } else if (m_actor && !m_turnFinished) {
        m_actor->CalculateMove(this);
        if (m_actor->GetControllType() == 1) {
            m_inMenuInput = true;
            m_menu->CheckKeyboardInput();
            m_inMenuInput = false;
            if (m_menuResetPending) {
                m_menuResetPending = false;
                m_menu->ResetOptions();
            }
        }
    } else if (!HasRunningAnimations()) {
        CalculateNext();
    }
    CheckBattleEnd();
}

void SceneManagerBattle::CalculateNext() {
    m_turnFinished = false;
    std::vector<Entity*> candidates = ActiveHeroes();
    candidates.insert(candidates.end(), m_enemies.begin(), m_enemies.end());
    Entity* next = nullptr;
    float best = 0.f;
    for (Entity* entity : candidates) {
        if (entity->IsDead()) continue;
        const float time = entity->GetTimeToNextAttack();
        if (!next || time < best) {
            next = entity;
            best = time;
        }
    }
    if (!next) {
        std::cout << "All Entities are dead" << std::endl;
        return;
    }
    m_actor = next;
    PassTime(best);
    m_actor->StartTurn();
    if (m_actor->GetControllType() == 1) ShowMenuForNext();
}

void SceneManagerBattle::PassTime(float time) {
    const std::vector<Entity*> heroes = ActiveHeroes();
    for (std::size_t i = 0; i < heroes.size(); ++i) {
        heroes[i]->PassTime(time);
        if (i < m_heroMarkers.size()) MoveMarker(m_heroMarkers[i], heroes[i]);
    }
    for (std::size_t i = 0; i < m_enemies.size(); ++i) {
        m_enemies[i]->PassTime(time);
        if (i < m_enemyMarkers.size()) MoveMarker(m_enemyMarkers[i], m_enemies[i]);
    }
    m_lastActor = nullptr;
}

void SceneManagerBattle::TurnIsFinished() {
    m_menu->setVisibility(false);
    // The skill list's own option may be running this very call.
    if (m_inMenuInput)
        m_menuResetPending = true;
    else
        m_menu->ResetOptions();
    if (m_actor) m_actor->FinishedTurn();
    m_turnFinished = true;
    m_lastActor = m_actor;
}

void SceneManagerBattle::UseOnTarget(TargetAction* action, BattleEnums::Target kind, Entity* user) {
    delete m_pendingAction;
    m_pendingAction = action;
    m_targetKind = kind;
    m_highlighted = nullptr;
    m_targetIndex = 0;
    if (kind == BattleEnums::TargetEnemy) {
        const auto last = std::find(m_enemies.begin(), m_enemies.end(), m_lastEnemyTarget);
        if (m_lastEnemyTarget && !m_lastEnemyTarget->IsDead() && last != m_enemies.end()) {
            m_highlighted = m_lastEnemyTarget;
            m_targetIndex = static_cast<unsigned>(last - m_enemies.begin());
        } else {
            for (std::size_t i = 0; i < m_enemies.size(); ++i) {
                if (m_enemies[i]->IsDead()) continue;
                m_highlighted = m_enemies[i];
                m_targetIndex = static_cast<unsigned>(i);
                break;
            }
        }
    } else if (kind == BattleEnums::TargetFriend) {
        const std::vector<Entity*> heroes = ActiveHeroes();
        const auto last = std::find(heroes.begin(), heroes.end(), m_lastPartyTarget);
        if (m_lastPartyTarget && !m_lastPartyTarget->IsDead() && last != heroes.end()) {
            m_highlighted = m_lastPartyTarget;
            m_targetIndex = static_cast<unsigned>(last - heroes.begin());
        } else {
            for (std::size_t i = 0; i < heroes.size(); ++i) {
                if (heroes[i]->IsDead()) continue;
                m_highlighted = heroes[i];
                m_targetIndex = static_cast<unsigned>(i);
                break;
            }
        }
    } else if (kind == BattleEnums::TargetSelf) {
        m_highlighted = user;
    }
}

void SceneManagerBattle::StepTarget(int direction) {
    const bool enemies = m_targetKind == BattleEnums::TargetEnemy;
    const std::vector<Entity*> list = enemies ? m_enemies : ActiveHeroes();
    const unsigned count = static_cast<unsigned>(list.size());
    if (count == 0) return;
    for (int steps = 1;; ++steps) {
        if (direction > 0)
            m_targetIndex = m_targetIndex + 1 >= count ? 0 : m_targetIndex + 1;
        else
            m_targetIndex = m_targetIndex == 0 || m_targetIndex > count ? count - 1 : m_targetIndex - 1;
        m_highlighted = list[m_targetIndex];
        if (!m_highlighted->IsDead() || steps == 101) break;
        if (steps == 100) {
            if (enemies)
                std::cout << "Missing Enemy to target" << std::endl;
            else if (direction > 0)
                std::cout << "Missing Party member to target" << std::endl;
            else
                std::cout << "Missing Party Member to target" << std::endl;
        }
    }
}

void SceneManagerBattle::HandleTargetKeys() {
    const bool steps = m_targetKind == BattleEnums::TargetFriend || m_targetKind == BattleEnums::TargetEnemy;
    if (steps) {
        if (Pressed(Configuration::MoveDown))
            StepTarget(1);
        else if (Pressed(Configuration::MoveUp))
            StepTarget(-1);
    }
    if (Pressed(Configuration::Accept)) {
        if (m_targetKind == BattleEnums::TargetFriend) m_lastPartyTarget = m_highlighted;
        if (m_targetKind == BattleEnums::TargetEnemy) m_lastEnemyTarget = m_highlighted;
        const auto kind = static_cast<BattleEnums::Target>(m_targetKind);
        const bool chosen = kind == BattleEnums::TargetFriend || kind == BattleEnums::TargetEnemy ||
                            kind == BattleEnums::TargetSelf;
        Entity* target = chosen ? m_highlighted : nullptr;
        // Held here while it runs; an action that installs another one keeps it.
        std::unique_ptr<TargetAction> action(m_pendingAction);
        m_pendingAction = nullptr;
        (*action)(kind, target);
        if (!m_pendingAction) ClearPendingAction();
    } else if (Pressed(Configuration::Cancel)) {
        ClearPendingAction();
    }
}

void SceneManagerBattle::ClearPendingAction() {
    delete m_pendingAction;
    m_pendingAction = nullptr;
    m_highlighted = nullptr;
    m_targetKind = NoTarget;
}

bool SceneManagerBattle::IsEntityTargeted(Entity* entity) {
    if (!entity) return false;
    if (entity == m_highlighted) return true;
    switch (m_targetKind) {
        case BattleEnums::TargetAll:
            return true;
        case BattleEnums::TargetAllFriends:
        case BattleEnums::TargetRandomFriend: {
            const std::vector<Entity*> heroes = ActiveHeroes();
            if (std::find(heroes.begin(), heroes.end(), entity) != heroes.end()) return true;
            break;
        }
        case BattleEnums::TargetAllEnemies:
        case BattleEnums::TargetRandomEnemy:
            if (std::find(m_enemies.begin(), m_enemies.end(), entity) != m_enemies.end()) return true;
            break;
        default:
            break;
    }
    return !m_pendingAction && !HasRunningAnimations() && entity == m_actor && m_actor->GetControllType() == 1;
}

void SceneManagerBattle::CheckBattleEnd() {
    const bool changed = m_party->UpdateActiveParty();
    if (changed && !m_party->GetActivePartyMembers()->empty()) UpdatePlayerSprites();

    bool heroAlive = false;
    for (const auto& hero : *m_party->GetActivePartyMembers())
        if (!hero->IsDead()) heroAlive = true;
    if (!heroAlive) {
        // Once: the lost battle stays on screen while its last animations play.
        if (!m_lossReported) {
            m_lossReported = true;
            std::cout << "Game Over!" << std::endl;
            GameController::getInstance()->GameOverCheck();
        }
        m_finished = true;
        return;
    }
    const bool enemyAlive = std::any_of(m_enemies.begin(), m_enemies.end(), [](Entity* e) { return !e->IsDead(); });
    if (!enemyAlive) {
        Finished();
        m_finished = true;
    } else {
        m_finished = false;
    }
}

void SceneManagerBattle::UpdatePlayerSprites() {
    const std::vector<Entity*> heroes = ActiveHeroes();
    if (!heroes.empty()) {
        std::vector<EntityNode*>& nodes = m_entityNodes[static_cast<std::size_t>(TeamIndex(heroes.front()))];
        for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->SetEntity(i < heroes.size() ? heroes[i] : nullptr);
    }
    const bool show = m_party->ShowEnemyHealth();
    if (show != m_showEnemyHealth) {
        m_showEnemyHealth = show;
        for (EntityNode* node : m_entityNodes[1]) node->ShowHpBar(show);
    }
}

void SceneManagerBattle::Finished() {
    if (m_rewardsGiven) return;
    m_rewardsGiven = true;
    int sum = 0;
    for (Entity* enemy : m_enemies) sum += enemy->GetExpToGive();
    // A copy: level-up messages change the scene stack, not the party, but
    // nothing here relies on that.
    const Party::MemberList members = *m_party->GetAllPartyMembers();
    for (const auto& hero : members) hero->AddExp(sum);
    const Party::MemberList active = *m_party->GetActivePartyMembers();
    for (const auto& hero : active) {
        hero->BattleFinished();
        // Read after the experience: a hero who levelled up regains a
        // quarter of the new maximum.
        hero->Heal(static_cast<int>(static_cast<float>(hero->GetAttribute(BattleEnums::MaxHp)) * m_hpRegain));
        hero->RestoreMana(static_cast<int>(static_cast<float>(hero->GetAttribute(BattleEnums::MaxMp)) * m_mpRegain));
    }
}

void SceneManagerBattle::SetDescription(std::string text) { m_description->SetText(std::move(text)); }

void SceneManagerBattle::ShowStatusOf(Entity* target) {
    if (!target || !m_withGraphics) return;
    GameController::getInstance()->LoadSceneManager(new SceneManagerStatus(this, target));
}

std::string SceneManagerBattle::GetDescription() const { return m_description->GetText(); }

void SceneManagerBattle::ShowMenuForNext() {
    m_menuResetPending = false;
    m_menu->ResetOptions();
    Entity* actor = m_actor;
    bool hasActiveSkill = false;
    for (const auto& skill : *actor->GetSkillList())
        if (skill->GetDefaultTarget() != BattleEnums::TargetPassive) hasActiveSkill = true;
    const auto describe = [this](const std::string& key) {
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
    SetDescription(Text("battle_menu.attack.desc"));
    m_menu->setVisibility(true);
}

void SceneManagerBattle::MoveSkillPosition(int from, int to) {
    if (!m_actor) return;
    Entity::SkillList& skills = *m_actor->GetSkillList();
    int source = -1;
    int destination = -1;
    int active = 0;
    for (std::size_t i = 0; i < skills.size(); ++i) {
        if (skills[i]->GetSkillType() != 0) continue;
        if (active == from) source = static_cast<int>(i);
        if (active == to) destination = static_cast<int>(i);
        ++active;
    }
    if (source < 0 || destination < 0 || source == destination) return;
    std::shared_ptr<Skill> skill = skills[static_cast<std::size_t>(source)];
    skills.erase(skills.begin() + source);
    skills.insert(skills.begin() + destination, std::move(skill));
}

namespace BattleFunctions {

void Attack(SceneManagerBattle* battle, Entity* attacker) {
    using namespace std::placeholders;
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
    menu->EnableSorting(std::bind(MoveSkill, battle, _1, _2));
    menu->CancelAvailable(true);
    menu->SetPadding(5, 0);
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
