#include "presentation/MenuNode.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Text.hpp>
#include <algorithm>

#include "core/Configuration.h"
#include "game/GameController.h"
#include "presentation/Texture.h"

namespace {

bool Pressed(Configuration::Keys key) { return GameController::getInstance()->IsKeyPressed(key, true); }

// Pixels kept free between a fitted name and its row's value.
constexpr float kValueGap = 4.f;

}  // namespace

MenuNode::MenuNode(int width) : m_width(width) {
    UpdateLineHeight();
    UpdateBackground();
}

MenuNode::~MenuNode() {
    for (MenuNodeOption* option : m_options) delete option;
    m_options.clear();
    delete m_selectedSprite;
}

MenuNodeOption* MenuNode::GetOption(int index) const {
    return IsValidIndex(index) ? m_options[static_cast<std::size_t>(index)] : nullptr;
}

void MenuNode::AddNewOption(std::string name, std::function<void()> function, std::function<void()> selectFunction,
                            bool available) {
    auto* option = new MenuNodeOption(std::move(name), available);
    option->SetFunction(std::move(function));
    option->SetSelectFunction(std::move(selectFunction));
    m_options.push_back(option);
    UpdateBackground();
}

void MenuNode::AddOption(std::string name, std::function<void()> function, bool available) {
    AddNewOption(std::move(name), std::move(function), nullptr, available);
}

void MenuNode::AddDisabledOption(std::string name) { AddNewOption(std::move(name), nullptr, nullptr, false); }

void MenuNode::AddDisabledOption(std::string name, std::function<void()> selectFunction) {
    AddNewOption(std::move(name), nullptr, std::move(selectFunction), false);
}

void MenuNode::AddOption(std::string name, std::function<void()> function, std::function<void()> selectFunction,
                         bool available) {
    AddNewOption(std::move(name), std::move(function), std::move(selectFunction), available);
}

void MenuNode::AddValueToOption(int index, std::string value) {
    if (MenuNodeOption* option = GetOption(index)) option->SetValue(std::move(value));
}

void MenuNode::AddNodeToOption(int index, Node* node) {
    if (MenuNodeOption* option = GetOption(index)) option->SetNode(node);
}

void MenuNode::SetAvailableForOption(int index, bool available) {
    if (MenuNodeOption* option = GetOption(index)) option->SetAvailable(available);
}

void MenuNode::ResetOptions() {
    m_selected = 0;
    m_scrollPosition = 0;
    // A stale sort start would point past the new list.
    m_sortMode = false;
    for (MenuNodeOption* option : m_options) delete option;
    m_options.clear();
    // A submenu may be the one whose callback is resetting us: only close it
    // here; the next key check deletes it.
    for (Node* child : GetChildren()) child->setVisibility(false);
    UpdateBackground();
}

void MenuNode::CallOnCancel(std::function<void()> function) { m_cancelFunction = std::move(function); }

void MenuNode::NextAvailable(bool available) { m_nextAvailable = available; }

void MenuNode::CallOnNext(std::function<void()> function) { m_nextFunction = std::move(function); }

void MenuNode::PreviousAvailable(bool available) { m_previousAvailable = available; }

void MenuNode::EnableSorting(std::function<void(int, int)> function) {
    m_sortFunction = std::move(function);
    m_sortingEnabled = true;
}

bool MenuNode::HasVisibleSubmenu() const {
    for (const Node* child : GetChildren())
        if (child->IsVisible()) return true;
    return false;
}

void MenuNode::DeleteHiddenSubmenus() {
    std::vector<Node*> hidden;
    for (Node* child : GetChildren())
        if (!child->IsVisible()) hidden.push_back(child);
    for (Node* child : hidden) {
        removeChild(child);
        delete child;
    }
}

