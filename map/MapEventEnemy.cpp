/*
 * Moves an enemy group over the map and turns contact with the hero into a battle. Each tick,
 * ActivateAt may draw a new wander direction and replaces it with a chase velocity when the hero
 * is in range and in sight. It then moves through Move, which tests the map step by step, and
 * reports overlap with the hero's box; Activate then hands the group on. Save and load keep the
 * settings and the sprite's position, and AfterLoad asks the dungeon scene for a new sprite and
 * group.
 */
#include "map/MapEventEnemy.h"

#include <algorithm>
#include <cmath>

#include "battle/Entity.h"
#include "core/CRandom.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "map/Map.h"
#include "map/MapEventTile.h"
#include "map/TileMap.h"
#include "presentation/Node.h"
#include "scenes/SceneManagerDungeon.h"

namespace {
// Longest step of a move: a figure never passes a 32 px wall in one step.
constexpr float kMaxStep = 16.f;
// Caps the steps of one move: 4096 steps of 16 px cover 65536 px.
constexpr int kMaxSteps = 4096;
// A velocity component at or below this counts as no movement along that axis.
constexpr float kAxisThreshold = 0.01f;

// A tile coordinate truncated towards zero; far-off values land outside the
// map, where every tile collides.
unsigned int TileOf(float tiles) {
    if (!std::isfinite(tiles) || tiles < -1e6f || tiles > 1e6f) return ~0u;
    // The value goes through int so that -1.5 gives -1, which wraps to a huge value that collides;
    // -0.5 truncates to tile 0.
    return static_cast<unsigned int>(static_cast<int>(tiles));
}

sf::FloatRect Shifted(sf::FloatRect box, float dx, float dy) {
    box.left += dx;
    box.top += dy;
    return box;
}
}  // namespace

MapEventEnemy::MapEventEnemy() : MapEvent(false) {}

MapEventEnemy::MapEventEnemy(float speed, Enums::EnemyTypes kind) : MapEvent(false), m_kind(kind), m_speed(speed) {}

MapEventEnemy::~MapEventEnemy() { DeleteGroup(); }

void MapEventEnemy::DeleteGroup() {
    if (!m_group) return;
    for (Entity* enemy : *m_group) delete enemy;
    delete m_group;
    m_group = nullptr;
}

void MapEventEnemy::Init(Map* map, Node* sprite, std::vector<Entity*>* group) {
    m_map = map;
    m_sprite = sprite;
    // Binding the same group again keeps it; binding a different one frees the old one first.
    if (group != m_group) DeleteGroup();
    m_group = group;
}

void MapEventEnemy::FollowPlayer(bool on, float tiles, float speed) {
    m_follow = on;
    m_chaseSpeed = speed;
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    // The range is squared in pixels: 5 tiles give 25 * 32 * 32 = 25600.
    m_chaseRangeSquared = tiles * tiles * tile * tile;
}

sf::Vector2f MapEventEnemy::GetSpritePosition() const {
    if (!m_sprite) return {m_x, m_y};
    return m_sprite->getTransform().transformPoint(0.f, 0.f);
}

void MapEventEnemy::SetLoadedValues(Enums::EnemyTypes kind, float x, float y, float speed, bool follow,
                                    float chaseRangeSquared, float chaseSpeed) {
    m_kind = kind;
    m_x = x;
    m_y = y;
    m_speed = speed;
    m_follow = follow;
    m_chaseRangeSquared = chaseRangeSquared;
    m_chaseSpeed = chaseSpeed;
}

bool MapEventEnemy::ActivateAt(sf::Rect<float> heroBox, Enums::Direction facing, float seconds) {
    (void)facing;
    if (!m_sprite || m_finished) return false;
    const sf::FloatRect start = m_sprite->getGlobalBoundingBox();

    bool moving = false;
    if (m_speed > 0.f) {
        if (m_timer > m_turnInterval) {
            m_timer = 0.f;
            // quarter is 0, 0.5, 1 or 1.5, which gives angles of 0, 90, 180 or 270 degrees: right,
            // down, left or up, with y growing downward.
            const float quarter = static_cast<float>(CRandom::Rand() % 4) * 0.5f;
            const auto angle = static_cast<float>(quarter * 3.14159265358979323846);
            m_velocityX = std::cos(angle) * m_speed;
            m_velocityY = std::sin(angle) * m_speed;
        }
        m_timer += seconds;
        moving = true;
    }

    bool chasing = false;
    const float cornerX = heroBox.left - start.left;
    const float cornerY = heroBox.top - start.top;
    // Range is measured between top-left corners in pixels. A negative squared range never passes,
    // so the default of -1 never chases.
    if (m_follow && cornerX * cornerX + cornerY * cornerY < m_chaseRangeSquared) {
        const float tile = static_cast<float>(TileMap::GetTileWidth());
        const float hx = (heroBox.left + heroBox.width / 2.f) / tile;
        const float hy = (heroBox.top + heroBox.height / 2.f) / tile;
        const float sx = (start.left + start.width / 2.f) / tile;
        const float sy = (start.top + start.height / 2.f) / tile;
        // Sight runs between the tiles of the two centres; without a map the hero counts as
        // hidden.
        const bool blocked =
            !m_map || m_map->DoesCollide(TileOf(hx), TileOf(hy), TileOf(sx), TileOf(sy));
        if (!blocked) {
            float length = std::sqrt((hx - sx) * (hx - sx) + (hy - sy) * (hy - sy));
            // Equal centres give length 0; using 1 instead leaves a zero velocity rather than
            // dividing by zero.
            if (length == 0.f) length = 1.f;
            // The chase velocity replaces the wander velocity and stays after the hero leaves
            // sight, until the next turn.
            m_velocityX = (hx - sx) / length * m_chaseSpeed;
            m_velocityY = (hy - sy) / length * m_chaseSpeed;
            chasing = true;
        }
    }

    if (chasing || moving) Move(m_velocityX * seconds, m_velocityY * seconds);
    // Overlap is tested after the move, against the sprite's new box.
    return MapEventTile::Overlaps(heroBox, m_sprite->getGlobalBoundingBox());
}

