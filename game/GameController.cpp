#include "game/GameController.h"

#include <SFML/Window/Event.hpp>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "core/MathHelper.h"
#include "game/KeySource.h"
#include "party/PartyMember.h"
#include "core/MusicController.h"
#include "core/Localization.h"
#include "core/ArchiveFile.h"
#include "core/FileOutcome.h"
#include "game/SaveGame.h"
#include "map/DungeonConfiguration.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerGameOver.h"

namespace ControllerFunctions {
void QuitToVillage() { GameController::getInstance()->QuitTo(SceneManager::Village); }
}  // namespace ControllerFunctions

GameController* GameController::getInstance() {
    if (!m_instance) m_instance = new GameController();
    return m_instance;
}

GameController::GameController() : m_keyboard(std::make_unique<KeyboardKeySource>()) {
    m_keySource = m_keyboard.get();
    m_gameOverFactory = [] { return new SceneManagerGameOver(); };
    Start();
}

void GameController::Start() {
    static_cast<GameControllerState&>(*this) = GameControllerState();
    SeedFromClock();
    // MathHelper sits below the controller, so it is handed the engine of its
    // normal draws.
    MathHelper::GetInstance()->UseEngine(GetRandomGenerator());
    // Asking for the progress file's path is the first use of the configuration.
    LoadProgress();
    // Writes killed half way in an earlier run leave their temporary files.
    SaveArchive::RemoveStaleTemporary(Configuration::GetInstance()->GetProgressFilePath());
    SaveArchive::RemoveStaleTemporary(Configuration::GetInstance()->GetSaveFilePath());
    Configuration* configuration = Configuration::GetInstance();
    m_keyHeld.assign(static_cast<std::size_t>(configuration->GetNumberKeys()), false);
    m_defaultKeyHeld.assign(static_cast<std::size_t>(configuration->GetNumberKeys()), false);
}

GameController::~GameController() {
    // Levels refer to the configuration: they go first.
    m_leftLevels.clear();
    m_sceneManagers.clear();
}

const SaveArchive::FileOutcome& GameController::GetLoadOutcome() const {
    // Before any load the file counts as one that did not load.
    static const SaveArchive::FileOutcome noLoadYet = SaveArchive::FileOutcome::Damaged("");
    return m_loadOutcome ? *m_loadOutcome : noLoadYet;
}

const char* GameController::GetLoadFailureKey() const { return GetLoadOutcome().Key(); }

const SaveArchive::FileOutcome& GameController::GetProgressOutcome() const {
    static const SaveArchive::FileOutcome noWriteYet;
    return m_progressOutcome ? *m_progressOutcome : noWriteYet;
}

const SaveArchive::FileOutcome& GameController::GetProgressReadOutcome() const {
    static const SaveArchive::FileOutcome noReadYet;
    return m_progressReadOutcome ? *m_progressReadOutcome : noReadYet;
}

void GameController::SeedFromClock() {
    std::uint32_t seed = static_cast<std::uint32_t>(std::time(nullptr)) % 2147483647u;
    if (seed == 0) seed = 1;
    m_randomGenerator.seed(seed);
}

void GameController::SetKeySource(IKeySource* source) {
    m_keySource = source ? source : m_keyboard.get();
    // What the old source held says nothing about the new one: a key it
    // still counts as held would swallow the new source's first press.
    m_keyHeld.assign(m_keyHeld.size(), false);
    m_defaultKeyHeld.assign(m_defaultKeyHeld.size(), false);
}

bool GameController::IsKeyDown(sf::Keyboard::Key key) const { return m_keySource->IsKeyDown(key); }