void MenuNode::CheckKeyboardInput() {
    DeleteHiddenSubmenus();
    if (!GetChildren().empty()) {
        // The open submenu takes the keys, so one press never acts on two menus.
        if (auto* submenu = dynamic_cast<MenuNode*>(GetChildren().back())) submenu->CheckKeyboardInput();
        return;
    }

    if (m_sortMode) {
        if (Pressed(Configuration::Accept)) {
            SortOption();
            m_sortMode = false;
        } else if (Pressed(Configuration::Cancel)) {
            m_sortMode = false;
        }
    } else if (Pressed(Configuration::Accept)) {
        Use();
    } else if (m_cancelAvailable &&
               (Pressed(Configuration::Cancel) || (m_previousAvailable && Pressed(Configuration::MoveLeft)))) {
        setVisibility(false);
        const std::function<void()> cancel = m_cancelFunction;
        if (cancel) cancel();
    } else if (m_nextAvailable && Pressed(Configuration::MoveRight)) {
        MoveRight();
    }

    if (Pressed(Configuration::MoveDown))
        MoveDown();
    else if (Pressed(Configuration::MoveUp))
        MoveUp();

    if (m_sortingEnabled && Pressed(Configuration::Action)) {
        if (m_sortMode) {
            SortOption();
            m_sortMode = false;
        } else {
            // Also on an empty menu: the next cancel must end sort mode, not
            // close the menu. SortOption checks its own bounds.
            m_sortStart = m_selected;
            m_sortMode = true;
        }
    }
}

void MenuNode::Use() {
    MenuNodeOption* option = GetOption(m_selected);
    // The option's function may reset this menu: nothing is read after it.
    if (option && option->IsAvailable()) option->CallFunction();
}

void MenuNode::ShowSelected(bool show) {
    m_showSelected = show;
    if (!show) return;
    if (MenuNodeOption* option = GetOption(m_selected)) option->CallSelectFunction();
}

void MenuNode::MoveUp() {
    if (m_options.empty()) return;
    if (m_selected > 0) --m_selected;
    if (m_scrollPosition > m_selected) --m_scrollPosition;
    if (m_sortMode) return;
    if (MenuNodeOption* option = GetOption(m_selected)) option->CallSelectFunction();
}

void MenuNode::MoveDown() {
    if (m_options.empty()) return;
    if (m_selected < GetNrOptions() - 1) ++m_selected;
    if (m_selected - m_scrollPosition >= m_maxShownOptions) ++m_scrollPosition;
    if (m_sortMode) return;
    if (MenuNodeOption* option = GetOption(m_selected)) option->CallSelectFunction();
}

void MenuNode::MoveRight() {
    const std::function<void()> next = m_nextFunction;
    if (next)
        next();
    else
        Use();
}

void MenuNode::SortOption() {
    if (!IsValidIndex(m_sortStart) || !IsValidIndex(m_selected) || m_sortStart == m_selected) return;
    const int from = m_sortStart;
    const int to = m_selected;
    MoveEntry(m_options, from, to);
    const std::function<void(int, int)> sort = m_sortFunction;
    if (sort) sort(from, to);
}

void MenuNode::UpdateBackground() {
    m_shownRows = std::min(m_maxShownOptions, GetNrOptions());
    m_background.setSize(sf::Vector2f(static_cast<float>(m_width), static_cast<float>(m_shownRows * m_lineHeight)));
    m_background.setFillColor(m_backgroundColor);
    m_background.setOutlineColor(m_outlineColor);
    m_background.setOutlineThickness(1.f);
}

void MenuNode::SetMaxShownOptions(int n) {
    if (n <= 0) return;
    m_maxShownOptions = n;
    UpdateBackground();
}

void MenuNode::SetBackgroundColor(sf::Color color) {
    m_backgroundColor = color;
    UpdateBackground();
}

void MenuNode::SetOutlineColor(sf::Color color) {
    m_outlineColor = color;
    UpdateBackground();
}

