// The battle on screen, under a virtual display: the layout of the combatant
// nodes and turn-bar markers, hero nodes rebinding after a death, the effect
// and floating-number animations, a combatant node drawing nothing once
// dead, and whole battles fought with injected keys to a victory and to game
// over, drawn into an off-screen target and saved as pictures in
// build*/screenshots/.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/AIBase.h"
#include "battle/Entity.h"
#include "core/Configuration.h"
#include "game/GameController.h"
#include "game/KeySource.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/Animation.h"
#include "presentation/AnimationFactory.h"
#include "presentation/AnimationPartSprite.h"
#include "presentation/AnimationPartText.h"
#include "presentation/EntityBarsNode.h"
#include "presentation/EntityNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerBattle.h"
#include "scenes/SceneManagerGameOver.h"
#include "tests/BattleFakes.h"
#include "tests/BattleScreen.h"
#include "tests/KeyFrames.h"
#include "tests/PlainScene.h"

namespace {

namespace fs = std::filesystem;
using K = Configuration::Keys;

using test::PlainScene;

using test::FirstHeroAttacker;

// Reads the second field of /proc/self/statm, the resident set in pages, and converts it to
// kilobytes with the page size; with 4096-byte pages, 1000 resident pages give 4000 kB. Where the
// file cannot be read the stream fails, resident stays 0 and the result is 0.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Maps the node's local (0, 0) through its global transform, which includes every parent's
// placement, so the result is the node's top-left corner in screen coordinates.
sf::Vector2f Origin(const Node* node) { return node->getGlobalTransform().transformPoint(0.f, 0.f); }

using test::Differences;

// Adds builders for heroes and enemies to the shared battle-screen fixture, so each test sets up
// its own sides before PushBattle.
class BattleGlTest : public test::BattleScreen {
protected:
    // Returns before touching the controller when the base setup skipped the test (for example
    // with no display) or failed. The factory makes a lost battle push a real
    // SceneManagerGameOver, which the game-over test finds with dynamic_cast.
    void SetUp() override {
        test::BattleScreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_controller->SetGameOverSceneFactory([] { return new SceneManagerGameOver(); });
    }

