#include "scenes/AttributeNodesDisplay.h"

#include <string>

#include "battle/Entity.h"
#include "presentation/Node.h"
#include "presentation/TextNode.h"

AttributeNodesDisplay::AttributeNodesDisplay()
    : m_positions{{BattleEnums::MaxHp, {25, 40}},          {BattleEnums::PhysicalAttack, {110, 40}},
                  {BattleEnums::MagicAttack, {190, 40}},   {BattleEnums::Speed, {263, 40}},
                  {BattleEnums::MaxMp, {25, 75}},          {BattleEnums::PhysicalDefense, {110, 75}},
                  {BattleEnums::MagicDefense, {190, 75}}} {}

Node* AttributeNodesDisplay::GetAttributeNode(Entity* entity, int slot) {
    // A negative slot is treated as slot 0.
    if (slot < 0) slot = 0;
    // The slot list grows to reach the slot. Asking for slot 3 on an empty list makes four slots,
    // and the first three stay empty.
    if (m_slots.size() < static_cast<std::size_t>(slot) + 1) m_slots.resize(static_cast<std::size_t>(slot) + 1);
    SlotTexts& texts = m_slots[static_cast<std::size_t>(slot)];
    auto* block = new Node();
    for (int i = 0; i < BattleEnums::AttributeCount; ++i) {
        const auto attribute = static_cast<BattleEnums::Attribute>(i);
        auto* text = new TextNode(entity ? std::to_string(entity->GetAttribute(attribute)) : "???");
        text->SetColor(sf::Color::Black);
        text->SetFontSize(25);
        // The returned block owns the texts and the slot keeps only pointers. Building the same
        // slot again replaces the stored pointers.
        texts[attribute] = text;
        block->addChild(text);
        const std::pair<int, int>& at = m_positions[attribute];
        // A fresh node's origin is at (0, 0), so moveNode places each text exactly at its offset
        // within the block.
        text->moveNode(static_cast<float>(at.first), static_cast<float>(at.second));
    }
    return block;
}

void AttributeNodesDisplay::UpdateAttributeNode(Entity* entity, int slot) {
    // Slots never built are ignored.
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size()) return;
    for (auto& [attribute, text] : m_slots[static_cast<std::size_t>(slot)])
        text->SetText(entity ? std::to_string(entity->GetAttribute(attribute)) : "???");
}

TextNode* AttributeNodesDisplay::GetAttributeText(int slot, BattleEnums::Attribute attribute) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size()) return nullptr;
    const SlotTexts& texts = m_slots[static_cast<std::size_t>(slot)];
    auto it = texts.find(attribute);
    // Gives null when the slot holds no text for that attribute.
    return it == texts.end() ? nullptr : it->second;
}
