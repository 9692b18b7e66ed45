// The game controller: the single-press and held key tests, and the scene
// stack (advancing, drawing, removing, quit-to and the game-over sequence).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "game/KeySource.h"
#include "tests/ControllerReset.h"
#include "tests/FakeKeySource.h"
#include "tests/TestSupport.h"

namespace {

// Every event in order: ticks, draws, hook messages and, through FakeScene's destructor,
// deletions; SetUp clears it before each test.
std::vector<std::string> g_log;

// A scene that records what the controller does to it.
class FakeScene : public SceneManager {
public:
    // transparent defaults to false, and the controller draws nothing below an opaque scene.
    FakeScene(std::string name, SceneManagerType type, bool transparent = false)
        : m_name(std::move(name)), m_type(type), m_transparent(transparent) {}
    // Logging on destruction lets tests see exactly when the controller deletes a scene relative
    // to ticks and draws.
    ~FakeScene() override { g_log.push_back("~" + m_name); }
    // The tick is logged before m_onTick runs, so a hook acting on the controller mid-tick appears
    // after "tick <name>".
    void Tick() override {
        g_log.push_back("tick " + m_name);
        if (m_onTick) m_onTick();
    }
    void Draw() override { g_log.push_back("draw " + m_name); }
    bool IsFinished() override { return m_finished; }
    bool IsTransparent() override { return m_transparent; }
    SceneManagerType GetType() override { return m_type; }

    std::string m_name;
    SceneManagerType m_type;
    bool m_transparent;
    bool m_finished = false;
    // Optional hook run on each tick; the tests use it to call controller methods from inside a
    // scene's own tick.
    std::function<void()> m_onTick;
};

// Wires the GameController singleton to a fake key source, a fixed tick time and a game-over
// factory making a FakeScene named "gameover"; TearDown undoes all of this so the singleton
// carries no scenes, source or focus state into the next test.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(1.f / 60.f);
        m_controller->SetGameOverSceneFactory([] { return new FakeScene("gameover", SceneManager::Other); });
        g_log.clear();
    }
    void TearDown() override {
        test::CloseAllScenes(m_controller);
        // The controller must not keep pointing at m_keys, which dies with the fixture.
        m_controller->SetKeySource(nullptr);
        m_controller->SetWindowFocus(true);
    }
    // The scene goes to the controller on the heap and is deleted when removed, as the "~" log
    // lines show; the returned pointer is valid only until then.
    FakeScene* Push(const std::string& name, SceneManager::SceneManagerType type, bool transparent = false) {
        auto* scene = new FakeScene(name, type, transparent);
        m_controller->LoadSceneManager(scene);
        return scene;
    }
    // Names from bottom to top; the cast holds only because every scene pushed in these tests is a
    // FakeScene.
    std::vector<std::string> Stack() const {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            names.push_back(static_cast<FakeScene*>(m_controller->GetSceneAt(i))->m_name);
        return names;
    }
    // true asks for a single press; false (used below) asks whether the key is held.
    bool Press(Configuration::Keys key) { return m_controller->IsKeyPressed(key, true); }

    test::ScratchDir m_dir;
    GameController* m_controller = nullptr;
    FakeKeySource m_keys;
};

// A press is reported once per key-down: the second query in the same tick is false, held frames
// report false as a press but true as held, and only a release followed by a new press reports
// again.
TEST_F(ControllerTest, SinglePressIsReportedOncePerKeyDown) {
    m_keys.Press(sf::Keyboard::Return);
    m_controller->Tick();
    EXPECT_TRUE(Press(Configuration::Accept));
    EXPECT_FALSE(Press(Configuration::Accept));  // used up in this tick
    for (int i = 0; i < 5; ++i) {
        m_controller->Tick();
        EXPECT_FALSE(Press(Configuration::Accept)) << "held, frame " << i;
        EXPECT_TRUE(m_controller->IsKeyPressed(Configuration::Accept, false));
    }
    m_keys.Release(sf::Keyboard::Return);
    m_controller->Tick();
    EXPECT_FALSE(Press(Configuration::Accept));
    m_keys.Press(sf::Keyboard::Return);
    m_controller->Tick();
    EXPECT_TRUE(Press(Configuration::Accept));
}

// Setting a new key source clears the held record, so a key already down on the new source counts
// as a fresh press after the next tick.
TEST_F(ControllerTest, ANewKeySourceStartsWithNoKeyHeld) {
    // The old source leaves Return counted as held; the new one presses it
    // before any frame has passed.
    m_keys.Press(sf::Keyboard::Return);
    m_controller->Tick();
    ASSERT_TRUE(Press(Configuration::Accept));
    FakeKeySource next;
    next.Press(sf::Keyboard::Return);
    m_controller->SetKeySource(&next);
    m_controller->Tick();
    EXPECT_TRUE(Press(Configuration::Accept)) << "the first press of the new source was swallowed";
    m_controller->SetKeySource(&m_keys);
}

