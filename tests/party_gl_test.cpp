// Level-ups: golden attribute gains from a fixed engine seed, several levels
// in one gain, the messages and where they go on the scene stack, catch-up
// experience on joining, and the combatant's battle sprite.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/EntityBarsNode.h"
#include "presentation/EntityNode.h"
#include "presentation/TextNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerMessage.h"
#include "tests/ControllerReset.h"
#include "tests/MessageStack.h"
#include "tests/PartyFakes.h"
#include "tests/PlainScene.h"

namespace {

using test::FakeClass;

// One growth mean per attribute, in the order InitAllAttributes takes them and BaseAttributes
// reads them back; the golden gains below hold only for these means.
const std::vector<float> kPaladinGrowth{1.2f, 1.3f, 1.2f, 1.f, 1.f, 1.f, 0.7f};

using test::PlainScene;

// Each test starts and ends with no scenes and no party in the controller singleton, and with its
// engine reseeded, so gains and message boxes never carry over.
class LevelUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        test::ClearScenesAndParty(m_controller);
        // Tests that call SetUp() again mid-test rely on this reseed, so each new hero draws the
        // same gains as the first.
        m_controller->GetRandomGenerator()->seed(12345u);
    }
    void TearDown() override {
        test::ClearScenesAndParty(m_controller);
    }
    std::shared_ptr<PartyMember> Paladin() {
        auto hero = std::make_shared<PartyMember>(&m_class);
        hero->InitAllAttributes(13, 15, 12, 9, 8, 8, 8);
        return hero;
    }
    std::vector<std::string> MessageTexts() { return test::MessageTexts(); }
    // Base values in enum order, so all the gains of a level-up are checked in one comparison.
    std::vector<int> BaseAttributes(PartyMember& hero) {
        std::vector<int> values;
        for (int a = 0; a < BattleEnums::AttributeCount; ++a)
            values.push_back(hero.GetBaseAttribute(static_cast<BattleEnums::Attribute>(a)));
        return values;
    }

    GameController* m_controller = nullptr;
    FakeClass m_class{0.f, kPaladinGrowth};
};

// A level is left only once experience exceeds its threshold, 10, 40, 90 and 160 for levels 1 to
// 4: 10 stays at level 1, 11 reaches 2, and 161 passes four thresholds in one AddExp.
TEST_F(LevelUpTest, ThresholdsAndSeveralLevelsInOneGain) {
    struct Case {
        int gain;
        int expectedLevel;
    } cases[] = {{10, 1}, {11, 2}, {40, 2}, {41, 3}, {90, 3}, {100, 4}, {161, 5}};
    for (const Case& c : cases) {
        // Clears the boxes the previous case left, so the message count covers this gain only.
        SetUp();
        auto hero = Paladin();
        hero->AddExp(c.gain);
        EXPECT_EQ(hero->GetExp(), c.gain);
        EXPECT_EQ(hero->GetLevel(), c.expectedLevel) << c.gain;
        EXPECT_EQ(MessageTexts().size(), static_cast<std::size_t>(c.expectedLevel - 1)) << "one message per level";
    }
}

// Golden values: the minimal-standard engine seeded with 12345, paladin
// growth, deviation 0.5, gains truncated and only positive ones added.
TEST_F(LevelUpTest, GainsFromAFixedEngineSeed) {
    auto hero = Paladin();
    // Eleven crosses only the first threshold: one level-up, adding 1 to the first and third
    // attributes.
    hero->AddExp(11);
    EXPECT_EQ(BaseAttributes(*hero), (std::vector<int>{14, 15, 13, 9, 8, 8, 8}));
    EXPECT_EQ(hero->GetHp(), 13) << "current hit points are not raised";
    EXPECT_EQ(hero->GetMp(), 15);

    // Same seed and same starting values, so this hero's level-ups start from the same draws as
    // the hero above.
    SetUp();
    auto again = Paladin();
    again->AddExp(100);
    EXPECT_EQ(again->GetLevel(), 4);
    EXPECT_EQ(BaseAttributes(*again), (std::vector<int>{16, 16, 15, 10, 10, 9, 9}));
}

