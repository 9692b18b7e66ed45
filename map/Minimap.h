#pragma once
// The minimap of a walkable map: one pixel per tile, drawn at twice that size
// with the hero's dot and a thin frame. It owns the image of what the hero
// has seen, the texture that shows it and what the texture still lacks; its
// node (picture, dot, frame) belongs to the parent node it is made under.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <vector>

class AnimatedNode;
class Map;
class Node;

class Minimap {
public:
    // Cells revealed since the last upload: from (left, top) to one short of
    // (right, bottom); empty while right <= left.
    struct ChangedCells {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    };

    // Nothing revealed yet of a map of that size in tiles; the node is added
    // to parent, shown or hidden.
    Minimap(Node& parent, unsigned int width, unsigned int height, bool shown);
    Minimap(const Minimap&) = delete;
    Minimap& operator=(const Minimap&) = delete;

    // Minimap colour of each tile type, indexed by type; others stay clear.
    void SetTileColors(std::vector<sf::Color> colors) { m_tileColors = std::move(colors); }
    bool IsShown() const;
    void SetShown(bool shown);
    // Once the whole map is shown, walking reveals nothing more.
    bool IsFullyRevealed() const { return m_fullyRevealed; }
    // Puts the dot on the tile under the middle of the hero's box and reveals
    // the tiles around it, or every tile of the map when wholeMap; a shown
    // minimap then uploads what changed, also what changed while hidden.
    void Update(const Map& map, sf::FloatRect heroBox, bool wholeMap);

    const sf::Image& GetImage() const { return m_image; }
    const sf::Texture& GetTexture() const { return m_texture; }
    Node* GetNode() const { return m_node; }
    const ChangedCells& GetChangedCells() const { return m_changed; }

private:
    void RevealAround(const Map& map, int heroX, int heroY);
    void RevealAll(const Map& map);
    sf::Color ColorOf(int type) const;
    // Sends the changed cells to the texture.
    void Upload();

    float m_scale = 2.f;
    int m_revealRadius = 5;
    bool m_fullyRevealed = false;
    Node* m_node = nullptr;  // owned by the parent
    AnimatedNode* m_heroDot = nullptr;
    sf::Image m_image;
    sf::Texture m_texture;
    // What the texture lacks of the image: everything, or the cells in the
    // rectangle revealed while it was not uploaded. A hidden minimap is
    // uploaded when shown again.
    bool m_stale = false;
    ChangedCells m_changed;
    std::vector<sf::Uint8> m_pixels;
    std::vector<sf::Color> m_tileColors;
};