void GameController::Tick() {
    // Scenes before the dungeon they refer to.
    m_replacedScenes.clear();
    m_replacedConfiguration.reset();
    m_tickTime = m_clock.restart();
    if (m_fixedTickTime >= 0.f) m_tickTime = sf::seconds(m_fixedTickTime);

    Configuration* configuration = Configuration::GetInstance();
    for (std::size_t i = 0; i < m_keyHeld.size(); ++i)
        if (m_keyHeld[i] && !IsKeyDown(configuration->GetKey(static_cast<Configuration::Keys>(i)))) m_keyHeld[i] = false;
    for (std::size_t i = 0; i < m_defaultKeyHeld.size(); ++i)
        if (m_defaultKeyHeld[i] && !IsKeyDown(configuration->GetDefaultKey(static_cast<Configuration::Keys>(i))))
            m_defaultKeyHeld[i] = false;

    // A scene may remove itself or replace the whole stack during its tick:
    // hold it here until the call returns, and re-check the bounds after.
    for (std::size_t i = m_sceneManagers.size(); i-- > 0;) {
        std::shared_ptr<SceneManager> scene = m_sceneManagers[i];
        scene->NextTick();
        if (i >= m_sceneManagers.size()) break;
        if (m_sceneManagers[i]->PausesSceneManagerBelow()) break;
    }

    if (m_renderTarget && m_drawing) m_renderTarget->clear(sf::Color(0, 0, 0, 255));
    if (m_drawing && !m_sceneManagers.empty()) {
        std::size_t lowest = m_sceneManagers.size() - 1;
        while (lowest > 0 && m_sceneManagers[lowest]->IsTransparent()) --lowest;
        // Messages queued together (the level-ups of one battle) wait under
        // each other: only the topmost of them is drawn, the rest show one by
        // one as the ones above close.
        std::size_t shownQueued = m_sceneManagers.size();
        for (std::size_t i = m_sceneManagers.size(); i-- > lowest;)
            if (m_sceneManagers[i]->IsDrawnOnlyWhileTopmostOfItsKind()) {
                shownQueued = i;
                break;
            }
        for (std::size_t i = lowest; i < m_sceneManagers.size(); ++i) {
            std::shared_ptr<SceneManager> scene = m_sceneManagers[i];
            if (i < shownQueued && scene->IsDrawnOnlyWhileTopmostOfItsKind()) continue;
            scene->Draw();
        }
    }

    // The last scene is never removed: the stack must not become empty.
    if (m_sceneManagers.size() > 1 && m_sceneManagers.back()->IsFinished()) {
        RemoveTopScene();
        if (m_gameOver) GameOver();
    }

    if (m_quit) {
        ToQuitScreen();
        m_quit = false;
    }

    if (m_progressNotice) {
        m_progressNotice = false;
        LoadSceneManager(
            std::make_shared<SceneManagerMessage>(FileMessage(FileTask::SaveProgress, GetProgressOutcome()), 0.5f));
    }
}

void GameController::RemoveTopScene() {
    // Destroy the scene after it has left the stack, so that its destructor
    // sees a consistent stack.
    std::shared_ptr<SceneManager> top = m_sceneManagers.back();
    m_sceneManagers.pop_back();
    top.reset();
}

void GameController::LoadSceneManager(SceneManager* scene) {
    std::shared_ptr<SceneManager> holder(scene);
    LoadSceneManager(std::move(holder));
}

void GameController::LoadSceneManager(std::shared_ptr<SceneManager> scene) {
    if (scene) m_sceneManagers.push_back(std::move(scene));
}

void GameController::LoadSceneManagerBefore(SceneManager* scene, SceneManager* before) {
    std::shared_ptr<SceneManager> holder(scene);
    LoadSceneManagerBefore(std::move(holder), before);
}

void GameController::LoadSceneManagerBefore(std::shared_ptr<SceneManager> scene, SceneManager* before) {
    if (!scene) return;
    if (m_sceneManagers.empty()) {
        m_sceneManagers.push_back(std::move(scene));
        return;
    }
    if (!before) {
        m_sceneManagers.insert(m_sceneManagers.end() - 1, std::move(scene));
        return;
    }
    for (std::size_t i = 0; i < m_sceneManagers.size(); ++i) {
        if (m_sceneManagers[i].get() == before) {
            m_sceneManagers.insert(m_sceneManagers.begin() + static_cast<std::ptrdiff_t>(i), std::move(scene));
            return;
        }
    }
    m_sceneManagers.push_back(std::move(scene));
}

SceneManager* GameController::GetActiveSceneManager() {
    return m_sceneManagers.empty() ? nullptr : m_sceneManagers.back().get();
}

void GameController::CloseActiveSceneManger() {
    if (!m_sceneManagers.empty()) RemoveTopScene();
}

void GameController::QuitTo(SceneManager::SceneManagerType type) {
    m_quit = true;
    m_quitTo = type;
}

