// Journey after journey in one process, as a player plays them: a new
// journey from the main menu, a hero chosen on the equipment screen (which
// gives his pieces their records of him), then a game over back to the main
// menu. A party given up must go as a whole: in a sanitizer build,
// LeakSanitizer then finds nothing unreachable.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <memory>

#include "game/GameController.h"
#include "map/MapFill.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerEquipment.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerGameOver.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/BattleScreen.h"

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

}  // namespace
