#pragma once
// The one menu widget of the game: a vertical list of options over a
// rectangular background, driven by single presses (CheckKeyboardInput once
// per tick). Rows are line height (font size + spacing) apart, and never less
// than a row's text needs, descenders included; at most the
// maximum shown options are drawn, scrolling keeps the selection in view and
// there is no wrap-around. The children of a menu are its open submenus: the
// last visible one takes the keys; a submenu closes by hiding itself and is
// deleted at its parent's next key check. Callbacks may reset this very menu
// (or its parent): the menu re-reads its state after every call it makes and
// never deletes a running function, option or submenu.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <functional>
#include <string>
#include <vector>

#include "presentation/MenuNodeOption.h"
#include "presentation/Node.h"

class Texture;

class MenuNode : public Node {
public:
    explicit MenuNode(int width);
    ~MenuNode() override;

    void onDraw(sf::RenderTarget& target, const sf::Transform& combined) const override;

    // Selection and scroll back to 0, sort mode ends, every option is
    // deleted; open submenus are hidden and deleted at the next key check.
    virtual void ResetOptions();
    virtual void AddOption(std::string name, std::function<void()> function, bool available = true);
    virtual void AddDisabledOption(std::string name);
    virtual void AddDisabledOption(std::string name, std::function<void()> selectFunction);
    virtual void AddOption(std::string name, std::function<void()> function, std::function<void()> selectFunction,
                           bool available = true);
    // The per-option operations ignore an index outside the list.
    virtual void AddValueToOption(int index, std::string value);
    // Takes ownership of the node, drawn relative to the row's top left.
    virtual void AddNodeToOption(int index, Node* node);
    virtual void SetAvailableForOption(int index, bool available);
    // Stores the cancel function; cancelling itself is switched by CancelAvailable.
    virtual void CallOnCancel(std::function<void()> function);
    virtual void NextAvailable(bool available);
    virtual void CallOnNext(std::function<void()> function);
    // The left key closes the menu like cancel, while cancel is available.
    virtual void PreviousAvailable(bool available);
    virtual void CheckKeyboardInput();
    // With show true, the selected option's select function runs.
    virtual void ShowSelected(bool show);
    virtual void MoveUp();
    virtual void MoveDown();
    // The next function if one is stored, else Use().
    virtual void MoveRight();
    virtual void UpdateBackground();
    // Moves the option at the sort start to the selected row, then tells the
    // sort function (from, to).
    virtual void SortOption();

    void CancelAvailable(bool available) { m_cancelAvailable = available; }
    void EnableSorting(std::function<void(int, int)> function);
    void SetEnableSorting(bool enabled) { m_sortingEnabled = enabled; }
    // Runs the selected option's function if it is available.
    void Use();

    int GetScrollPosition() const { return m_scrollPosition; }
    int GetNrOptions() const { return static_cast<int>(m_options.size()); }
    int GetSelected() const { return m_selected; }
    bool IsSortMode() const { return m_sortMode; }
    int GetShownRows() const { return m_shownRows; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetWidth() const { return m_width; }
    // Null outside the list.
    MenuNodeOption* GetOption(int index) const;
    // Where the shown row's name or value text is drawn, in the menu's own
    // coordinates (its glyphs' bounds); empty for a row or value not shown.
    // Lays the text out, so it needs the graphics device.
    sf::FloatRect GetRowTextBounds(int row, bool value) const;

    // For n above 0: rows visible at once.
    void SetMaxShownOptions(int n);
    void SetBackgroundColor(sf::Color color);
    void SetOutlineColor(sf::Color color);
    void SetForegroundColor(sf::Color color) { m_foregroundColor = color; }
    void SetForegroundColorDisabled(sf::Color color) { m_disabledColor = color; }
    void SetSelectedColor(sf::Color color) { m_selectedColor = color; }
    // The highlight becomes a sprite over the whole texture (null: the bar).
    void SetSelectedTexture(Texture* texture);
    void SetPadding(int x, int y);
    void SetFontSize(int size);
    void SetSpacing(int spacing);
    // Whether the menu is still drawn while a submenu is open.
    void SetVisibleWithSubmenu(bool visible) { m_visibleWithSubmenu = visible; }
    // Names too long for the room their row leaves them (left of the value,
    // inside the paddings) are drawn smaller, down to three quarters of the
    // font size on the same baseline, and then cut short with "...".
    void SetFitNames(bool fit) { m_fitNames = fit; }

protected:
    bool IsValidIndex(int index) const { return index >= 0 && index < GetNrOptions(); }
    bool HasVisibleSubmenu() const;
    void DeleteHiddenSubmenus();
    // Moves the entry at from to index to of the list after the removal.
    template <typename V>
    static void MoveEntry(std::vector<V>& list, int from, int to) {
        V entry = std::move(list[static_cast<std::size_t>(from)]);
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, std::move(entry));
    }

    sf::RectangleShape m_background;
    sf::Sprite* m_selectedSprite = nullptr;
    int m_paddingX = 0;
    int m_paddingY = 0;
    int m_fontSize = 24;
    int m_spacing = 0;
    bool m_showSelected = true;
    int m_width;
    int m_shownRows = 0;
    int m_lineHeight = 30;
    int m_selected = 0;
    int m_scrollPosition = 0;
    int m_maxShownOptions = 4;
    std::vector<MenuNodeOption*> m_options;
    std::function<void(int, int)> m_sortFunction;
    std::function<void()> m_cancelFunction;
    bool m_cancelAvailable = false;
    std::function<void()> m_nextFunction;
    bool m_nextAvailable = false;
    bool m_previousAvailable = false;
    bool m_sortingEnabled = false;
    bool m_sortMode = false;
    int m_sortStart = 0;
    bool m_visibleWithSubmenu = false;
    bool m_fitNames = false;
    sf::Color m_backgroundColor = sf::Color::Black;
    sf::Color m_foregroundColor = sf::Color::White;
    sf::Color m_disabledColor = sf::Color(120, 120, 120, 255);
    sf::Color m_selectedColor = sf::Color::Blue;
    sf::Color m_outlineColor = sf::Color::White;

private:
    // The texts of a shown row as last drawn. Laying a text out (glyphs and
    // kerning) is most of what a menu costs to draw, and rows rarely change,
    // so a row keeps its texts and lays out again only what changed.
    struct RowTexts {
        sf::Text name;
        sf::Text value;
        std::string nameShown;
        std::string valueShown;
        // A fitted name: the option's name, the room and the font size it
        // was fitted for, and the size it is drawn at.
        std::string fittedFrom;
        float fittedRoom = -1.f;
        unsigned fittedFor = 0;
        unsigned fittedSize = 0;
    };
    // The row's text set to the words, font, size and colour given.
    static sf::Text& ShownText(sf::Text& text, std::string& shown, const std::string& words, const sf::Font& font,
                               unsigned size, sf::Color color);

    void AddNewOption(std::string name, std::function<void()> function, std::function<void()> selectFunction,
                      bool available);
    // Sets the row's name to the option's name, shrunk or cut to the room.
    static void FitName(RowTexts& texts, const std::string& words, float room, unsigned size);
    // Line height from the font size, spacing and padding.
    void UpdateLineHeight();
    // The texts of shown row r laid out at their places in the row, or null
    // when no option is shown there.
    const RowTexts* LayOutRow(int row) const;

    mutable std::vector<RowTexts> m_rowTexts;
};
