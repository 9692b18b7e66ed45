/*
 * Shows one combatant's status: name, level, class, experience bar, its bars, attributes,
 * portrait, active skills and passive effects. Combatants share one index, with the party's heroes
 * first, followed by that battle's enemies only when the screen is opened from a battle. MoveUp
 * and MoveDown step this index, and ShowIndex repaints through ShowForEntity, with
 * ShowForPartyMember adding the hero-only parts on top. Tick gives the keys to the selected list
 * first and then handles switching between the lists, browsing and closing. A hero's skill list
 * can be reordered, and this rewrites the hero's own skill list.
 */
#include "scenes/SceneManagerStatus.h"

#include <SFML/Graphics/Sprite.hpp>
#include <algorithm>
#include <functional>

#include "battle/Entity.h"
#include "battle/IPassiveEffect.h"
#include "battle/Skill.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/CharacterClass.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "presentation/DrawableNode.h"
#include "presentation/EntityBarsNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "presentation/Texture.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerBattle.h"

namespace {

bool Pressed(Configuration::Keys key) { return GameController::getInstance()->IsKeyPressed(key, true); }

std::string Text(const std::string& key) { return Localization::GetInstance()->GetLocalization(key); }

// The experience bar with the groove and the tag the picture draws for it,
// and how far above it the picture is blank parchment of the same panel (a
// multiple of the picture's dither pattern, so the cover's grain matches).
const sf::IntRect kExpArea(56, 166, 134, 22);
constexpr int kCoverShift = 32;

// A size of 0 keeps the text node's own font size.
TextNode* MakeText(Node* parent, float x, float y, int size) {
    auto* text = new TextNode("");
    text->SetColor(sf::Color::Black);
    if (size > 0) text->SetFontSize(size);
    text->moveNode(x, y);
    parent->addChild(text);
    return text;
}

}  // namespace

namespace MenuFunctions {

void SetDescription(SceneManagerStatus* scene, std::string text) { scene->SetDescription(std::move(text)); }
void DeselectSkills(SceneManagerStatus* scene) { scene->DeselectSkills(); }
void DeselectPassiveEffects(SceneManagerStatus* scene) { scene->DeselectPassiveEffects(); }
void MoveSkill(SceneManagerStatus* scene, int from, int to) { scene->MoveSkillPosition(from, to); }

}  // namespace MenuFunctions

