#include "scenes/SceneManagerMoveable.h"

#include <SFML/Graphics/Sprite.hpp>
#include <algorithm>
#include <cmath>

#include "core/Configuration.h"
#include "core/LoadCheck.h"
#include "core/ShaderList.h"
#include "game/GameController.h"
#include "map/TileLayerCache.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"
#include "presentation/DrawableNode.h"
#include "presentation/FrameNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerGameMenu.h"

namespace {
// Longest single step of a move; a 16 px box can then never pass a 32 px wall.
constexpr float kMaxStep = 16.f;
// A move longer than this many steps (a frame of many seconds) is cut short.
constexpr int kMaxSteps = 4096;
}  // namespace

SceneManagerMoveable::SceneManagerMoveable(int width, int height) : m_map(width, height) { Init(); }

SceneManagerMoveable::SceneManagerMoveable() = default;

void SceneManagerMoveable::Init() {
    m_direction = Enums::Up;
    m_revealRadius = 5;
    m_cameraMinX = m_windowWidth / 2;
    m_cameraMinY = m_windowHeight / 2;
    const int tile = TileMap::GetTileWidth();
    m_walked = static_cast<float>(tile);  // the first tick paints the minimap
    m_cameraMaxX = static_cast<int>(m_map.GetWidth()) * tile - m_windowWidth / 2;
    m_cameraMaxY = static_cast<int>(m_map.GetHeight()) * tile - m_windowHeight / 2;

    Texture* tileSet = TextureList::getTexture(TextureList::TileMap);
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
    m_hero->setBoundingBox(sf::FloatRect(kHeroBoxLeft, kHeroBoxTop, kHeroBoxSize, kHeroBoxSize));
    m_middleNode->addChild(m_hero);

    m_minimapImage.create(m_map.GetWidth(), m_map.GetHeight(), sf::Color::Transparent);
    m_minimapTexture.loadFromImage(m_minimapImage);
    m_minimapStale = false;
    m_minimapChanged = ChangedCells();
    auto* minimapPicture = new DrawableNode(new sf::Sprite(m_minimapTexture));
    m_minimapScale = 2.f;
    m_minimapNode = new Node();
    m_minimapNode->setVisibility(Configuration::GetInstance()->ShowMinimap());
    sf::Transform scale;
    scale.scale(m_minimapScale, m_minimapScale);
    minimapPicture->setTransform(scale);
    m_gui->addChild(m_minimapNode);
    m_minimapNode->addChild(minimapPicture);

    Texture* dotTexture = TextureList::getTexture(TextureList::HeroMinimap);
    sf::Sprite dotSprite(*dotTexture, sf::IntRect(0, 0, 2, 2));
    m_heroDot = new AnimatedNode(&dotSprite, dotTexture->GetNumberAnimationSteps());
    m_heroDot->SetAnimationSpeed(2.f);
    m_minimapNode->addChild(m_heroDot);
    // Our own thin frame, outside the picture, so the minimap reads as a map.
    m_minimapNode->addChild(new FrameNode(sf::Vector2f(static_cast<float>(m_map.GetWidth()) * m_minimapScale,
                                                       static_cast<float>(m_map.GetHeight()) * m_minimapScale)));
}

void SceneManagerMoveable::PrepareResources(sf::RenderTarget& target) {
    Texture* tileSet = TextureList::getTexture(TextureList::TileMap);
    Texture* heroTexture = TextureList::getTexture(TextureList::Hero);
    TextureList::getTexture(TextureList::HeroMinimap);
    // The layers under the figures and over them take one each.
    TileLayerCache::PreparePictures(2);

    Node figures;
    sf::Sprite heroSprite(*heroTexture, sf::IntRect(0, 0, 32, 36));
    figures.addChild(new AnimatedNode(&heroSprite, heroTexture->GetNumberAnimationSteps()));
    figures.addChild(new FrameNode(sf::Vector2f(8.f, 8.f)));
    TileLayerCache layers;
    auto layer = std::make_unique<TileMap>();
    layer->setTexture(tileSet);
    std::vector<int> ids(16, 1);
    int* columns[4] = {&ids[0], &ids[4], &ids[8], &ids[12]};
    layer->load(columns, 2, 2, sf::Color::White);
    layers.AddLayer(std::move(layer));
    // Its first frame draws the tiles, the next ones its pictures.
    for (int frame = 0; frame < 3; ++frame) target.draw(layers);
    figures.draw(target, sf::Transform::Identity);
    target.clear(sf::Color::Black);
}

Enums::Direction SceneManagerMoveable::ChooseFacing(Enums::Direction current, bool left, bool right, bool up,
                                                    bool down) {
    if ((left && current == Enums::Left) || (right && current == Enums::Right) || (up && current == Enums::Up) ||
        (down && current == Enums::Down))
        return current;
    if (left) return Enums::Left;
    if (right) return Enums::Right;
    if (up) return Enums::Up;
    if (down) return Enums::Down;
    return current;
}

