#pragma once
// A combatant's hit points and mana as two bars (red over blue), optionally
// with "value / maximum" on each, for one fixed combatant or for whichever
// hero holds a place of the active group (re-read every tick; an empty place
// draws nothing). Combatant and party are only referred to.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <string>
#include <vector>

#include "presentation/Node.h"

class Entity;
class Party;

class EntityBarsNode : public Node {
public:
    // Follows the active hero at that place of the party's active group.
    EntityBarsNode(int slot, Party* party);
    // Shows one combatant (null shows nothing).
    explicit EntityBarsNode(Entity* entity);
    ~EntityBarsNode() override = default;

    void Tick(float seconds) override;
    void onDraw(sf::RenderTarget& target, const sf::Transform& combined) const override;

    // A party-following node overwrites it on its next tick.
    void SetEntity(Entity* entity) { m_entity = entity; }
    Entity* GetEntity() const { return m_entity; }
    void ShowMpBar(bool show) { m_showMp = show; }
    void ShowNumbers(bool show) { m_showNumbers = show; }
    // Width and bar height; the gap stays.
    void SetSize(int width, int height);
    // 100 by 15 with a gap of 7.
    void SetDefaultSize();
    void UpdateShape();

    int GetWidth() const { return m_width; }
    // What the bars show now: fill lengths in pixels inside the frame, the
    // mana bar's distance below the node's origin, and the texts.
    float GetHpFillLength() const;
    float GetMpFillLength() const;
    float GetMpBarOffset() const;
    std::string GetHpText() const;
    std::string GetMpText() const;

private:
    // Per bar (0 hit points, 1 mana): the fill and the label drawn last,
    // rebuilt only when their values change; a text's geometry is costly to
    // make every frame, and every map and battle frame draws these.
    struct BarCache {
        std::vector<sf::Vertex> quads;  // frame, outline and fill: one draw
        float fillLength = -1.f;
        sf::Color colour;
        sf::Text label;
        bool hasFont = false;
    };
    void DrawBar(sf::RenderTarget& target, sf::Transform transform, float fillLength, sf::Color colour,
                 const std::string& text, BarCache& cache) const;

    Entity* m_entity = nullptr;
    bool m_followsParty = false;
    Party* m_party = nullptr;
    bool m_showHp = true;
    bool m_showMp = true;
    bool m_showNumbers = true;
    int m_slot = 0;
    int m_width = 100;
    int m_barHeight = 15;
    int m_barGap = 7;
    mutable BarCache m_bars[2];
};
