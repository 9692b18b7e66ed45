// Dungeon runs without a window: the variant and tables of a dungeon, enemy
// kinds and levels, the rewards of a cleared dungeon with their chances, the
// tile events' activation test, and how an enemy event wanders, chases,
// slides along walls and touches the hero.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/Entity.h"
#include "core/CRandom.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "map/DungeonConfiguration.h"
#include "map/Map.h"
#include "map/MapEventEnemy.h"
#include "map/MapEventTile.h"
#include "presentation/Node.h"
#include "scenes/SceneManagerDungeon.h"
#include "tests/TestSupport.h"

namespace {

using Table = DungeonConfiguration::EnemyTable;
using DC = DungeonConfiguration;

// The first seed whose draws satisfy the predicate; the generator is then
// seeded with it, so the code under test sees those very draws.
void SeedSoThat(const std::function<bool()>& drawsAreRight) {
    for (std::uint32_t seed = 1; seed < 2000000; ++seed) {
        CRandom::Srand(seed);
        if (drawsAreRight()) {
            CRandom::Srand(seed);
            return;
        }
    }
    FAIL() << "no seed found";
}

TEST(DungeonConfigurationTest, TheFirstDungeonIsAlwaysSmallCavesAndDrawsNothing) {
    CRandom::Srand(77);
    const auto before = CRandom::GetDrawCount();
    DungeonConfiguration first(2, 1234u, 1);
    EXPECT_EQ(CRandom::GetDrawCount(), before);
    EXPECT_EQ(first.GetGenerationType(), Enums::CellularAutomata);
    EXPECT_FALSE(first.IsIce());
    EXPECT_EQ(first.GetMapWidth(), 40);
    EXPECT_EQ(first.GetMapHeight(), 30);
    EXPECT_TRUE(first.HasWallsAbove());
    EXPECT_EQ(first.GetEnemyTable(), (Table{{DC::Bat, 10.f}, {DC::WaterSlime, 3.f}}));
    EXPECT_EQ(first.GetBossTable(), (Table{{DC::DeadWizard, 3.f}, {DC::StoneGolem, 10.f}}));
    EXPECT_EQ(first.GetNrEnemies(), 1);
    EXPECT_EQ(first.GetNrBossAdds(), 0);
    EXPECT_EQ(first.GetNrLevels(), 2);
    EXPECT_EQ(first.GetBaseSeed(), 1234u);
}

TEST(DungeonConfigurationTest, LaterVariantsFollowTheirDrawsAndIceIsNeverRooms) {
    int ice = 0, plainRooms = 0, plainCaves = 0, secondStyle = 0;
    std::set<std::pair<int, int>> plainCombinations;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        CRandom::Srand(seed);
        const int r1 = CRandom::Rand(), r2 = CRandom::Rand(), r3 = CRandom::Rand();
        CRandom::Srand(seed);
        const auto before = CRandom::GetDrawCount();
        DungeonConfiguration dungeon(3, seed, 2);
        const auto draws = CRandom::GetDrawCount() - before;
        ASSERT_EQ(dungeon.IsIce(), r1 % 2 == 1) << seed;
        EXPECT_EQ(dungeon.GetMapWidth(), 100);
        EXPECT_EQ(dungeon.GetMapHeight(), 70);
        if (dungeon.IsIce()) {
            ++ice;
            EXPECT_EQ(draws, 1u);
            EXPECT_EQ(dungeon.GetGenerationType(), Enums::CellularAutomata);
            EXPECT_FALSE(dungeon.HasWallsAbove());
            EXPECT_EQ(dungeon.GetEnemyTable(), (Table{{DC::StoneGolem, 7.f}, {DC::WaterSlime, 5.f}, {DC::IceSpirit, 15.f}}));
            EXPECT_EQ(dungeon.GetBossTable(), (Table{{DC::DeadWizard, 3.f}, {DC::IceGolem, 10.f}}));
        } else {
            EXPECT_EQ(draws, 3u);
            EXPECT_EQ(dungeon.GetGenerationType(), static_cast<Enums::GenerationType>(r2 % 2));
            EXPECT_EQ(dungeon.IsSecondStyle(), r3 % 2 == 1);
            EXPECT_TRUE(dungeon.HasWallsAbove());
            EXPECT_EQ(dungeon.GetEnemyTable(),
                      (Table{{DC::Bat, 3.f}, {DC::StoneGolem, 7.f}, {DC::WindEye, 10.f}, {DC::WaterSlime, 5.f}}));
            EXPECT_EQ(dungeon.GetBossTable(), (Table{{DC::DeadWizard, 10.f}}));
            (dungeon.GetGenerationType() == Enums::ConnectedRooms ? plainRooms : plainCaves)++;
            secondStyle += dungeon.IsSecondStyle();
            plainCombinations.insert({dungeon.GetGenerationType(), dungeon.IsSecondStyle()});
        }
        EXPECT_EQ(dungeon.GetNrEnemies(), 2);
        EXPECT_EQ(dungeon.GetNrBossAdds(), 2);
    }
    // Fair draws: every outcome turns up in a fair share of 400 dungeons.
    EXPECT_GT(ice, 150);
    EXPECT_GT(plainRooms, 60);
    EXPECT_GT(plainCaves, 60);
    EXPECT_GT(secondStyle, 60);
    EXPECT_EQ(plainCombinations.size(), 4u) << "style and layout are drawn independently";
}

