#pragma once
// One drawable quarter-tile layer of a map: textured quads over the tile set.
// Map tiles are 32 px, split into 16 px quarters; tile-set cells are 32 px,
// numbered row by row from 0, and cell 0 is never drawn. The texture is not
// owned. A load keeps the layer's cell ids; quads are made only for the tiles
// a draw can show (a 100 x 70 level has up to 28,000 quads per layer, a
// window shows a twentieth of them), so a load costs a copy. The walkable
// scenes draw their layers through a TileLayerCache, which draws each part
// of the map once into a picture of its own.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <cstdint>
#include <vector>

#include "presentation/Texture.h"

class TileMap : public sf::Drawable, public sf::Transformable {
public:
    // How draw hands the quads over. Both ways draw the same pixels.
    enum class DrawMode {
        Batched,  // the tiles in view made into one batch
        Whole,    // every quad of the layer
    };

    TileMap() = default;
    ~TileMap() override = default;

    // Must come before load: the texture coordinates depend on its width.
    // A tile set of the catalogue also tells how each of its squares covers
    // (see GetTileSet).
    void setTexture(sf::Texture* texture) {
        m_texture = texture;
        m_tileSet = nullptr;
    }
    void setTexture(Texture* texture) {
        m_texture = texture;
        m_tileSet = texture;
    }
    sf::Texture* getTexture() const { return m_texture; }
    // The texture as a tile set of the catalogue, with its covers; null for
    // any other texture.
    const Texture* GetTileSet() const { return m_tileSet; }
    // Takes a grid of 2 x width columns of 2 x height quarter ids, indexed
    // [column][row], every vertex to be tinted with color.
    void load(int** quarters, unsigned int width, unsigned int height, sf::Color color);

    // Every quad of the layer, column by column, each column top to bottom;
    // made on first use after a load.
    const sf::VertexArray& GetVertices() const;
    // False when no quarter of the layer is drawn.
    bool HasTiles() const { return m_quarters > 0; }
    // False when no quarter of the tiles in the rectangle is drawn.
    bool HasTilesIn(const sf::IntRect& tiles) const;
    // The id at quarter (qx, qy): columns 0 to 2 x width - 1, rows 0 to
    // 2 x height - 1; 0 outside.
    int GetQuarterId(unsigned int qx, unsigned int qy) const {
        if (qx >= 2 * m_columns || qy >= 2 * m_rows) return 0;
        return m_ids[(static_cast<std::size_t>(qy / 2) * m_columns + qx / 2) * 4u + (qx % 2) * 2u + qy % 2];
    }
    sf::Color GetColor() const { return m_color; }
    unsigned int GetColumns() const { return m_columns; }
    unsigned int GetRows() const { return m_rows; }
    // Counts the loads: what was drawn from an older load is out of date.
    std::uint32_t GetLoadCount() const { return m_loads; }

    void SetDrawMode(DrawMode mode) { m_mode = mode; }

    static int GetTileWidth() { return 32; }
    // Cells in a tile-set row; the cell above id is id - GetTileMapWith().
    static int GetTileMapWith() { return 32; }
    // The tile set's 16 px square (counted in squares from its top left)
    // that the quarter (right, lower: 0 or 1) of cell id shows, as laid out
    // at the last load: what this layer draws there.
    sf::Vector2u GetSourceQuarter(int id, unsigned int right, unsigned int lower) const {
        const unsigned int cell = static_cast<unsigned int>(id);
        const unsigned int perRow = static_cast<unsigned int>(m_cellsPerRow);
        return {2u * (cell % perRow) + right, 2u * (cell / perRow) + lower};
    }

    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
    // Appends the quads of the tiles from first to last (x, y within the
    // layer) to out, moved by shift (whole pixels keep them on the same
    // pixels).
    void AppendTileList(const sf::Vector2i* first, const sf::Vector2i* last, sf::Vector2f shift,
                        std::vector<sf::Vertex>& out) const;
    // The tiles listed only (x, y within the layer), in one batch.
    void DrawTileList(sf::RenderTarget& target, sf::RenderStates states, const std::vector<sf::Vector2i>& tiles) const;

private:
    // The tiles (columns left to right - 1, rows top to bottom - 1) that can
    // give a pixel to the target's view under transform; empty when none.
    sf::IntRect VisibleTiles(const sf::RenderTarget& target, const sf::Transform& transform) const;
    // The tiles in the rectangle under states as they are.
    void DrawRange(sf::RenderTarget& target, const sf::RenderStates& states, const sf::IntRect& tiles) const;
    // Appends the quads of tile (x, y) to out.
    void AppendTile(unsigned int x, unsigned int y, std::vector<sf::Vertex>& out) const;

    // Four ids a tile, tile by tile along each row: top left, bottom left,
    // top right, bottom right (the drawing order).
    std::vector<std::int32_t> m_ids;
    std::size_t m_quarters = 0;
    unsigned int m_columns = 0;
    unsigned int m_rows = 0;
    sf::Color m_color = sf::Color::White;
    int m_cellsPerRow = 32;
    std::uint32_t m_loads = 0;
    DrawMode m_mode = DrawMode::Batched;
    mutable sf::VertexArray m_vertices{sf::Quads};
    mutable bool m_verticesStale = false;
    // The quads of the last batched draw.
    mutable std::vector<sf::Vertex> m_batch;
    sf::Texture* m_texture = nullptr;
    const Texture* m_tileSet = nullptr;
};