    // A hero on team 0 with 20 mana and the given health, attack and speed. The party holds it
    // after AddPartyMember (its list is walked with get() further down), so the returned pointer
    // stays valid only as long as the party keeps the member.
    PartyMember* AddHero(const std::string& name, int hp, int attack, int speed, TextureList::TextureFiles sprite) {
        auto* hero = new PartyMember();
        hero->SetName(name);
        hero->SetTeamId(0);
        hero->SetBattleSprite(sprite);
        hero->InitAllAttributes(hp, 20, attack, 5, 4, 4, speed);
        party()->AddPartyMember(hero);
        return hero;
    }
    // An enemy on team 1 with no mana that always strikes the first hero. It is not added anywhere
    // here: the caller hands it to PushBattle, and after that the battle scene owns it. The exp
    // value is its reward when it is beaten.
    Entity* MakeEnemy(const std::string& name, int hp, int attack, int speed, TextureList::TextureFiles sprite,
                      int exp = 4) {
        auto* enemy = new Entity(exp);
        enemy->SetName(name);
        enemy->SetTeamId(1);
        enemy->SetBattleSprite(sprite);
        enemy->InitAllAttributes(hp, 0, attack, 5, 4, 4, speed);
        enemy->SetBehaviour(std::make_unique<FirstHeroAttacker>(enemy));
        return enemy;
    }
};

// Checks the zigzag: heroes at x 100, 140, 100 and enemies at 540, 500, 540, each side stepping 40
// px down, with the enemies 5 px lower than the heroes.
TEST_F(BattleGlTest, ThreeAgainstThreeStandInZigzagSlotsWithTheirMarkers) {
    AddHero("A", 50, 5, 1, TextureList::Barbarian);
    AddHero("B", 50, 5, 1, TextureList::Mage);
    AddHero("C", 50, 5, 1, TextureList::Cleric);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("Bat", 20, 3, 1, TextureList::Bat),
                                             MakeEnemy("Slime", 20, 3, 1, TextureList::WaterSlime),
                                             MakeEnemy("Eye", 20, 3, 1, TextureList::WindEye)});
    // Expected screen origins of the sprites' top-left corners, by slot.
    const sf::Vector2f heroes[] = {{100.f, 150.f}, {140.f, 190.f}, {100.f, 230.f}};
    const sf::Vector2f enemies[] = {{540.f, 155.f}, {500.f, 195.f}, {540.f, 235.f}};
    ASSERT_EQ(battle->GetEntityNodes(0).size(), 3u);
    ASSERT_EQ(battle->GetEntityNodes(1).size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Origin(battle->GetEntityNodes(0)[i]), heroes[i]) << i;
        EXPECT_EQ(Origin(battle->GetEntityNodes(1)[i]), enemies[i]) << i;
        // Node and entity point at each other both ways, in the same order as the enemy list.
        EXPECT_EQ(battle->GetEntityNodes(1)[i]->GetEntity(), (*battle->GetEnemies())[i]);
        EXPECT_EQ((*battle->GetEnemies())[i]->GetNode(), battle->GetEntityNodes(1)[i]);
        EXPECT_EQ(battle->GetHeroMarkers()[i]->GetText(), "H" + std::to_string(i + 1));
        EXPECT_EQ(battle->GetEnemyMarkers()[i]->GetText(), "E" + std::to_string(i + 1));
        // The marker over the 40-pixel sprite: (40 / 2 - 8, -10).
        EXPECT_EQ(battle->GetEntityNodes(0)[i]->GetTargetedNode()->getTransform().transformPoint(0.f, 0.f),
                  sf::Vector2f(12.f, -10.f));
        EXPECT_FALSE(battle->GetEntityNodes(1)[i]->GetHpBar()->IsVisible()) << "no one shows enemy health";
    }
    // Turn bar under the menu, label on its bottom line, markers' bottoms on it.
    EXPECT_EQ(battle->GetTurnBar()->GetParent()->GetChildren().front(), battle->GetTurnBar());
    TextNode* hero = battle->GetHeroMarkers()[0];
    const sf::FloatRect box = hero->getBoundingBox();
    // The marker's holder is placed at x 20 less half the text width, so the text is centred on x
    // 20. Enemy markers are centred on x 40 the same way.
    EXPECT_FLOAT_EQ(Origin(hero->GetParent()).x, 20.f - box.width / 2.f);
    EXPECT_FLOAT_EQ(Origin(battle->GetEnemyMarkers()[0]->GetParent()).x,
                    40.f - battle->GetEnemyMarkers()[0]->getBoundingBox().width / 2.f);

    // Raw pointers are taken before CloseAll, so the heroes can still be checked after the battle
    // scene and its nodes are gone.
    std::vector<PartyMember*> all;
    for (const auto& h : *party()->GetAllPartyMembers()) all.push_back(h.get());
    CloseAll();  // the battle goes with its enemies; nothing dangles (ASan)
    for (PartyMember* h : all) EXPECT_EQ(h->GetNode(), nullptr) << "heroes keep no node after the battle";
}