SceneManagerStatus::SceneManagerStatus(SceneManagerBattle* battle, Entity* combatant) : m_battle(battle) {
    Party* party = GameController::getInstance()->getParty();
    // In a battle only the active members are listed, elsewhere all of them.
    m_heroes = battle ? party->GetActivePartyMembers() : party->GetAllPartyMembers();

    m_index = 0;
    // The first hero is shown unless the requested combatant is found; with no heroes and no match
    // nothing is shown.
    Entity* chosen = m_heroes->empty() ? nullptr : m_heroes->front().get();
    if (combatant) {
        const auto hero = std::find_if(m_heroes->begin(), m_heroes->end(),
                                       [combatant](const std::shared_ptr<PartyMember>& h) { return h.get() == combatant; });
        if (hero != m_heroes->end()) {
            m_index = static_cast<int>(hero - m_heroes->begin());
            chosen = combatant;
        } else if (m_battle) {
            std::vector<Entity*>* enemies = m_battle->GetEnemies();
            const auto enemy = std::find(enemies->begin(), enemies->end(), combatant);
            if (enemy != enemies->end()) {
                // Enemy indices follow the heroes: with 3 heroes, the second enemy is index 4.
                m_index = HeroCount() + static_cast<int>(enemy - enemies->begin());
                chosen = combatant;
            }
        }
    }

    m_background = AddCenteredPicture(TextureList::StatusMenu);

    m_nameText = MakeText(m_background, 5.f, 5.f, 0);
    m_levelText = MakeText(m_background, 60.f, 140.f, 20);
    m_classText = MakeText(m_background, 60.f, 110.f, 20);

    // An enemy has no experience: its screen leaves out the bar and the
    // picture's groove and tag for it, covered by the blank parchment of the
    // picture just above them.
    Texture* picture = TextureList::getTexture(TextureList::StatusMenu);
    m_expCover = new DrawableNode(new sf::Sprite(
        *picture, sf::IntRect(kExpArea.left, kExpArea.top - kCoverShift, kExpArea.width, kExpArea.height)));
    m_expCover->moveNode(static_cast<float>(kExpArea.left), static_cast<float>(kExpArea.top));
    // Hidden at first; ShowExperience swaps it with the bar.
    m_expCover->setVisibility(false);
    m_background->addChild(m_expCover);

    // The fill sits inside the frame at 1, 1 and is 2 pixels shorter, so the grey frame and its
    // black outline stay around it; its width starts at 0.
    auto* frame = new sf::RectangleShape(sf::Vector2f(m_barWidth, m_barHeight));
    frame->setFillColor(sf::Color(128, 128, 128, 255));
    frame->setOutlineColor(sf::Color::Black);
    frame->setOutlineThickness(1.f);
    m_expFrame = new DrawableNode(frame);
    m_expFrame->moveNode(60.f, 170.f);
    m_background->addChild(m_expFrame);
    m_expFill = new sf::RectangleShape(sf::Vector2f(0.f, m_barHeight - 2.f));
    m_expFill->setFillColor(sf::Color(244, 208, 63));
    auto* fillNode = new DrawableNode(m_expFill);
    fillNode->moveNode(1.f, 1.f);
    m_expFrame->addChild(fillNode);

    m_bars = new EntityBarsNode(chosen);
    m_bars->moveNode(10.f, 50.f);
    m_background->addChild(m_bars);

    // Slot 0 of the attribute blocks is made here for a shown combatant; ShowForEntity makes it
    // only when none exists yet.
    if (chosen) {
        Node* block = GetAttributeNode(chosen, 0);
        block->moveNode(0.f, 210.f);
        m_background->addChild(block);
        m_picture = new AnimatedNode(chosen->GetBattleSprite(), chosen->GetNumberSprites());
    } else {
        // With nobody to show, the portrait has no sprite and a single step.
        m_picture = new AnimatedNode(nullptr, 1);
    }
    m_picture->moveNode(10.f, 130.f);
    m_background->addChild(m_picture);

    using namespace std::placeholders;
    // Two lists side by side. Only the skill list may be reordered, through MoveSkill, and each
    // list's Cancel drops its selection.
    m_skillsMenu = MakeList(325.f);
    m_skillsMenu->CallOnCancel(std::bind(&MenuFunctions::DeselectSkills, this));
    m_skillsMenu->EnableSorting(std::bind(&MenuFunctions::MoveSkill, this, _1, _2));
    m_passivesMenu = MakeList(485.f);
    m_passivesMenu->CallOnCancel(std::bind(&MenuFunctions::DeselectPassiveEffects, this));

    m_descriptionText = MakeText(m_background, 5.f, 316.f, 15);
    m_descriptionText->SetMaxLength(630);

    if (chosen) ShowIndex(m_index);
}

MenuNode* SceneManagerStatus::MakeList(float x) {
    // Options are drawn black whether enabled or not. The selection shows in blue only after
    // ShowSelected is turned on, when the list gets the keys.
    auto* menu = new MenuNode(150);
    menu->PreviousAvailable(true);
    menu->CancelAvailable(true);
    menu->SetMaxShownOptions(12);
    menu->SetPadding(2, 0);
    menu->SetBackgroundColor(sf::Color::Transparent);
    menu->SetOutlineColor(sf::Color::Transparent);
    menu->SetForegroundColor(sf::Color::Black);
    menu->SetForegroundColorDisabled(sf::Color::Black);
    menu->SetSelectedColor(sf::Color::Blue);
    menu->SetFontSize(15);
    menu->SetSpacing(10);
    menu->ShowSelected(false);
    menu->moveNode(x, 5.f);
    m_background->addChild(menu);
    return menu;
}

int SceneManagerStatus::HeroCount() const { return static_cast<int>(m_heroes->size()); }

int SceneManagerStatus::Total() const {
    // Enemies count only when a battle is attached.
    const int enemies = m_battle ? static_cast<int>(m_battle->GetEnemies()->size()) : 0;
    return HeroCount() + enemies;
}

void SceneManagerStatus::ShowIndex(int index) {
    // An out-of-range index is ignored and m_index keeps its value.
    if (index < 0 || index >= Total()) return;
    m_index = index;
    if (index < HeroCount())
        ShowForPartyMember((*m_heroes)[static_cast<std::size_t>(index)].get());
    else
        ShowForEntity((*m_battle->GetEnemies())[static_cast<std::size_t>(index - HeroCount())]);
}

