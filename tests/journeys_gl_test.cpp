// Journey after journey in one process, as a player plays them: a new
// journey from the main menu, a hero chosen on the equipment screen (which
// gives his pieces their records of him), then a game over back to the main
// menu. A party given up must go as a whole: in a sanitizer build,
// LeakSanitizer then finds nothing unreachable. And the tests' reset between
// such journeys against the start of the program itself.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "battle/Entity.h"
#include "core/Configuration.h"
#include "core/FileOutcome.h"
#include "game/GameController.h"
#include "game/PersistentProgress.h"
#include "map/DungeonConfiguration.h"
#include "map/MapFill.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerEquipment.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerGameOver.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/BattleFakes.h"
#include "tests/BattleScreen.h"
#include "tests/PlainScene.h"
#include "tests/TestSupport.h"

namespace {

class Journeys : public test::BattleScreen {
protected:
    void SetUp() override {
        BattleScreen::SetUp();
        if (IsSkipped()) return;
        CloseAll();
        m_progress = *m_controller->GetPersistentProgress();
        *m_controller->GetPersistentProgress() = PersistentProgress();
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
    }
    void TearDown() override {
        if (m_controller) *m_controller->GetPersistentProgress() = m_progress;
        BattleScreen::TearDown();
    }
    template <class Scene>
    bool OnTop() const {
        return dynamic_cast<Scene*>(m_controller->GetActiveSceneManager()) != nullptr;
    }
    // Presses `key` until a scene of that kind is on top, a few times at most.
    template <class Scene>
    bool PressUntil(K key) {
        for (int i = 0; i < 5 && !OnTop<Scene>(); ++i) {
            Press(key);
            Tick(2);
        }
        return OnTop<Scene>();
    }

