#include "scenes/SceneManagerMainMenu.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/FileOutcome.h"
#include "core/SaveArchive.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerOptions.h"

namespace MenuFunctions {

void Load(SceneManagerMainMenu*) {
    GameController* controller = GameController::getInstance();
    // No look of its own first: the menu's look offered the file a moment
    // ago, and a look that fails now must neither swallow the press nor hide
    // why the read cannot be made. The read finds out what is there.
    // The lasting progress is read before the journey goes on with it.
    controller->ReadProgressIfUnread();
    if (controller->LoadFromFile()) {
        controller->TellProgressNotRead(GameController::FileTask::ContinuedJourneyProgress);
        return;
    }
    // A failed load changed nothing. A file whose bytes are refused is kept
    // for whoever can mend it, but moved aside so Continue is no longer
    // offered for it; one the system could not read this time stays where it
    // is, offered, as it may read whole at the next try; one gone since the
    // look is no longer offered either.
    std::string keptAs;
    if (controller->GetLoadOutcome().GetKind() != SaveArchive::FileOutcome::Kind::Damaged ||
        !controller->MoveSaveFileAside(&keptAs))
        keptAs.clear();
    controller->LoadSceneManager(std::make_shared<SceneManagerMessage>(
        controller->FileMessage(GameController::FileTask::ContinueJourney, controller->GetLoadOutcome(), keptAs),
        0.5f));
}

void StartDungeon(SceneManagerMainMenu* scene) { scene->ChooseHero(); }

void Options() { GameController::getInstance()->LoadSceneManager(new SceneManagerOptions()); }

void Quit(SceneManagerMainMenu* scene) { scene->Quit(); }

}  // namespace MenuFunctions

SceneManagerMainMenu::SceneManagerMainMenu() {
    auto* picture = new sf::Sprite(*TextureList::getTexture(TextureList::Menu));
    const sf::FloatRect size = picture->getLocalBounds();
    m_background = new DrawableNode(picture);
    m_background->setBoundingBox(size);
    m_background->moveNode(static_cast<float>(static_cast<int>(static_cast<float>(m_windowWidth) - size.width) / 2),
                           static_cast<float>(static_cast<int>(static_cast<float>(m_windowHeight) - size.height) / 2));
    m_gui->addChild(m_background);

    m_menu = new MenuNode(static_cast<int>(m_background->getBoundingBox().width - 16.f));
    Localization* texts = Localization::GetInstance();
    m_menu->AddOption(texts->GetLocalization("menu.continue"), std::bind(&MenuFunctions::Load, this),
                      GameController::getInstance()->LoadAvailable());
    m_menu->AddOption(texts->GetLocalization("menu.startDungeon"), std::bind(&MenuFunctions::StartDungeon, this));
    m_menu->AddOption(texts->GetLocalization("menu.option"), std::bind(&MenuFunctions::Options));
    m_menu->AddOption(texts->GetLocalization("menu.quit"), std::bind(&MenuFunctions::Quit, this));
    m_background->addChild(m_menu);

    m_menu->SetPadding(8, 8);
    m_menu->SetBackgroundColor(sf::Color::Transparent);
    m_menu->SetForegroundColor(sf::Color::Black);
    m_menu->SetOutlineColor(sf::Color::Transparent);
    m_menu->SetSelectedTexture(TextureList::getTexture(TextureList::MenuSelected));
    m_menu->SetFontSize(45);
    m_menu->SetSpacing(34);
}

void SceneManagerMainMenu::Tick() {
    // A look at the file costs a few microseconds: a frame can afford it.
    m_menu->SetAvailableForOption(0, GameController::getInstance()->LoadAvailable());
    m_menu->CheckKeyboardInput();
}

void SceneManagerMainMenu::ChooseHero() {
    GameController* controller = GameController::getInstance();
    // The hero choice shows what the lasting progress holds: read again
    // first if it could not be read, and told over the choice if it still
    // cannot.
    controller->ReadProgressIfUnread();
    controller->SaveUnsavedProgress();
    controller->InitValues();
    controller->setParty(Party());
    controller->LoadSceneManager(std::make_shared<SceneManagerChooseHero>());
    controller->TellProgressNotRead(GameController::FileTask::NewJourneyProgress);
}

void SceneManagerMainMenu::Quit() {
    // Progress that still cannot be written is told of once; the next Quit
    // goes without it.
    if (GameController::getInstance()->HoldQuitForUnsavedProgress()) return;
    if (auto* window = dynamic_cast<sf::RenderWindow*>(GameController::getInstance()->GetRenderTarget()))
        window->close();
}

void SceneManagerMainMenu::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<SceneManager>(this));
}

void SceneManagerMainMenu::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<SceneManager>(this));
}