// Three active heroes and one reserve against a single enemy, so the reserve can move up when a
// hero dies.
TEST_F(BattleGlTest, HeroNodesAreRebornForTheActiveGroupAfterADeath) {
    PartyMember* a = AddHero("A", 50, 5, 1, TextureList::Barbarian);
    PartyMember* b = AddHero("B", 50, 5, 1, TextureList::Mage);
    PartyMember* c = AddHero("C", 50, 5, 1, TextureList::Cleric);
    PartyMember* reserve = AddHero("Reserve", 50, 5, 1, TextureList::Thief);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("Bat", 20, 3, 1, TextureList::Bat)});
    // A reference to the battle's own vector, so later lookups see the same three node objects
    // after they are rebound.
    const auto& nodes = battle->GetEntityNodes(0);
    ASSERT_EQ(nodes.size(), 3u) << "reserves get no node at first";
    EXPECT_EQ(reserve->GetNode(), nullptr);
    // With health 0, CheckBattleEnd rebuilds the active group: A stays in slot 0, C moves up from
    // slot 2 to slot 1 and the reserve takes slot 2. The node objects stay in place and are given
    // new entities.
    b->SetHp(0);
    battle->CheckBattleEnd();
    EXPECT_EQ(nodes[0]->GetEntity(), a);
    EXPECT_EQ(nodes[1]->GetEntity(), c);
    EXPECT_EQ(nodes[2]->GetEntity(), reserve);
    EXPECT_EQ(c->GetNode(), nodes[1]);
    EXPECT_EQ(reserve->GetNode(), nodes[2]);
    EXPECT_EQ(b->GetNode(), nullptr) << "the dead hero keeps no reference to a node";
    // The health bar inside the node follows the rebinding as well.
    EXPECT_EQ(nodes[2]->GetHpBar()->GetEntity(), reserve);
}

// One hero, so his node is the first hero slot, whose origin is (100, 150).
TEST_F(BattleGlTest, ADeadCombatantsNodeDrawsNothingAndTheMarkerOnlyWhenTargeted) {
    PartyMember* hero = AddHero("A", 50, 5, 1, TextureList::Barbarian);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("Bat", 20, 3, 1, TextureList::Bat)});
    EntityNode* node = battle->GetEntityNodes(0)[0];
    sf::RenderTexture canvas;
    ASSERT_TRUE(canvas.create(80, 80));
    // Draws only this node into an 80 by 80 transparent canvas. The shift of (-80, -120) moves the
    // origin (100, 150) to (20, 30), so the 40 by 40 sprite fills the area from (20, 30) to (60,
    // 70).
    auto draw = [&] {
        canvas.clear(sf::Color::Transparent);
        node->draw(canvas, sf::Transform().translate(-80.f, -120.f));  // node at (20, 30) of the canvas
        canvas.display();
        return canvas.getTexture().copyToImage();
    };
    // Counts the pixels in the area whose alpha is above zero, so anything drawn counts whatever
    // its colour.
    auto opaque = [](const sf::Image& image, sf::IntRect area) {
        int n = 0;
        for (int y = area.top; y < area.top + area.height; ++y)
            for (int x = area.left; x < area.left + area.width; ++x)
                if (image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).a > 0) ++n;
        return n;
    };
    const sf::IntRect sprite(20, 30, 40, 40);
    // The marker sits at the sprite's corner plus (12, -10), so (20 + 12, 30 - 10) = (32, 20),
    // with a 16 by 10 box.
    const sf::IntRect marker(32, 20, 16, 10);
    const sf::Image alive = draw();
    EXPECT_GT(opaque(alive, sprite), 100);
    EXPECT_EQ(opaque(alive, marker), 0) << "not targeted, not acting";

    // Targeting the hero himself with an action that does nothing. This alone turns on his marker;
    // clearing it afterwards leaves no pending target for the steps that follow.
    battle->UseOnTarget(new SceneManagerBattle::TargetAction([](BattleEnums::Target, Entity*) {}),
                        BattleEnums::TargetSelf, hero);
    EXPECT_GT(opaque(draw(), marker), 10);
    battle->UseOnTarget(nullptr, BattleEnums::TargetNone, nullptr);

    // At health 0 the whole canvas stays transparent: no sprite, bar or marker. The node itself is
    // kept and still linked to the hero.
    hero->SetHp(0);
    const sf::Image dead = draw();
    EXPECT_EQ(opaque(dead, sf::IntRect(0, 0, 80, 80)), 0);
    EXPECT_EQ(hero->GetNode(), node) << "the node stays in the tree";
}

