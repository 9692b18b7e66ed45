#pragma once
// A visible enemy group on a dungeon level: it wanders, stands guard or
// blocks the stairs, chases the hero who comes near and can be seen, and
// starts a battle as soon as the hero's box touches its sprite (no key). The
// event owns its group until the battle takes the enemies over; its sprite
// belongs to the level's node tree, and the event deletes it when it fights.
#include <SFML/System/Vector2.hpp>
#include <vector>

#include "map/MapEvent.h"

class Entity;
class Map;
class Node;

class MapEventEnemy : public MapEvent {
public:
    // Seconds between changes of direction of a wandering group.
    static constexpr float TurnInterval = 3.f;

    MapEventEnemy();
    MapEventEnemy(float speed, Enums::EnemyTypes kind);
    MapEventEnemy(const MapEventEnemy&) = delete;
    MapEventEnemy& operator=(const MapEventEnemy&) = delete;
    ~MapEventEnemy() override;

    // Binds the map (not owned), the sprite (in the level's tree) and the
    // group, which the event owns; a group bound before is dropped.
    void Init(Map* map, Node* sprite, std::vector<Entity*>* group);
    void FollowPlayer(bool on, float tiles, float speed);

    // Moves the event (never through a wall, however long the frame) and
    // answers whether its sprite now touches the hero's box.
    bool ActivateAt(sf::Rect<float> heroBox, Enums::Direction facing, float seconds) override;
    // Hands the group to a new battle, then finishes and drops the sprite.
    void Activate() override;
    // A loaded event gets a new sprite at its saved place and a new group.
    void AfterLoad(SceneManager* scene) override;

    Enums::EnemyTypes GetKind() const { return m_kind; }
    float GetSpeed() const { return m_speed; }
    bool IsFollowing() const { return m_follow; }
    float GetChaseRangeSquared() const { return m_chaseRangeSquared; }
    float GetChaseSpeed() const { return m_chaseSpeed; }
    sf::Vector2f GetVelocity() const { return {m_velocityX, m_velocityY}; }
    float GetTimer() const { return m_timer; }
    Node* GetSprite() const { return m_sprite; }
    const std::vector<Entity*>* GetGroup() const { return m_group; }
    // The sprite's position now (the saved position while unbound).
    sf::Vector2f GetSpritePosition() const;
    // Loading: the saved values, before AfterLoad.
    void SetLoadedValues(Enums::EnemyTypes kind, float x, float y, float speed, bool follow, float chaseRangeSquared,
                         float chaseSpeed);

    // [MapEvent], kind, sprite position, speed, follow, chase range squared
    // and chase speed; the group and the sprite are made again by AfterLoad.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

private:
    void Move(float dx, float dy);
    void DeleteGroup();

    Node* m_sprite = nullptr;
    Map* m_map = nullptr;
    Enums::EnemyTypes m_kind = Enums::Wanderer;
    float m_x = 0.f;
    float m_y = 0.f;
    float m_velocityX = 0.f;
    float m_velocityY = 0.f;
    float m_speed = 0.f;
    // Starts at 0: a new wandering group first stands for one interval.
    float m_timer = 0.f;
    float m_turnInterval = TurnInterval;
    std::vector<Entity*>* m_group = nullptr;
    bool m_follow = false;
    float m_chaseRangeSquared = -1.f;
    float m_chaseSpeed = -1.f;
};
