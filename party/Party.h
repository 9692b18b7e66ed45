#pragma once
// The player's side: money (never below 0 through these operations), every
// living hero in joining order, the heroes who died (kept so that nothing
// that still refers to them dangles; they never return), the active group of
// at most the configured size, and the item stacks. Copying a party shares
// its heroes and items.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace cereal {
class PortableBinaryOutputArchive;
}  // namespace cereal
namespace SaveArchive {
class Input;
}  // namespace SaveArchive

class Item;
class PartyMember;

class Party {
public:
    using ItemStack = std::pair<int, std::shared_ptr<Item>>;
    using MemberList = std::vector<std::shared_ptr<PartyMember>>;

    Party() = default;
    virtual ~Party() = default;

    int GetMoney() const { return m_money; }
    // Only amounts above 0 count.
    void AddMoney(int amount);
    // False, and nothing changes, unless 0 < amount <= money.
    bool RemoveMoney(int amount);
    // Loading restores the money directly (negative values become 0).
    void SetMoney(int money) { m_money = money < 0 ? 0 : money; }

    MemberList* GetAllPartyMembers() { return &m_partyMembers; }
    MemberList* GetActivePartyMembers() { return &m_activePartyMembers; }
    MemberList* GetDeadPartyMembers() { return &m_deadPartyMembers; }
    std::vector<ItemStack>* GetItems() { return &m_items; }

    // A hero joins: catch-up experience of the first member, then the members
    // and, while there is room, the active group. The party takes ownership
    // unless the hero is already shared, whose ownership it then shares.
    void AddPartyMember(PartyMember* member);
    void AddPartyMember(std::shared_ptr<PartyMember> member);
    // A new hero of a random unlocked class joins in team 0.
    void AddRandomMember();
    // Dead heroes leave for good and reserves fill the free places; true if
    // anything changed.
    bool UpdateActiveParty();
    // A reference sharing the hero's existing ownership; empty for a hero no
    // shared owner holds. Never a second owner.
    std::shared_ptr<PartyMember> GetSharedPointerOf(PartyMember* member);
    // Rebuilds the active group from the members (after loading).
    void RebuildActiveParty();

    // The same object again raises its stack; a new object gets a stack of 1.
    std::shared_ptr<Item> AddItem(Item* item);
    std::shared_ptr<Item> AddItem(std::shared_ptr<Item> item);
    // One of the first stack with that id; a stack reaching 0 is removed.
    bool RemoveItem(int itemId);
    int GetNumberOfItem(int itemId);

    bool ShowEnemyHealth();
    bool ShowCompleteMap();
    float GetMovementSpeed(float speed);

    // Saved: money, every member, the item stacks. Loading refuses what the
    // game never writes (negative money, no hero, null or repeated entries,
    // empty stacks); the active group is rebuilt by the caller.
    void save(cereal::PortableBinaryOutputArchive& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

private:
    int m_money = 0;
    MemberList m_partyMembers;
    MemberList m_deadPartyMembers;
    MemberList m_activePartyMembers;
    std::vector<ItemStack> m_items;
};