// Every kind is built over the same 64 by 64 target at (100, 200), whose centre is (132, 232). The
// expected starts differ only by each kind's own shift from that centre.
TEST_F(BattleGlTest, EffectSpritesStartCentredOnTheTargetAndShiftedByTheirOffset) {
    struct Case {
        AnimationFactory::AnimationList kind;
        sf::Vector2f start;
    };
    const Case cases[] = {
        {AnimationFactory::Fireball, {116.f, 216.f}}, {AnimationFactory::Sword, {116.f, 141.f}},
        {AnimationFactory::Stone, {116.f, 141.f}},    {AnimationFactory::Water, {116.f, 166.f}},
        {AnimationFactory::Wind, {146.f, 216.f}},
    };
    for (const Case& c : cases) {
        // GetAnimation returns a raw pointer that no scene takes here, so the unique_ptr deletes
        // it at the end of each case.
        std::unique_ptr<Animation> animation(AnimationFactory::GetAnimation(c.kind, sf::FloatRect(100.f, 200.f, 64.f, 64.f)));
        ASSERT_NE(animation, nullptr);
        ASSERT_EQ(animation->GetParts().size(), 1u);
        // The static_cast relies on the single part being a node-backed part, which holds for
        // these kinds.
        auto* part = static_cast<AnimationPartWithNode*>(animation->GetParts()[0]);
        EXPECT_EQ(part->GetStartTransform().transformPoint(0.f, 0.f), c.start) << c.kind;
        EXPECT_FLOAT_EQ(part->GetEndTime(), 0.2f);
        EXPECT_FLOAT_EQ(animation->GetLength(), 0.2f);
    }
}

TEST_F(BattleGlTest, EffectsOverCombatantsUseTheirNodesAndNeverANanPosition) {
    AddHero("A", 50, 5, 1, TextureList::Barbarian);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("Bat", 20, 3, 1, TextureList::Bat),
                                             MakeEnemy("Slime", 20, 3, 1, TextureList::WaterSlime)});
    // Builds the effect from an enemy's node. For Fireball the start is the sprite centre (560,
    // 175) less 16 on each axis, which gives (544, 159). On the 64 px box above the same rule
    // gives (132 - 16, 232 - 16) = (116, 216).
    Entity* first = (*battle->GetEnemies())[0];   // at (540, 155), 40 by 40
    Entity* second = (*battle->GetEnemies())[1];  // at (500, 195)
    std::unique_ptr<Animation> one(AnimationFactory::GetAnimation(AnimationFactory::Fireball, first));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(static_cast<AnimationPartWithNode*>(one->GetParts()[0])->GetStartTransform().transformPoint(0.f, 0.f),
              sf::Vector2f(544.f, 159.f));

    // A default Entity has no node, so it adds nothing to the group's middle. If it were counted,
    // the average would drift away from the two real enemies.
    Entity loner;  // no node: left out of the group's middle
    std::vector<Entity*> group{first, &loner, second};
    std::unique_ptr<Animation> both(AnimationFactory::GetAnimation(AnimationFactory::Fireball, &group));
    ASSERT_EQ(both->GetParts().size(), 1u);
    // Centres (560, 175) and (520, 215): the middle (540, 195), less half the sprite.
    EXPECT_EQ(static_cast<AnimationPartWithNode*>(both->GetParts()[0])->GetStartTransform().transformPoint(0.f, 0.f),
              sf::Vector2f(524.f, 179.f));

    std::vector<Entity*> nobody;
    // An empty group still yields an animation, one with no parts. Here it is handed to the
    // battle, which deletes it when it has run, so no unique_ptr holds it.
    Animation* empty = AnimationFactory::GetAnimation(AnimationFactory::Water, &nobody);
    ASSERT_NE(empty, nullptr) << "queued as usual: it still holds the turn for its time";
    EXPECT_TRUE(empty->GetParts().empty()) << "no part, so nothing stands at an undefined position";
    battle->AddAnimation(empty);
    // Runs the frames so the empty animation plays through. Then every node left under the
    // animation layer must sit at a finite position, and none may still be running.
    for (int i = 0; i < 13; ++i) Tick();
    for (Node* child : battle->GetAnimationNode()->GetChildren()) {
        const sf::Vector2f p = Origin(child);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    EXPECT_FALSE(battle->HasRunningAnimations());

    // The floating number: centred on the node's origin, the sprite's corner.
    std::unique_ptr<Animation> text(AnimationFactory::GetTextAnimation(first, "12", sf::Color::Red));
    ASSERT_NE(text, nullptr);
    auto* part = static_cast<AnimationPartText*>(text->GetParts()[0]);
    const sf::FloatRect bounds = part->GetBounds();
    EXPECT_EQ(part->GetStartTransform().transformPoint(0.f, 0.f),
              sf::Vector2f(540.f - bounds.width * 0.5f, 155.f - bounds.height * 0.5f));
    EXPECT_EQ(part->GetText()->getFillColor(), sf::Color::Red);
    EXPECT_EQ(part->GetText()->getCharacterSize(), 12u);
}

