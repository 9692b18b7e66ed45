// The walking rules of the walkable map scene, without a window: facing,
// moves with collision (sliding, and no passing through walls on a long
// frame) and the order in which map events are offered and activated.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "map/Map.h"
#include "map/MapEvent.h"
#include "scenes/SceneManagerMoveable.h"

namespace {

using Moveable = SceneManagerMoveable;

Map MakeMap(const std::vector<std::string>& rows) {
    Map map(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    map.AddCollidingType(0);
    map.AddCollidingType(3);
    for (unsigned int y = 0; y < rows.size(); ++y)
        for (unsigned int x = 0; x < rows[y].size(); ++x) map.SetTileToType(x, y, rows[y][x] == '#' ? 0 : 1);
    return map;
}

// Records what it was offered and answers as told.
class FakeEvent : public MapEvent {
public:
    FakeEvent(std::vector<std::string>* log, std::string name, bool answer, bool needsButton, bool finishOnActivate = false)
        : MapEvent(needsButton), m_log(log), m_name(std::move(name)), m_answer(answer), m_finishOnActivate(finishOnActivate) {}
    bool ActivateAt(sf::Rect<float> box, Enums::Direction facing, float seconds) override {
        m_box = box;
        m_facing = facing;
        m_seconds = seconds;
        m_log->push_back("ask " + m_name);
        return m_answer;
    }
    void Activate() override {
        MapEvent::Activate();
        m_log->push_back("activate " + m_name);
        if (m_finishOnActivate) m_finished = true;
    }
    void Finish() { m_finished = true; }

    sf::FloatRect m_box;
    Enums::Direction m_facing = Enums::Up;
    float m_seconds = 0.f;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    bool m_answer;
    bool m_finishOnActivate;
};

}  // namespace

TEST(WalkFacing, HeldKeysTurnTheHeroOnlyWhenNoneAgreesWithTheFacing) {
    struct Case {
        Enums::Direction current;
        bool left, right, up, down;
        Enums::Direction expected;
    };
    const Case cases[] = {
        {Enums::Right, true, true, false, false, Enums::Right},  // left and right, facing right: stays
        {Enums::Up, true, true, false, false, Enums::Left},      // otherwise left wins
        {Enums::Up, true, false, true, false, Enums::Up},        // up and left while facing up: stays up
        {Enums::Down, true, false, true, false, Enums::Left},    // order left, right, up, down
        {Enums::Left, false, true, true, true, Enums::Right},
        {Enums::Left, false, false, true, true, Enums::Up},
        {Enums::Right, false, false, false, true, Enums::Down},
        {Enums::Down, false, false, false, false, Enums::Down},  // nothing held
    };
    for (const Case& c : cases)
        EXPECT_EQ(Moveable::ChooseFacing(c.current, c.left, c.right, c.up, c.down), c.expected)
            << c.current << " " << c.left << c.right << c.up << c.down;
}

TEST(WalkCollision, MovesSlideAlongWallsAndStopAtCorners) {
    const Map map = MakeMap({"#####", "#.###", "#.###", "#...#", "#####"});
    // Boxes of 16 px in the corridor of column 1 (pixels 32..63).
    const sf::FloatRect middle(40, 38, 16, 16);
    const sf::FloatRect againstRight(47, 38, 16, 16);  // right edge at 63
    struct Case {
        sf::FloatRect box;
        float dx, dy;
        sf::Vector2f expected;
    };
    const Case cases[] = {
        {middle, 0, 4, {0, 4}},           // free
        {middle, -9, 0, {0, 0}},          // the wall on the left
        {middle, 4, -7, {4, 0}},          // up is blocked (row 0): slides sideways
        {againstRight, 4, 4, {0, 4}},     // right and down at a wall on the right: slides down
        {middle, -9, -7, {0, 0}},         // into the corner: all three collide
        {againstRight, 1, 0, {0, 0}},     // the right edge is included: 64 is in the wall
    };
    for (const Case& c : cases) {
        const sf::Vector2f moved = Moveable::MoveWithCollision(map, c.box, c.dx, c.dy);
        EXPECT_EQ(moved, c.expected) << c.box.left << " " << c.dx << "," << c.dy;
    }
}

TEST(WalkCollision, SmallMovesAreTakenWhole) {
    const Map map = MakeMap({"######", "#....#", "#....#", "######"});
    const sf::FloatRect box(40, 40, 16, 16);
    EXPECT_EQ(Moveable::MoveWithCollision(map, box, 16.f, 0.f), sf::Vector2f(16.f, 0.f));
    EXPECT_EQ(Moveable::MoveWithCollision(map, box, 4.26667f, 4.26667f), sf::Vector2f(4.26667f, 4.26667f));
    EXPECT_EQ(Moveable::MoveWithCollision(map, box, 0.f, 0.f), sf::Vector2f(0.f, 0.f));
}

TEST(WalkCollision, ALongFrameNeverCarriesTheHeroThroughAWall) {
    // A one-tile wall in column 3 between two floor areas.
    const Map map = MakeMap({"#########", "#..#....#", "#..#....#", "#########"});
    const sf::FloatRect box(40, 40, 16, 16);
    // Two seconds at 256 px/s would end in the far room if only the end were tested.
    const sf::Vector2f moved = Moveable::MoveWithCollision(map, box, 512.f, 0.f);
    EXPECT_LE(box.left + moved.x + box.width, 96.f);
    EXPECT_GT(moved.x, 20.f);  // it still walks up to the wall
    EXPECT_FALSE(map.DoesCollide(sf::FloatRect(box.left + moved.x, box.top, 16, 16)));
    // Not finite: no move at all.
    EXPECT_EQ(Moveable::MoveWithCollision(map, box, std::numeric_limits<float>::infinity(), 0.f), sf::Vector2f(0, 0));
    EXPECT_EQ(Moveable::MoveWithCollision(map, box, std::nanf(""), 1.f), sf::Vector2f(0, 0));
}

TEST(WalkEvents, EveryEventIsOfferedTheBoxOnceAndOnePressActivatesTheFirstOnly) {
    std::vector<std::string> log;
    auto a = std::make_shared<FakeEvent>(&log, "a", false, true);
    auto b = std::make_shared<FakeEvent>(&log, "b", true, true);
    auto c = std::make_shared<FakeEvent>(&log, "c", true, true);
    Moveable::EventList events{a, b, c};
    int acceptAsked = 0;
    const sf::FloatRect box(100, 70, 20, 16);
    MapEvent* activated = Moveable::OfferEvents(events, box, Enums::Left, 0.25f, [&] { return ++acceptAsked == 1; }, true);
    EXPECT_EQ(activated, b.get());
    EXPECT_EQ(log, (std::vector<std::string>{"ask a", "ask b", "ask c", "activate b"}));
    EXPECT_EQ(acceptAsked, 1);
    EXPECT_EQ(c->m_box, box);
    EXPECT_EQ(c->m_facing, Enums::Left);
    EXPECT_FLOAT_EQ(c->m_seconds, 0.25f);
    EXPECT_EQ(events.size(), 3u);
}

TEST(WalkEvents, WithoutAPressNothingThatWaitsForTheKeyActs) {
    std::vector<std::string> log;
    auto a = std::make_shared<FakeEvent>(&log, "a", true, true);
    Moveable::EventList events{a};
    EXPECT_EQ(Moveable::OfferEvents(events, {}, Enums::Up, 0.f, [] { return false; }, true), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"ask a"}));

    // No event answering: the accept key is not even asked, so the press stays.
    auto quiet = std::make_shared<FakeEvent>(&log, "q", false, true);
    Moveable::EventList one{quiet};
    bool asked = false;
    Moveable::OfferEvents(one, {}, Enums::Up, 0.f, [&] { return asked = true; }, true);
    EXPECT_FALSE(asked);
}