// The bound key (Space) and the default (Return) both trigger Accept; pressing one while the other
// is held reports nothing new, because the action is already counted as held.
TEST_F(ControllerTest, BoundAndDefaultKeysBothWork) {
    test::WriteFile("data/config.txt", "accept = 57\n");  // Space
    Configuration::GetInstance()->Reload();
    m_keys.Press(sf::Keyboard::Space);
    // The press is reported with no Tick since the reload.
    EXPECT_TRUE(Press(Configuration::Accept));
    // The default key pressed while the bound one is held still reports.
    m_keys.Press(sf::Keyboard::Return);
    m_controller->Tick();
    EXPECT_FALSE(Press(Configuration::Accept));
    m_keys.Release(sf::Keyboard::Space);
    m_keys.Release(sf::Keyboard::Return);
    m_controller->Tick();
    m_keys.Press(sf::Keyboard::Return);
    EXPECT_TRUE(Press(Configuration::Accept));
    m_keys.Press(sf::Keyboard::Space);
    m_controller->Tick();
    EXPECT_FALSE(Press(Configuration::Accept));
}

// Without focus no key is reported, neither as press nor held; a key that went down while
// unfocused counts as a press once focus returns, but one reported before focus was lost and still
// held does not.
TEST_F(ControllerTest, NoKeysWithoutFocus) {
    m_keys.Press(sf::Keyboard::Up);
    m_controller->SetWindowFocus(false);
    EXPECT_FALSE(Press(Configuration::MoveUp));
    EXPECT_FALSE(m_controller->IsKeyPressed(Configuration::MoveUp, false));
    // A key that went down while unfocused is reported when focus returns.
    m_controller->SetWindowFocus(true);
    EXPECT_TRUE(Press(Configuration::MoveUp));
    // One reported before focus was lost and still held is not reported again.
    m_controller->SetWindowFocus(false);
    m_controller->Tick();
    m_controller->SetWindowFocus(true);
    m_controller->Tick();
    EXPECT_FALSE(Press(Configuration::MoveUp));
}

TEST_F(ControllerTest, ActionOutOfRangeIsARangeError) {
    EXPECT_THROW(m_controller->IsKeyPressed(static_cast<Configuration::Keys>(8), true), std::out_of_range);
}

// KeyboardKeySource treats code 500 and Unknown as never down, so a bad binding cannot hold
// Accept, while its default Return still works.
TEST_F(ControllerTest, UnknownBoundCodeIsNeverDown) {
    test::WriteFile("data/config.txt", "accept = 500\n");
    Configuration::GetInstance()->Reload();
    KeyboardKeySource keyboard;
    EXPECT_FALSE(keyboard.IsKeyDown(static_cast<sf::Keyboard::Key>(500)));
    EXPECT_FALSE(keyboard.IsKeyDown(sf::Keyboard::Unknown));
    m_keys.Press(sf::Keyboard::Return);
    EXPECT_TRUE(Press(Configuration::Accept));
}

// Only the top scene ticks, and village is opaque, so menu below it is neither ticked nor drawn.
TEST_F(ControllerTest, OnlyTheTopSceneAdvances) {
    Push("menu", SceneManager::MainMenu);
    Push("village", SceneManager::Village);
    m_controller->Tick();
    EXPECT_EQ(g_log, (std::vector<std::string>{"tick village", "draw village"}));
}

// Drawing goes down from the top through transparent scenes to the first opaque one, or to the
// bottom, and then draws upward; a two-scene all-transparent stack therefore draws both.
TEST_F(ControllerTest, TransparentScenesDrawTheSceneBelow) {
    struct Case {
        std::vector<std::pair<std::string, bool>> stack;  // name, transparent
        std::vector<std::string> drawn;
    } cases[] = {
        {{{"village", false}, {"gamemenu", true}}, {"draw village", "draw gamemenu"}},
        {{{"village", false}, {"battle", false}, {"status", true}}, {"draw battle", "draw status"}},
        {{{"message", true}, {"status", true}}, {"draw message", "draw status"}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty stack, so scenes of the previous case do not join the
        // drawing.
        test::CloseAllScenes(m_controller);
        for (const auto& [name, transparent] : c.stack) Push(name, SceneManager::Other, transparent);
        g_log.clear();
        m_controller->Tick();
        std::vector<std::string> drawn;
        for (const auto& line : g_log)
            if (line.rfind("draw", 0) == 0) drawn.push_back(line);
        EXPECT_EQ(drawn, c.drawn);
    }
}

// A finished top scene still ticks and draws in that tick and is deleted only afterwards, so
// "~message" comes last.
TEST_F(ControllerTest, FinishedTopIsRemovedAfterDrawing) {
    Push("village", SceneManager::Village);
    FakeScene* message = Push("message", SceneManager::Other, true);
    message->m_finished = true;
    g_log.clear();
    m_controller->Tick();
    EXPECT_EQ(g_log, (std::vector<std::string>{"tick message", "draw village", "draw message", "~message"}));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"village"}));
}

// The only scene on the stack stays even when finished.
TEST_F(ControllerTest, TheLastSceneIsNeverRemoved) {
    Push("menu", SceneManager::MainMenu)->m_finished = true;
    m_controller->Tick();
    EXPECT_EQ(m_controller->GetSceneCount(), 1u);
}

