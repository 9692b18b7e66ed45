#pragma once
// The scene of a map the hero walks from above: the base of the dungeon level
// and of the village. It owns the tile grid, seven tile layers (5, 6, 0, 1
// under the figures, 2, 3, 4 over them), the hero's sprite, the map events
// and the minimap (one pixel per tile, drawn at twice that size in the top
// left corner). Subclasses generate the map; this scene only walks it. The
// hero's collision box is its node's bounding box (8, 20, 16, 16).
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <functional>
#include <memory>
#include <vector>

#include "core/Enums.h"
#include "core/SaveArchive.h"
#include "map/Map.h"
#include "map/MapEvent.h"
#include "scenes/SceneManager.h"

class AnimatedNode;
class Node;
class TileLayerCache;
class TileMap;

class SceneManagerMoveable : public SceneManager {
public:
    using EventList = std::vector<std::shared_ptr<MapEvent>>;

    // A map of that size in tiles, then Init.
    SceneManagerMoveable(int width, int height);
    // For loading: the load sizes the map, sets the hero position and calls Init.
    SceneManagerMoveable();
    ~SceneManagerMoveable() override = default;

    // Builds the layers, the hero, the minimap and the camera limits from the
    // map size.
    void Init();
    void Tick() override;
    void UpdateCamPosition();
    void UpdateMinimap();

    Map& GetMap() { return m_map; }
    AnimatedNode* GetHero() const { return m_hero; }
    Enums::Direction GetDirection() const { return m_direction; }
    TileMap* GetTileMap(int index) const { return index >= 0 && index < 7 ? m_tileMaps[index] : nullptr; }
    // The layers drawn under the figures (5, 6, 0, 1) or over them (2, 3, 4).
    TileLayerCache* GetLayerCache(bool above) const { return above ? m_aboveLayers : m_belowLayers; }
    const EventList& GetEvents() const { return m_events; }
    void AddEvent(std::shared_ptr<MapEvent> event) { m_events.push_back(std::move(event)); }
    // Minimap colour of each tile type, indexed by type.
    void SetTileColors(std::vector<sf::Color> colors) { m_tileColors = std::move(colors); }
    const sf::Image& GetMinimapImage() const { return m_minimapImage; }
    const sf::Texture& GetMinimapTexture() const { return m_minimapTexture; }
    Node* GetMinimapNode() const { return m_minimapNode; }
    Node* GetMiddleNode() const { return m_middleNode; }
    float GetCameraX() const { return m_cameraX; }
    float GetCameraY() const { return m_cameraY; }
    // The walkable-map record: map size, hero position, events. Loading sizes
    // the map and runs Init with the hero at the stored position; the scene
    // that derives generates the map afterwards.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);
    // The hero node's place on the map in pixels.
    sf::Vector2f GetHeroPosition() const;
    // The hero's collision box: his feet, inside the 32 by 36 sprite.
    static constexpr float kHeroBoxLeft = 8.f, kHeroBoxTop = 20.f, kHeroBoxSize = 16.f;
    // Whether walking can bring the hero's sprite to (x, y) on a map of that
    // size in tiles: his collision box lies inside the map.
    static bool IsReachableHeroPosition(int width, int height, float x, float y);
    // Whether a map of this size in tiles is one the game makes.
    static bool IsSavedMapSize(int width, int height);
    // Loads what every map scene shares (its pictures, the hero's shader and
    // the layers' picture textures) and draws one of each of its kinds of
    // draw into the target, which it then clears: entering the first map
    // scene then costs a frame like any later entry, also where the driver
    // compiles its drawing code on first use.
    static void PrepareResources(sf::RenderTarget& target);

    void SetLoadedHeroPosition(float x, float y) {
        m_positionLoaded = true;
        m_loadedHeroX = x;
        m_loadedHeroY = y;
    }

    // The per-tick rules, kept apart from the scene so they can be checked
    // without a window.

    // The facing after this tick's held keys: kept while a held key points
    // that way, else the first held of left, right, up, down.
    static Enums::Direction ChooseFacing(Enums::Direction current, bool left, bool right, bool up, bool down);
    // The move the box can make: (dx, dy), else (dx, 0), else (0, dy), in
    // steps of at most 16 px so a long frame never jumps a wall.
    static sf::Vector2f MoveWithCollision(const Map& map, sf::FloatRect box, float dx, float dy);
    // Offers every event the box once, then activates at most one: the first
    // that needs no key (an enemy's contact), else the first that needs the
    // accept key if acceptPressed() says it is pressed (asked once, only
    // then). Nothing is activated when mayActivate is false. Finished events
    // leave the list. Returns the event activated.
    static MapEvent* OfferEvents(EventList& events, sf::FloatRect box, Enums::Direction facing, float seconds,
                                 const std::function<bool()>& acceptPressed, bool mayActivate);

protected:
    // Sends the minimap's changed cells to its texture.
    void UploadMinimap();
    // Cells revealed since the last upload: from (left, top) to one short of
    // (right, bottom); empty while right <= left.
    struct ChangedCells {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    };
    // Pushes the game menu; true when a scene was pushed.
    virtual bool OpenGameMenu();
    Node* m_belowNode = nullptr;
    Node* m_middleNode = nullptr;
    Node* m_aboveNode = nullptr;

    bool m_fullyRevealed = false;
    Map m_map;
    AnimatedNode* m_hero = nullptr;
    bool m_positionLoaded = false;
    float m_loadedHeroX = 0.f;
    float m_loadedHeroY = 0.f;
    Enums::Direction m_direction = Enums::Up;
    EventList m_events;
    int m_cameraMinX = 0;
    int m_cameraMinY = 0;
    int m_cameraMaxX = 0;
    int m_cameraMaxY = 0;
    TileMap* m_tileMaps[7] = {};  // owned by the two caches
    TileLayerCache* m_belowLayers = nullptr;
    TileLayerCache* m_aboveLayers = nullptr;
    float m_minimapScale = 2.f;
    Node* m_minimapNode = nullptr;
    AnimatedNode* m_heroDot = nullptr;
    sf::Image m_minimapImage;
    sf::Texture m_minimapTexture;
    // What the texture lacks of the image: everything, or the cells in the
    // rectangle (left, top, one past right, one past bottom) revealed while
    // it was not uploaded. A hidden minimap is uploaded when shown again.
    bool m_minimapStale = false;
    ChangedCells m_minimapChanged;
    std::vector<sf::Uint8> m_minimapPixels;
    float m_walked = 0.f;
    int m_revealRadius = 5;
    std::vector<sf::Color> m_tileColors;
};