// Aldo starts hurt (40 of 60) but is faster than every enemy. The three enemies are worth 3 + 4 +
// 2 = 9 exp, and each surviving hero gets all 9.
TEST_F(BattleGlTest, ABattleFoughtWithKeysToVictory) {
    PartyMember* a = AddHero("Aldo", 60, 40, 6, TextureList::Barbarian);
    PartyMember* b = AddHero("Bea", 60, 40, 5, TextureList::Mage);
    a->SetHp(40);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("Bat", 30, 6, 2, TextureList::Bat, 3),
                                             MakeEnemy("Slime", 30, 6, 3, TextureList::WaterSlime, 4),
                                             MakeEnemy("Eye", 30, 6, 1, TextureList::WindEye, 2)});
    // Pictures are kept to compare later: the open menu, the second enemy under the target marker,
    // and the first frame of the strike.
    sf::Image menu, targeting, animation;
    bool menuShot = false, targetShot = false, animationShot = false;
    int heroTurns = 0;
    // One key or one tick per pass, for at most 3000 passes, stopping once the battle has left the
    // scene stack.
    for (int frame = 0; frame < 3000 && OnStack(battle); ++frame) {
        Entity* actor = battle->GetActor();
        // A player-controlled actor whose turn is still open. This is the same test
        // TickUntilHeroTurn uses.
        const bool heroTurn = actor && actor->GetControllType() == 1 && !battle->IsTurnFinished();
        if (battle->IsWaitingForTarget()) {
            if (!targetShot) {
                // Targeting starts on the first enemy. One step down moves it to the second, which
                // the marker comparison below relies on.
                Press(K::MoveDown);  // to the second enemy
                targeting = Screenshot("battle_targeting");
                targetShot = true;
                EXPECT_EQ(battle->GetHighlighted(), (*battle->GetEnemies())[1]);
            }
            Press(K::Accept);
            if (!animationShot) {
                // One tick lets the strike put its nodes under the animation layer before the
                // picture is taken.
                Tick();
                ASSERT_FALSE(battle->GetAnimationNode()->GetChildren().empty()) << "the strike is under way";
                animation = Screenshot("battle_animation");
                animationShot = true;
            }
        } else if (heroTurn && battle->GetMenu()->IsVisible()) {
            if (!menuShot) {
                Tick();
                menu = Screenshot("battle_menu");
                menuShot = true;
            }
            ++heroTurns;
            // Accept on the menu's first row opens target selection for an attack. The next pass
            // then sees IsWaitingForTarget.
            Press(K::Accept);  // "Attack"
        } else {
            Tick();
        }
    }
    ASSERT_FALSE(OnStack(battle)) << "the battle ended";
    ASSERT_TRUE(menuShot && targetShot && animationShot);
    EXPECT_GE(heroTurns, 3);
    EXPECT_EQ(a->GetExp(), 9);
    EXPECT_EQ(b->GetExp(), 9);
    EXPECT_FALSE(a->IsDead());
    EXPECT_EQ(a->GetNode(), nullptr);
    EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Other);

    // The marker over the second enemy (500, 195) appears while it is targeted.
    EXPECT_GT(Differences(menu, targeting, sf::IntRect(510, 183, 16, 10)), 10);
    // The menu's highlight sits on its first row at the top of the screen.
    EXPECT_EQ(menu.getPixel(300, 10), sf::Color::Blue);
    // The falling sword over the target differs from the calm picture.
    EXPECT_GT(Differences(targeting, animation, sf::IntRect(490, 110, 60, 100)), 50);
}

