// The hero choice and the main menu's start option with real textures and a
// fake keyboard: wrapping round the seven classes, locked classes, and the
// party a new run starts with for a few lasting progress values.
#include <gtest/gtest.h>

#include <SFML/Graphics/Sprite.hpp>
#include <memory>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Equipment.h"
#include "party/PartyMember.h"
#include "presentation/DrawableNode.h"
#include "presentation/TextNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/ControllerReset.h"
#include "tests/KeyFrames.h"
#include "tests/MapTestLevel.h"
#include "tests/TestSupport.h"

namespace {

// Fixture for the hero choice scene on the shared controller. Each test starts from fresh lasting
// progress and an empty party, with keys fed from m_keys at a fixed tick.
class HeroChoice : public ::testing::Test {
protected:
    // The controller is a single shared instance, so progress and party left by an earlier test
    // are replaced here before any scene is pushed.
    void SetUp() override {
        m_scratch = std::make_unique<test::ScratchDir>();
        m_controller = GameController::getInstance();
        // Key presses come from m_keys. The pointer is cleared in TearDown because m_keys dies
        // with the fixture while the controller lives on.
        m_controller->SetKeySource(&m_keys);
        // A fixed tick of 1/60 s makes each simulated frame the same length, so the counts of
        // presses and frames give repeatable results.
        m_controller->SetFixedTickTime(1.f / 60.f);
        *m_controller->GetPersistentProgress() = PersistentProgress();
        m_controller->setParty(Party());
    }
    void TearDown() override {
        // A frame with every key up, so the next test's first press is new.
        m_keys.ReleaseAll();
        m_keys.Frames(1);
        // Scenes are closed before the key source is unhooked and before the scratch directory is
        // dropped.
        test::CloseAllScenes(m_controller);
        m_controller->SetKeySource(nullptr);
        m_scratch.reset();
    }
    // Loads a fresh choice scene on top of the stack. The shared pointer lets a test inspect the
    // scene after it has finished.
    std::shared_ptr<SceneManagerChooseHero> Push() {
        auto scene = std::make_shared<SceneManagerChooseHero>();
        m_controller->LoadSceneManager(scene);
        return scene;
    }
    // Each press goes through PressAction in turn, with output silenced by QuietOutput for the
    // whole loop.
    void Press(Configuration::Keys key, int times = 1) {
        maptest::QuietOutput quiet;
        for (int i = 0; i < times; ++i) m_keys.PressAction(key);
    }
    // Expected texts are looked up through the same localization, so the tests hold whatever the
    // current language says.
    std::string Text(const std::string& key) { return Localization::GetInstance()->GetLocalization(key); }

    std::unique_ptr<test::ScratchDir> m_scratch;
    GameController* m_controller = nullptr;
    test::KeyFrames m_keys;
};

// Expects the portrait to be a DrawableNode whose drawable is an sf::Sprite, and returns that
// sprite's texture so it can be compared with the lock texture.
const sf::Texture* PortraitTexture(Node* portrait) {
    return static_cast<const sf::Sprite*>(static_cast<DrawableNode*>(portrait)->GetDrawable())->getTexture();
}

}  // namespace

// The selection runs 0 to 6 and every case starts from a new scene at 0. Left from 0 gives 6,
// seven rights come back to 0, six rights stop at 6, and left, right, right goes 0, 6, 0, 1.
TEST_F(HeroChoice, LeftAndRightWrapRoundTheSevenClasses) {
    struct Case {
        std::vector<Configuration::Keys> keys;
        int selected;
    };
    const Case cases[] = {
        {{Configuration::MoveLeft}, 6},
        {std::vector<Configuration::Keys>(7, Configuration::MoveRight), 0},
        {std::vector<Configuration::Keys>(6, Configuration::MoveRight), 6},
        {{Configuration::MoveLeft, Configuration::MoveRight, Configuration::MoveRight}, 1},
    };
    for (const Case& c : cases) {
        auto scene = Push();
        for (Configuration::Keys key : c.keys) Press(key);
        EXPECT_EQ(scene->GetSelected(), c.selected);
        // Closing the scene lets the next case start at selection 0.
        m_controller->CloseActiveSceneManger();
    }
}

