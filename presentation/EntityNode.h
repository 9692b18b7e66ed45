#pragma once
// The node of one combatant in a battle: its animated battle sprite, a thin
// hit-point bar just under it (hidden unless the battle shows enemy health)
// and a target marker drawn on top while the battle targets it. A dead or
// missing combatant draws nothing. The combatant refers back to this node
// only while the node exists and shows it: destroying or rebinding the node
// clears that reference. Combatant and battle are not owned; the marker is.
#include "presentation/AnimatedNode.h"

class Entity;
class EntityBarsNode;
class SceneManagerBattle;

class EntityNode : public AnimatedNode {
public:
    EntityNode(SceneManagerBattle* battle, Entity* entity);
    ~EntityNode() override;

    void draw(sf::RenderTarget& target, const sf::Transform& parentTransform) const override;

    // Takes ownership; the previous marker is deleted.
    void SetTargetedNode(Node* marker);
    Node* GetTargetedNode() const { return m_targetMarker; }
    // Shows another combatant (null: none, draws nothing).
    void SetEntity(Entity* entity);
    Entity* GetEntity() const { return m_entity; }
    void ShowHpBar(bool show);
    EntityBarsNode* GetHpBar() const { return m_hpBar; }

private:
    void ReleaseEntity();

    SceneManagerBattle* m_battle;
    Entity* m_entity;
    Node* m_targetMarker = nullptr;
    EntityBarsNode* m_hpBar = nullptr;
};
