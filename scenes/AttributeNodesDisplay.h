#pragma once
// The seven attribute values of a combatant as texts at fixed places in a
// block, one block per display slot; the status and equipment screens derive
// from it first. The text nodes belong to the tree the caller added the block
// to: this class only refers to them and never deletes them.
#include <map>
#include <utility>
#include <vector>

#include "battle/BattleEnums.h"

class Entity;
class Node;
class TextNode;

class AttributeNodesDisplay {
public:
    using SlotTexts = std::map<BattleEnums::Attribute, TextNode*>;

    AttributeNodesDisplay();
    virtual ~AttributeNodesDisplay() = default;

    // A new block for the combatant (not null) in the slot; the caller adds
    // it to a tree, which then owns it.
    Node* GetAttributeNode(Entity* entity, int slot);
    // Rewrites the slot's texts; a null entity shows "???" in all seven. A
    // slot without a block, or a negative slot, has nothing to rewrite.
    void UpdateAttributeNode(Entity* entity, int slot);

    // The slot's text of an attribute; null where no block was made.
    TextNode* GetAttributeText(int slot, BattleEnums::Attribute attribute) const;
    std::size_t GetSlotCount() const { return m_slots.size(); }

private:
    std::vector<SlotTexts> m_slots;
    std::map<BattleEnums::Attribute, std::pair<int, int>> m_positions;
};