void SceneManagerStatus::ShowForEntity(Entity* entity) {
    if (!entity) return;
    m_shown = entity;
    m_showingHero = false;
    // Another combatant: the lists start over without the keys, and no text
    // of the one shown before stays.
    m_skillsSelected = false;
    m_passivesSelected = false;
    m_skillsMenu->ShowSelected(false);
    m_passivesMenu->ShowSelected(false);
    SetDescription("");
    m_skillsMenu->SetEnableSorting(false);
    m_nameText->SetText(entity->GetName());
    m_levelText->SetText("");
    m_classText->SetText("");
    // The bar is emptied and hidden behind the cover; ShowForPartyMember fills it and shows it
    // again for a hero.
    m_expFill->setSize(sf::Vector2f(0.f, m_barHeight - 2.f));
    ShowExperience(false);
    m_skillsMenu->ResetOptions();
    m_passivesMenu->ResetOptions();
    m_picture->SetSprite(entity->GetBattleSprite(), entity->GetNumberSprites());
    // Attribute blocks exist only once a combatant was shown; the first one
    // is made in the constructor.
    if (GetSlotCount() == 0) {
        Node* block = GetAttributeNode(entity, 0);
        block->moveNode(0.f, 210.f);
        m_background->addChild(block);
    }
    // An entity not yet analyzed shows only its name and portrait: the bars and attributes are
    // drawn empty and both lists stay empty.
    if (!entity->IsAnalyzed()) {
        m_bars->SetEntity(nullptr);
        UpdateAttributeNode(nullptr, 0);
        return;
    }
    m_bars->SetEntity(entity);
    UpdateAttributeNode(entity, 0);

    // row counts only the listed skills, so the mana value lands on the option just added even
    // when passive-target skills are skipped.
    int row = 0;
    for (const auto& skill : *entity->GetSkillList()) {
        if (skill->GetDefaultTarget() == BattleEnums::TargetPassive) continue;
        // std::bind copies the description into the bound call when the list is built.
        m_skillsMenu->AddDisabledOption(Text(skill->GetName()), std::bind(&MenuFunctions::SetDescription, this,
                                                                          skill->GetLocalizedDescription()));
        m_skillsMenu->AddValueToOption(row++, std::to_string(skill->GetManaUse()));
    }
    for (const auto& entry : *entity->GetPassiveEffects()) {
        const std::shared_ptr<IPassiveEffect>& effect = entry.second;
        // Null entries and equipment effects are left out of the passives list.
        if (!effect || effect->IsEquipment()) continue;
        m_passivesMenu->AddDisabledOption(Text(effect->GetName()), std::bind(&MenuFunctions::SetDescription, this,
                                                                             effect->GetLocalizedDescription()));
    }
}

void SceneManagerStatus::ShowForPartyMember(PartyMember* hero) {
    if (!hero) return;
    // ShowForEntity runs first and clears the level, the experience and sorting, so the hero-only
    // parts must be set after it.
    ShowForEntity(hero);
    m_showingHero = true;
    m_shownHero = hero;
    m_skillsMenu->SetEnableSorting(true);
    m_levelText->SetText(Text("menu.status.level") + std::to_string(hero->GetLevel()));
    // The fill is the inner width times the value as a fraction: for a 100-pixel bar, 0.5 gives 49
    // of 98 pixels.
    m_expFill->setSize(sf::Vector2f((m_barWidth - 2.f) * hero->GetExpPercent(), m_barHeight - 2.f));
    ShowExperience(true);
    // A hero without a class shows the unknown-class text.
    m_classText->SetText(Text(hero->GetClass() ? hero->GetClass()->GetName() : "character_class.unknown"));
}

void SceneManagerStatus::ShowExperience(bool shown) {
    m_expFrame->setVisibility(shown);
    m_expCover->setVisibility(!shown);
}

bool SceneManagerStatus::IsExperienceShown() const { return m_expFrame->IsVisible() && !m_expCover->IsVisible(); }

