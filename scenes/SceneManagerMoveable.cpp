/*
 * Runs the walking scene. Init builds the node tree of lower layers, figures, animations and upper
 * layers, puts the seven tile layers into two caches, makes the hero and the minimap, and sets the
 * camera limits from the map size. Each Tick reads the movement keys, turns the hero and offers
 * the map events. It then moves the hero by the walking rules with collision, pulls the camera
 * after it and repaints the minimap after each tile's worth of walking. Saving writes the map
 * size, the hero's node position and the events; loading checks them, sizes the map and then
 * reruns Init, so Init must come after the size is known.
 */
#include "scenes/SceneManagerMoveable.h"

#include <SFML/Graphics/Sprite.hpp>
#include <cmath>

#include "core/Configuration.h"
#include "core/LoadCheck.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "map/TileLayerCache.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"
#include "presentation/DrawableNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerGameMenu.h"

// Init reads the map size for the camera limits and the minimap, so the map is sized in the
// initializer list before Init runs.
SceneManagerMoveable::SceneManagerMoveable(int width, int height) : m_map(width, height) { Init(); }

// Builds nothing: m_hero stays null until load calls Init, and until then GetHeroPosition answers
// with the position given at load.
SceneManagerMoveable::SceneManagerMoveable() = default;

void SceneManagerMoveable::Init() {
    m_direction = Enums::Up;
    // The camera limits stay half a window in from the map's pixel edges; for example a 640-pixel
    // window and a 30-tile map of 32-pixel tiles give x limits 320 and 960 - 320 = 640.
    m_cameraMinX = m_windowWidth / 2;
    m_cameraMinY = m_windowHeight / 2;
    const int tile = TileMap::GetTileWidth();
    m_walked = static_cast<float>(tile);  // the first tick paints the minimap
    m_cameraMaxX = static_cast<int>(m_map.GetWidth()) * tile - m_windowWidth / 2;
    m_cameraMaxY = static_cast<int>(m_map.GetHeight()) * tile - m_windowHeight / 2;

    Texture* tileSet = TextureList::getTexture(TextureList::TileMap);
    // The layers are made under local owners and their raw pointers kept in m_tileMaps; the owners
    // are then moved into the two caches below, which keep them alive.
    std::unique_ptr<TileMap> tileMaps[7];
    for (int index = 0; index < 7; ++index) {
        tileMaps[index] = std::make_unique<TileMap>();
        tileMaps[index]->setTexture(tileSet);
        m_tileMaps[index] = tileMaps[index].get();
    }

    m_mainNode = new Node();
    m_belowNode = new Node();
    m_middleNode = new Node();
    m_aboveNode = new Node();
    m_mainNode->addChild(m_belowNode);
    m_mainNode->addChild(m_middleNode);
    // Children go in the order below layers, figures, animations, above layers, matching the
    // layers under and over the figures.
    m_mainNode->addChild(m_animationNode);
    m_mainNode->addChild(m_aboveNode);
    // The layers under the figures, and the ones over them.
    m_belowLayers = new TileLayerCache();
    for (int index : {5, 6, 0, 1}) m_belowLayers->AddLayer(std::move(tileMaps[index]));
    m_belowNode->addChild(new DrawableNode(m_belowLayers));
    m_aboveLayers = new TileLayerCache();
    for (int index : {2, 3, 4}) m_aboveLayers->AddLayer(std::move(tileMaps[index]));
    m_aboveNode->addChild(new DrawableNode(m_aboveLayers));

    Texture* heroTexture = TextureList::getTexture(TextureList::Hero);
    sf::Sprite heroSprite(*heroTexture, sf::IntRect(0, 0, 32, 36));
    m_hero = new AnimatedNode(&heroSprite, heroTexture->GetNumberAnimationSteps());
    m_hero->setBoundingBox(sf::FloatRect(WalkingRules::kHeroBoxLeft, WalkingRules::kHeroBoxTop,
                                         WalkingRules::kHeroBoxSize, WalkingRules::kHeroBoxSize));
    m_middleNode->addChild(m_hero);

    m_minimap = std::make_unique<Minimap>(*m_gui, m_map.GetWidth(), m_map.GetHeight(),
                                          Configuration::GetInstance()->ShowMinimap());
}

bool SceneManagerMoveable::OpenGameMenu() {
    GameController::getInstance()->LoadSceneManager(new SceneManagerGameMenu());
    return true;
}

