/*
 * Shows the class selection screen. It has a title and one portrait per class; classes not yet
 * unlocked in the persistent progress show a lock. A marker sits over the selected class, its name
 * appears below, and its description sits in a box at the bottom. Tick moves the selection left or
 * right with wraparound, and Cancel closes the screen. Accept on an unlocked class builds the
 * starting party, its equipment and money, and hands a new village scene to the controller.
 * m_selected indexes both m_portraits and the class enum, and every change redraws through
 * ShowForCharacterClass.
 */
#include "scenes/SceneManagerChooseHero.h"

#include <SFML/Graphics/Sprite.hpp>
#include <ctime>
#include <memory>

#include "game/GameController.h"
#include "core/Localization.h"
#include "map/MapFillVillage.h"
#include "party/ItemFactory.h"
#include "party/PartyMember.h"
#include "presentation/DrawableNode.h"
#include "presentation/TextNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerVillage.h"

namespace {
// The starting pieces: one for each of the first three active heroes.
constexpr int kStartingPieces = 3;

DrawableNode* PictureNode(TextureList::TextureFiles file) {
    auto* sprite = new sf::Sprite(*TextureList::getTexture(file));
    auto* node = new DrawableNode(sprite);
    node->setBoundingBox(sprite->getLocalBounds());
    return node;
}
}  // namespace

SceneManagerChooseHero::SceneManagerChooseHero() {
    m_nameText = new TextNode("");
    m_gui->addChild(m_nameText);

    auto* title = new TextNode(Localization::GetInstance()->GetLocalization("menu.chooseHero"));
    m_gui->addChild(title);
    title->moveNode(40.f, 0.f);

    PersistentProgress* progress = GameController::getInstance()->GetPersistentProgress();
    // The portrait row starts 50 pixels below the title's height, truncated to a whole pixel.
    const float y = static_cast<float>(static_cast<int>(50.f + title->getBoundingBox().height));
    float x = 50.f;
    for (int i = 0; i < ClassCount; ++i) {
        const auto type = static_cast<CharacterClass::CharacterClassEnum>(i);
        const bool unlocked = progress->IsClassUnlocked(type);
        m_unlocked[type] = unlocked;
        DrawableNode* portrait =
            PictureNode(unlocked ? CharacterClass::GetCharacterClass(type)->GetClassSprite() : TextureList::Lock);
        m_portraits.push_back(portrait);
        portrait->moveNode(x, y);
        // Portraits are 30 pixels apart on whole pixels: three 64-pixel portraits start at x 50,
        // 144 and 238.
        x = static_cast<float>(static_cast<int>(x + portrait->getBoundingBox().width + 30.f));
        m_gui->addChild(portrait);
    }

    m_marker = PictureNode(TextureList::Target);
    m_gui->addChild(m_marker);

    DrawableNode* box = PictureNode(TextureList::DescriptionBox);
    const sf::FloatRect boxSize = box->getBoundingBox();
    // The box is centred horizontally with its bottom on the window's bottom: a 640 by 100 box in
    // 800 by 600 sits at 80, 500.
    box->moveNode(static_cast<float>(static_cast<int>(static_cast<float>(m_windowWidth) - boxSize.width) / 2),
                  static_cast<float>(static_cast<int>(static_cast<float>(m_windowHeight) - boxSize.height)));
    m_gui->addChild(box);

    m_descriptionText = new TextNode("");
    m_descriptionText->SetColor(sf::Color::Black);
    box->addChild(m_descriptionText);
    m_descriptionText->moveNode(5.f, 5.f);
    m_descriptionText->SetFontSize(15);
    m_descriptionText->SetMaxLength(630);

    // Shows the initial selection before the first tick.
    ShowForCharacterClass();
}

bool SceneManagerChooseHero::IsUnlocked(int characterClass) const {
    // A class missing from the map counts as locked.
    auto it = m_unlocked.find(static_cast<CharacterClass::CharacterClassEnum>(characterClass));
    return it != m_unlocked.end() && it->second;
}