void GameController::ToQuitScreen() {
    while (m_sceneManagers.size() >= 2 && m_sceneManagers.back()->GetType() != m_quitTo) RemoveTopScene();
}

void GameController::GameOverCheck() {
    // Every hero of the member list dead; an empty list counts as all dead.
    bool allDead = true;
    for (const auto& member : *m_party.GetAllPartyMembers()) {
        if (member && !member->IsDead()) {
            allDead = false;
            break;
        }
    }
    m_gameOver = allDead;
    // A loaded run loses its save only with a real game over.
    if (m_gameOver && m_loadedFromSave) RemoveSaveFile();
}

void GameController::GameOver() {
    if (!m_gameOver || m_sceneManagers.size() < 2) return;
    m_quitTo = SceneManager::MainMenu;
    ToQuitScreen();
    if (m_gameOverFactory) LoadSceneManager(m_gameOverFactory());
    m_gameOver = false;
}

void GameController::StartBattle(std::vector<Entity*>* enemies) {
    auto* battle = new SceneManagerBattle();
    if (enemies) {
        // The battle owns the enemies from here on.
        for (Entity* enemy : *enemies) battle->AddEnemy(enemy);
        enemies->clear();
    }
    LoadSceneManager(battle);
}

bool GameController::IsKeyPressed(Configuration::Keys key, bool singlePress) {
    const std::size_t index = static_cast<std::size_t>(key);
    if (index >= m_keyHeld.size()) throw std::out_of_range("IsKeyPressed: no such action");
    if (!m_windowFocused) return false;
    Configuration* configuration = Configuration::GetInstance();
    const bool boundDown = IsKeyDown(configuration->GetKey(key));
    const bool defaultDown = IsKeyDown(configuration->GetDefaultKey(key));
    if (!singlePress) return boundDown || defaultDown;
    bool pressed = false;
    if (!m_keyHeld[index] && boundDown)
        pressed = true;
    else if (m_defaultKeyHeld[index])
        pressed = false;
    else if (defaultDown)
        pressed = true;
    if (pressed) {
        m_keyHeld[index] = true;
        m_defaultKeyHeld[index] = true;
    }
    return pressed;
}

void GameController::SetWindowFocus(bool focused) {
    m_windowFocused = focused;
    MusicController::GetInstance()->PauseMusic(!focused);
}

void GameController::HandleWindowEvent(const sf::Event& event) {
    Configuration* configuration = Configuration::GetInstance();
    switch (event.type) {
        case sf::Event::GainedFocus:
            SetWindowFocus(true);
            configuration->KeepDownOnly(KeysDown());
            break;
        case sf::Event::LostFocus: SetWindowFocus(false); break;
        case sf::Event::KeyPressed: configuration->SetLastKeyPressed(event.key.code); break;
        case sf::Event::KeyReleased: configuration->SetKeyReleased(event.key.code); break;
        default: break;
    }
}

std::vector<sf::Keyboard::Key> GameController::KeysDown() const {
    std::vector<sf::Keyboard::Key> down;
    for (int code = 0; code < sf::Keyboard::KeyCount; ++code)
        if (IsKeyDown(static_cast<sf::Keyboard::Key>(code))) down.push_back(static_cast<sf::Keyboard::Key>(code));
    return down;
}

bool GameController::SaveProgress() {
    if (m_progressHolds > 0) {
        m_progressHeldChange = true;
        return true;
    }
    const std::string path = Configuration::GetInstance()->GetProgressFilePath();
    m_progressOutcome = std::make_shared<const SaveArchive::FileOutcome>(m_persistentProgress.WriteFile(path));
    const SaveArchive::FileOutcome& outcome = *m_progressOutcome;
    if (!outcome.IsInPlace()) {
        // What the player earned must not end the game nor be lost: it stays
        // in memory and goes to the file at the next chance.
        std::cout << "Could not save the progress to " << path << ": " << outcome.Detail() << std::endl;
        m_progressUnsaved = true;
        // Over a file that could not be read nothing is written: the player
        // was told so before the journey, and needs no box at each change.
        if (outcome.GetKind() != SaveArchive::FileOutcome::Kind::NotRead || !m_progressUnreadTold) {
            m_progressNotice = true;
            if (outcome.GetKind() == SaveArchive::FileOutcome::Kind::NotRead) m_progressUnreadTold = true;
        }
        return false;
    }
    // Not yet confirmed is no loss: the file holds it, and the next write
    // flushes the folder again.
    if (!outcome.IsDone())
        std::cout << "Saved the progress to " << path << ", not yet confirmed on disk: " << outcome.Detail()
                  << std::endl;
    m_progressUnsaved = false;
    m_progressToldAtQuit = false;
    return true;
}