TEST_F(HeroChoice, PortraitsInARowWithTheMarkerAboveAndTheNameOnTheSelectedOne) {
    auto scene = Push();
    const auto& portraits = scene->GetPortraits();
    ASSERT_EQ(portraits.size(), 7u);
    for (std::size_t i = 1; i < portraits.size(); ++i) {
        const sf::FloatRect a = portraits[i - 1]->getGlobalBoundingBox(), b = portraits[i]->getGlobalBoundingBox();
        // Each portrait starts 30 pixels after the previous one ends, truncated to a whole pixel.
        // A portrait ending at 114.5 puts the next one at 144.
        EXPECT_FLOAT_EQ(b.left, static_cast<float>(static_cast<int>(a.left + a.width + 30.f)));
        EXPECT_FLOAT_EQ(b.top, a.top);
    }
    EXPECT_FLOAT_EQ(portraits[0]->getGlobalBoundingBox().left, 50.f);
    for (int selected = 0; selected < 3; ++selected) {
        const sf::FloatRect p = portraits[selected]->getGlobalBoundingBox();
        const sf::FloatRect marker = scene->GetMarker()->getGlobalBoundingBox();
        // The marker is centred on the portrait's middle, truncated to an int, and its bottom edge
        // touches the portrait's top.
        const float middle = static_cast<float>(static_cast<int>(p.left + p.width * 0.5f));
        EXPECT_NEAR(marker.left + marker.width * 0.5f, middle, 0.01f);
        EXPECT_FLOAT_EQ(marker.top + marker.height, p.top);
        // The name text's origin sits 40 pixels below the top of the selected portrait.
        EXPECT_NEAR(scene->GetNameText()->getTransform().transformPoint(0.f, 0.f).y, p.top + 40.f, 0.01f);
        Press(Configuration::MoveRight);
    }
}

// After the reset, progress unlocks only what the default allows plus the cleric, so the cases
// expect the paladin and the cleric open and the mage and the wizard locked.
TEST_F(HeroChoice, ALockedClassShowsTheLockAndTheLockedNameWithItsOwnDescriptionAndCannotBeChosen) {
    m_controller->GetPersistentProgress()->UnlockClass(CharacterClass::Cleric);
    auto scene = Push();
    const sf::Texture* lock = TextureList::getTexture(TextureList::Lock);
    const struct {
        int selected;
        const char* name;
        bool unlocked;
    } cases[] = {{0, "character_class.paladin", true}, {1, "character_class.mage", false},
                 {2, "character_class.cleric", true}, {6, "character_class.wizard", false}};
    for (const auto& c : cases) {
        while (scene->GetSelected() != c.selected) Press(Configuration::MoveRight);
        EXPECT_EQ(scene->IsUnlocked(c.selected), c.unlocked) << c.name;
        EXPECT_EQ(PortraitTexture(scene->GetPortraits()[c.selected]) == lock, !c.unlocked) << c.name;
        EXPECT_EQ(scene->GetNameText()->GetText(), c.unlocked ? Text(c.name) : Text("character_class.locked"));
        // Only the first 12 characters are compared. A locked class still shows its own
        // description, not a locked one.
        EXPECT_EQ(scene->GetDescriptionText()->GetText().substr(0, 12), Text(std::string(c.name) + ".desc").substr(0, 12));
        if (!c.unlocked) {
            // The scene count is taken so the check below can show that Accept on a locked class
            // pushes nothing.
            const std::size_t scenes = m_controller->GetSceneCount();
            Press(Configuration::Accept);
            EXPECT_FALSE(scene->IsFinished()) << c.name;
            EXPECT_EQ(m_controller->GetSceneCount(), scenes);
            EXPECT_TRUE(m_controller->getParty()->GetAllPartyMembers()->empty());
        }
    }
}

