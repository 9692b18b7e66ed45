#pragma once
// A menu whose every option stands for one item of type T, kept in a list
// beside the options at the same index (used with Skill* and
// std::shared_ptr<Equipment>). Moving the selection hands the new option's
// item to the item select function; the right key can hand the selected item
// to the item next function; reordering moves item and option together. Fill
// it only through AddOptionWithItem. T is only copied and stored, so the item
// types may be incomplete where the menu is used.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "presentation/MenuNode.h"

template <typename T>
class MenuNodeItems : public MenuNode {
public:
    MenuNodeItems(int width, std::function<void(T)> itemSelectFunction)
        : MenuNode(width), m_itemSelectFunction(std::move(itemSelectFunction)) {}
    ~MenuNodeItems() override = default;

    void ResetOptions() override {
        MenuNode::ResetOptions();
        m_items.clear();
    }

    void AddOption(std::string, std::function<void()>, bool = true) override {
        throw InvalidFunctionException("MenuNodeItems::AddOption only with item available!");
    }
    void AddDisabledOption(std::string) override {
        throw InvalidFunctionException("MenuNodeItems::AddDisabledOption not available!");
    }
    using MenuNode::AddDisabledOption;
    using MenuNode::AddOption;

    void AddOptionWithItem(std::string name, std::function<void()> function, T item, bool available = true) {
        MenuNode::AddOption(std::move(name), std::move(function), available);
        m_items.push_back(std::move(item));
    }

    // Stores the item next function; the right key itself stays NextAvailable.
    void CallOnNext(std::function<void(T)> function) { m_itemNextFunction = std::move(function); }
    using MenuNode::CallOnNext;

    // Unlike a plain menu, the select functions run only when the selection
    // really moved.
    void MoveUp() override {
        if (m_selected > 0) {
            --m_selected;
            if (!m_sortMode) SelectionMoved();
        }
        if (m_scrollPosition > m_selected) --m_scrollPosition;
    }

    void MoveDown() override {
        // Signed: an empty menu never moves.
        if (m_selected < GetNrOptions() - 1) {
            ++m_selected;
            if (!m_sortMode) SelectionMoved();
        }
        if (m_selected - m_scrollPosition >= m_maxShownOptions) ++m_scrollPosition;
    }

    void MoveRight() override {
        if (!m_nextAvailable || m_sortMode) return;
        const std::function<void(T)> next = m_itemNextFunction;
        if (next) {
            if (IsValidItem(m_selected)) next(m_items[static_cast<std::size_t>(m_selected)]);
        } else {
            Use();
        }
    }

    void SortOption() override {
        if (!IsValidItem(m_sortStart) || !IsValidItem(m_selected)) return;
        if (m_sortStart != m_selected) MoveEntry(m_items, m_sortStart, m_selected);
        MenuNode::SortOption();
    }

    const std::vector<T>& GetItems() const { return m_items; }

private:
    bool IsValidItem(int index) const { return index >= 0 && index < static_cast<int>(m_items.size()); }

    void SelectionMoved() {
        const int index = m_selected;
        if (IsValidItem(index)) {
            // The item is passed as a copy: the callback may reset this menu.
            const std::function<void(T)> select = m_itemSelectFunction;
            T item = m_items[static_cast<std::size_t>(index)];
            if (select) select(item);
        }
        // Read again: the item callback may have reset the options.
        if (MenuNodeOption* option = GetOption(m_selected)) option->CallSelectFunction();
    }

    std::vector<T> m_items;
    std::function<void(T)> m_itemSelectFunction;
    std::function<void(T)> m_itemNextFunction;
};
