/*
 * Runs the equipment screen. A party list shows each hero's attribute row; choosing a hero opens a
 * list of the party's pieces for one position. Moving the highlight tries a piece on at once,
 * taking it off any other wearer. Accepting, or cancelling back to the piece worn at opening, goes
 * through Equip, which closes the list. The right key moves input to a skill panel for the shown
 * piece. It marks learned skills in green and progress towards the next in red. Heroes save their
 * state when the screen opens and reset it in ReSelectEquipment, which Equip and the destructor
 * call. The free functions in MenuFunctions are the callbacks bound to the menus.
 */
#include "scenes/SceneManagerEquipment.h"

#include <algorithm>
#include <functional>
#include <string>

#include "battle/Skill.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Item.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/DrawableNode.h"
#include "presentation/Texture.h"
#include "presentation/TextNode.h"
#include "presentation/TextureList.h"

namespace {

bool Pressed(Configuration::Keys key) { return GameController::getInstance()->IsKeyPressed(key, true); }

// Piece, skill and description strings are keys looked up here.
std::string Text(const std::string& key) { return Localization::GetInstance()->GetLocalization(key); }

// The row height of the skill panel: font size 15 plus spacing 10.
constexpr float kSkillRow = 25.f;
// Width of the skill menu and of both the learned and the progress bars.
constexpr float kPanelWidth = 150.f;
// The equipment list's inset from its left and right edge, which lie on the
// inner border of its panel in the screen's picture.
constexpr int kListPadding = 4;

// The mark of a piece worn by another hero: the initial of the wearer's
// name, which the hero's row shows in full; a longer mark would run into the
// piece's name in the narrow list.
std::string WearerMark(PartyMember& wearer) {
    const std::string name = wearer.GetName();
    // The first character of the name; an empty name gives "*".
    return name.empty() ? "*" : name.substr(0, 1);
}

// The attribute tags of a hero's row. The status picture draws them beside
// the same value places of its one block (at (0, 210)); the rows of heroes
// take them from there, so that a row without a hero stays blank.
Node* AttributeTags() {
    struct Tag {
        int x, y, width;  // the value's place and the tag's width before it
    };
    static const Tag kTags[] = {{25, 40, 15},  {110, 40, 21}, {190, 40, 21}, {263, 40, 21},
                                {25, 75, 15},  {110, 75, 21}, {190, 75, 21}};
    Texture* status = TextureList::getTexture(TextureList::StatusMenu);
    auto* tags = new Node();
    for (const Tag& tag : kTags) {
        // Cuts the tag from just left of its value and 210 pixels down in the status picture. The
        // tag {110, 40, 21} gives left 87, top 51 and texture rect (87, 261, 21, 11).
        const int left = tag.x - 2 - tag.width;
        const int top = tag.y + 11;
        auto* node = new DrawableNode(new sf::Sprite(*status, sf::IntRect(left, 210 + top, tag.width, 11)));
        node->moveNode(static_cast<float>(left), static_cast<float>(top));
        tags->addChild(node);
    }
    return tags;
}

// The party's piece in a stack, if the stack holds equipment of that position.
std::shared_ptr<Equipment> PieceOf(const Party::ItemStack& stack, Equipment::EquipmentPosition position) {
    // Null for an empty stack, for items that are not equipment, or for pieces of another
    // position.
    if (!stack.second || stack.second->GetItemType() != Item::EquipmentType) return nullptr;
    std::shared_ptr<Equipment> piece = std::dynamic_pointer_cast<Equipment>(stack.second);
    return piece && piece->GetEquipmentPosition() == position ? piece : nullptr;
}

}  // namespace

