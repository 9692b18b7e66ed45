// The attribute block of the status and equipment screens: where each of the
// seven values stands, values read through the passive effects, "???" for
// hidden values, and blocks kept per display slot.
#include <gtest/gtest.h>

#include <memory>

#include "battle/Entity.h"
#include "presentation/Node.h"
#include "presentation/TextNode.h"
#include "scenes/AttributeNodesDisplay.h"
#include "tests/PartyFakes.h"

namespace {

using A = BattleEnums::Attribute;

// Gives the position of the node's origin under its transform, the place the test checks for each
// text.
sf::Vector2f At(const Node* node) { return node->getTransform().transformPoint(0.f, 0.f); }

// The block lays out two rows, at y 40 and 75, with columns at x 25, 110 and 190. Speed alone sits
// in the top row at x 263, and the maximum mana and both defences sit below the maximum hit points
// and the attacks.
TEST(AttributeNodesDisplay, EachValueStandsAtItsPlaceInTheBlock) {
    Entity entity;
    entity.InitAllAttributes(40, 15, 7, 6, 5, 4, 12);
    AttributeNodesDisplay display;
    // The test owns the returned block, while the display keeps reaching its texts through
    // GetAttributeText for slot 0.
    std::unique_ptr<Node> block(display.GetAttributeNode(&entity, 0));
    struct Row {
        A attribute;
        const char* text;
        sf::Vector2f at;
    };
    const Row rows[] = {{A::MaxHp, "40", {25, 40}},          {A::PhysicalAttack, "7", {110, 40}},
                        {A::MagicAttack, "6", {190, 40}},    {A::Speed, "12", {263, 40}},
                        {A::MaxMp, "15", {25, 75}},          {A::PhysicalDefense, "5", {110, 75}},
                        {A::MagicDefense, "4", {190, 75}}};
    // There is exactly one text child per value, so no stray nodes are in the block.
    ASSERT_EQ(block->GetChildren().size(), 7u);
    for (const Row& row : rows) {
        TextNode* text = display.GetAttributeText(0, row.attribute);
        ASSERT_NE(text, nullptr) << row.attribute;
        EXPECT_EQ(text->GetParent(), block.get());
        EXPECT_EQ(text->GetText(), row.text) << row.attribute;
        EXPECT_EQ(At(text), row.at) << row.attribute;
    }
}

TEST(AttributeNodesDisplay, UpdateReadsThroughPassiveEffectsAndHidesForNull) {
    Entity entity;
    entity.InitAllAttributes(40, 15, 7, 6, 5, 4, 12);
    AttributeNodesDisplay display;
    std::unique_ptr<Node> block(display.GetAttributeNode(&entity, 0));

    auto piece = std::make_shared<test::FakeEquipment>();
    // The fake equipment adds 3 to speed, so the value read through the passive effects becomes 12
    // + 3 = 15.
    piece->m_buffs[A::Speed] = 3;
    entity.AddPassiveEffect(std::static_pointer_cast<IPassiveEffect>(piece));
    EXPECT_EQ(display.GetAttributeText(0, A::Speed)->GetText(), "12") << "texts change only when rewritten";
    display.UpdateAttributeNode(&entity, 0);
    EXPECT_EQ(display.GetAttributeText(0, A::Speed)->GetText(), "15");

    display.UpdateAttributeNode(nullptr, 0);
    for (int a = 0; a < BattleEnums::AttributeCount; ++a)
        EXPECT_EQ(display.GetAttributeText(0, static_cast<A>(a))->GetText(), "???") << a;
    entity.RemovePassiveEffect(piece.get());
}

TEST(AttributeNodesDisplay, SlotsAreKeptApartAndUnknownSlotsAreLeftAlone) {
    Entity first, second;
    first.InitAllAttributes(10, 1, 1, 1, 1, 1, 1);
    second.InitAllAttributes(20, 2, 2, 2, 2, 2, 2);
    AttributeNodesDisplay display;
    // Asking for slot 2 first grows the slot count to 3 and leaves slots 0 and 1 without a block.
    std::unique_ptr<Node> late(display.GetAttributeNode(&second, 2));
    ASSERT_EQ(display.GetSlotCount(), 3u);
    EXPECT_EQ(display.GetAttributeText(0, A::MaxHp), nullptr);
    EXPECT_EQ(display.GetAttributeText(1, A::MaxHp), nullptr);
    std::unique_ptr<Node> early(display.GetAttributeNode(&first, 0));

    // Only slot 0 is rewritten, so slot 2 keeps its "20".
    display.UpdateAttributeNode(nullptr, 0);
    EXPECT_EQ(display.GetAttributeText(2, A::MaxHp)->GetText(), "20") << "another slot is untouched";
    // Slot 1 has no block, and 7 and −1 lie outside the slots. These updates change nothing and do
    // not grow the count.
    display.UpdateAttributeNode(&first, 1);   // no block: nothing to rewrite
    display.UpdateAttributeNode(&first, 7);
    display.UpdateAttributeNode(&first, -1);
    EXPECT_EQ(display.GetSlotCount(), 3u);
}

}  // namespace