TEST_F(HeroChoice, AcceptStartsTheRunWithTheProgressMoneyHeroesAndThreePieces) {
    struct Case {
        int money, members;
    };
    for (const Case& c : {Case{0, 1}, Case{250, 2}, Case{40, 3}, Case{10, 5}}) {
        *m_controller->GetPersistentProgress() = PersistentProgress();
        m_controller->GetPersistentProgress()->SetStartMoney(c.money);
        m_controller->GetPersistentProgress()->SetStartMember(c.members);
        m_controller->setParty(Party());
        auto scene = Push();
        Press(Configuration::Accept);
        Party* party = m_controller->getParty();
        ASSERT_EQ(static_cast<int>(party->GetAllPartyMembers()->size()), c.members);
        // Accept with no moves chooses selection 0, so the first member is a paladin.
        EXPECT_EQ(party->GetAllPartyMembers()->front()->GetClass()->GetClassType(), CharacterClass::Paladin);
        EXPECT_EQ(party->GetMoney(), c.money);
        ASSERT_EQ(party->GetItems()->size(), 3u) << "three starting pieces";
        const Party::MemberList& active = *party->GetActivePartyMembers();
        int worn = 0;
        // Every item stack must hold Equipment, and the loop counts how many of the pieces are
        // worn.
        for (const Party::ItemStack& stack : *party->GetItems()) {
            auto piece = std::dynamic_pointer_cast<Equipment>(stack.second);
            ASSERT_NE(piece, nullptr);
            worn += piece->IsEquipped();
        }
        // With one member only one piece is worn. When three or more heroes are active, all three
        // pieces are worn.
        EXPECT_EQ(worn, std::min<int>(3, static_cast<int>(active.size())));
        for (std::size_t i = 0; i < active.size() && i < 3; ++i) {
            const auto& hero = active[i];
            EXPECT_EQ(hero->GetTeamId(), 0);
            ASSERT_NE(hero->GetEquipment(Equipment::Position0), nullptr) << "hero " << i;
            // Hero i wears starting piece i in Position0, and its hit points stay at the maximum
            // with the piece on.
            EXPECT_EQ(hero->GetEquipment(Equipment::Position0), (*party->GetItems())[i].second) << "hero " << i;
            EXPECT_EQ(hero->GetHp(), hero->GetAttribute(BattleEnums::MaxHp)) << "full health under the piece";
        }
        // The village waits directly below; the choice goes at the next tick.
        EXPECT_TRUE(scene->IsFinished());
        // One frame lets the finished choice leave the stack, so the village becomes the active
        // scene.
        m_keys.Frames(1);
        auto* village = dynamic_cast<SceneManagerVillage*>(m_controller->GetActiveSceneManager());
        ASSERT_NE(village, nullptr);
        EXPECT_EQ(village->GetMap().GetWidth(), 30u);
        EXPECT_EQ(village->GetMap().GetHeight(), 20u);
        EXPECT_NE(village->GetSeed(), 0u);
        m_controller->CloseActiveSceneManger();
    }
}

// Cancel finishes the scene without building a party, so the party stays empty with no money.
TEST_F(HeroChoice, CancelGoesBackLeavingTheEmptyParty) {
    auto scene = Push();
    Press(Configuration::Cancel);
    EXPECT_TRUE(scene->IsFinished());
    EXPECT_TRUE(m_controller->getParty()->GetAllPartyMembers()->empty());
    EXPECT_EQ(m_controller->getParty()->GetMoney(), 0);
}

TEST_F(HeroChoice, TheMainMenuStartOptionBeginsWithANewEmptyPartyEveryTime) {
    auto menu = std::make_shared<SceneManagerMainMenu>();
    m_controller->LoadSceneManager(menu);
    for (int round = 0; round < 2; ++round) {
        // The money is added so the checks below show that ChooseHero replaces the party in each
        // of the two rounds.
        m_controller->getParty()->AddMoney(500);
        menu->ChooseHero();
        EXPECT_EQ(m_controller->getParty()->GetMoney(), 0);
        EXPECT_TRUE(m_controller->getParty()->GetAllPartyMembers()->empty());
        auto* choice = dynamic_cast<SceneManagerChooseHero*>(m_controller->GetActiveSceneManager());
        ASSERT_NE(choice, nullptr);
        Press(Configuration::Cancel);
        // A frame lets the cancelled choice close, which makes the menu active again.
        m_keys.Frames(1);
        EXPECT_EQ(m_controller->GetActiveSceneManager(), menu.get());
    }
}