void MenuNode::SetSelectedTexture(Texture* texture) {
    delete m_selectedSprite;
    m_selectedSprite = texture ? new sf::Sprite(*texture) : nullptr;
}

void MenuNode::SetPadding(int x, int y) {
    m_paddingX = x;
    m_paddingY = y;
    UpdateLineHeight();
}

void MenuNode::SetFontSize(int size) {
    m_fontSize = size;
    UpdateLineHeight();
}

void MenuNode::SetSpacing(int spacing) {
    m_spacing = spacing;
    UpdateLineHeight();
}

void MenuNode::UpdateLineHeight() {
    // A text's baseline lies one font size below its top, and descenders
    // reach a fifth of the size further down: rows as tall as the font alone
    // run into the next row. Spaced rows (every screen with a picture) are
    // tall enough already and keep their height.
    const int size = std::max(0, m_fontSize);
    const int textHeight = m_paddingY + size + (size + 3) / 4;
    m_lineHeight = std::max(m_fontSize + m_spacing, textHeight);
}

sf::Text& MenuNode::ShownText(sf::Text& text, std::string& shown, const std::string& words, const sf::Font& font,
                             unsigned size, sf::Color color) {
    if (shown != words) {
        text.setString(sf::String(words));
        shown = words;
    }
    // Each setter leaves the layout alone when its value is the same.
    text.setFont(font);
    text.setCharacterSize(size);
    text.setFillColor(color);
    return text;
}

void MenuNode::onDraw(sf::RenderTarget& target, const sf::Transform& combined) const {
    if (HasVisibleSubmenu() && !m_visibleWithSubmenu) return;
    // A wholly transparent background leaves every pixel as it was (the
    // menus of the equipment and shop screens): not drawing it saves the
    // driver two draws.
    const bool outlineShows = m_background.getOutlineColor().a != 0 && m_background.getOutlineThickness() != 0.f;
    if (m_background.getFillColor().a != 0 || outlineShows) target.draw(m_background, sf::RenderStates(combined));

    const int shownRow = m_selected - m_scrollPosition;
    if (m_showSelected && IsValidIndex(m_selected) && shownRow >= 0 && shownRow < m_maxShownOptions) {
        // The highlight ignores the paddings: it spans the row from the left edge.
        sf::Transform highlight = combined;
        highlight.translate(0.f, static_cast<float>(shownRow * m_lineHeight));
        if (m_sortMode) {
            // The bar marks the gap where the moved option will land.
            if (m_selected > m_sortStart) highlight.translate(0.f, static_cast<float>(m_lineHeight));
            sf::RectangleShape bar(sf::Vector2f(static_cast<float>(m_width), 4.f));
            bar.setFillColor(sf::Color(255, 141, 20, 255));
            target.draw(bar, sf::RenderStates(highlight));
        } else if (m_selectedSprite) {
            target.draw(*m_selectedSprite, sf::RenderStates(highlight));
        } else {
            sf::RectangleShape bar(sf::Vector2f(static_cast<float>(m_width), static_cast<float>(m_lineHeight)));
            bar.setFillColor(m_selectedColor);
            target.draw(bar, sf::RenderStates(highlight));
        }
    }

    for (int row = 0; row < m_shownRows; ++row) {
        const RowTexts* texts = LayOutRow(row);
        if (!texts) break;
        const MenuNodeOption* option = GetOption(m_scrollPosition + row);
        sf::Transform rowTransform = combined;
        rowTransform.translate(0.f, static_cast<float>(row * m_lineHeight));
        target.draw(texts->name, sf::RenderStates(rowTransform));
        if (option->GetNode()) option->GetNode()->draw(target, rowTransform);
        if (!option->GetValue().empty()) target.draw(texts->value, sf::RenderStates(rowTransform));
    }
}

