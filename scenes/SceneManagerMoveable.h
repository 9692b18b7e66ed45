#pragma once
// The scene of a map the hero walks from above: the base of the dungeon level
// and of the village. It owns the tile grid, seven tile layers (5, 6, 0, 1
// under the figures, 2, 3, 4 over them), the hero's sprite, the map events
// and the minimap in the top left corner. Subclasses generate the map; this
// scene only walks it, by the walking rules. The hero's collision box is its
// node's bounding box (8, 20, 16, 16).
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Enums.h"
#include "core/LoadCheck.h"
#include "core/SaveArchiveFwd.h"
#include "map/Map.h"
#include "map/MapEvent.h"
#include "map/Minimap.h"
#include "map/WalkingRules.h"
#include "scenes/MapDrawingPreparation.h"
#include "scenes/SceneManager.h"

class AnimatedNode;
class Node;
class TileLayerCache;
class TileMap;

class SceneManagerMoveable : public SceneManager {
public:
    using EventList = WalkingRules::EventList;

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
    // Minimap colour of each tile type, indexed by type; set after Init.
    void SetTileColors(std::vector<sf::Color> colors) { m_minimap->SetTileColors(std::move(colors)); }
    const sf::Image& GetMinimapImage() const { return m_minimap->GetImage(); }
    const sf::Texture& GetMinimapTexture() const { return m_minimap->GetTexture(); }
    Node* GetMinimapNode() const { return m_minimap ? m_minimap->GetNode() : nullptr; }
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
    // Whether a map of this size in tiles is one the game makes.
    static bool IsSavedMapSize(int width, int height);

    void SetLoadedHeroPosition(float x, float y) {
        m_positionLoaded = true;
        m_loadedHeroX = x;
        m_loadedHeroY = y;
    }

    // The walking rules and the start-up preparation under the names the
    // tests call them by; they live in WalkingRules and MapDrawingPreparation.
    static bool IsReachableHeroPosition(int width, int height, float x, float y) {
        return WalkingRules::IsReachableHeroPosition(width, height, x, y);
    }
    static void PrepareResources(sf::RenderTarget& target) { MapDrawingPreparation::PrepareResources(target); }
    static Enums::Direction ChooseFacing(Enums::Direction current, bool left, bool right, bool up, bool down) {
        return WalkingRules::ChooseFacing(current, left, right, up, down);
    }
    static sf::Vector2f MoveWithCollision(const Map& map, sf::FloatRect box, float dx, float dy) {
        return WalkingRules::MoveWithCollision(map, box, dx, dy);
    }
    static MapEvent* OfferEvents(EventList& events, sf::FloatRect box, Enums::Direction facing, float seconds,
                                 const std::function<bool()>& acceptPressed, bool mayActivate) {
        return WalkingRules::OfferEvents(events, box, facing, seconds, acceptPressed, mayActivate);
    }

protected:
    // Pushes the game menu; true when a scene was pushed.
    virtual bool OpenGameMenu();
    // For loading: refuses the file when an event loaded is of a kind this
    // scene never makes. Several kinds save the same record, so one renamed
    // as another would load (a hero who may join in the village).
    template <class... Kinds>
    void RequireEventKinds(const char* scene) const {
        for (const auto& event : m_events) {
            const std::type_info& kind = typeid(*event);
            if (!((kind == typeid(Kinds)) || ...)) LoadCheck::Fail(std::string(scene) + " event of a kind it never makes");
        }
    }
    Node* m_belowNode = nullptr;
    Node* m_middleNode = nullptr;
    Node* m_aboveNode = nullptr;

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
    // Made by Init; its node is in the gui.
    std::unique_ptr<Minimap> m_minimap;
    // Walked since the minimap was last updated.
    float m_walked = 0.f;
};