GameController::ProgressChanges::ProgressChanges(GameController& controller) : m_controller(controller) {
    ++m_controller.m_progressHolds;
}

GameController::ProgressChanges::~ProgressChanges() {
    if (--m_controller.m_progressHolds > 0 || !m_controller.m_progressHeldChange) return;
    m_controller.m_progressHeldChange = false;
    m_controller.SaveProgress();
}

bool GameController::HoldQuitForUnsavedProgress() {
    SaveUnsavedProgress();
    if (!m_progressUnsaved || m_progressToldAtQuit) return false;
    m_progressToldAtQuit = true;
    LoadSceneManager(std::make_shared<SceneManagerMessage>(FileMessage(FileTask::Quit, GetProgressOutcome()), 0.5f));
    return true;
}

namespace {

// What the lasting progress gives a journey, in the player's words: for a
// new journey all of it, for a continued one what still matters to it (the
// classes of heroes who join, the shop, which rewards count as first).
std::string ProgressValues(const PersistentProgress& progress, bool newJourney) {
    Localization* texts = Localization::GetInstance();
    auto with = [texts](const char* key, std::vector<std::string> words) {
        return texts->GetLocalizationWithStrings(key, &words);
    };
    auto count = [&](int number, const char* one, const char* many) {
        return number == 1 ? texts->GetLocalization(one) : with(many, {std::to_string(number)});
    };
    std::vector<std::string> names;
    for (const CharacterClass::CharacterClassEnum characterClass : progress.GetUnlockedClasses())
        names.push_back(texts->GetLocalization(CharacterClass::GetCharacterClass(characterClass)->GetName()));
    std::string classes = names.empty() ? std::string() : names.back();
    if (names.size() > 1) {
        std::string first = names.front();
        for (std::size_t i = 1; i + 1 < names.size(); ++i) first += ", " + names[i];
        classes = with("progress.values.and", {first, names.back()});
    }
    const std::string items = count(progress.GetShopNrItems(), "progress.values.one_item", "progress.values.items");
    const std::string cleared = progress.GetNrDungeonsCleared() <= 0
                                    ? texts->GetLocalization("progress.values.none_cleared")
                                    : with("progress.values.cleared", {std::to_string(progress.GetNrDungeonsCleared())});
    if (!newJourney)
        return with("progress.values.continue", {classes, std::to_string(progress.GetShopLevel()), items, cleared});
    return with("progress.values.new",
                {std::to_string(progress.GetStartMoney()),
                 count(progress.GetStartMember(), "progress.values.one_hero", "progress.values.heroes"), classes,
                 std::to_string(progress.GetShopLevel()), items, cleared});
}

}  // namespace