namespace MenuFunctions {

void OpenEquipment() { GameController::getInstance()->LoadSceneManager(new SceneManagerEquipment()); }

void SelectMember(SceneManagerEquipment* scene, PartyMember* hero) { scene->SelectMember(hero); }
void SelectEquipment(SceneManagerEquipment* scene, std::shared_ptr<Equipment> piece) {
    scene->SelectEquipment(std::move(piece));
}
void Equip(SceneManagerEquipment* scene, std::shared_ptr<Equipment> piece) { scene->Equip(std::move(piece)); }
// The piece argument is ignored; the panel always belongs to the shown piece.
void SelectEquipmentSkills(SceneManagerEquipment* scene, std::shared_ptr<Equipment>) {
    scene->SelectEquipmentSkills(true);
}
void DeselectEquipmentSkills(SceneManagerEquipment* scene) { scene->SelectEquipmentSkills(false); }
void SelectSkill(SceneManagerEquipment* scene, Skill* skill) { scene->SelectSkill(skill); }
// from and to are rows of the equipment list, not stack indices.
void MoveEquipment(SceneManagerEquipment* scene, int from, int to) { scene->MoveItemPosition(from, to); }

}  // namespace MenuFunctions

SceneManagerEquipment::SceneManagerEquipment() {
    m_background = AddCenteredPicture(TextureList::EquipmentMenu);

    m_membersMenu = new MenuNode(314);
    m_membersMenu->NextAvailable(true);
    // A copy of the party's member vector, so the rows keep their order while the screen is open.
    m_members = *GameController::getInstance()->getParty()->GetAllPartyMembers();
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        PartyMember* hero = m_members[i].get();
        m_membersMenu->AddOption(hero->GetName(), std::bind(&MenuFunctions::SelectMember, this, hero));
        Node* values = GetAttributeNode(hero, static_cast<int>(i));
        values->addChild(AttributeTags());
        m_membersMenu->AddNodeToOption(static_cast<int>(i), values);
        // Paired with ResetAfterEquipping in ReSelectEquipment for every member.
        hero->SaveBeforeEquipping();
    }
    m_background->addChild(m_membersMenu);
    m_membersMenu->SetMaxShownOptions(m_shownMembers);
    m_membersMenu->moveNode(3.f, 3.f);
    m_membersMenu->SetPadding(3, 3);
    m_membersMenu->SetBackgroundColor(sf::Color::Transparent);
    m_membersMenu->SetOutlineColor(sf::Color::Transparent);
    m_membersMenu->SetForegroundColor(sf::Color::Black);
    m_membersMenu->SetSelectedTexture(TextureList::getTexture(TextureList::EquipmentSelected));
    m_membersMenu->SetFontSize(30);
    m_membersMenu->SetSpacing(74);
    m_membersMenu->SetVisibleWithSubmenu(true);
}

// Every member is reset whether or not Equip already ran.
SceneManagerEquipment::~SceneManagerEquipment() { ReSelectEquipment(); }

void SceneManagerEquipment::Tick() {
    // Keys go to the skill menu only while its panel is selected; otherwise they go to the party
    // menu.
    if (m_skillPanelSelected && m_skillsMenu)
        m_skillsMenu->CheckKeyboardInput();
    else
        m_membersMenu->CheckKeyboardInput();
    // m_finished is set on any tick Cancel reads as pressed.
    if (Pressed(Configuration::Cancel)) m_finished = true;
}

