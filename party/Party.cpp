/*
 * Keeps the party's money, heroes and item stacks under shared ownership. Heroes and items arrive
 * as raw or shared pointers; a raw one no shared_ptr holds is adopted, one already held is shared,
 * so each object keeps a single ownership group. UpdateActiveParty moves the dead out and refills
 * the active group from the living in joining order. save and load write money, members and stacks
 * in that order, and load refuses values play does not produce.
 */
#include "party/Party.h"

#include <algorithm>

#include "core/Configuration.h"
#include "core/LoadCheck.h"
#include "core/SaveArchive.h"
#include "party/CharacterClass.h"
#include "party/Item.h"
#include "party/PartyMember.h"

void Party::AddMoney(int amount) {
    if (amount <= 0) return;
    // Money is an int in the save file: saturate rather than wrap.
    const long long sum = static_cast<long long>(m_money) + amount;
    // e.g. 2147483000 plus 1000 gives 2147484000 as a long long, stored as 2147483647.
    m_money = static_cast<int>(std::min<long long>(sum, 2147483647LL));
}

bool Party::RemoveMoney(int amount) {
    // With 50 money, removing 50 leaves 0 and returns true; removing 51 returns false.
    if (amount <= 0 || amount > m_money) return false;
    m_money -= amount;
    return true;
}

void Party::AddPartyMember(PartyMember* member) {
    if (!member) return;
    // A hero some shared owner already holds is shared, never owned twice.
    std::shared_ptr<PartyMember> shared = member->weak_from_this().lock();
    // A hero with no shared owner cannot be in m_partyMembers, whose entries all hold shared_ptrs,
    // so no duplicate check is needed here.
    if (!shared) {
        // Catch-up: the newcomer gains the first member's total experience through its own AddExp.
        if (!m_partyMembers.empty()) member->AddExp(m_partyMembers.front()->GetExp());
        shared = std::shared_ptr<PartyMember>(member);
        m_partyMembers.push_back(shared);
        if (static_cast<int>(m_activePartyMembers.size()) < Configuration::GetInstance()->GetMaxPartySize())
            m_activePartyMembers.push_back(shared);
        return;
    }
    AddPartyMember(std::move(shared));
}

void Party::AddPartyMember(std::shared_ptr<PartyMember> member) {
    if (!member) return;
    // Found by pointer, so adding the same hero twice changes nothing.
    if (std::find(m_partyMembers.begin(), m_partyMembers.end(), member) != m_partyMembers.end()) return;
    if (!m_partyMembers.empty()) member->AddExp(m_partyMembers.front()->GetExp());
    m_partyMembers.push_back(member);
    if (static_cast<int>(m_activePartyMembers.size()) < Configuration::GetInstance()->GetMaxPartySize())
        m_activePartyMembers.push_back(member);
}

void Party::AddRandomMember() {
    PartyMember* hero = CharacterClass::GetRandomCharacterClass()->GetNewPartyMember();
    hero->SetTeamId(0);
    AddPartyMember(hero);
}