TEST(DungeonConfigurationTest, ALoadedVariantRefillsTheTablesWithoutDrawing) {
    DungeonConfiguration dungeon;
    dungeon.SetValues(3, 99u, 4);
    const auto before = CRandom::GetDrawCount();
    dungeon.SetVariant(true, true, Enums::ConnectedRooms);
    EXPECT_EQ(CRandom::GetDrawCount(), before);
    EXPECT_TRUE(dungeon.IsIce());
    EXPECT_FALSE(dungeon.IsSecondStyle()) << "ice has one style";
    EXPECT_EQ(dungeon.GetGenerationType(), Enums::CellularAutomata) << "ice is always caves";
    EXPECT_EQ(dungeon.GetBossTable().count(DC::IceGolem), 1u);
    dungeon.SetVariant(false, true, Enums::ConnectedRooms);
    EXPECT_TRUE(dungeon.IsSecondStyle());
    EXPECT_EQ(dungeon.GetGenerationType(), Enums::ConnectedRooms);
    EXPECT_EQ(dungeon.GetBossTable(), (Table{{DC::DeadWizard, 10.f}}));
}

TEST(DungeonConfigurationTest, KindsAreChosenByWeightInAscendingKind) {
    const Table first{{DC::Bat, 10.f}, {DC::WaterSlime, 3.f}};
    struct Case {
        int r;
        int kind;
    };
    // x = r / 32767 * 13: bat while x <= 10, that is r <= 25205.
    for (const Case& c : {Case{0, DC::Bat}, Case{25205, DC::Bat}, Case{25206, DC::WaterSlime}, Case{32767, DC::WaterSlime}})
        EXPECT_EQ(DC::ChooseKind(first, 13.f, c.r), c.kind) << c.r;
    // Weight left over after the last entry (a sum too large) takes the last kind.
    EXPECT_EQ(DC::ChooseKind(first, 1000.f, 32767), DC::WaterSlime);
    EXPECT_EQ(DC::ChooseKind(Table{}, 0.f, 5), -1);
}

TEST(DungeonConfigurationTest, EnemiesAreMadeAtTheLevelPlusFiveForEveryLaterDungeon) {
    std::vector<std::pair<int, int>> made;
    DC::SetEnemyMaker([&made](int kind, int level) {
        made.emplace_back(kind, level);
        return new Entity();
    });
    struct Case {
        int dungeon, level, enemyLevel;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{1, 2, 2}, Case{2, 1, 6}, Case{3, 2, 12}, Case{3, 4, 14}, Case{5, 3, 23}}) {
        DungeonConfiguration dungeon(3, 1u, c.dungeon);
        EXPECT_EQ(dungeon.GetEnemyLevel(c.level), c.enemyLevel);
        made.clear();
        CRandom::Srand(5);
        const int r = CRandom::Rand();
        CRandom::Srand(5);
        delete dungeon.GetDungeonEnemy(c.level);
        delete dungeon.GetDungeonBoss(c.level);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0], std::make_pair(DC::ChooseKind(dungeon.GetEnemyTable(), c.dungeon == 1 ? 13.f : dungeon.IsIce() ? 27.f : 25.f, r),
                                          c.enemyLevel));
        EXPECT_EQ(made[1].second, c.enemyLevel);
    }
    DC::SetEnemyMaker(nullptr);
}

