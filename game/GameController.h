#pragma once
// The singleton at the centre of the game: the scene stack (last element is
// the top, the active scene), the party, the frame time, the key test and the
// shared random engine. Scenes on the stack are held by shared ownership and
// are never destroyed while their own NextTick runs; the stack is never left
// empty by the game's own operations.
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "core/RandomEngine.h"
#include "core/SaveArchiveFwd.h"
#include "game/PersistentProgress.h"
#include "party/Party.h"
#include "scenes/SceneManager.h"

namespace sf {
class Event;
}
class IKeySource;
class DungeonConfiguration;
class Entity;

// Everything of the controller that play changes. The program's start and
// the tests' reset both begin from a value-initialised one
// (GameController::Start), so a field added here is part of every start;
// the window and the test seams are the controller's own.
struct GameControllerState {
    int m_lastDungeonBeated = 0;
    bool m_quit = false;
    SceneManager::SceneManagerType m_quitTo = SceneManager::MainMenu;
    bool m_gameOver = false;
    bool m_loadedFromSave = false;
    // The outcomes are held apart, so that this header needs only their
    // name; none yet reads as no load and a write done.
    std::shared_ptr<const SaveArchive::FileOutcome> m_loadOutcome;
    bool m_progressUnsaved = false;
    // A progress write failed in this tick: the message goes up at its end.
    bool m_progressNotice = false;
    // The player was told at a quit that the progress is still unwritten.
    bool m_progressToldAtQuit = false;
    // The player was told that the progress file could not be read: the
    // journey goes on with the progress it was told of, read again only at
    // the next journey's start.
    bool m_progressUnreadTold = false;
    std::shared_ptr<const SaveArchive::FileOutcome> m_progressOutcome;
    // What the last read of the progress file came to; none yet reads as done.
    std::shared_ptr<const SaveArchive::FileOutcome> m_progressReadOutcome;
    // Living ProgressChanges, and whether a change came while they held.
    int m_progressHolds = 0;
    bool m_progressHeldChange = false;
    Party m_party;
    PersistentProgress m_persistentProgress;
    int m_currentLevel = 0;
    sf::Time m_tickTime;
    sf::Clock m_clock;
    bool m_windowFocused = true;
    std::vector<bool> m_keyHeld;
    std::vector<bool> m_defaultKeyHeld;
    std::vector<std::shared_ptr<SceneManager>> m_sceneManagers;
    std::vector<std::shared_ptr<SceneManager>> m_leftLevels;
    // Scenes a load replaced during a scene's tick: released at the next tick.
    std::vector<std::shared_ptr<SceneManager>> m_replacedScenes;
    std::unique_ptr<DungeonConfiguration> m_replacedConfiguration;
    RandomEngine m_randomGenerator;
    std::unique_ptr<DungeonConfiguration> m_dungeonConfiguration;
};

namespace ControllerFunctions {
// Closes scenes down to the village at the end of this tick.
void QuitToVillage();
}  // namespace ControllerFunctions

class GameController : private GameControllerState {
public:
    using RandomEngine = ::RandomEngine;

    static GameController* getInstance();
    virtual ~GameController();

    // One frame: timing, key bits, advancing the top scene, drawing, removing
    // a finished top scene, game over and quit-to requests.
    void Tick();

    void LoadSceneManager(SceneManager* scene);
    void LoadSceneManager(std::shared_ptr<SceneManager> scene);
    // Inserts directly below `before` (null: below the top); a scene that is
    // not on the stack makes this a push.
    void LoadSceneManagerBefore(SceneManager* scene, SceneManager* before);
    void LoadSceneManagerBefore(std::shared_ptr<SceneManager> scene, SceneManager* before);
    SceneManager* GetActiveSceneManager();
    void CloseActiveSceneManger();
    void QuitTo(SceneManager::SceneManagerType type);
    void ToQuitScreen();
    void GameOverCheck();
    void GameOver();
    void StartBattle(std::vector<Entity*>* enemies);