sf::Vector2f SceneManagerMoveable::MoveWithCollision(const Map& map, sf::FloatRect box, float dx, float dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.f && dy == 0.f)) return {0.f, 0.f};
    const float longest = std::max(std::fabs(dx), std::fabs(dy));
    const int steps = std::clamp(static_cast<int>(std::ceil(longest / kMaxStep)), 1, kMaxSteps);
    const float sx = dx / static_cast<float>(steps);
    const float sy = dy / static_cast<float>(steps);
    const sf::Vector2f tries[3] = {{sx, sy}, {sx, 0.f}, {0.f, sy}};
    sf::Vector2f moved(0.f, 0.f);
    for (int step = 0; step < steps; ++step) {
        bool stepped = false;
        for (const sf::Vector2f& attempt : tries) {
            sf::FloatRect shifted = box;
            shifted.left += attempt.x;
            shifted.top += attempt.y;
            if (map.DoesCollide(shifted)) continue;
            box = shifted;
            moved += attempt;
            stepped = true;
            break;
        }
        // The same box and step would be blocked again.
        if (!stepped) break;
    }
    return moved;
}

MapEvent* SceneManagerMoveable::OfferEvents(EventList& events, sf::FloatRect box, Enums::Direction facing,
                                            float seconds, const std::function<bool()>& acceptPressed,
                                            bool mayActivate) {
    // Events hold on through the snapshot even if one of them changes the list.
    const EventList offered = events;
    std::vector<char> answered(offered.size(), 0);
    for (std::size_t i = 0; i < offered.size(); ++i)
        answered[i] = offered[i]->ActivateAt(box, facing, seconds) ? 1 : 0;

    // One activation a tick: a battle started by contact goes first, and no
    // second event acts on a scene stack the first one has changed.
    MapEvent* chosen = nullptr;
    if (mayActivate) {
        for (std::size_t i = 0; i < offered.size() && !chosen; ++i)
            if (answered[i] && !offered[i]->NeedButtonPress()) chosen = offered[i].get();
        if (!chosen) {
            for (std::size_t i = 0; i < offered.size() && !chosen; ++i)
                if (answered[i] && offered[i]->NeedButtonPress()) chosen = offered[i].get();
            if (chosen && !acceptPressed()) chosen = nullptr;
        }
    }
    if (chosen) chosen->Activate();
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const std::shared_ptr<MapEvent>& event) { return !event || event->IsFinished(); }),
                 events.end());
    return chosen;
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
    float dx = 0.f;
    float dy = 0.f;
    if (left) dx -= t * speed;
    if (right) dx += t * speed;
    if (up) dy -= t * speed;
    if (down) dy += t * speed;
    const Enums::Direction facing = ChooseFacing(m_direction, left, right, up, down);

    if (controller->IsKeyPressed(Configuration::Minimap, true)) {
        const bool show = !m_minimapNode->IsVisible();
        m_minimapNode->setVisibility(show);
        Configuration::GetInstance()->ShowMinimap(show);
        UpdateMinimap();
    }
    if (left || right || up || down) {
        m_direction = facing;
        m_hero->SetDirection(facing);
    }
    bool menuOpened = false;
    if (controller->IsKeyPressed(Configuration::Cancel, true)) menuOpened = OpenGameMenu();

    const sf::FloatRect box = m_hero->getGlobalBoundingBox();
    OfferEvents(
        m_events, box, m_direction, t, [controller] { return controller->IsKeyPressed(Configuration::Accept, true); },
        !menuOpened);

    if (dx != 0.f || dy != 0.f) {
        const sf::Vector2f move = MoveWithCollision(m_map, box, dx, dy);
        if (move.x != 0.f || move.y != 0.f) {
            m_hero->moveNode(move.x, move.y);
            UpdateCamPosition();
            m_walked += std::fabs(move.x) + std::fabs(move.y);
        }
    }
    if (m_walked >= static_cast<float>(TileMap::GetTileWidth())) {
        UpdateMinimap();
        m_walked = 0.f;
    }
}

void SceneManagerMoveable::UpdateCamPosition() {
    const sf::FloatRect box = m_hero->getGlobalBoundingBox();
    m_cameraX = box.left;
    m_cameraY = box.top;
    if (m_cameraX < m_cameraMinX) m_cameraX = static_cast<float>(m_cameraMinX);
    else if (m_cameraX > m_cameraMaxX) m_cameraX = static_cast<float>(m_cameraMaxX);
    if (m_cameraY < m_cameraMinY) m_cameraY = static_cast<float>(m_cameraMinY);
    else if (m_cameraY > m_cameraMaxY) m_cameraY = static_cast<float>(m_cameraMaxY);
}