TEST(DungeonConfigurationTest, TheWallsOverTheFiguresTakeTheConfiguredTransparency) {
    EXPECT_EQ(SceneManagerDungeon::WallAlpha(0.8f), 204);
    EXPECT_EQ(SceneManagerDungeon::WallAlpha(0.f), 0);
    EXPECT_EQ(SceneManagerDungeon::WallAlpha(0.5f), 127);
    EXPECT_EQ(SceneManagerDungeon::WallAlpha(1.f), 255);
}

// Rewards of a cleared dungeon against a given lasting progress.
class RewardTest : public ::testing::Test {
public:
    void SetUp() override {
        m_controller = GameController::getInstance();
        *progress() = PersistentProgress();
        m_controller->setParty(Party());
        DC::SetMemberJoiner([this] { ++m_joined; });
    }
    void TearDown() override { DC::SetMemberJoiner(nullptr); }
    PersistentProgress* progress() { return m_controller->GetPersistentProgress(); }
    static std::string Text(const std::string& key, std::vector<std::string> values = {}) {
        return "\n" + Localization::GetInstance()->GetLocalizationWithStrings(key, &values);
    }

    test::ScratchDir m_dir;
    GameController* m_controller = nullptr;
    int m_joined = 0;
};

TEST_F(RewardTest, TheFirstClearOfDungeonOneUnlocksAClassRaisesStartMoneyAndAHeroJoins) {
    const auto before = CRandom::GetDrawCount();
    const std::string text = DungeonConfiguration(2, 1u, 1).ClearedDungeon();
    EXPECT_EQ(CRandom::GetDrawCount(), before);
    EXPECT_EQ(text, Text("dungeon.finished.unlocked_class", {Localization::GetInstance()->GetLocalization("character_class.mage")}) +
                        Text("dungeon.finished.start_money", {"100"}) + Text("dungeon.finished.member"));
    EXPECT_TRUE(progress()->IsClassUnlocked(CharacterClass::Mage));
    EXPECT_EQ(progress()->GetStartMoney(), 100);
    EXPECT_EQ(m_joined, 1);
    EXPECT_TRUE(test::fs::exists("saves/progress.data")) << "lasting rewards are written at once";
    // The rewards do not record the clear: the controller does that after.
    EXPECT_EQ(progress()->GetNrDungeonsCleared(), 0);
}

TEST_F(RewardTest, DungeonOneAgainWithEveryClassUnlockedOnlyBringsAHero) {
    for (int c = 0; c < 7; ++c) progress()->UnlockClass(static_cast<CharacterClass::CharacterClassEnum>(c));
    progress()->ClearedDungeon(1);
    progress()->SetStartMoney(100);
    EXPECT_EQ(DungeonConfiguration(2, 1u, 1).ClearedDungeon(), Text("dungeon.finished.member"));
    EXPECT_EQ(progress()->GetStartMoney(), 100);
    EXPECT_EQ(m_joined, 1);
}

TEST_F(RewardTest, ALaterDungeonAboveTheHighestClearedGivesOneRewardFromTheTable) {
    struct Case {
        float low, high;  // the second draw's fraction lies in [low, high)
        std::string line;
        std::function<bool(RewardTest&)> granted;
    };
    const std::vector<Case> cases = {
        {0.f, 0.2f, Text("dungeon.finished.start_money", {"20"}), [](RewardTest& t) { return t.progress()->GetStartMoney() == 20; }},
        {0.2f, 0.22f, Text("dungeon.finished.start_member"), [](RewardTest& t) { return t.progress()->GetStartMember() == 2; }},
        {0.22f, 0.4f, Text("dungeon.finished.shop_number"), [](RewardTest& t) { return t.progress()->GetShopNrItems() == 2; }},
        {0.4f, 0.6f, Text("dungeon.finished.shop_level"), [](RewardTest& t) { return t.progress()->GetShopLevel() == 2; }},
        {0.6f, 0.8f, Text("dungeon.finished.member"), [](RewardTest& t) { return t.m_joined == 1; }},
        {0.8f, 1.01f, Text("dungeon.finished.money", {"100"}),
         [](RewardTest& t) { return t.m_controller->getParty()->GetMoney() == 100; }},
    };
    for (const Case& c : cases) {
        *progress() = PersistentProgress();
        progress()->ClearedDungeon(2);
        m_controller->setParty(Party());
        m_joined = 0;
        DungeonConfiguration dungeon(3, 1u, 3);
        // A high first draw: a chance of 1 is above everything but 32767 / 32767.
        SeedSoThat([&c] {
            const int r1 = CRandom::Rand();
            const float x = CRandom::RandFraction();
            return r1 >= 32000 && r1 < 32767 && x >= c.low && x < c.high;
        });
        EXPECT_EQ(dungeon.ClearedDungeon(), c.line);
        EXPECT_TRUE(c.granted(*this)) << c.line;
    }
}

