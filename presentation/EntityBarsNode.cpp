/*
 * Draws a combatant's hit-point and mana bars. For a party-following node, Tick re-reads the
 * combatant from a slot of the active group; otherwise it stays as set. onDraw draws the hit-point
 * bar at the origin and the mana bar below it. DrawBar rebuilds a bar's vertex list only when its
 * fill length or colour changes, then draws the label centred across the bar. The size setters
 * call UpdateShape, which invalidates both caches so that the next draw uses the new size.
 */
#include "presentation/EntityBarsNode.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Text.hpp>

#include "battle/Entity.h"
#include "core/Configuration.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/FlatRects.h"

// m_entity stays null until the first Tick looks the slot up, so nothing is drawn before then.
EntityBarsNode::EntityBarsNode(int slot, Party* party) : m_followsParty(true), m_party(party), m_slot(slot) {
    UpdateShape();
}

EntityBarsNode::EntityBarsNode(Entity* entity) : m_entity(entity) { UpdateShape(); }

void EntityBarsNode::SetSize(int width, int height) {
    m_width = width;
    m_barHeight = height;
    UpdateShape();
}

// Unlike SetSize, this also resets the gap between the bars.
void EntityBarsNode::SetDefaultSize() {
    m_width = 100;
    m_barHeight = 15;
    m_barGap = 7;
    UpdateShape();
}

void EntityBarsNode::UpdateShape() {
    // The bars' quads are made again with the next draw.
    for (BarCache& bar : m_bars) bar.fillLength = -1.f;
}

void EntityBarsNode::Tick(float seconds) {
    if (m_followsParty) {
        // Cleared first, so an empty slot or a missing party draws nothing instead of keeping the
        // previous hero.
        m_entity = nullptr;
        if (m_party && m_slot >= 0) {
            Party::MemberList* active = m_party->GetActivePartyMembers();
            // The slot is checked against the group's current size before indexing, because the
            // group can shrink between ticks.
            if (static_cast<std::size_t>(m_slot) < active->size()) m_entity = (*active)[static_cast<std::size_t>(m_slot)].get();
        }
    }
    Node::Tick(seconds);
}

float EntityBarsNode::GetHpFillLength() const {
    // The frame's one-pixel border takes 2 pixels of the width: at width 100 and a percent of 0.5,
    // the fill is 98 * 0.5 = 49 pixels.
    return m_entity ? static_cast<float>(m_width - 2) * m_entity->GetHpPercent() : 0.f;
}

float EntityBarsNode::GetMpFillLength() const {
    return m_entity ? static_cast<float>(m_width - 2) * m_entity->GetMpPercent() : 0.f;
}

float EntityBarsNode::GetMpBarOffset() const {
    // With the defaults this is 15 + 7 = 22; with the hit-point bar hidden, the mana bar moves up
    // to the origin.
    return m_showHp ? static_cast<float>(m_barHeight + m_barGap) : 0.f;
}

std::string EntityBarsNode::GetHpText() const {
    if (!m_entity) return "";
    return std::to_string(m_entity->GetHp()) + " / " + std::to_string(m_entity->GetAttribute(BattleEnums::MaxHp));
}

std::string EntityBarsNode::GetMpText() const {
    if (!m_entity) return "";
    return std::to_string(m_entity->GetMp()) + " / " + std::to_string(m_entity->GetAttribute(BattleEnums::MaxMp));
}

void EntityBarsNode::onDraw(sf::RenderTarget& target, const sf::Transform& combined) const {
    if (!m_entity) return;
    if (m_showHp) DrawBar(target, combined, GetHpFillLength(), sf::Color::Red, m_showNumbers ? GetHpText() : "", m_bars[0]);
    if (m_showMp) {
        sf::Transform transform = combined;
        transform.translate(0.f, GetMpBarOffset());
        DrawBar(target, transform, GetMpFillLength(), sf::Color::Blue, m_showNumbers ? GetMpText() : "", m_bars[1]);
    }
}

void EntityBarsNode::DrawBar(sf::RenderTarget& target, sf::Transform transform, float fillLength, sf::Color colour,
                             const std::string& text, BarCache& cache) const {
    // A changed label text alone does not rebuild the quads; only the fill length or colour does.
    if (cache.fillLength != fillLength || cache.colour != colour) {
        cache.fillLength = fillLength;
        cache.colour = colour;
        cache.quads.clear();
        // Grey frame, a black 1-pixel band just outside it, and the fill inset by 1 pixel at the
        // top, left and bottom.
        const sf::FloatRect frame(0.f, 0.f, static_cast<float>(m_width), static_cast<float>(m_barHeight));
        flat::AddRect(cache.quads, frame, sf::Color(128, 128, 128));
        flat::AddOutline(cache.quads, frame, 1.f, sf::Color::Black);
        flat::AddRect(cache.quads, {1.f, 1.f, fillLength, static_cast<float>(m_barHeight - 2)}, colour);
    }
    // Frame, outline and fill go to the driver as one draw call.
    target.draw(cache.quads.data(), cache.quads.size(), sf::Quads, sf::RenderStates(transform));
    // The label is placed relative to the inside of the frame.
    transform.translate(1.f, 1.f);
    if (!m_showNumbers) return;
    // The font and size are set once, on the first draw that shows numbers.
    if (!cache.hasFont) {
        cache.label.setFont(*Configuration::GetInstance()->GetFont());
        cache.label.setCharacterSize(14);
        cache.hasFont = true;
    }
    cache.label.setString(sf::String(text));  // rebuilds only a changed text
    // Centred horizontally and lifted by 2 pixels: at width 100 with a text 40 wide, it starts 30
    // + 1 = 31 pixels from the left.
    transform.translate((static_cast<float>(m_width) - cache.label.getLocalBounds().width) * 0.5f, -2.f);
    target.draw(cache.label, sf::RenderStates(transform));
}