    // Single press: true once per key-down, used up by the first test.
    bool IsKeyPressed(Configuration::Keys key, bool singlePress);
    void SetWindowFocus(bool focused);
    // A window event of the main loop other than closing: the focus, and the
    // key presses and releases that the wait for a new key binding reads.
    void HandleWindowEvent(const sf::Event& event);
    // Every key down at this moment, as the key test sees it.
    std::vector<sf::Keyboard::Key> KeysDown() const;
    // Nothing of the game asks it: the key test reads the flag itself.
    bool IsWindowFocused() const { return m_windowFocused; }

    Party* getParty() { return &m_party; }
    // The lasting progress, for whoever reads or changes it (the hero
    // choice, the shop, a dungeon's rewards, the class of a hero who
    // joins): read again at each journey's start while the file could not
    // be read (ReadProgressIfUnread), so within a journey it is the progress
    // the player was told of.
    PersistentProgress* GetPersistentProgress() { return &m_persistentProgress; }
    // Writes the whole progress file (atomically). When it cannot, the
    // progress stays in memory unsaved, a message box tells the player at
    // the end of the tick, and it is written at the next chance: the next
    // change, journey save, new journey or quit. False when it could not.
    // While progress writes are held, it only notes that one is due.
    bool SaveProgress();
    // Writes the progress again if the last write failed, without a message.
    void SaveUnsavedProgress();
    bool IsProgressUnsaved() const { return m_progressUnsaved; }
    // What the last progress write came to.
    const SaveArchive::FileOutcome& GetProgressOutcome() const;
    // While one lives, the progress changes made are written once, together,
    // when the last one goes: a crash between the changes of one dungeon's
    // clear must not keep some of them.
    class ProgressChanges {
    public:
        explicit ProgressChanges(GameController& controller);
        ~ProgressChanges();
        ProgressChanges(const ProgressChanges&) = delete;
        ProgressChanges& operator=(const ProgressChanges&) = delete;

    private:
        GameController& m_controller;
    };
    // Quitting with progress that still cannot be written: the first time,
    // it is tried once more and, failing again, a message box tells the
    // player and the answer is true (the quit waits); the next quit goes.
    bool HoldQuitForUnsavedProgress();
    // Reads the progress file if there is one. A damaged file is moved aside
    // (SaveArchive::MoveAside) and the progress keeps the values it had; so
    // does a file the system could not read this time, which stays where it
    // is, is never written over (PersistentProgress::WriteFile) and is read
    // again before the progress is used. A read that gives the progress the
    // file's values leaves nothing of it unsaved.
    void LoadProgress();
    // Whether a progress file is there that could not be read, and what the
    // last read of it came to.
    bool IsProgressUnread() const { return m_persistentProgress.IsLeftUnread(); }
    const SaveArchive::FileOutcome& GetProgressReadOutcome() const;
    // Reads the progress file again if the last read could not read it: at
    // the start of a journey, before anything of it shows.
    void ReadProgressIfUnread();
    void setParty(Party party);
    void InitValues();
    RandomEngine* GetRandomGenerator() { return &m_randomGenerator; }
    float GetTickTimeSeconds() const { return m_tickTime.asSeconds(); }
    void SetRenderTarget(sf::RenderTarget* target) { m_renderTarget = target; }
    sf::RenderTarget* GetRenderTarget() const { return m_renderTarget; }
    int GetWindowWidth() const { return m_windowWidth; }
    int GetWindowHeight() const { return m_windowHeight; }
    int GetLastDungeonBeated() const { return m_lastDungeonBeated; }
    DungeonConfiguration* GetDungeonConfiguration() { return m_dungeonConfiguration.get(); }

    // Dungeon levels. Installing a configuration takes ownership, drops the
    // levels left upwards (before the old configuration they refer to) and
    // resets the level number to 0.
    void SetDungeonConfiguration(DungeonConfiguration* configuration);
    // One level down: the level left upwards comes back as it was, else a new
    // level is pushed; past the last level the dungeon ends with its rewards.
    void GotoNextLevel();
    // One level up (the level moves to the left levels), or from level 1 back
    // to the village at the end of this tick.
    void GotoPreviousLevel();
    int GetCurrentLevel() const { return m_currentLevel; }
    // Loading sets the level of the deepest loaded level.
    void SetCurrentLevel(int level) { m_currentLevel = level; }
    std::size_t GetLeftLevelCount() const { return m_leftLevels.size(); }