void SceneManagerMoveable::UpdateMinimap() {
    const sf::FloatRect box = m_hero->getGlobalBoundingBox();
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    const double fx = std::trunc((box.left + box.width * 0.5f) / tile);
    const double fy = std::trunc((box.top + box.height * 0.5f) / tile);
    // A hero far outside the map (or at a non-finite place) paints nothing.
    const int heroX = std::isfinite(fx) ? static_cast<int>(std::clamp(fx, -1e6, 1e6)) : -1000000;
    const int heroY = std::isfinite(fy) ? static_cast<int>(std::clamp(fy, -1e6, 1e6)) : -1000000;
    if (m_minimapNode->IsVisible()) m_heroDot->setPosition(heroX * m_minimapScale, heroY * m_minimapScale);
    if (m_fullyRevealed) {
        // Revealed while hidden: shown now.
        if (m_minimapNode->IsVisible()) UploadMinimap();
        return;
    }

    const int width = static_cast<int>(m_map.GetWidth());
    const int height = static_cast<int>(m_map.GetHeight());
    auto colorOf = [this](int type) {
        return type >= 0 && static_cast<std::size_t>(type) < m_tileColors.size() ? m_tileColors[type]
                                                                                   : sf::Color::Transparent;
    };
    if (GameController::getInstance()->getParty()->ShowCompleteMap()) {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) m_minimapImage.setPixel(x, y, colorOf(m_map.GetTileType(x, y)));
        m_fullyRevealed = true;
        m_minimapStale = true;
    } else {
        const int x0 = std::max(heroX - m_revealRadius, 0), x1 = std::min(heroX + m_revealRadius, width - 1);
        const int y0 = std::max(heroY - m_revealRadius, 0), y1 = std::min(heroY + m_revealRadius, height - 1);
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                const sf::Color color = colorOf(m_map.GetTileType(x, y));
                if (m_minimapImage.getPixel(x, y) == color) continue;
                m_minimapImage.setPixel(x, y, color);
                m_minimapChanged.left = std::min(m_minimapChanged.left, x);
                m_minimapChanged.top = std::min(m_minimapChanged.top, y);
                m_minimapChanged.right = std::max(m_minimapChanged.right, x + 1);
                m_minimapChanged.bottom = std::max(m_minimapChanged.bottom, y + 1);
            }
        }
    }
    if (m_minimapNode->IsVisible()) UploadMinimap();
}

void SceneManagerMoveable::UploadMinimap() {
    const int width = static_cast<int>(m_minimapImage.getSize().x);
    const int height = static_cast<int>(m_minimapImage.getSize().y);
    if (width > 0 && height > 0) {
        if (m_minimapStale) {
            m_minimapTexture.update(m_minimapImage);
        } else if (m_minimapChanged.left < m_minimapChanged.right) {
            const ChangedCells& r = m_minimapChanged;
            const int w = r.right - r.left, h = r.bottom - r.top;
            m_minimapPixels.resize(static_cast<std::size_t>(w) * h * 4u);
            const sf::Uint8* image = m_minimapImage.getPixelsPtr();
            for (int y = 0; y < h; ++y)
                std::copy_n(image + (static_cast<std::size_t>(r.top + y) * width + r.left) * 4u,
                            static_cast<std::size_t>(w) * 4u, m_minimapPixels.data() + static_cast<std::size_t>(y) * w * 4u);
            m_minimapTexture.update(m_minimapPixels.data(), static_cast<unsigned>(w), static_cast<unsigned>(h),
                                    static_cast<unsigned>(r.left), static_cast<unsigned>(r.top));
        }
    }
    m_minimapStale = false;
    m_minimapChanged = ChangedCells();
}

sf::Vector2f SceneManagerMoveable::GetHeroPosition() const {
    if (!m_hero) return {m_loadedHeroX, m_loadedHeroY};
    const sf::FloatRect global = m_hero->getGlobalBoundingBox();
    const sf::FloatRect own = m_hero->getBoundingBox();
    return {global.left - own.left, global.top - own.top};
}

bool SceneManagerMoveable::IsReachableHeroPosition(int width, int height, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // Walking keeps the feet box, not the sprite, inside the map, so the
    // sprite reaches beyond the top and left edges. A box saved on an edge
    // may come back a rounding step beyond it.
    constexpr float kRounding = 1.f / 64.f;
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    const float left = x + kHeroBoxLeft;
    const float top = y + kHeroBoxTop;
    return left >= -kRounding && top >= -kRounding &&
           left + kHeroBoxSize <= static_cast<float>(width) * tile + kRounding &&
           top + kHeroBoxSize <= static_cast<float>(height) * tile + kRounding;
}

bool SceneManagerMoveable::IsSavedMapSize(int width, int height) {
    return (width == 30 && height == 20) || (width == 40 && height == 30) || (width == 100 && height == 70);
}

void SceneManagerMoveable::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<SceneManager>(this));
    const sf::Vector2f hero = GetHeroPosition();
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
    if (!IsReachableHeroPosition(width, height, x, y)) LoadCheck::Fail("hero outside the map");
    EventList events;
    const std::uint64_t count = SaveArchive::LoadCount(ar, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::shared_ptr<MapEvent> event;
        ar(event);
        LoadCheck::CheckShared(ar, event, false, "map event");
        events.push_back(std::move(event));
    }
    m_events = std::move(events);
    SetLoadedHeroPosition(x, y);
    m_map.InitSize(width, height);
    Init();
    m_hero->setPosition(x, y);
    UpdateCamPosition();
}