void MapEventEnemy::Move(float dx, float dy) {
    if (!m_map || !std::isfinite(dx) || !std::isfinite(dy)) return;
    // In steps of at most 16 px, each under the same three tries, so a long
    // frame moves exactly as many short ones would.
    const float longest = std::max(std::fabs(dx), std::fabs(dy));
    // For dx = 40 and dy = -10, the longest move is 40, which gives three steps of about 13.3 and
    // -3.3 px.
    const int steps = std::clamp(static_cast<int>(std::ceil(longest / kMaxStep)), 1, kMaxSteps);
    const float stepX = dx / static_cast<float>(steps);
    const float stepY = dy / static_cast<float>(steps);
    sf::FloatRect box = m_sprite->getGlobalBoundingBox();
    float movedX = 0.f;
    float movedY = 0.f;
    for (int step = 0; step < steps; ++step) {
        float mx = 0.f;
        float my = 0.f;
        // Tries the full step, then x alone, then y alone; an axis whose velocity is near zero is
        // never tried alone.
        if (!m_map->DoesCollide(Shifted(box, stepX, stepY))) {
            mx = stepX;
            my = stepY;
        } else if (!m_map->DoesCollide(Shifted(box, stepX, 0.f)) && std::fabs(m_velocityX) > kAxisThreshold) {
            mx = stepX;
        } else if (m_map->DoesCollide(Shifted(box, 0.f, stepY)) || std::fabs(m_velocityY) <= kAxisThreshold) {
            // Blocked: a wandering group draws a new direction next tick.
            m_timer += m_turnInterval;
            break;
        } else {
            my = stepY;
        }
        // Each step is tested from the box the previous step reached.
        box = Shifted(box, mx, my);
        movedX += mx;
        movedY += my;
    }
    if (movedX != 0.f || movedY != 0.f) m_sprite->moveNode(movedX, movedY);
}

void MapEventEnemy::Activate() {
    if (m_finished) return;
    MapEvent::Activate();
    // The group pointer goes to the battle, and m_finished keeps a second call from starting
    // another battle.
    GameController::getInstance()->StartBattle(m_group);
    // The battle owns the enemies now; the list stays ours and is empty.
    m_finished = true;
    DeleteSprite(m_sprite);
}

void MapEventEnemy::AfterLoad(SceneManager* scene) {
    // Outside a dungeon scene the event stays unbound.
    if (auto* level = dynamic_cast<SceneManagerDungeon*>(scene)) level->SpawnEnemy(this, m_kind, m_x, m_y);
}

void MapEventEnemy::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapEvent>(this));
    // A bound event saves where its sprite stands now; an unbound one saves its loaded position.
    const sf::Vector2f position = GetSpritePosition();
    ar(static_cast<std::int32_t>(m_kind), position.x, position.y, m_speed, m_follow, m_chaseRangeSquared, m_chaseSpeed);
}

void MapEventEnemy::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapEvent>(this));
    Enums::EnemyTypes kind = Enums::Wanderer;
    SaveArchive::Enum(ar, kind, Enums::Boss, Enums::Wanderer);
    float x = 0.f, y = 0.f, speed = 0.f, range = 0.f, chaseSpeed = 0.f;
    bool follow = false;
    // Read in the order save wrote them.
    ar(x, y, speed);
    SaveArchive::Bool(ar, follow);
    ar(range, chaseSpeed);
    // On the largest map (100 by 70 tiles), at speeds a frame can carry.
    const float tile = static_cast<float>(TileMap::GetTileWidth());
    for (float v : {x, y, speed, range, chaseSpeed})
        if (!std::isfinite(v)) LoadCheck::Fail("enemy value not finite");
    // Like the hero's, an enemy's walking box lies inside its sprite, (4, 16)
    // for the common kinds: the sprite may stand that far past the edges.
    if (x < -4.f || y < -16.f || x > 100.f * tile || y > 70.f * tile || speed < 0.f || speed > 10000.f ||
        range < -1.f || range > 1.0e8f || chaseSpeed < -1.f || chaseSpeed > 10000.f)
        LoadCheck::Fail("enemy values out of range");
    SetLoadedValues(kind, x, y, speed, follow, range, chaseSpeed);
}