void SceneManagerChooseHero::ShowForCharacterClass() {
    Localization* texts = Localization::GetInstance();
    const std::string name =
        CharacterClass::GetCharacterClass(static_cast<CharacterClass::CharacterClassEnum>(m_selected))->GetName();
    // A locked class hides its name but still tells what it would be.
    m_nameText->SetText(texts->GetLocalization(IsUnlocked(m_selected) ? name : "character_class.locked"));
    // The description key is built from the class name even for a locked class.
    m_descriptionText->SetText(texts->GetLocalization(name + ".desc"));

    const sf::FloatRect portrait = m_portraits[m_selected]->getGlobalBoundingBox();
    // The middle is truncated to a whole pixel: a portrait at left 50, width 64 gives 82, so a
    // 16-pixel marker starts at 74. The marker's bottom touches the portrait's top.
    const float middle = static_cast<float>(static_cast<int>(portrait.left + portrait.width * 0.5f));
    const sf::FloatRect marker = m_marker->getBoundingBox();
    m_marker->setPosition(middle - marker.width * 0.5f, portrait.top - marker.height);
    const sf::FloatRect nameBox = m_nameText->getBoundingBox();
    // The name is centred on the same middle, 40 pixels below the portrait's top.
    m_nameText->setPosition(middle - nameBox.width * 0.5f, portrait.top + 40.f);
}

void SceneManagerChooseHero::ChooseNext() {
    m_selected = (m_selected + 1) % ClassCount;
    ShowForCharacterClass();
}

void SceneManagerChooseHero::ChoosePrev() {
    // Adding ClassCount keeps the remainder non-negative: with 4 classes, 0 steps back to (0 + 3)
    // % 4 = 3.
    m_selected = (m_selected + ClassCount - 1) % ClassCount;
    ShowForCharacterClass();
}

void SceneManagerChooseHero::Tick() {
    GameController* controller = GameController::getInstance();
    // Accept on a locked class falls through to the movement keys. At most one of right, left or
    // cancel acts per tick.
    if (controller->IsKeyPressed(Configuration::Accept, true) && IsUnlocked(m_selected)) {
        StartDungeon();
        return;
    }
    if (controller->IsKeyPressed(Configuration::MoveRight, true)) ChooseNext();
    else if (controller->IsKeyPressed(Configuration::MoveLeft, true)) ChoosePrev();
    else if (controller->IsKeyPressed(Configuration::Cancel, true)) m_finished = true;
}

void SceneManagerChooseHero::StartDungeon() {
    GameController* controller = GameController::getInstance();
    Party* party = controller->getParty();
    PersistentProgress* progress = controller->GetPersistentProgress();

    PartyMember* hero =
        CharacterClass::GetCharacterClass(static_cast<CharacterClass::CharacterClassEnum>(m_selected))->GetNewPartyMember();
    // The chosen hero joins as team 0 before any other member.
    hero->SetTeamId(0);
    party->AddPartyMember(hero);
    m_finished = true;

    party->AddMoney(progress->GetStartMoney());
    // The start member count includes the chosen hero: a count of 3 adds 2 random members.
    for (int i = 1; i < progress->GetStartMember(); ++i) party->AddRandomMember();

    for (int i = 0; i < kStartingPieces; ++i) {
        std::shared_ptr<Item> item =
            party->AddItem(ItemFactory::GetInstance()->GetRandomEquipment(Equipment::Position0, ItemFactory::Common));
        Party::MemberList* active = party->GetActivePartyMembers();
        auto piece = std::dynamic_pointer_cast<Equipment>(item);
        // Each random piece is added to the party first. It equips the i-th active hero only if it
        // is equipment and that hero exists; otherwise it stays with the party.
        if (!piece || i >= static_cast<int>(active->size())) continue;
        const std::shared_ptr<PartyMember>& wearer = (*active)[i];
        wearer->SetEquipment(Equipment::Position0, piece);
        // Full health under the new piece's hit points.
        wearer->Heal(wearer->GetAttribute(BattleEnums::MaxHp));
    }

    // The village is seeded with the current time, so each run builds a different layout.
    auto village = std::make_shared<SceneManagerVillage>(SceneManagerVillage::kWidth, SceneManagerVillage::kHeight,
                                                         static_cast<unsigned int>(std::time(nullptr)),
                                                         new MapFillVillage());
    // The controller places the village relative to this scene, which is already marked finished.
    controller->LoadSceneManagerBefore(village, this);
}