const MenuNode::RowTexts* MenuNode::LayOutRow(int row) const {
    if (row < 0 || row >= m_shownRows) return nullptr;
    const MenuNodeOption* option = GetOption(m_scrollPosition + row);
    if (!option) return nullptr;
    if (m_rowTexts.size() < static_cast<std::size_t>(m_shownRows)) m_rowTexts.resize(static_cast<std::size_t>(m_shownRows));
    const sf::Font& font = *Configuration::GetInstance()->GetFont();
    const unsigned size = static_cast<unsigned>(std::max(0, m_fontSize));
    const sf::Color color = option->IsAvailable() ? m_foregroundColor : m_disabledColor;
    RowTexts& texts = m_rowTexts[static_cast<std::size_t>(row)];

    // The room a name has: up to the right padding, or to a gap before the
    // value's first glyph.
    float room = static_cast<float>(m_width - 2 * m_paddingX);
    if (!option->GetValue().empty()) {
        sf::Text& value = ShownText(texts.value, texts.valueShown, option->GetValue(), font, size, color);
        // Aligned by where its glyphs end, so the last one stops at the
        // padding and not past it by its side bearing.
        const sf::FloatRect bounds = value.getLocalBounds();
        value.setPosition(static_cast<float>(m_width - m_paddingX) - bounds.left - bounds.width,
                          static_cast<float>(m_paddingY));
        room -= bounds.width + kValueGap;
    }
    if (!m_fitNames) {
        sf::Text& name = ShownText(texts.name, texts.nameShown, option->GetName(), font, size, color);
        name.setPosition(static_cast<float>(m_paddingX), static_cast<float>(m_paddingY));
        return &texts;
    }
    if (texts.fittedFrom != option->GetName() || texts.fittedRoom != room || texts.fittedFor != size ||
        texts.name.getFont() != &font) {
        texts.name.setFont(font);
        FitName(texts, option->GetName(), room, size);
    }
    texts.name.setFillColor(color);
    // A smaller name keeps the row's baseline (a text's baseline lies its
    // character size below its top).
    texts.name.setPosition(static_cast<float>(m_paddingX),
                           static_cast<float>(m_paddingY) + static_cast<float>(size - texts.fittedSize));
    return &texts;
}

void MenuNode::FitName(RowTexts& texts, const std::string& words, float room, unsigned size) {
    texts.fittedFrom = words;
    texts.fittedRoom = room;
    texts.fittedFor = size;
    sf::Text& name = texts.name;
    const auto fits = [&name, room] {
        const sf::FloatRect bounds = name.getLocalBounds();
        return bounds.left + bounds.width <= room;
    };
    const auto show = [&texts](const std::string& shown) {
        if (texts.nameShown == shown) return;
        texts.name.setString(sf::String(shown));
        texts.nameShown = shown;
    };
    show(words);
    name.setCharacterSize(size);
    texts.fittedSize = size;
    const unsigned smallest = std::max(1u, (size * 3 + 3) / 4);
    for (unsigned s = size; s >= smallest; --s) {
        name.setCharacterSize(s);
        texts.fittedSize = s;
        if (fits()) return;
        if (s == smallest) break;
    }
    // Still too long at the smallest size: as much of it as fits, with an
    // ellipsis (without the spaces before it).
    for (std::size_t keep = words.size(); keep-- > 0;) {
        std::string cut = words.substr(0, keep);
        while (!cut.empty() && cut.back() == ' ') cut.pop_back();
        show(cut + "...");
        if (fits()) return;
    }
    show("...");
}

sf::FloatRect MenuNode::GetRowTextBounds(int row, bool value) const {
    const RowTexts* texts = LayOutRow(row);
    const MenuNodeOption* option = GetOption(m_scrollPosition + row);
    if (!texts || (value && option->GetValue().empty())) return sf::FloatRect();
    sf::FloatRect bounds = (value ? texts->value : texts->name).getGlobalBounds();
    bounds.top += static_cast<float>(row * m_lineHeight);
    return bounds;
}