TEST_F(RewardTest, ALaterDungeonNotAboveTheHighestClearedRewardsOnlyInOneCaseOfTen) {
    struct Case {
        float low, high;
        bool rewarded;
    };
    for (const Case& c : {Case{0.f, 0.05f, true}, Case{0.09f, 0.0999f, true}, Case{0.1001f, 0.12f, false}, Case{0.5f, 1.01f, false}}) {
        *progress() = PersistentProgress();
        progress()->ClearedDungeon(5);
        DungeonConfiguration dungeon(3, 1u, 3);
        SeedSoThat([&c] {
            const float r1 = CRandom::RandFraction();
            return r1 >= c.low && r1 < c.high;
        });
        const auto before = CRandom::GetDrawCount();
        const std::string text = dungeon.ClearedDungeon();
        EXPECT_EQ(!text.empty(), c.rewarded) << c.low;
        EXPECT_EQ(CRandom::GetDrawCount() - before, c.rewarded ? 2u : 1u);
    }
    // The same dungeon number as the highest cleared counts as a repeat.
    *progress() = PersistentProgress();
    progress()->ClearedDungeon(3);
    DungeonConfiguration repeat(3, 1u, 3);
    SeedSoThat([] { return CRandom::RandFraction() > 0.5f; });
    EXPECT_EQ(repeat.ClearedDungeon(), "");
}

TEST(MapEventTileTest, FacingAndWalkOnTestsNeedAPositiveOverlap) {
    struct Case {
        sf::FloatRect box;
        Enums::Direction facing;
        bool walkOn;
        bool answer;
    };
    // The event's tile is (3, 1): (96, 32, 32, 32).
    const std::vector<Case> cases = {
        {{100, 70, 20, 16}, Enums::Up, false, true},     // tested as (100, 38, 20, 16)
        {{100, 70, 20, 16}, Enums::Down, false, false},  // (100, 102): below the tile
        {{60, 40, 20, 16}, Enums::Right, false, true},   // (92, 40): overlaps by 16 px
        {{52, 40, 12, 16}, Enums::Right, false, false},  // (84, 40): right edge 96 only touches
        {{140, 40, 20, 16}, Enums::Left, false, true},   // (108, 40)
        {{100, 40, 20, 16}, Enums::Up, true, true},      // walk on: the own box
        {{76, 40, 20, 16}, Enums::Right, true, false},   // right edge 96 touches the left edge only
        {{128, 40, 20, 16}, Enums::Left, true, false},   // left edge touches the right edge
        {{100, 64, 20, 16}, Enums::Up, true, false},     // top edge touches the bottom edge
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        MapEventTile event(true, 3, 1, c.walkOn);
        ASSERT_EQ(event.GetPosition(), sf::FloatRect(96, 32, 32, 32));
        EXPECT_EQ(event.ActivateAt(c.box, c.facing, 0.f), c.answer) << "case " << i;
    }
}