bool Party::UpdateActiveParty() {
    bool changed = false;
    for (auto it = m_partyMembers.begin(); it != m_partyMembers.end();) {
        if ((*it)->IsDead()) {
            // The effects a battle put on the dead hero would outlive their
            // sources, the battle's skills: drop them now.
            (*it)->DropBattleEffects();
            m_deadPartyMembers.push_back(*it);
            it = m_partyMembers.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // Dead heroes may be active as well, so they leave that list too.
    m_activePartyMembers.erase(std::remove_if(m_activePartyMembers.begin(), m_activePartyMembers.end(),
                                              [](const std::shared_ptr<PartyMember>& m) { return m->IsDead(); }),
                               m_activePartyMembers.end());

    const std::size_t max = static_cast<std::size_t>(std::max(0, Configuration::GetInstance()->GetMaxPartySize()));
    // Example: size 4, five living members, two active: the loop adds the first two living members
    // not yet active.
    if (m_activePartyMembers.size() >= max || m_activePartyMembers.size() >= m_partyMembers.size()) return changed;
    for (const auto& member : m_partyMembers) {
        if (m_activePartyMembers.size() >= max) break;
        if (std::find(m_activePartyMembers.begin(), m_activePartyMembers.end(), member) == m_activePartyMembers.end())
            m_activePartyMembers.push_back(member);
    }
    // Passing the check above means some member is missing from a group with room, so the loop
    // adds at least one.
    return true;
}

void Party::RebuildActiveParty() {
    m_activePartyMembers.clear();
    UpdateActiveParty();
}

std::shared_ptr<PartyMember> Party::GetSharedPointerOf(PartyMember* member) {
    if (!member) return nullptr;
    for (const auto& m : m_partyMembers)
        if (m.get() == member) return m;
    // Not a member (yet): a hero being loaded is already held by its loader.
    return member->weak_from_this().lock();
}

std::shared_ptr<Item> Party::AddItem(Item* item) {
    if (!item) return nullptr;
    // Matched by object, not item id, so two objects with the same id get separate stacks.
    for (auto& stack : m_items) {
        if (stack.second.get() == item) {
            ++stack.first;
            return stack.second;
        }
    }
    std::shared_ptr<Item> shared = item->weak_from_this().lock();
    if (!shared) shared = std::shared_ptr<Item>(item);
    m_items.emplace_back(1, shared);
    return shared;
}

std::shared_ptr<Item> Party::AddItem(std::shared_ptr<Item> item) {
    if (!item) return nullptr;
    // An owned item makes weak_from_this lock in the raw overload, so ownership is shared, not
    // duplicated.
    return AddItem(item.get());
}

bool Party::RemoveItem(int itemId) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->second && it->second->GetItemId() == itemId) {
            // Returns right after erase, so the invalidated iterator is never used again.
            if (--it->first <= 0) m_items.erase(it);
            return true;
        }
    }
    return false;
}

int Party::GetNumberOfItem(int itemId) {
    int count = 0;
    for (const auto& stack : m_items)
        if (stack.second && stack.second->GetItemId() == itemId) count += stack.first;
    return count;
}

bool Party::ShowEnemyHealth() {
    // Only active heroes count here; ShowCompleteMap asks every living member.
    for (const auto& member : m_activePartyMembers)
        if (member->ShowEnemyHealth()) return true;
    return false;
}

bool Party::ShowCompleteMap() {
    for (const auto& member : m_partyMembers)
        if (member->ShowCompleteMap()) return true;
    return false;
}

float Party::GetMovementSpeed(float speed) {
    for (const auto& member : m_activePartyMembers) speed = member->MovementSpeed(speed);
    return speed;
}

void Party::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(static_cast<std::int32_t>(m_money));
    ar(m_partyMembers);
    cereal::size_type count = m_items.size();
    ar(cereal::make_size_tag(count));
    for (const auto& stack : m_items) ar(static_cast<std::int32_t>(stack.first), stack.second);
}

void Party::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    std::int32_t money = 0;
    ar(money);
    if (money < 0) LoadCheck::Fail("negative money");
    m_money = money;

    // The active list stays empty until the caller runs RebuildActiveParty.
    m_partyMembers.clear();
    m_activePartyMembers.clear();
    m_deadPartyMembers.clear();
    const std::uint64_t members = SaveArchive::LoadCount(ar, 4);
    for (std::uint64_t i = 0; i < members; ++i) {
        std::shared_ptr<PartyMember> member;
        ar(member);
        LoadCheck::CheckShared(ar, member, false, "hero");
        if (member->IsDead()) LoadCheck::Fail("fallen hero in the party");
        // cereal restores a shared pointer written twice as the same object, so a repeated entry
        // shows as pointer equality.
        if (std::find(m_partyMembers.begin(), m_partyMembers.end(), member) != m_partyMembers.end())
            LoadCheck::Fail("hero listed twice");
        m_partyMembers.push_back(std::move(member));
    }
    if (m_partyMembers.empty()) LoadCheck::Fail("party without heroes");

    m_items.clear();
    const std::uint64_t stacks = SaveArchive::LoadCount(ar, 8);
    for (std::uint64_t i = 0; i < stacks; ++i) {
        std::int32_t count = 0;
        std::shared_ptr<Item> item;
        ar(count, item);
        if (count < 1) LoadCheck::Fail("empty item stack");
        LoadCheck::CheckShared(ar, item, false, "item");
        for (const auto& stack : m_items)
            if (stack.second == item) LoadCheck::Fail("item in two stacks");
        m_items.emplace_back(count, std::move(item));
    }
}