// With nullptr the new scene goes just below the top, so repeated inserts pile up in call order
// under battle; with a scene on the stack it goes below that scene, and with a scene not on the
// stack it goes on top.
TEST_F(ControllerTest, InsertBelow) {
    FakeScene* menu = Push("menu", SceneManager::MainMenu);
    Push("battle", SceneManager::Battle);
    m_controller->LoadSceneManagerBefore(new FakeScene("levelup1", SceneManager::Other), nullptr);
    m_controller->LoadSceneManagerBefore(new FakeScene("levelup2", SceneManager::Other), nullptr);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"menu", "levelup1", "levelup2", "battle"}));
    m_controller->LoadSceneManagerBefore(new FakeScene("village", SceneManager::Village), menu);
    EXPECT_EQ(Stack().front(), "village");
    // stranger stays owned by the test and is never on the stack; it only serves as an anchor the
    // controller cannot find.
    FakeScene stranger("stranger", SceneManager::Other);
    m_controller->LoadSceneManagerBefore(new FakeScene("top", SceneManager::Other), &stranger);
    EXPECT_EQ(Stack().back(), "top");
}

// QuitTo only records the target: mid-tick all 4 scenes remain, and at the end of the tick
// everything above the Village scene closes; with no scene of that kind it closes down to one
// scene.
TEST_F(ControllerTest, QuitToClosesDownToTheKindAtTheEndOfTheTick) {
    Push("menu", SceneManager::MainMenu);
    Push("village", SceneManager::Village);
    Push("level", SceneManager::Other);
    FakeScene* gameMenu = Push("gamemenu", SceneManager::Menu, true);
    gameMenu->m_onTick = [this] {
        m_controller->QuitTo(SceneManager::Village);
        EXPECT_EQ(m_controller->GetSceneCount(), 4u);  // nothing closed yet
    };
    m_controller->Tick();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"menu", "village"}));
    // Without a scene of that kind, down to one scene.
    m_controller->QuitTo(SceneManager::Battle);
    m_controller->Tick();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"menu"}));
}

// GameOverCheck during the battle's tick closes down to the main menu and pushes the factory's
// scene at the end of the tick; the flag is consumed, so the next tick changes nothing.
TEST_F(ControllerTest, GameOverClosesToTheMainMenuAndPushesTheGameOverScene) {
    Push("menu", SceneManager::MainMenu);
    Push("village", SceneManager::Village);
    Push("level", SceneManager::Other);
    FakeScene* battle = Push("battle", SceneManager::Battle);
    battle->m_onTick = [this, battle] {
        m_controller->GameOverCheck();
        battle->m_finished = true;
    };
    m_controller->Tick();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"menu", "gameover"}));
    // The flag was consumed: nothing more happens.
    m_controller->Tick();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"menu", "gameover"}));
}

// Closing the active scene from inside its own tick postpones its deletion until the tick returns,
// so "still alive" is logged before "~level2", and level1 is drawn afterwards.
TEST_F(ControllerTest, SceneRemovingItselfDuringItsTickIsNotDestroyedThen) {
    Push("menu", SceneManager::MainMenu);
    Push("level1", SceneManager::Other);
    FakeScene* level2 = Push("level2", SceneManager::Other);
    level2->m_onTick = [this] {
        m_controller->CloseActiveSceneManger();  // what stairs up do
        g_log.push_back("still alive");
    };
    m_controller->Tick();
    EXPECT_EQ(g_log, (std::vector<std::string>{"tick level2", "still alive", "~level2", "draw level1"}));
}

// When a scene replaces the whole stack mid-tick, the old menu is deleted only after its tick
// returns, and the new stack is drawn in the same tick starting at loadedvillage, since
// loadedgamemenu is transparent.
TEST_F(ControllerTest, SceneReplacingTheWholeStackDuringItsTick) {
    FakeScene* menu = Push("menu", SceneManager::MainMenu);
    menu->m_onTick = [this] {
        // What loading a save does: every scene leaves, new ones come.
        test::CloseAllScenes(m_controller);
        Push("loadedmenu", SceneManager::MainMenu);
        Push("loadedvillage", SceneManager::Village);
        Push("loadedgamemenu", SceneManager::Menu, true);
        g_log.push_back("load done");
    };
    m_controller->Tick();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"loadedmenu", "loadedvillage", "loadedgamemenu"}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"tick menu", "load done", "~menu", "draw loadedvillage",
                                               "draw loadedgamemenu"}));
}

// A scene pushed during a tick is drawn in that tick but ticks only in the next; the hook clears
// itself so it pushes once, and choice is opaque, so menu is not drawn.
TEST_F(ControllerTest, ScenePushedDuringTheTickAdvancesNextTick) {
    FakeScene* menu = Push("menu", SceneManager::MainMenu);
    menu->m_onTick = [this, menu] {
        menu->m_onTick = nullptr;
        Push("choice", SceneManager::Other);
    };
    m_controller->Tick();
    EXPECT_EQ(g_log, (std::vector<std::string>{"tick menu", "draw choice"}));
}

}  // namespace
