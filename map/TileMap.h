#pragma once
// One drawable quarter-tile layer of a map: textured quads over the tile set.
// Map tiles are 32 px, split into 16 px quarters; tile-set cells are 32 px,
// numbered row by row from 0, and cell 0 is never drawn. The texture is not
// owned. A layer does not change once loaded, so its quads go to the driver
// once, into a vertex buffer, and each frame names only the part of it that
// can reach the view: one range per band of rows. Without vertex buffers the
// visible tiles are copied into one batch each frame instead. A 100 x 70
// level has up to 28,000 quads per layer, a window shows a twentieth of them.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/VertexBuffer.hpp>
#include <vector>

class TileMap : public sf::Drawable, public sf::Transformable {
public:
    // How draw hands the quads over. Every way draws the same pixels.
    enum class DrawMode {
        Buffered,  // from the vertex buffer, culled by bands (Batched where there is none)
        Batched,   // the visible tiles copied into one batch every frame
        Whole,     // every quad of the layer, every frame
    };

    TileMap() = default;
    ~TileMap() override = default;

    // Must come before load: the texture coordinates depend on its width.
    void setTexture(sf::Texture* texture) { m_texture = texture; }
    // Rebuilds the quads from a grid of 2 x width columns of 2 x height
    // quarter ids, indexed [column][row], every vertex tinted with color.
    void load(int** quarters, unsigned int width, unsigned int height, sf::Color color);

    // Every quad of the layer, grouped by band of rows (a few rows of tiles:
    // one draw call each when in view), then column, then row.
    const sf::VertexArray& GetVertices() const { return m_vertices; }

    void SetDrawMode(DrawMode mode) { m_mode = mode; }
    DrawMode GetDrawMode() const { return m_mode; }
    // Times the quads were sent to the vertex buffer: once per load drawn.
    int GetBufferUploads() const { return m_uploads; }

    static int GetTileWidth() { return 32; }
    // Cells in a tile-set row; the cell above id is id - GetTileMapWith().
    static int GetTileMapWith() { return 32; }

    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    // Position of tile (x, y) in the quads' order.
    std::size_t TileIndex(unsigned int x, unsigned int y) const;
    // Sends the quads to the vertex buffer; false where there is none.
    bool UploadBuffer() const;

    sf::VertexArray m_vertices{sf::Quads};
    // Index of the first vertex of each tile in TileIndex order, and one past
    // the last vertex at the end.
    std::vector<std::size_t> m_tileStart{0};
    unsigned int m_columns = 0;
    unsigned int m_rows = 0;
    DrawMode m_mode = DrawMode::Buffered;
    // Built on the first draw after a load: a load may run where there is no
    // graphics context yet.
    mutable sf::VertexBuffer m_buffer{sf::Triangles, sf::VertexBuffer::Static};
    mutable bool m_bufferStale = true;
    // The driver has no vertex buffers, or refused this one: batch instead.
    mutable bool m_bufferRefused = false;
    mutable int m_uploads = 0;
    // The visible tiles' vertices of the last batched draw.
    mutable std::vector<sf::Vertex> m_batch;
    sf::Texture* m_texture = nullptr;
    int m_tileWidth = 32;
    int m_tileHeight = 32;
    int m_quarterWidth = 16;
    int m_quarterHeight = 16;
};