    PersistentProgress m_progress;
};

TEST_F(Journeys, TwentyJourneysWithAHeroChosenOnTheEquipmentScreenLeaveNothingBehind) {
    std::weak_ptr<PartyMember> lastHero;
    std::weak_ptr<Equipment> lastPiece;
    for (int journey = 0; journey < 20; ++journey) {
        SCOPED_TRACE("journey " + std::to_string(journey + 1));
        auto* menu = dynamic_cast<SceneManagerMainMenu*>(m_controller->GetActiveSceneManager());
        ASSERT_NE(menu, nullptr);
        menu->ChooseHero();  // "new journey"
        Tick(2);
        ASSERT_TRUE(OnTop<SceneManagerChooseHero>());
        ASSERT_TRUE(PressUntil<SceneManagerVillage>(K::Accept)) << "no village";
        EXPECT_TRUE(lastHero.expired()) << "the last journey's hero is still there";
        EXPECT_TRUE(lastPiece.expired()) << "the last journey's piece is still there";
        ASSERT_TRUE(PressUntil<SceneManagerGameMenu>(K::Cancel)) << "no game menu";
        ASSERT_TRUE(PressUntil<SceneManagerEquipment>(K::Accept)) << "no equipment screen";
        auto* screen = dynamic_cast<SceneManagerEquipment*>(m_controller->GetActiveSceneManager());
        Press(K::Accept);  // the first hero: his pieces, the first tried on
        Tick(2);
        ASSERT_NE(screen->GetEquipmentMenu(), nullptr) << "no hero chosen";
        Press(K::Accept);  // kept
        Tick(2);
        ASSERT_TRUE(PressUntil<SceneManagerVillage>(K::Cancel)) << "not back on the map";
        const auto& heroes = *party()->GetAllPartyMembers();
        ASSERT_FALSE(heroes.empty());
        const auto piece = heroes.front()->GetEquipment(Equipment::Position0);
        ASSERT_NE(piece, nullptr);
        EXPECT_FALSE(piece->GetLevelByWearer().empty()) << "the screen made no record of the hero";
        lastHero = heroes.front();
        lastPiece = piece;
        for (const auto& hero : heroes) hero->SetHp(0);
        m_controller->GameOverCheck();
        m_controller->GameOver();
        Tick(2);
        ASSERT_TRUE(OnTop<SceneManagerGameOver>());
        ASSERT_TRUE(PressUntil<SceneManagerMainMenu>(K::Accept)) << "no main menu after the game over";
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer's report is above";
#endif
}

// The tests' reset of the controller against a real start of the program:
// a controller that has played (a journey, a dungeon, a save and its load, a
// battle, a progress write that failed) and is then reset is, in all a test
// can see of it, the controller this process started with. Its own process:
// the first use of the controller is the start it is measured against.
class ProgramStart : public test::BattleScreen {
protected:
    void SetUp() override {
        // Before anything of the fixture reaches the controller.
        m_fresh = Fields(GameController::getInstance());
        BattleScreen::SetUp();
        if (IsSkipped()) return;
        CloseAll();
        m_freshTicks = Ticks();
    }

    // What the controller shows of itself without being driven.
    static std::string Fields(GameController* controller) {
        std::ostringstream out;
        Party* party = controller->getParty();
        out << "scenes " << controller->GetSceneCount() << "\nleft levels " << controller->GetLeftLevelCount()
            << "\ndungeon " << (controller->GetDungeonConfiguration() != nullptr) << "\nlevel "
            << controller->GetCurrentLevel() << "\nlast dungeon beaten " << controller->GetLastDungeonBeated()
            << "\nmoney " << party->GetMoney() << "\nheroes " << party->GetAllPartyMembers()->size() << " active "
            << party->GetActivePartyMembers()->size() << " dead " << party->GetDeadPartyMembers()->size()
            << "\nitem stacks " << party->GetItems()->size() << "\nloaded from save " << controller->IsLoadedFromSave()
            << "\nload outcome " << static_cast<int>(controller->GetLoadOutcome().GetKind()) << " "
            << controller->GetLoadFailureKey() << "\nprogress unsaved " << controller->IsProgressUnsaved()
            << "\nprogress outcome " << static_cast<int>(controller->GetProgressOutcome().GetKind())
            << "\ntick time " << controller->GetTickTimeSeconds() << "\nfocused " << controller->IsWindowFocused();
        const PersistentProgress& progress = *controller->GetPersistentProgress();
        out << "\nprogress " << progress.GetStartMoney() << " " << progress.GetStartMember() << " "
            << progress.GetShopLevel() << " " << progress.GetShopNrItems() << " " << progress.GetNrDungeonsCleared()
            << " classes " << progress.GetUnlockedClasses().size();
        return out.str();
    }

    // A scene that closes once it has had a frame, as a message box or a
    // battle does: a game over still pending would go up then.
    class ClosingScene : public test::PlainScene {
    public:
        void Tick() override { m_ticked = true; }
        bool IsFinished() override { return m_ticked; }

    private:
        bool m_ticked = false;
    };

    // What the first frames over a plain main menu and scene show: nothing
    // left pending (a quit, a game over, a progress notice) acts on them,
    // also when a scene above them closes, and a key held since before is a
    // fresh press.
    std::string Ticks() {
        std::ostringstream out;
        m_controller->LoadSceneManager(new test::PlainScene(SceneManager::MainMenu));
        SceneManager* top = new test::PlainScene(SceneManager::Other);
        m_controller->LoadSceneManager(top);
        m_controller->LoadSceneManager(new ClosingScene());
        Tick(3);
        out << "scenes after 3 frames " << m_controller->GetSceneCount() << " same top "
            << (m_controller->GetActiveSceneManager() == top);
        m_keys.Press(Configuration::GetInstance()->GetDefaultKey(K::Accept));
        out << "\nheld accept counts " << m_controller->IsKeyPressed(Configuration::Accept, true);
        m_keys.ReleaseAll();
        CloseAll();
        return out.str();
    }

    template <class Scene>
    bool PressUntil(K key) {
        for (int i = 0; i < 5 && !dynamic_cast<Scene*>(m_controller->GetActiveSceneManager()); ++i) {
            Press(key);
            Tick(2);
        }
        return dynamic_cast<Scene*>(m_controller->GetActiveSceneManager()) != nullptr;
    }
    static Entity* MakeBat() { return test::MakeHeroAttacker("Bat", 4, 5, 0, 1, 1, 1, 1, 1); }

    std::string m_fresh;
    std::string m_freshTicks;
};

TEST_F(ProgramStart, AResetAfterPlayIsTheStartTheProcessHad) {
    namespace fs = std::filesystem;
    Configuration* configuration = Configuration::GetInstance();
    const std::string save = configuration->GetSaveFilePath();
    const std::string progressFile = configuration->GetProgressFilePath();

    // A journey: a hero chosen, the village, then a dungeon entered two
    // levels down and one back up, as its entrance and stairs do it.
    m_controller->LoadSceneManager(new SceneManagerMainMenu());
    auto* menu = dynamic_cast<SceneManagerMainMenu*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(menu, nullptr);
    menu->ChooseHero();
    Tick(2);
    ASSERT_TRUE(PressUntil<SceneManagerVillage>(K::Accept)) << "no village";
    m_controller->SetDungeonConfiguration(new DungeonConfiguration(2, 7u, 1));
    m_controller->GotoNextLevel();
    Tick(2);
    m_controller->GotoNextLevel();
    Tick(2);
    m_controller->GotoPreviousLevel();
    Tick(2);
    ASSERT_EQ(m_controller->GetLeftLevelCount(), 1u);

    // Saved from the game menu and continued, as its Save and the main
    // menu's Continue do it, then back on the level.
    ASSERT_TRUE(PressUntil<SceneManagerGameMenu>(K::Cancel)) << "no game menu";
    ASSERT_TRUE(m_controller->SaveToFile().IsDone());
    ASSERT_TRUE(m_controller->LoadFromFile());
    Tick(2);
    ASSERT_TRUE(m_controller->IsLoadedFromSave());
    ASSERT_TRUE(PressUntil<SceneManagerDungeon>(K::Cancel)) << "not back on the level";

    // A battle won, then every hero falls: the game over waits for the tick.
    SceneManagerBattle* battle = PushBattle({MakeBat()});
    FightByAccept(battle, 3000);
    ASSERT_FALSE(OnStack(battle)) << "the battle did not end";
    for (const auto& hero : *party()->GetAllPartyMembers()) hero->SetHp(0);
    m_controller->GameOverCheck();

    // A progress write that fails (a folder where its temporary file goes):
    // unsaved, its message due at the end of the tick.
    fs::create_directories(progressFile + ".tmp");
    m_controller->GetPersistentProgress()->AddStartMoney(5);
    ASSERT_TRUE(m_controller->IsProgressUnsaved());
    fs::remove_all(progressFile + ".tmp");

    // Writes killed half way leave their temporary files behind; the accept
    // key is held over the reset.
    test::WriteFile(save + ".tmp", "half a save");
    test::WriteFile(progressFile + ".tmp", "half a progress");
    m_keys.Press(configuration->GetDefaultKey(K::Accept));
    ASSERT_TRUE(m_controller->IsKeyPressed(Configuration::Accept, true));

    m_controller->ResetToProgramStart();

    EXPECT_FALSE(fs::exists(save + ".tmp"));
    EXPECT_FALSE(fs::exists(progressFile + ".tmp"));
    EXPECT_EQ(Fields(m_controller), m_fresh);
    EXPECT_EQ(Ticks(), m_freshTicks);
}

}  // namespace
