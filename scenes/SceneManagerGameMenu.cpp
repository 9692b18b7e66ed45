/*
 * Builds the game menu over the centred menu picture: a money box at its upper left and four
 * entries that open the equipment, status and options screens or save. Saving pushes a message box
 * over this menu. Only when the save is in place does accepting that box quit to the main menu
 * through this scene's Quit. Cancel marks the scene finished, and the other screens are pushed on
 * top of it.
 */
#include "scenes/SceneManagerGameMenu.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/FileOutcome.h"
#include "game/GameController.h"
#include "core/SaveArchive.h"
#include "core/Localization.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerEquipment.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerStatus.h"

namespace MenuFunctions {

void OpenStatus() { GameController::getInstance()->LoadSceneManager(new SceneManagerStatus(nullptr, nullptr)); }

void Save(SceneManagerGameMenu* scene) {
    GameController* controller = GameController::getInstance();
    // While this menu is the top scene, so a loaded game resumes in it.
    const SaveArchive::FileOutcome outcome = controller->SaveToFile();
    // The message can be closed no sooner than half a second after it appears.
    auto* message =
        new SceneManagerMessage(controller->FileMessage(GameController::FileTask::SaveJourney, outcome), 0.5f);
    // A full disk or a locked folder must not end the journey: the old file
    // is left as it was, the player is told, and play goes on here. A save
    // that is in place ends the journey as a confirmed one does.
    if (outcome.IsInPlace())
        message->OnAccept(std::bind(static_cast<void (*)(SceneManagerGameMenu*)>(&MenuFunctions::Quit), scene));
    controller->LoadSceneManager(message);
}

void Quit(SceneManagerGameMenu* scene) { scene->Quit(); }

}  // namespace MenuFunctions

SceneManagerGameMenu::SceneManagerGameMenu() {
    m_background = AddCenteredPicture(TextureList::Menu);
    // This is the picture's top edge in window space; the money box sits 5 pixels below it and 20
    // from the left.
    const float top = m_background->getTransform().transformPoint(0.f, 0.f).y;

    std::vector<std::string> money{std::to_string(GameController::getInstance()->getParty()->GetMoney())};
    m_moneyText = new TextNode(Localization::GetInstance()->GetLocalizationWithStrings("menu.money", &money));
    m_moneyText->SetFontSize(25);
    m_moneyText->SetColor(sf::Color::Black);
    const sf::FloatRect textBox = m_moneyText->getBoundingBox();

    // The box is the text's size plus 6 wide and 10 high; with the text moved 2 in, a 100 by 20
    // text gets a 106 by 30 box.
    auto* box = new sf::RectangleShape(sf::Vector2f(textBox.width + 6.f, textBox.height + 10.f));
    box->setFillColor(sf::Color::White);
    box->setOutlineColor(sf::Color::Black);
    box->setOutlineThickness(2.f);
    m_moneyBox = new DrawableNode(box);
    m_moneyBox->moveNode(20.f, top + 5.f);
    m_moneyText->moveNode(2.f, 0.f);
    m_gui->addChild(m_moneyBox);
    m_moneyBox->addChild(m_moneyText);

    // The menu is 16 pixels narrower than the picture; up to five rows show, so all four entries
    // fit.
    m_menu = new MenuNode(static_cast<int>(m_background->getBoundingBox().width - 16.f));
    m_menu->SetMaxShownOptions(5);
    Localization* texts = Localization::GetInstance();
    m_menu->AddOption(texts->GetLocalization("menu.equipment"), std::bind(&MenuFunctions::OpenEquipment));
    m_menu->AddOption(texts->GetLocalization("menu.status"), std::bind(&MenuFunctions::OpenStatus));
    m_menu->AddOption(texts->GetLocalization("menu.option"), std::bind(&MenuFunctions::Options));
    m_menu->AddOption(texts->GetLocalization("menu.save"),
                      std::bind(&MenuFunctions::Save, this));
    m_background->addChild(m_menu);

    SetPictureMenuLook(m_menu, 50, 29);
    m_finished = false;
}

void SceneManagerGameMenu::Tick() {
    m_menu->CheckKeyboardInput();
    if (GameController::getInstance()->IsKeyPressed(Configuration::Cancel, true)) m_finished = true;
}

void SceneManagerGameMenu::Quit() { GameController::getInstance()->QuitTo(SceneManager::MainMenu); }

void SceneManagerGameMenu::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<SceneManager>(this));
}

void SceneManagerGameMenu::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<SceneManager>(this));
}