std::string GameController::FileMessage(FileTask task, const SaveArchive::FileOutcome& outcome,
                                        const std::string& keptAs) const {
    Localization* texts = Localization::GetInstance();
    auto with = [texts](const char* key, std::vector<std::string> words) {
        return texts->GetLocalizationWithStrings(key, &words);
    };
    const bool notRead = outcome.GetKind() == SaveArchive::FileOutcome::Kind::NotRead;
    switch (task) {
        case FileTask::SaveJourney: {
            std::string text;
            if (outcome.IsDone())
                text = texts->GetLocalization("menu.save.finished");
            else if (outcome.IsInPlace())
                text = with("menu.save.unconfirmed", {outcome.Describe()});
            else {
                text = with("menu.save.failed", {outcome.Describe()});
                // What the write did, not a look at the disk now, which can
                // fail for the reason the write did (too many files open).
                if (outcome.KeptOldFile()) text += " " + texts->GetLocalization("menu.save.failed.kept");
            }
            // The journey's words alone would hide that the lasting progress
            // is still not on the disk.
            if (m_progressUnsaved) {
                const SaveArchive::FileOutcome& progress = GetProgressOutcome();
                text += " " + with(progress.GetKind() == SaveArchive::FileOutcome::Kind::NotRead
                                       ? "progress.not_read.saved_journey"
                                       : "progress.save_failed",
                                   {progress.Describe()});
            }
            return text;
        }
        case FileTask::ContinueJourney:
            if (notRead) return with("menu.continue.not_read", {outcome.Describe()});
            // Gone between the menu's look and the read: nothing is offered.
            if (outcome.GetKind() == SaveArchive::FileOutcome::Kind::Unreadable)
                return texts->GetLocalization("menu.continue.gone");
            if (keptAs.empty())
                return with("menu.continue.failed.in_place", {texts->GetLocalization(outcome.Key()),
                                                              Configuration::GetInstance()->GetSaveFilePath() + ".bad"});
            return with("menu.continue.failed", {texts->GetLocalization(outcome.Key()), keptAs});
        case FileTask::SaveProgress:
            return with(notRead ? "progress.not_read.changed" : "progress.save_failed", {outcome.Describe()});
        case FileTask::Quit:
            return with(notRead ? "progress.quit_unread" : "progress.quit_unsaved", {outcome.Describe()});
        case FileTask::NewJourneyProgress:
        case FileTask::ContinuedJourneyProgress: {
            const bool newJourney = task == FileTask::NewJourneyProgress;
            return with(newJourney ? "progress.not_read.new" : "progress.not_read.continue",
                        {outcome.Describe(), ProgressValues(m_persistentProgress, newJourney)});
        }
    }
    return std::string();
}

void GameController::SaveUnsavedProgress() {
    if (!m_progressUnsaved) return;
    // Told once already: a retry that fails again stays quiet.
    const bool notice = m_progressNotice;
    SaveProgress();
    m_progressNotice = notice;
}

void GameController::LoadProgress() {
    m_progressReadOutcome = std::make_shared<const SaveArchive::FileOutcome>(
        m_persistentProgress.ReadFile(Configuration::GetInstance()->GetProgressFilePath()));
    // The progress now holds what the file holds: nothing is left to write.
    if (m_progressReadOutcome->IsDone()) {
        m_progressUnsaved = false;
        m_progressToldAtQuit = false;
    }
}

void GameController::ReadProgressIfUnread() {
    if (IsProgressUnread()) LoadProgress();
}

bool GameController::TellProgressNotRead(FileTask task) {
    if (!IsProgressUnread()) return false;
    m_progressUnreadTold = true;
    LoadSceneManager(std::make_shared<SceneManagerMessage>(FileMessage(task, GetProgressReadOutcome()), 0.5f));
    return true;
}

void GameController::setParty(Party party) { m_party = std::move(party); }

void GameController::InitValues() {
    m_lastDungeonBeated = 0;
    m_loadedFromSave = false;
}

void GameController::ResetToProgramStart() {
    // Scenes before the dungeon they refer to, the top first, as they leave.
    m_replacedScenes.clear();
    m_leftLevels.clear();
    while (!m_sceneManagers.empty()) RemoveTopScene();
    m_replacedConfiguration.reset();
    m_dungeonConfiguration.reset();
    Start();
}

bool GameController::LoadAvailable() {
    // Only a look, no opening: a FIFO there must not block the main menu, and
    // a file the system cannot open this time (too many files open, no
    // permission), or a look that fails, stays offered, for Continue to load
    // it or say why it cannot be read.
    return SaveArchive::MayBeThere(Configuration::GetInstance()->GetSaveFilePath());
}

SaveArchive::FileOutcome GameController::SaveToFile() {
    SaveUnsavedProgress();
    const std::string path = Configuration::GetInstance()->GetSaveFilePath();
    SaveArchive::FileOutcome outcome = SaveGame::WriteFile(path, m_party, m_sceneManagers);
    if (!outcome.IsInPlace())
        std::cout << "Could not save the game to " << path << ": " << outcome.Detail() << std::endl;
    else if (!outcome.IsDone())
        std::cout << "Saved the game to " << path << ", not yet confirmed on disk: " << outcome.Detail() << std::endl;
    return outcome;
}