void SceneManagerEquipment::SelectMember(PartyMember* hero) {
    if (!hero) return;
    using namespace std::placeholders;
    // A hero not found in the party leaves the screen unchanged.
    m_chosen = GameController::getInstance()->getParty()->GetSharedPointerOf(hero);
    if (!m_chosen) return;

    // A new list is made on each selection and hung under the party menu.
    m_equipmentMenu = new MenuNodeItems<std::shared_ptr<Equipment>>(
        150, std::bind(&MenuFunctions::SelectEquipment, this, _1));
    m_membersMenu->addChild(m_equipmentMenu);
    m_equipmentMenu->CancelAvailable(true);
    // The right key needs switching on as well as its function.
    m_equipmentMenu->NextAvailable(true);
    m_equipmentMenu->CallOnNext(std::function<void(std::shared_ptr<Equipment>)>(
        std::bind(&MenuFunctions::SelectEquipmentSkills, this, _1)));
    m_equipmentMenu->EnableSorting(std::bind(&MenuFunctions::MoveEquipment, this, _1, _2));
    m_equipmentMenu->PreviousAvailable(true);
    m_equipmentMenu->SetMaxShownOptions(12);
    m_equipmentMenu->moveNode(322.f, 1.f);
    m_equipmentMenu->SetBackgroundColor(sf::Color::Transparent);
    m_equipmentMenu->SetOutlineColor(sf::Color::Transparent);
    m_equipmentMenu->SetForegroundColor(sf::Color::Black);
    m_equipmentMenu->SetSelectedColor(sf::Color::Blue);
    m_equipmentMenu->SetFontSize(20);
    m_equipmentMenu->SetSpacing(5);
    // The list lies on its panel's inner border: names and marks keep clear
    // of it, and a long name shrinks (or is cut) to its row.
    m_equipmentMenu->SetPadding(kListPadding, 0);
    m_equipmentMenu->SetFitNames(true);

    m_position = Equipment::Position0;
    // Bound now, so cancel re-equips the piece the hero wore when the list opened and undoes the
    // pieces tried on.
    m_equipmentMenu->CallOnCancel(std::bind(&MenuFunctions::Equip, this, m_chosen->GetEquipment(m_position)));

    // The description node is made once and reused for each later hero.
    if (m_description) {
        m_description->setVisibility(true);
    } else {
        m_description = new TextNode("");
        m_description->SetColor(sf::Color::Black);
        m_description->moveNode(5.f, 356.f);
        m_description->SetFontSize(15);
        m_description->SetMaxLength(630);
        m_gui->addChild(m_description);
    }

    // Snapshot for UpdateMemberStats, which colours each attribute against it.
    m_attributesBefore.clear();
    for (int a = 0; a < BattleEnums::AttributeCount; ++a) {
        const auto attribute = static_cast<BattleEnums::Attribute>(a);
        m_attributesBefore[attribute] = m_chosen->GetAttribute(attribute);
    }

    bool first = true;
    // A copy: trying a piece on never changes the stacks, but nothing here
    // relies on that.
    const std::vector<Party::ItemStack> stacks = *GameController::getInstance()->getParty()->GetItems();
    // Only the first matching piece sets the skill panel and the shown piece. It is tried on at
    // once only if nobody wears it.
    for (const Party::ItemStack& stack : stacks) {
        std::shared_ptr<Equipment> piece = PieceOf(stack, m_position);
        if (!piece) continue;
        m_equipmentMenu->AddOptionWithItem(Text(piece->GetName()), std::bind(&MenuFunctions::Equip, this, piece),
                                           piece);
        if (!first) continue;
        first = false;
        SetEquipmentSkillMenu(piece);
        m_shownPiece = piece;
        if (!piece->IsEquipped()) SelectEquipment(piece);
    }
    // Runs once the list is complete, since marks are set by row index.
    UpdateWearerMarks();
}

void SceneManagerEquipment::UpdateWearerMarks() {
    // A closed list is deleted by the members menu at its next key check:
    // only a list still among its children is touched.
    const std::vector<Node*>& open = m_membersMenu->GetChildren();
    if (!m_equipmentMenu || std::find(open.begin(), open.end(), m_equipmentMenu) == open.end() ||
        !m_equipmentMenu->IsVisible())
        return;
    // Trying on a piece another hero wears takes it off them: the list says
    // whose each piece is now, before the highlight gets there.
    const std::vector<std::shared_ptr<Equipment>>& pieces = m_equipmentMenu->GetItems();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Pieces worn by another hero show the wearer's initial; the hero's own pieces and free
        // pieces show nothing.
        const std::shared_ptr<PartyMember> wearer = pieces[i] ? pieces[i]->GetEquipTarget() : nullptr;
        m_equipmentMenu->AddValueToOption(static_cast<int>(i),
                                          wearer && wearer != m_chosen ? WearerMark(*wearer) : std::string());
    }
}

void SceneManagerEquipment::SelectEquipment(std::shared_ptr<Equipment> piece) {
    if (!m_chosen) return;
    m_shownPiece = piece;
    if (piece) {
        SetEquipmentSkillMenu(piece);
        // The piece leaves its current wearer before the chosen hero puts it on, so it is never
        // worn twice.
        if (std::shared_ptr<PartyMember> wearer = piece->GetEquipTarget()) wearer->SetEquipment(m_position, nullptr);
        m_chosen->SetEquipment(m_position, piece);
        if (m_description) m_description->SetText(Text(piece->GetDescription()));
    } else {
        // Selecting no piece empties the position and hides the skill list.
        m_chosen->SetEquipment(m_position, nullptr);
        if (m_skillsMenu) m_skillsMenu->setVisibility(false);
    }
    // The piece may have come off another hero, whose row and mark must
    // show it too.
    UpdateMemberStats(false);
    UpdateWearerMarks();
}