void SceneManagerMoveable::Tick() {
    GameController* controller = GameController::getInstance();
    const float t = controller->GetTickTimeSeconds();
    const float speed = controller->getParty()->GetMovementSpeed(256.f);

    const bool left = controller->IsKeyPressed(Configuration::MoveLeft, false);
    const bool right = controller->IsKeyPressed(Configuration::MoveRight, false);
    const bool up = controller->IsKeyPressed(Configuration::MoveUp, false);
    const bool down = controller->IsKeyPressed(Configuration::MoveDown, false);
    // Opposite keys cancel: left and right together give dx 0. With a tick of 0.02 s and a speed
    // of 256 pixels per second, each held direction adds 5.12 pixels, and a diagonal moves that
    // far on both axes.
    float dx = 0.f;
    float dy = 0.f;
    if (left) dx -= t * speed;
    if (right) dx += t * speed;
    if (up) dy -= t * speed;
    if (down) dy += t * speed;
    const Enums::Direction facing = WalkingRules::ChooseFacing(m_direction, left, right, up, down);

    // The toggle is stored in the configuration, and the minimap is repainted at once rather than
    // after the next tile walked.
    if (controller->IsKeyPressed(Configuration::Minimap, true)) {
        const bool show = !m_minimap->IsShown();
        m_minimap->SetShown(show);
        Configuration::GetInstance()->ShowMinimap(show);
        UpdateMinimap();
    }
    // The facing changes only while a movement key is held, so a standing hero keeps looking the
    // way it last walked.
    if (left || right || up || down) {
        m_direction = facing;
        m_hero->SetDirection(facing);
    }
    bool menuOpened = false;
    // No event may activate in the tick that opened the game menu. The Accept press is passed as a
    // function, so it is read, and used up, only if OfferEvents calls it.
    if (controller->IsKeyPressed(Configuration::Cancel, true)) menuOpened = OpenGameMenu();

    const sf::FloatRect box = m_hero->getGlobalBoundingBox();
    WalkingRules::OfferEvents(
        m_events, box, m_direction, t, [controller] { return controller->IsKeyPressed(Configuration::Accept, true); },
        !menuOpened);

    if (dx != 0.f || dy != 0.f) {
        // The move is worked out from the box taken before moving. The returned step may be
        // shorter than dx, dy, or zero when blocked, and only a real step moves the camera and
        // counts as walked.
        const sf::Vector2f move = WalkingRules::MoveWithCollision(m_map, box, dx, dy);
        if (move.x != 0.f || move.y != 0.f) {
            m_hero->moveNode(move.x, move.y);
            UpdateCamPosition();
            // Distance is summed on both axes, so a diagonal step of 5 by 5 pixels counts as 10.
            m_walked += std::fabs(move.x) + std::fabs(move.y);
        }
    }
    // After a tile width of walking the minimap repaints and the count starts over from 0,
    // dropping any remainder.
    if (m_walked >= static_cast<float>(TileMap::GetTileWidth())) {
        UpdateMinimap();
        m_walked = 0.f;
    }
}

void SceneManagerMoveable::UpdateCamPosition() {
    const sf::FloatRect box = m_hero->getGlobalBoundingBox();
    // The camera follows the box's top left corner, clamped to the limits Init set; a box left of
    // 100 with a minimum of 320 leaves the camera at 320.
    m_cameraX = box.left;
    m_cameraY = box.top;
    if (m_cameraX < m_cameraMinX) m_cameraX = static_cast<float>(m_cameraMinX);
    else if (m_cameraX > m_cameraMaxX) m_cameraX = static_cast<float>(m_cameraMaxX);
    if (m_cameraY < m_cameraMinY) m_cameraY = static_cast<float>(m_cameraMinY);
    else if (m_cameraY > m_cameraMaxY) m_cameraY = static_cast<float>(m_cameraMaxY);
}

void SceneManagerMoveable::UpdateMinimap() {
    // Once all is shown, the party is not asked again.
    const bool wholeMap =
        !m_minimap->IsFullyRevealed() && GameController::getInstance()->getParty()->ShowCompleteMap();
    m_minimap->Update(m_map, m_hero->getGlobalBoundingBox(), wholeMap);
}

sf::Vector2f SceneManagerMoveable::GetHeroPosition() const {
    // Until Init has made the hero, as in a scene being loaded, this returns the position given at
    // load.
    if (!m_hero) return {m_loadedHeroX, m_loadedHeroY};
    const sf::FloatRect global = m_hero->getGlobalBoundingBox();
    const sf::FloatRect own = m_hero->getBoundingBox();
    // Subtracting the box's own offset turns the box back into the node's origin: a global box at
    // 108, 220 with an offset of 8, 20 gives 100, 200, the value load later passes to setPosition.
    return {global.left - own.left, global.top - own.top};
}

bool SceneManagerMoveable::IsSavedMapSize(int width, int height) {
    // Load refuses any other pair.
    return (width == 30 && height == 20) || (width == 40 && height == 30) || (width == 100 && height == 70);
}

void SceneManagerMoveable::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<SceneManager>(this));
    const sf::Vector2f hero = GetHeroPosition();
    // Written as fixed 32-bit integers and floats in this order; load reads them back in the same
    // order.
    ar(static_cast<std::int32_t>(m_map.GetWidth()), static_cast<std::int32_t>(m_map.GetHeight()), hero.x, hero.y);
    ar(m_events);
}

void SceneManagerMoveable::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<SceneManager>(this));
    std::int32_t width = 0, height = 0;
    float x = 0.f, y = 0.f;
    ar(width, height, x, y);
    // Sizes the game makes only: the grids and the minimap allocate by them.
    if (!IsSavedMapSize(width, height)) LoadCheck::Fail("map size");
    if (!WalkingRules::IsReachableHeroPosition(width, height, x, y)) LoadCheck::Fail("hero outside the map");
    EventList events;
    const std::uint64_t count = SaveArchive::LoadCount(ar, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::shared_ptr<MapEvent> event;
        ar(event);
        LoadCheck::CheckShared(ar, event, false, "map event");
        events.push_back(std::move(event));
    }
    // Events are gathered in a local list, so m_events is replaced only after every entry was read
    // and checked.
    m_events = std::move(events);
    SetLoadedHeroPosition(x, y);
    // The order matters: the map is sized before Init, which reads the size, and the hero is
    // placed after Init, which creates it; the camera is then pulled to the placed hero.
    m_map.InitSize(width, height);
    Init();
    m_hero->setPosition(x, y);
    UpdateCamPosition();
}