bool GameController::LoadFromFile() {
    // Rebuilding heroes and levels draws from both generators: a load that
    // fails gives back what it drew, so the next journey is the one it would
    // have been without it.
    const std::uint32_t previousDraws = CRandom::GetState();
    const RandomEngine previousEngine = m_randomGenerator;
    SaveGame::Loaded loaded;
    m_loadOutcome = std::make_shared<const SaveArchive::FileOutcome>(
        SaveGame::ReadFile(Configuration::GetInstance()->GetSaveFilePath(), m_party, loaded));
    if (!GetLoadOutcome().IsDone()) {
        CRandom::Srand(previousDraws);
        m_randomGenerator = previousEngine;
        return false;
    }

    // The replaced scenes, the main menu running this load among them, and
    // the dungeon they refer to live until the next tick.
    m_replacedScenes = std::move(m_sceneManagers);
    for (auto& level : m_leftLevels) m_replacedScenes.push_back(std::move(level));
    m_leftLevels.clear();
    m_currentLevel = 0;
    if (loaded.configuration) {
        m_replacedConfiguration = std::move(m_dungeonConfiguration);
        m_dungeonConfiguration = std::move(loaded.configuration);
        for (const auto& scene : loaded.scenes)
            if (const std::optional<int> level = scene->GetDungeonLevel()) m_currentLevel = *level;
    }
    m_sceneManagers = std::move(loaded.scenes);
    m_lastDungeonBeated = 0;
    m_loadedFromSave = true;
    return true;
}

void GameController::RemoveSaveFile() { std::remove(Configuration::GetInstance()->GetSaveFilePath().c_str()); }

bool GameController::MoveSaveFileAside(std::string* keptAs) {
    return SaveArchive::MoveAside(Configuration::GetInstance()->GetSaveFilePath(), keptAs);
}

void GameController::SetDungeonConfiguration(DungeonConfiguration* configuration) {
    // The left levels refer to the old configuration, so they go before it.
    m_leftLevels.clear();
    m_dungeonConfiguration.reset(configuration);
    m_currentLevel = 0;
}

void GameController::GotoNextLevel() {
    ++m_currentLevel;
    if (!m_leftLevels.empty()) {
        std::shared_ptr<SceneManager> level = std::move(m_leftLevels.back());
        m_leftLevels.pop_back();
        LoadSceneManager(std::move(level));
        return;
    }
    if (!m_dungeonConfiguration) return;
    if (m_currentLevel > m_dungeonConfiguration->GetNrLevels()) {
        // Rewards may push messages of their own (a hero who joins and levels
        // up): the end message goes below them, so they are seen before its
        // closing quits to the village.
        const std::size_t before = m_sceneManagers.size();
        // The rewards and the cleared number reach the file in one write.
        ProgressChanges changes(*this);
        const std::string rewards = m_dungeonConfiguration->ClearedDungeon();
        auto message = std::make_shared<SceneManagerMessage>(
            Localization::GetInstance()->GetLocalization("dungeon.finished") + rewards, 0.5f);
        message->OnAccept(ControllerFunctions::QuitToVillage);
        if (before < m_sceneManagers.size())
            m_sceneManagers.insert(m_sceneManagers.begin() + static_cast<std::ptrdiff_t>(before), std::move(message));
        else
            LoadSceneManager(std::move(message));
        m_lastDungeonBeated = m_dungeonConfiguration->GetDungeonId();
        m_persistentProgress.ClearedDungeon(m_lastDungeonBeated);
        return;
    }
    LoadSceneManager(m_dungeonConfiguration->GetLevel(m_currentLevel));
}

void GameController::GotoPreviousLevel() {
    if (m_currentLevel <= 1) {
        QuitTo(SceneManager::Village);
        m_currentLevel = 0;
        return;
    }
    // The level is the topmost dungeon level; screens opened over it (none,
    // normally, since only one event acts per tick) stay on the stack.
    for (std::size_t i = m_sceneManagers.size(); i-- > 0;) {
        if (!m_sceneManagers[i]->GetDungeonLevel()) continue;
        --m_currentLevel;
        // Kept alive in the left levels, so not destroyed during its own tick.
        m_leftLevels.push_back(m_sceneManagers[i]);
        m_sceneManagers.erase(m_sceneManagers.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}