// Order matters here. m_chosen is cleared before the last UpdateMemberStats, so every row goes
// back to black. The list and description are hidden, and the skill panel is deselected and
// hidden.
void SceneManagerEquipment::Equip(std::shared_ptr<Equipment> piece) {
    SelectEquipment(std::move(piece));
    if (m_equipmentMenu) m_equipmentMenu->setVisibility(false);
    if (m_description) m_description->setVisibility(false);
    m_chosen.reset();
    m_skillPanelSelected = false;
    RemoveEquipmentSkillMenu();
    ReSelectEquipment();
    UpdateMemberStats(false);
}

void SceneManagerEquipment::SelectEquipmentSkills(bool selected) {
    // With no piece shown there is no panel to move to (an empty list).
    if (!m_skillsMenu || !m_shownPiece) return;
    m_skillPanelSelected = selected;
    m_skillsMenu->ShowSelected(selected);
    m_skillsMenu->setVisibility(true);
    if (!m_description) return;
    if (selected) {
        const Equipment::SkillTable& skills = *m_shownPiece->GetSkillsToLearn();
        // Shows the first skill's description, or nothing for an empty table or a null first
        // skill.
        m_description->SetText(skills.empty() || !skills.begin()->second ? ""
                                                                          : skills.begin()->second->GetLocalizedDescription());
    } else {
        m_description->SetText(Text(m_shownPiece->GetDescription()));
    }
}

void SceneManagerEquipment::SelectSkill(Skill* skill) {
    if (skill && m_description) m_description->SetText(skill->GetLocalizedDescription());
}

void SceneManagerEquipment::MoveItemPosition(int from, int to) {
    // Rows count only stacks holding pieces of the current position. With stacks [potion, helmA,
    // sword, helmB], moving row 0 to row 1 gives source 1 and destination 3. That leaves [potion,
    // sword, helmB, helmA].
    std::vector<Party::ItemStack>& stacks = *GameController::getInstance()->getParty()->GetItems();
    int source = -1;
    int destination = -1;
    int row = 0;
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        if (!PieceOf(stacks[i], m_position)) continue;
        if (row == from) source = static_cast<int>(i);
        if (row == to) destination = static_cast<int>(i);
        ++row;
    }
    if (source < 0 || destination < 0 || source == destination) return;
    Party::ItemStack stack = stacks[static_cast<std::size_t>(source)];
    stacks.erase(stacks.begin() + source);
    stacks.insert(stacks.begin() + destination, std::move(stack));
}

