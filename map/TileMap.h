#pragma once
// One drawable quarter-tile layer of a map: a single vertex array of textured
// quads over the tile set, so a whole layer costs one draw call. Map tiles are
// 32 px, split into 16 px quarters; tile-set cells are 32 px, numbered row by
// row from 0, and cell 0 is never drawn. The texture is not owned. Only the
// tiles that can reach the target's view are handed to the driver, gathered
// in their own order into one batch: a 100 x 70 level has up to 28,000 quads
// per layer, a window shows a twentieth of them.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <vector>

class TileMap : public sf::Drawable, public sf::Transformable {
public:
    TileMap() = default;
    ~TileMap() override = default;

    // Must come before load: the texture coordinates depend on its width.
    void setTexture(sf::Texture* texture) { m_texture = texture; }
    // Rebuilds the quads from a grid of 2 x width columns of 2 x height
    // quarter ids, indexed [column][row], every vertex tinted with color.
    void load(int** quarters, unsigned int width, unsigned int height, sf::Color color);

    const sf::VertexArray& GetVertices() const { return m_vertices; }

    static int GetTileWidth() { return 32; }
    // Cells in a tile-set row; the cell above id is id - GetTileMapWith().
    static int GetTileMapWith() { return 32; }

    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    sf::VertexArray m_vertices{sf::Quads};
    // Index of the first vertex of tile (x, y) at x * rows + y, and one past
    // the last vertex at the end.
    std::vector<std::size_t> m_tileStart{0};
    unsigned int m_columns = 0;
    unsigned int m_rows = 0;
    // The visible tiles' vertices of the last draw.
    mutable std::vector<sf::Vertex> m_batch;
    sf::Texture* m_texture = nullptr;
    int m_tileWidth = 32;
    int m_tileHeight = 32;
    int m_quarterWidth = 16;
    int m_quarterHeight = 16;
};
