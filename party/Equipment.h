#pragma once
// A wearable piece: an item that, while worn, is one of its wearer's passive
// effects (priority 0, never dropped by a turn or a battle's end). It refers
// to its wearer weakly and never owns it. This is the face the heroes rely on:
// the wearer, the position and the per-wearer experience; the piece's buffs,
// its levels and the skills it teaches come with the item rules.
#include <memory>

#include "battle/IPassiveEffect.h"
#include "party/Item.h"

class PartyMember;

class Equipment : public IPassiveEffect, public Item {
public:
    enum EquipmentPosition { Position0 = 0, Position1 = 1, Position2 = 2, Position3 = 3, Position4 = 4 };
    static constexpr int PositionCount = 5;

    Equipment() = default;
    Equipment(int id, EquipmentPosition position) : Item(id, EquipmentType), m_position(position) {}
    ~Equipment() override = default;

    std::string GetName() override { return Item::GetName(); }
    bool IsStillActive() override { return true; }
    bool StaysAfterBattle() override { return true; }
    int GetActivationPriority() override { return 0; }
    bool IsEquipment() override { return true; }
    // The wearer's list never deletes a piece: its owners are the item
    // stacks, the equipment positions and the menus.
    bool DeleteEffect() override { return false; }

    // Experience of the current wearer, resp. of the given hero, with the piece.
    virtual void AddExp(int experience) = 0;
    virtual void AddExp(std::shared_ptr<PartyMember> hero, int experience) = 0;

    virtual void EquipTo(std::shared_ptr<PartyMember> hero) { m_wearer = hero; }
    virtual void UnEquip() { m_wearer.reset(); }
    std::shared_ptr<PartyMember> GetEquipTarget() const { return m_wearer.lock(); }
    // A wearer is set and still alive as an object.
    bool IsEquipped() const { return !m_wearer.expired(); }
    EquipmentPosition GetEquipmentPosition() const { return m_position; }

protected:
    EquipmentPosition m_position = Position0;
    std::weak_ptr<PartyMember> m_wearer;
};