// An enemy event on a hand-drawn grid ('#' wall, '.' floor) with a plain
// sprite node of the enemies' box.
class EnemyEventTest : public ::testing::Test {
protected:
    void Build(const std::vector<std::string>& rows) {
        m_map = Map(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        m_map.AddCollidingType(0);
        m_map.AddCollidingType(3);
        for (unsigned int y = 0; y < rows.size(); ++y)
            for (unsigned int x = 0; x < rows[y].size(); ++x) m_map.SetTileToType(x, y, rows[y][x] == '#' ? 0 : 1);
    }
    MapEventEnemy& Spawn(float speed, float x, float y, sf::FloatRect box = {4, 16, 20, 16}) {
        m_sprite = new Node();
        m_root.addChild(m_sprite);
        m_sprite->setBoundingBox(box);
        m_sprite->setPosition(x, y);
        m_event = std::make_unique<MapEventEnemy>(speed, Enums::Wanderer);
        m_event->Init(&m_map, m_sprite, new std::vector<Entity*>{new Entity(), new Entity()});
        return *m_event;
    }
    sf::FloatRect Box() const { return m_sprite->getGlobalBoundingBox(); }
    // A hero box far from everything unless given.
    static sf::FloatRect Away() { return {-5000, -5000, 16, 16}; }

    Map m_map;
    Node m_root;
    Node* m_sprite = nullptr;
    std::unique_ptr<MapEventEnemy> m_event;
};

std::vector<std::string> Room(int width, int height) {
    std::vector<std::string> rows(height, "#" + std::string(width - 2, '.') + "#");
    rows.front() = rows.back() = std::string(width, '#');
    return rows;
}

TEST_F(EnemyEventTest, AStandingEventWithoutChaseNeverMovesNorDraws) {
    Build(Room(10, 10));
    MapEventEnemy& boss = Spawn(0.f, 96, 96, {0, 0, 32, 32});
    const auto before = CRandom::GetDrawCount();
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(boss.ActivateAt({40, 40, 16, 16}, Enums::Up, 0.1f));
    EXPECT_EQ(CRandom::GetDrawCount(), before);
    EXPECT_EQ(Box(), sf::FloatRect(96, 96, 32, 32));
    EXPECT_EQ(boss.GetChaseRangeSquared(), -1.f);
}

TEST_F(EnemyEventTest, AWanderingEventStandsOneIntervalThenWalksOneOfFourWays) {
    Build(Room(40, 40));
    MapEventEnemy& event = Spawn(110.f, 600, 600);
    const float t = 0.25f;
    // 13 quarter seconds: the timer reaches 3.0, which is not above the
    // interval, then 3.25.
    for (int i = 0; i < 13; ++i) event.ActivateAt(Away(), Enums::Up, t);
    EXPECT_EQ(Box().left, 604.f);
    const int r = [] {
        const std::uint32_t state = CRandom::GetState();
        const int value = CRandom::Rand();
        CRandom::Srand(state);
        return value;
    }();
    event.ActivateAt(Away(), Enums::Up, t);
    const sf::Vector2f expected[4] = {{110, 0}, {0, 110}, {-110, 0}, {0, -110}};
    EXPECT_NEAR(event.GetVelocity().x, expected[r % 4].x, 1e-3f);
    EXPECT_NEAR(event.GetVelocity().y, expected[r % 4].y, 1e-3f);
    EXPECT_NEAR(Box().left, 604.f + expected[r % 4].x * t, 1e-3f);
    EXPECT_NEAR(Box().top, 616.f + expected[r % 4].y * t, 1e-3f);
}

TEST_F(EnemyEventTest, AGuardChasesOnlyWithinRangeAndSightAndThenStops) {
    // A wall column at x = 8 with a gap in row 5.
    std::vector<std::string> rows = Room(20, 12);
    for (int y = 1; y < 11; ++y)
        if (y != 5) rows[y][8] = '#';
    Build(rows);
    MapEventEnemy& guard = Spawn(0.f, 10 * 32, 8 * 32);  // box (324, 272)
    guard.FollowPlayer(true, 3.f, 256.f);
    EXPECT_EQ(guard.GetChaseRangeSquared(), 9216.f);

    // Exactly 3 tiles away is out of range: stands.
    guard.ActivateAt({420, 272, 16, 16}, Enums::Up, 0.05f);
    EXPECT_EQ(Box().left, 324.f);
    // Behind the wall, in range: no line of sight, stands.
    guard.ActivateAt({240, 272, 16, 16}, Enums::Up, 0.05f);
    EXPECT_EQ(Box().left, 324.f);
    // In range and in sight: moves towards the hero at the chase speed.
    guard.ActivateAt({370, 272, 16, 16}, Enums::Up, 0.05f);
    EXPECT_NEAR(Box().left, 324.f + 256.f * 0.05f, 0.5f);
    EXPECT_NEAR(Box().top, 272.f, 0.5f);
    // The hero leaves range: the guard stops where it is.
    const float stopped = Box().left;
    guard.ActivateAt({600, 100, 16, 16}, Enums::Up, 0.05f);
    EXPECT_EQ(Box().left, stopped);
}

TEST_F(EnemyEventTest, BlockedOnBothAxesItDrawsANewWayOnTheNextTick) {
    Build(Room(10, 10));
    MapEventEnemy& event = Spawn(110.f, 263, 200);  // box right edge at 287, the wall begins at 288
    // Force a choice now: the timer is past the interval after one long step.
    SeedSoThat([] { return CRandom::Rand() % 4 == 0; });  // right: into the wall
    event.ActivateAt(Away(), Enums::Up, 3.5f);            // timer 0 -> 3.5, standing
    event.ActivateAt(Away(), Enums::Up, 0.05f);           // draws right, walks into the wall
    EXPECT_GT(event.GetTimer(), MapEventEnemy::TurnInterval) << "blocked: the next tick turns";
    const auto before = CRandom::GetDrawCount();
    event.ActivateAt(Away(), Enums::Up, 0.05f);
    EXPECT_EQ(CRandom::GetDrawCount() - before, 1u);
}

TEST_F(EnemyEventTest, MovingDiagonallyAgainstAWallItSlidesAlongIt) {
    // A ledge of wall tiles 3 and 4 in row 2; the guard stands right under it
    // on tile 4 of row 3 and the hero is up and to the right in clear sight, so
    // the chase points into the ledge. Mirrored, the same to the left.
    for (bool mirrored : {false, true}) {
        auto mirror = [mirrored](int x) { return mirrored ? 13 - x : x; };
        const float sign = mirrored ? -1.f : 1.f;
        std::vector<std::string> rows = Room(14, 8);
        for (int x = 3; x <= 4; ++x) rows[2][mirror(x)] = '#';
        Build(rows);
        MapEventEnemy& guard = Spawn(0.f, mirror(4) * 32.f, 80);  // box top 96, right under the ledge
        guard.FollowPlayer(true, 8.f, 220.f);
        // Row 2, not 1: the line walk tests one side step past its end,
        // which from row 1 would be the top wall.
        const sf::FloatRect hero(mirror(8) * 32.f, 64, 16, 16);
        // Under the ledge while the box overlaps its columns.
        auto underLedge = [&] {
            return mirrored ? Box().left + Box().width >= 288.f : Box().left < 160.f;
        };
        int slidingFrames = 0;
        for (int i = 0; i < 60 && underLedge(); ++i) {
            const sf::FloatRect before = Box();
            guard.ActivateAt(hero, Enums::Up, 1.f / 60.f);
            ASSERT_FALSE(m_map.DoesCollide(Box())) << mirrored << " frame " << i;
            if (underLedge()) {
                ASSERT_GE(Box().top, 96.f) << "never into the ledge";
            }
            if (Box().top == before.top && (Box().left - before.left) * sign > 1.f) ++slidingFrames;
        }
        EXPECT_FALSE(underLedge()) << mirrored << ": it slid out from under the ledge";
        EXPECT_GE(slidingFrames, 3) << mirrored;
        const float top = Box().top;
        guard.ActivateAt(hero, Enums::Up, 1.f / 60.f);
        EXPECT_LT(Box().top, top) << mirrored << ": past the ledge it goes up again";
    }
}

TEST_F(EnemyEventTest, ALongFrameNeverCarriesAChaserThroughAWall) {
    std::vector<std::string> rows = Room(40, 6);
    for (int y = 1; y < 5; ++y) rows[y][10] = '#';
    Build(rows);
    MapEventEnemy& chaser = Spawn(0.f, 200, 48);  // box (204, 64), left of the wall at 320..351
    chaser.FollowPlayer(true, 100.f, 220.f);
    // The hero right beside the wall on the chaser's side, so sight is clear
    // and the chase points at the wall; a 3 s frame is 660 px, which in one
    // step would land on open floor beyond it.
    chaser.ActivateAt({300, 64, 16, 16}, Enums::Up, 3.f);
    EXPECT_LT(Box().left + Box().width, 320.f + 0.01f);
    EXPECT_FALSE(m_map.DoesCollide(Box()));
}

TEST_F(EnemyEventTest, TouchingTheHeroAnswersInTheSameCall) {
    Build(Room(20, 20));
    MapEventEnemy& chaser = Spawn(0.f, 200, 200);  // box (204, 216, 20, 16)
    chaser.FollowPlayer(true, 4.f, 220.f);
    // Hero 10 px right of the box: one 1/20 s step of 11 px closes the gap.
    EXPECT_FALSE(chaser.ActivateAt({234, 216, 16, 16}, Enums::Up, 0.f));
    EXPECT_TRUE(chaser.ActivateAt({234, 216, 16, 16}, Enums::Up, 0.05f));
    EXPECT_FALSE(chaser.NeedButtonPress());
}

}  // namespace
