// The node tree: transforms, child order, timed moves, hidden subtrees and the
// scene base's animation bookkeeping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameController.h"
#include "presentation/Animation.h"
#include "presentation/Node.h"
#include "scenes/SceneManager.h"
#include "tests/TestSupport.h"

namespace {

// Every NamedNode appends to this list when drawn, so it records draw order and positions; each
// test clears it before drawing.
std::vector<std::string> g_drawn;

class NamedNode : public Node {
public:
    explicit NamedNode(std::string name) : m_name(std::move(name)) {}
    // Records the name and where the local origin lands under the combined transform, truncated to
    // whole pixels; for example, a at (1,2) under root at (10,20) gives "a@11,22".
    void onDraw(sf::RenderTarget&, const sf::Transform& combined) const override {
        const sf::Vector2f origin = combined.transformPoint(0.f, 0.f);
        g_drawn.push_back(m_name + "@" + std::to_string(static_cast<int>(origin.x)) + "," +
                          std::to_string(static_cast<int>(origin.y)));
    }
    std::string m_name;
};

// Drawing goes nowhere; nodes only record what they were asked to draw.
class NullTarget : public sf::RenderTarget {
public:
    // The fixed size lets the target be built; NamedNode never draws into it.
    sf::Vector2u getSize() const override { return {640, 480}; }
};

// Uses only the node's own transform, so a parent's offset is not included.
sf::Vector2f Origin(const Node& node) { return node.getTransform().transformPoint(0.f, 0.f); }

TEST(NodeTest, DrawsItselfThenChildrenInListOrderUnderParentTransforms) {
    g_drawn.clear();
    NamedNode root("root");
    auto* a = new NamedNode("a");
    auto* b = new NamedNode("b");
    auto* c = new NamedNode("c");
    root.moveNode(10.f, 20.f);
    a->moveNode(1.f, 2.f);
    root.addChild(a);
    root.addChild(b);
    root.addChild(c, 0);
    a->addChild(new NamedNode("a1"));
    NullTarget target;
    root.draw(target, sf::Transform::Identity);
    // The root comes first, then c, which was inserted at index 0 ahead of a, then a with its
    // child a1 at a's combined offset, then b.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"root@10,20", "c@10,20", "a@11,22", "a1@11,22", "b@10,20"}));

    g_drawn.clear();
    a->setVisibility(false);  // hides its visible child too
    root.draw(target, sf::Transform::Identity);
    // Hiding a drops both a and a1, while the other nodes keep their positions.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"root@10,20", "c@10,20", "b@10,20"}));
}

TEST(NodeTest, ReAddingMovesTheChild) {
    Node root, other;
    auto* a = new Node();
    auto* b = new Node();
    root.addChild(a);
    root.addChild(b);
    // Adding an existing child again moves it instead of duplicating it.
    root.addChild(a);  // to the end
    EXPECT_EQ(root.GetChildren(), (std::vector<Node*>{b, a}));
    root.addChild(a, 0);
    EXPECT_EQ(root.GetChildren(), (std::vector<Node*>{a, b}));
    other.addChild(b);  // leaves root
    EXPECT_EQ(root.GetChildren(), (std::vector<Node*>{a}));
    EXPECT_EQ(b->GetParent(), &other);
    // An index past the end puts the child last.
    root.addChild(b, 99);  // clamped to the end
    EXPECT_EQ(root.GetChildren(), (std::vector<Node*>{a, b}));
    EXPECT_TRUE(other.GetChildren().empty());
}

TEST(NodeTest, RemovedChildHasNoParentAndSurvivesItsOldParent) {
    auto* parent = new Node();
    auto* child = new Node();
    parent->addChild(child);
    parent->removeChild(child);
    EXPECT_EQ(child->GetParent(), nullptr);
    delete parent;  // must not touch the removed child
    Node other;
    other.addChild(child);
    EXPECT_EQ(child->GetParent(), &other);
}

TEST(NodeTest, RefusesToAddAnAncestor) {
    Node root;
    auto* child = new Node();
    root.addChild(child);
    // Adding an ancestor or the node itself is ignored, so the tree stays root to child.
    child->addChild(&root);
    child->addChild(child);
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_TRUE(child->GetChildren().empty());
}

TEST(NodeTest, GlobalBoundingBoxFollowsBothTranslations) {
    Node parent;
    auto* child = new Node();
    parent.addChild(child);
    parent.moveNode(100.f, 50.f);
    child->moveNode(5.f, 6.f);
    child->setBoundingBox({0.f, 0.f, 32.f, 16.f});
    const sf::FloatRect box = child->getGlobalBoundingBox();
    // The box is offset by 100+5 and 50+6, and its size stays the same.
    EXPECT_EQ(box, sf::FloatRect(105.f, 56.f, 32.f, 16.f));
}

TEST(NodeTest, TimedMoveEndsExactlyOnTheTarget) {
    Node node;
    node.setPosition(10.f, 10.f);
    // Over 1 s from (10,10) to (20,30), a quarter second gives 10+0.25*10=12.5 and 10+0.25*20=15.
    node.setPosition(20.f, 30.f, 1.f);
    EXPECT_EQ(Origin(node), sf::Vector2f(10.f, 10.f));  // waits for the next tick
    node.Tick(0.25f);
    EXPECT_NEAR(Origin(node).x, 12.5f, 1e-4f);
    EXPECT_NEAR(Origin(node).y, 15.f, 1e-4f);
    node.Tick(0.25f);
    // Only 0.5 s remained, so the extra 0.1 s must not carry the node past the target.
    node.Tick(0.6f);  // more than the remaining half second
    EXPECT_EQ(Origin(node), sf::Vector2f(20.f, 30.f));

    node.setPosition(0.f, 0.f, 0.5f);
    node.Tick(0.5f);  // exactly the remaining time
    EXPECT_NEAR(Origin(node).x, 0.f, 1e-4f);
    EXPECT_NEAR(Origin(node).y, 0.f, 1e-4f);
}

TEST(NodeTest, ImmediateMovesAndCancelling) {
    // A time of zero or less places the node at once, without waiting for a tick.
    for (float seconds : {0.f, -1.f}) {
        Node node;
        node.setPosition(7.f, 8.f, seconds);
        EXPECT_EQ(Origin(node), sf::Vector2f(7.f, 8.f));
    }
    Node node;
    node.setPosition(100.f, 0.f, 1.f);
    node.Tick(0.5f);
    // At half time x is 50. moveNode ends the timed move and shifts y by 1, so the later tick
    // leaves x at 50.
    node.moveNode(0.f, 1.f);  // stops the move where the node stands
    node.Tick(1.f);
    EXPECT_NEAR(Origin(node).x, 50.f, 1e-4f);
    EXPECT_NEAR(Origin(node).y, 1.f, 1e-4f);
}

TEST(NodeTest, HiddenSubtreeStillTicks) {
    Node root;
    auto* child = new Node();
    root.addChild(child);
    root.setVisibility(false);
    child->setPosition(4.f, 4.f, 1.f);
    // The tick reaches the hidden child, and 2 s is more than its 1 s move, so it ends on the
    // target.
    root.Tick(2.f);
    EXPECT_EQ(Origin(*child), sf::Vector2f(4.f, 4.f));
}

class CountingAnimation : public Animation {
public:
    CountingAnimation(float length, int* passes) : Animation(length), m_passes(passes) {}
    // The destructor count shows how many animations the scene freed.
    ~CountingAnimation() override { ++s_deleted; }
    static inline int s_deleted = 0;
    int* m_passes;
};

class PlainScene : public SceneManager {
public:
    void Tick() override {}
    // Exposes the size of the protected animation list.
    std::size_t Running() const { return m_animations.size(); }
};

TEST(SceneBaseTest, FinishedAnimationsAreDeletedWithoutSkippingTheNext) {
    test::ScratchDir dir;
    // With a fixed tick of 0.5 s, one NextTick completes both 0.5 s animations, and the 1.0 s
    // animation completes on the second NextTick.
    GameController::getInstance()->SetFixedTickTime(0.5f);
    GameController::getInstance()->Tick();
    PlainScene scene;
    int passes = 0;
    scene.AddAnimation(new CountingAnimation(0.5f, &passes));
    scene.AddAnimation(new CountingAnimation(0.5f, &passes));
    scene.AddAnimation(new CountingAnimation(1.0f, &passes));
    // The count is reset after setup, so only deletions made by NextTick are counted.
    CountingAnimation::s_deleted = 0;
    scene.NextTick();
    EXPECT_EQ(CountingAnimation::s_deleted, 2);
    EXPECT_EQ(scene.Running(), 1u);
    scene.NextTick();
    EXPECT_EQ(scene.Running(), 0u);
    // A null animation is not stored.
    scene.AddAnimation(nullptr);
    EXPECT_EQ(scene.Running(), 0u);
}

}  // namespace