TEST(WalkEvents, ContactGoesBeforeKeyEventsAndOnlyOneEventActsATick) {
    std::vector<std::string> log;
    auto stairs = std::make_shared<FakeEvent>(&log, "stairs", true, true);
    auto enemy1 = std::make_shared<FakeEvent>(&log, "enemy1", true, false, true);
    auto enemy2 = std::make_shared<FakeEvent>(&log, "enemy2", true, false, true);
    Moveable::EventList events{stairs, enemy1, enemy2};
    bool asked = false;
    EXPECT_EQ(Moveable::OfferEvents(events, {}, Enums::Up, 0.f, [&] { return asked = true; }, true), enemy1.get());
    EXPECT_FALSE(asked);  // the press is left for a later tick
    EXPECT_EQ(log.back(), "activate enemy1");
    EXPECT_EQ(events, (Moveable::EventList{stairs, enemy2}));  // the finished enemy leaves, the second waits
}

TEST(WalkEvents, FinishedEventsLeaveAndTheNextIsStillOffered) {
    std::vector<std::string> log;
    auto a = std::make_shared<FakeEvent>(&log, "a", false, false);
    auto b = std::make_shared<FakeEvent>(&log, "b", false, false);
    a->Finish();
    Moveable::EventList events{a, b};
    Moveable::OfferEvents(events, {}, Enums::Up, 0.f, [] { return true; }, true);
    EXPECT_EQ(log, (std::vector<std::string>{"ask a", "ask b"}));
    EXPECT_EQ(events, (Moveable::EventList{b}));
}

TEST(WalkEvents, NothingActsInATickThatOpenedTheGameMenu) {
    std::vector<std::string> log;
    auto enemy = std::make_shared<FakeEvent>(&log, "enemy", true, false, true);
    Moveable::EventList events{enemy};
    EXPECT_EQ(Moveable::OfferEvents(events, {}, Enums::Up, 0.f, [] { return true; }, false), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"ask enemy"}));  // still offered: enemies move in ActivateAt
    EXPECT_EQ(events.size(), 1u);
}