    // Writes the party and the saved scenes of the stack to the save file
    // through a temporary file; the old file stays unless the new one was
    // written whole. Unwritten progress is tried first.
    SaveArchive::FileOutcome SaveToFile();
    // Reads and checks the whole save file; only then replaces the party, the
    // scene stack and the level bookkeeping. False, with nothing changed (the
    // random generators included), after any fault.
    bool LoadFromFile();
    // What the last load came to, and the localization key of a few words
    // on why it failed.
    const SaveArchive::FileOutcome& GetLoadOutcome() const;
    const char* GetLoadFailureKey() const;
    // Whether Continue is offered: a look at the save file that opens
    // nothing (SaveArchive::MayBeThere); a look that fails offers it, and
    // the read then loads it or says why not.
    bool LoadAvailable();
    void RemoveSaveFile();
    // Moves a save file that cannot be loaded aside (SaveArchive::MoveAside),
    // so it is kept but no longer offered; `keptAs` gets the name used.
    bool MoveSaveFileAside(std::string* keptAs = nullptr);

    // What a file task came to, in the player's words: the one place where
    // the outcomes of reading and writing the game's files become messages.
    enum class FileTask {
        SaveJourney,      // the game menu's Save; unwritten progress is told too
        ContinueJourney,  // a refused Continue; `keptAs` is where the file went ("" when it stayed)
        SaveProgress,     // a progress write that failed
        Quit,             // quitting with progress still unwritten
        NewJourneyProgress,        // a new journey with the progress file unread
        ContinuedJourneyProgress,  // a continued journey with the progress file unread
    };
    std::string FileMessage(FileTask task, const SaveArchive::FileOutcome& outcome,
                            const std::string& keptAs = std::string()) const;
    // When the progress file still could not be read, a message box on top
    // tells the player so before the journey starts (`task`:
    // NewJourneyProgress or ContinuedJourneyProgress), with what the journey
    // starts with; true when it went up.
    bool TellProgressNotRead(FileTask task);
    bool IsLoadedFromSave() const { return m_loadedFromSave; }

    std::size_t GetSceneCount() const { return m_sceneManagers.size(); }
    SceneManager* GetSceneAt(std::size_t index) const { return m_sceneManagers.at(index).get(); }

    // Test seams: where keys are read (null: the keyboard), a fixed frame time
    // (negative: the clock), whether a frame draws (drawing changes nothing
    // of the game, so a test may draw only the frames it looks at), and what
    // the game-over sequence pushes.
    void SetKeySource(IKeySource* source);
    void SetFixedTickTime(float seconds) { m_fixedTickTime = seconds; }
    void SetDrawing(bool drawing) { m_drawing = drawing; }
    void SetGameOverSceneFactory(std::function<SceneManager*()> factory) { m_gameOverFactory = std::move(factory); }
    // For a test that plays journey after journey in one process as separate
    // starts of the program: the controller as a start leaves it before the
    // main menu goes up, whatever the last journey left pending (a lost
    // battle's game over, a quit, a progress notice, scenes a load replaced).
    // The scenes close top first, then the constructor's own start runs: no
    // scenes, an empty party, no dungeon, the key bits clear, the engine
    // seeded from the clock, the progress read again from its file and stale
    // temporary files removed; the seams above and the window keep their
    // settings.
    void ResetToProgramStart();

private:
    GameController();
    // The one start: a fresh state, the engine seeded from the clock, the
    // progress read, stale temporary files removed, no key held.
    void Start();
    void SeedFromClock();
    bool IsKeyDown(sf::Keyboard::Key key) const;
    void RemoveTopScene();

    static inline GameController* m_instance = nullptr;

    // The window the frames go to.
    sf::RenderTarget* m_renderTarget = nullptr;
    int m_windowWidth = 640;
    int m_windowHeight = 480;
    // The test seams.
    std::unique_ptr<IKeySource> m_keyboard;
    IKeySource* m_keySource = nullptr;
    float m_fixedTickTime = -1.f;
    bool m_drawing = true;
    std::function<SceneManager*()> m_gameOverFactory;
};
