#pragma once
// One entry of a menu: its shown name (already localized), an optional value
// drawn right-aligned, an optional node drawn in its row (owned, deleted with
// the option), whether it can be used, the function run when it is used and
// the function run when it becomes the selected one.
#include <functional>
#include <string>

class Node;

class MenuNodeOption {
public:
    MenuNodeOption(std::string name, bool available);
    MenuNodeOption(const MenuNodeOption&) = delete;
    MenuNodeOption& operator=(const MenuNodeOption&) = delete;
    virtual ~MenuNodeOption();

    void SetValue(std::string value) { m_value = std::move(value); }
    const std::string& GetValue() const { return m_value; }
    const std::string& GetName() const { return m_name; }
    // Takes ownership; a previous node is deleted.
    void SetNode(Node* node);
    Node* GetNode() const { return m_node; }
    void SetAvailable(bool available) { m_available = available; }
    bool IsAvailable() const { return m_available; }
    void SetFunction(std::function<void()> function) { m_function = std::move(function); }
    void SetSelectFunction(std::function<void()> function) { m_selectFunction = std::move(function); }

    // Run the function if one is set. The function may delete this option
    // (a menu reset from inside its own callback): it runs from a copy, and
    // nothing of the option is touched after it returns.
    void CallFunction();
    void CallSelectFunction();

private:
    std::string m_name;
    std::string m_value;
    Node* m_node = nullptr;
    bool m_available;
    std::function<void()> m_function;
    std::function<void()> m_selectFunction;
};
