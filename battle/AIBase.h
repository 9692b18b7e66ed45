#pragma once
// The behaviour that acts for a computer-controlled combatant when its turn
// comes. It belongs to that combatant, lives exactly as long as it and keeps
// no state between turns; the combatant is referred to, not owned. It works
// only while the active scene is the battle.
class Entity;

class AIBase {
public:
    explicit AIBase(Entity* entity) : m_entity(entity) {}
    AIBase(const AIBase&) = delete;
    AIBase& operator=(const AIBase&) = delete;
    virtual ~AIBase() = default;
    // One action of the combatant: a skill or the basic attack.
    virtual void UseNextSkill() = 0;
    Entity* GetEntity() const { return m_entity; }

    // A random living combatant of the running battle (its enemies, then the
    // active heroes) on another team than `team` (otherTeam) or on that very
    // team. One draw of the C generator; none, and InvalidArgumentException,
    // when no combatant fits.
    static Entity* GetRandomEntity(int team, bool otherTeam);

protected:
    Entity* m_entity;
};