void SceneManagerEquipment::SetEquipmentSkillMenu(std::shared_ptr<Equipment> piece) {
    if (!piece) return;
    // The panel, bars and menu are built on the first piece shown. Later calls clear the options
    // and show the panel again.
    if (!m_skillPanel) {
        using namespace std::placeholders;
        m_skillPanel = new Node();
        m_skillPanel->moveNode(485.f, 4.f);
        m_background->addChild(m_skillPanel);
        m_learnedRect = new sf::RectangleShape();
        m_learnedRect->setFillColor(sf::Color::Green);
        m_skillPanel->addChild(new DrawableNode(m_learnedRect));
        m_progressRect = new sf::RectangleShape();
        m_progressRect->setFillColor(sf::Color::Red);
        m_progressNode = new DrawableNode(m_progressRect);
        m_skillPanel->addChild(m_progressNode);
        m_skillsMenu = new MenuNodeItems<Skill*>(static_cast<int>(kPanelWidth),
                                                 std::bind(&MenuFunctions::SelectSkill, this, _1));
        m_skillsMenu->PreviousAvailable(true);
        m_skillsMenu->CallOnCancel(std::bind(&MenuFunctions::DeselectEquipmentSkills, this));
        m_skillsMenu->CancelAvailable(true);
        m_skillsMenu->SetMaxShownOptions(9);
        m_skillsMenu->SetPadding(2, 0);
        m_skillsMenu->SetBackgroundColor(sf::Color::Transparent);
        m_skillsMenu->SetOutlineColor(sf::Color::Transparent);
        m_skillsMenu->SetForegroundColor(sf::Color::Black);
        m_skillsMenu->SetForegroundColorDisabled(sf::Color::Black);
        m_skillsMenu->SetSelectedColor(sf::Color::Blue);
        m_skillsMenu->SetFontSize(15);
        m_skillsMenu->SetSpacing(10);
        m_skillsMenu->ShowSelected(false);
        m_skillPanel->addChild(m_skillsMenu);
    } else {
        m_skillsMenu->ResetOptions();
        m_skillPanel->setVisibility(true);
        // An emptied position hid the list; a piece shown again brings it back.
        m_skillsMenu->setVisibility(true);
    }

    int row = 0;
    for (const auto& [level, skill] : *piece->GetSkillsToLearn()) {
        if (!skill) continue;
        // Options are disabled and have no callback. The value column shows each skill's mana use.
        m_skillsMenu->AddOptionWithItem(Text(skill->GetName()), nullptr, skill.get(), false);
        m_skillsMenu->AddValueToOption(row++, std::to_string(skill->GetManaUse()));
    }
    const int count = row;
    // Without a chosen hero the piece counts as level 1, so no skill shows as learned.
    const int level = m_chosen ? piece->GetLevel(m_chosen) : 1;
    // Level 3 with 5 skills gives 2 learned rows, a 50-pixel green bar. The red bar then starts at
    // y 50, and progress 0.4 makes it 60 pixels wide. Once every skill is learned, the bar is
    // hidden.
    const int learned = std::clamp(level - 1, 0, count);
    m_learnedRect->setSize(sf::Vector2f(kPanelWidth, kSkillRow * static_cast<float>(learned)));
    if (learned < count) {
        const float progress = m_chosen ? std::clamp(piece->GetEquipmentExpPercent(m_chosen), 0.f, 1.f) : 0.f;
        m_progressNode->setVisibility(true);
        m_progressNode->setPosition(0.f, kSkillRow * static_cast<float>(learned));
        m_progressRect->setSize(sf::Vector2f(static_cast<float>(static_cast<int>(kPanelWidth * progress)), kSkillRow));
    } else {
        m_progressNode->setVisibility(false);
    }
}

void SceneManagerEquipment::UpdateMemberStats(bool onlyChosen) {
    // Only rows now shown on screen are refreshed; b is the member's index, which the attribute
    // nodes are keyed by.
    const int first = m_membersMenu->GetScrollPosition();
    const int last = std::min(first + m_shownMembers, static_cast<int>(m_members.size()));
    for (int b = first; b < last; ++b) {
        PartyMember* hero = m_members[static_cast<std::size_t>(b)].get();
        const bool chosen = m_chosen && hero == m_chosen.get();
        if (onlyChosen && !chosen) continue;
        UpdateAttributeNode(hero, b);
        for (int a = 0; a < BattleEnums::AttributeCount; ++a) {
            const auto attribute = static_cast<BattleEnums::Attribute>(a);
            TextNode* text = GetAttributeText(b, attribute);
            if (!text) continue;
            sf::Color colour = sf::Color::Black;
            // Only the chosen hero's values are coloured better or worse against the snapshot;
            // everyone else stays black.
            if (chosen) {
                const int now = hero->GetAttribute(attribute);
                const int before = m_attributesBefore[attribute];
                if (now > before) colour = BetterColor;
                if (now < before) colour = WorseColor;
            }
            text->SetColor(colour);
        }
    }
}

void SceneManagerEquipment::ReSelectEquipment() {
    for (const auto& hero : m_members) hero->ResetAfterEquipping();
}

void SceneManagerEquipment::RemoveEquipmentSkillMenu() {
    // Hides the panel only; the menu stays for reuse by the next piece.
    if (m_skillPanel) m_skillPanel->setVisibility(false);
}