TEST_F(LevelUpTest, GrowthZeroRarelyGainsAndNothingIsEverLost) {
    // Growth mean 0 only for the second attribute, the mana maximum read below.
    FakeClass wizardMana{0.f, {1.f, 0.f, 1.f, 1.f, 1.f, 1.f, 1.f}};
    auto hero = std::make_shared<PartyMember>(&wizardMana);
    hero->InitAllAttributes(15, 0, 5, 10, 8, 10, 10);
    int previousMana = 0;
    for (int level = 1; level < 30; ++level) {
        hero->LevelUp();
        const int mana = hero->GetBaseAttribute(BattleEnums::MaxMp);
        EXPECT_GE(mana, previousMana);
        previousMana = mana;
    }
    EXPECT_LE(previousMana, 2) << "a mean of 0 reaches 1 only about one time in fifty";
    EXPECT_EQ(hero->GetLevel(), 30);
}

TEST_F(LevelUpTest, MessagesGoBelowABattleMostRecentFirst) {
    // Five scenes means the village, three message boxes and the battle, with the boxes under the
    // battle.
    m_controller->LoadSceneManager(new PlainScene(SceneManager::Village));
    auto* battle = new PlainScene(SceneManager::Battle);
    m_controller->LoadSceneManager(battle);
    auto hero = Paladin();
    hero->AddExp(100);
    ASSERT_EQ(m_controller->GetSceneCount(), 5u);
    EXPECT_EQ(m_controller->GetActiveSceneManager(), battle) << "the battle stays on top";
    std::vector<std::string> name{hero->GetName()};
    // Built the way the message is: the level_up key with the hero's name as its only argument.
    const std::string text = Localization::GetInstance()->GetLocalizationWithStrings("character.level_up", &name);
    EXPECT_NE(text.find(hero->GetName()), std::string::npos);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{text, text, text}));
    // The one right below the battle, shown first when it closes, is the last made.
    m_controller->CloseActiveSceneManger();
    EXPECT_NE(dynamic_cast<SceneManagerMessage*>(m_controller->GetActiveSceneManager()), nullptr);
}

// Outside a battle a box below the top scene would be buried under the map.
TEST_F(LevelUpTest, MessagesOutsideABattleGoOnTop) {
    // Type Other is no battle, so 41 experience, two level-ups, puts two boxes above this scene.
    auto* level = new PlainScene(SceneManager::Other);
    m_controller->LoadSceneManager(level);
    auto hero = Paladin();
    hero->AddExp(41);
    ASSERT_EQ(m_controller->GetSceneCount(), 3u);
    EXPECT_EQ(m_controller->GetSceneAt(0), level);
    EXPECT_NE(dynamic_cast<SceneManagerMessage*>(m_controller->GetActiveSceneManager()), nullptr);
}

TEST_F(LevelUpTest, JoiningHeroCatchesUpWithTheFirst) {
    Party& party = *m_controller->getParty();
    auto first = Paladin();
    party.AddPartyMember(first);
    // Set after the first hero joined and without leveling it; the catch-up reads it when the
    // second joins, and 45 passes 10 and 40, giving level 3.
    first->SetExp(45);
    auto* second = new PartyMember(&m_class);
    second->InitAllAttributes(13, 15, 12, 9, 8, 8, 8);
    party.AddPartyMember(second);
    EXPECT_EQ(second->GetExp(), 45);
    EXPECT_EQ(second->GetLevel(), 3);
    EXPECT_EQ(first->GetLevel(), 1) << "the first member is only the reference";
}

// The sprite count follows the texture: one for the default Rogue, three for Hero, two for
// HeroMinimap.
TEST(BattleSpriteTest, TheTextureIsBoundWhenTheSpriteIsFirstUsed) {
    Entity entity;
    EXPECT_EQ(entity.GetNumberSprites(), 1);
    EXPECT_EQ(entity.GetBattleSprite()->getTexture(), TextureList::getTexture(TextureList::Rogue));
    entity.SetBattleSprite(TextureList::Hero);
    EXPECT_EQ(entity.GetNumberSprites(), 3);
    EXPECT_EQ(entity.GetBattleSprite()->getTexture(), TextureList::getTexture(TextureList::Hero));
    entity.SetBattleSprite(TextureList::HeroMinimap);
    EXPECT_EQ(entity.GetNumberSprites(), 2);
}

TEST(BattleSpriteTest, ADeletedCombatantIsForgottenByItsNode) {
    auto* enemy = new Entity();
    enemy->InitAttribute(BattleEnums::MaxHp, 10);
    EntityNode node(nullptr, enemy);
    EXPECT_EQ(enemy->GetNode(), &node);
    // Deleting the entity clears its pointer in the node and in the node's hit point bar.
    delete enemy;
    EXPECT_EQ(node.GetEntity(), nullptr);
    EXPECT_EQ(node.GetHpBar()->GetEntity(), nullptr);
}

}  // namespace
