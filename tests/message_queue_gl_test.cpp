// The messages one battle leaves behind, under the test run's X server: the
// three level-ups of a won battle wait under each other and the screen shows
// exactly one of them at a time, over the map, the next one after Return, in
// the order the stack holds them.
#include <gtest/gtest.h>

#include <SFML/Graphics/RectangleShape.hpp>

#include <memory>
#include <string>
#include <vector>

#include "battle/Entity.h"
#include "core/Localization.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerMessage.h"
#include "tests/BattleFakes.h"
#include "tests/MessageStack.h"
#include "tests/ScreenFixture.h"

namespace {

using K = Configuration::Keys;

// A map stand-in that fills the window with one colour, so that a box's
// black fill and white outline show against it.
class ColouredScene : public SceneManager {
public:
    ColouredScene() {
        auto* fill = new sf::RectangleShape(sf::Vector2f(640.f, 480.f));
        fill->setFillColor(sf::Color(40, 110, 60));
        m_gui->addChild(new DrawableNode(fill));
    }
    void Tick() override {}
};

class MessageQueueTest : public test::ScreenFixture {
protected:
    // What the screen shows with only the map and that one box drawn.
    sf::Image Alone(SceneManager& map, SceneManager& box) {
        m_target.clear(sf::Color::Black);
        map.Draw();
        box.Draw();
        m_target.display();
        return m_target.getTexture().copyToImage();
    }
    static std::string LevelUp(const std::string& name) {
        std::vector<std::string> names{name};
        return Localization::GetInstance()->GetLocalizationWithStrings("character.level_up", &names);
    }
};

TEST_F(MessageQueueTest, ThreeLevelUpsOfOneBattleShowOneAtATimeInOrder) {
    auto* map = new ColouredScene();
    m_controller->LoadSceneManager(map);
    // Names of different lengths give boxes of different widths: one drawn
    // over another would show at its sides.
    const std::vector<std::string> names{"Torlisa", "Bo", "Maximiliana"};
    for (const std::string& name : names) AddHero(name, 5)->InitAllAttributes(60, 20, 60, 5, 5, 5, 5 + static_cast<int>(name.size()));
    // Twelve points take each hero from level 1 (ten needed) to level 2.
    Entity* bat = test::MakeHeroAttacker("Bat", 12, 10, 0, 1, 1, 1, 1, 1);
    SceneManagerBattle* battle = PushBattle({bat});
    FightByAccept(battle, 2000);
    ASSERT_FALSE(OnStack(battle)) << "the battle was won";
    ASSERT_EQ(test::MessageTexts().size(), 3u) << "one level-up each";

    // Each later message went between the battle and the one before, so the
    // last hero's is on top; each box is shown alone, the next after Return.
    const std::vector<std::string> order{LevelUp(names[2]), LevelUp(names[1]), LevelUp(names[0])};
    for (std::size_t shown = 0; shown < order.size(); ++shown) {
        SCOPED_TRACE(order[shown]);
        auto* box = dynamic_cast<SceneManagerMessage*>(m_controller->GetActiveSceneManager());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetTextNode()->GetText(), order[shown]);
        EXPECT_EQ(test::MessageTexts().size(), order.size() - shown);
        Tick();
        const sf::Image screen = Screenshot("message-queue-" + std::to_string(shown + 1));
        const sf::Image alone = Alone(*map, *box);
        EXPECT_EQ(test::Differences(screen, alone, sf::IntRect(0, 0, 640, 480)), 0)
            << "the screen holds this box over the map and nothing of the boxes under it";
        // The box itself is drawn: its black fill stands on the map's green.
        const sf::FloatRect inside = box->GetBoxNode()->getGlobalTransform().transformRect(
            sf::FloatRect(sf::Vector2f(0.f, 0.f), box->GetBoxShape()->getSize()));
        EXPECT_GT(test::PixelsOfColour(screen, sf::IntRect(inside), sf::Color::Black), 100);
        Tick(40);  // its minimum time
        Press(K::Accept);
        Tick();
    }
    EXPECT_TRUE(test::MessageTexts().empty());
    EXPECT_EQ(m_controller->GetActiveSceneManager(), map);
}

}  // namespace
