// Heroes of the real classes growing: level-ups follow their class's growth
// per level, and a random member who joins a party catches up with its
// leader. Level-ups show message boxes, which measure their text, so these
// need the display.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/CRandom.h"
#include "game/GameController.h"
#include "game/PersistentProgress.h"
#include "party/CharacterClass.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "scenes/SceneManagerMessage.h"
#include "tests/ControllerReset.h"
#include "tests/PlainScene.h"

namespace {

using Class = CharacterClass::CharacterClassEnum;

class ClassGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        m_controller = GameController::getInstance();
        test::ClearScenesAndParty(m_controller);
        m_controller->GetRandomGenerator()->seed(2024u);
        m_controller->LoadSceneManager(new test::PlainScene(SceneManager::Other));
    }
    void TearDown() override {
        if (!m_controller) return;
        test::ClearScenesAndParty(m_controller);
    }
    void CloseAll() {
        test::CloseAllScenes(m_controller);
    }
    std::size_t Messages() const {
        std::size_t count = 0;
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            count += dynamic_cast<SceneManagerMessage*>(m_controller->GetSceneAt(i)) != nullptr;
        return count;
    }

    GameController* m_controller = nullptr;
};

// What one level adds on average to an attribute of growth g: the gain is a
// normal sample of mean g and deviation 0.5, truncated, counted only above
// 0, so its mean is the sum over k >= 1 of P(sample >= k).
double MeanGain(double growth) {
    double mean = 0.0;
    for (int k = 1; k < 10; ++k) mean += 0.5 * std::erfc((k - growth) / (0.5 * std::sqrt(2.0)));
    return mean;
}

TEST_F(ClassGlTest, LevelUpsFollowTheClassGrowth) {
    const int levels = 1000;
    for (int n = 0; n < CharacterClass::ClassCount; ++n) {
        CharacterClass* cls = CharacterClass::GetCharacterClass(static_cast<Class>(n));
        std::unique_ptr<PartyMember> hero(cls->GetNewPartyMember());
        for (int i = 0; i < levels; ++i) hero->LevelUp();
        EXPECT_EQ(hero->GetLevel(), levels + 1);
        for (int a = 0; a < BattleEnums::AttributeCount; ++a) {
            const auto attribute = static_cast<BattleEnums::Attribute>(a);
            const double perLevel =
                static_cast<double>(hero->GetBaseAttribute(attribute) - cls->GetBaseAttribute(attribute)) / levels;
            EXPECT_NEAR(perLevel, MeanGain(cls->GetAttributePerLevel(attribute)), 0.06)
                << cls->GetName() << " attribute " << a;
        }
        EXPECT_EQ(hero->GetHp(), cls->GetBaseAttribute(BattleEnums::MaxHp)) << "level-ups do not heal";
        CloseAll();
        m_controller->LoadSceneManager(new test::PlainScene(SceneManager::Other));
    }
}

// A random member gets the leader's experience once: 45 takes it past the
// thresholds 10 and 40 to level 3, with a message for each level.
TEST_F(ClassGlTest, ARandomMemberCatchesUpWithTheLeader) {
    Party* party = m_controller->getParty();
    party->AddRandomMember();
    party->GetAllPartyMembers()->front()->SetExp(45);
    ASSERT_EQ(Messages(), 0u);
    party->AddRandomMember();
    ASSERT_EQ(party->GetAllPartyMembers()->size(), 2u);
    const auto& joined = party->GetAllPartyMembers()->back();
    EXPECT_EQ(joined->GetExp(), 45);
    EXPECT_EQ(joined->GetLevel(), 3);
    EXPECT_EQ(Messages(), 2u);
    EXPECT_EQ(joined->GetTeamId(), 0);
}

}  // namespace