void SceneManagerStatus::MoveDown() {
    const int total = Total();
    if (total == 0) return;
    // The lists may have shrunk under the index (a hero died in the turn
    // that opened this screen).
    m_index = std::clamp(m_index, 0, total - 1);
    // In battle the index wraps: with 5 combatants, index 4 goes to 0. Outside battle Total equals
    // the hero count and the index stops at the last hero.
    if (m_battle)
        ShowIndex(m_index + 1 >= total ? 0 : m_index + 1);
    else if (m_index + 1 < HeroCount())
        ShowIndex(m_index + 1);
}

void SceneManagerStatus::MoveUp() {
    const int total = Total();
    if (total == 0) return;
    m_index = std::clamp(m_index, 0, total - 1);
    // In battle it wraps the same way, from 0 to total - 1; outside battle it stops at 0.
    if (m_battle)
        ShowIndex(m_index <= 0 ? total - 1 : m_index - 1);
    else if (m_index > 0)
        ShowIndex(m_index - 1);
}

void SceneManagerStatus::SelectSkills() {
    m_skillsSelected = true;
    m_skillsMenu->ShowSelected(true);
}

void SceneManagerStatus::DeselectSkills() {
    SetDescription("");
    m_skillsSelected = false;
    m_skillsMenu->ShowSelected(false);
    m_skillsMenu->setVisibility(true);
}

void SceneManagerStatus::DeselectPassiveEffects() {
    SetDescription("");
    m_passivesSelected = false;
    m_passivesMenu->ShowSelected(false);
    m_passivesMenu->setVisibility(true);
    // Leaving the passives goes back to the skills when there are any, not to browsing.
    if (m_skillsMenu->GetNrOptions() > 0) SelectSkills();
}

void SceneManagerStatus::SetDescription(std::string text) { m_descriptionText->SetText(std::move(text)); }

void SceneManagerStatus::MoveSkillPosition(int from, int to) {
    // Only a hero's skills are reordered; sorting is off for enemies.
    if (!m_showingHero || !m_shownHero) return;
    Entity::SkillList& skills = *m_shownHero->GetSkillList();
    int source = -1;
    int destination = -1;
    int shown = 0;
    // from and to count only the listed skills, and the loop maps them to places in the full list.
    // With A, passive P, B, C, moving shown 2 to 0 finds C at 3 and target 0, giving C, A, P, B.
    // Moving shown 0 to 2 takes A from 0 and inserts it at 3, giving P, B, C, A.
    for (std::size_t i = 0; i < skills.size(); ++i) {
        if (skills[i]->GetDefaultTarget() == BattleEnums::TargetPassive) continue;
        if (shown == from) source = static_cast<int>(i);
        if (shown == to) destination = static_cast<int>(i);
        ++shown;
    }
    // An out-of-range row or a move onto itself changes nothing.
    if (source < 0 || destination < 0 || source == destination) return;
    std::shared_ptr<Skill> skill = skills[static_cast<std::size_t>(source)];
    skills.erase(skills.begin() + source);
    skills.insert(skills.begin() + destination, std::move(skill));
}

void SceneManagerStatus::Tick() {
    // The selected list reads the keys before the checks below.
    if (m_skillsSelected)
        m_skillsMenu->CheckKeyboardInput();
    else if (m_passivesSelected)
        m_passivesMenu->CheckKeyboardInput();
    // While a skill is being moved, the keys the list leaves alone (right,
    // left) reach neither the passives nor the browsing: the move ends first.
    if (m_skillsSelected && m_skillsMenu->IsSortMode()) return;

    // Only the first check that finds its key pressed acts. Accept or right first selects the
    // skills. From the skills, or when there are no skills, it moves on to the passives; while the
    // passives are selected it does nothing.
    if (Pressed(Configuration::Accept) || Pressed(Configuration::MoveRight)) {
        if (!m_skillsSelected && !m_passivesSelected && m_skillsMenu->GetNrOptions() > 0) {
            SelectSkills();
        } else if (!m_passivesSelected && m_passivesMenu->GetNrOptions() > 0) {
            DeselectSkills();
            m_passivesSelected = true;
            m_passivesMenu->ShowSelected(true);
        }
    } else if (Pressed(Configuration::Cancel)) {
        // Cancel here closes the whole screen.
        m_finished = true;
    } else if (Pressed(Configuration::MoveUp)) {
        MoveUp();
    } else if (Pressed(Configuration::MoveDown)) {
        MoveDown();
    }
}