// Each enemy has 500 health and 200 attack against 20-health heroes with 1 attack, so both heroes
// fall before either enemy does.
TEST_F(BattleGlTest, ABattleFoughtWithKeysToGameOver) {
    AddHero("Aldo", 20, 1, 1, TextureList::Barbarian);
    AddHero("Bea", 20, 1, 1, TextureList::Mage);
    SceneManagerBattle* battle = PushBattle({MakeEnemy("Golem", 500, 200, 5, TextureList::StoneGolem),
                                             MakeEnemy("Spirit", 500, 200, 4, TextureList::IceSpirit)});
    // Accepting every choice, for at most 3000 frames, until the battle leaves the stack.
    FightByAccept(battle, 3000);
    ASSERT_FALSE(OnStack(battle));
    // Both heroes move from the party's living list to its dead list.
    EXPECT_TRUE(party()->GetAllPartyMembers()->empty());
    EXPECT_EQ(party()->GetDeadPartyMembers()->size(), 2u);
    ASSERT_EQ(m_controller->GetSceneCount(), 2u);
    EXPECT_NE(dynamic_cast<SceneManagerGameOver*>(m_controller->GetActiveSceneManager()), nullptr);
    // One tick draws the game-over scene before it is saved.
    Tick();
    Screenshot("battle_game_over");
}

// LeakSanitizer, on in every test, then looks at every node, marker, bar and
// animation of a few hundred battles.
TEST_F(BattleGlTest, HundredsOfBattlesOnScreenLeaveNothingBehind) {
    // Without a render target the scenes are built and ticked but not drawn, which keeps 200
    // battles fast.
    m_controller->SetRenderTarget(nullptr);  // built as on screen, not drawn: quicker
    // Health of 100000 means the heroes never fall over all 200 rounds, so every round ends in
    // victory.
    AddHero("Aldo", 100000, 100, 6, TextureList::Barbarian);
    AddHero("Bea", 100000, 100, 5, TextureList::Mage);
    for (int round = 0; round < 200; ++round) {
        // Enemies worth 0 exp, so the heroes' experience stays the same from round to round.
        SceneManagerBattle* battle = PushBattle({MakeEnemy("Bat", 10, 1, 2, TextureList::Bat, 0),
                                                 MakeEnemy("Slime", 10, 1, 3, TextureList::WaterSlime, 0)});
        FightByAccept(battle, 2000);
        ASSERT_FALSE(OnStack(battle)) << "round " << round;
        // After every victory no hero may keep a pointer to a node of the battle that has just
        // gone.
        for (const auto& hero : *party()->GetAllPartyMembers()) ASSERT_EQ(hero->GetNode(), nullptr);
        // For the record (meaningful with ASAN_OPTIONS=quarantine_size_mb=0).
        if (round == 49 || round == 199) std::cout << "resident after " << round + 1 << " battles: " << ResidentKb() << " kB\n";
    }
}

}  // namespace
