#pragma once
// One combatant in a battle: battle sprite, a thin hit-point bar under it and
// a target marker (owned) on top while targeted; a dead or missing combatant
// draws nothing. The combatant refers back to the node only while the node
// exists and shows it: destroying or rebinding the node clears that reference.
#include "presentation/AnimatedNode.h"

class Entity;
class EntityBarsNode;
class IBattleScene;

class EntityNode : public AnimatedNode {
public:
    EntityNode(IBattleScene* battle, Entity* entity);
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

    IBattleScene* m_battle;
    Entity* m_entity;
    Node* m_targetMarker = nullptr;
    EntityBarsNode* m_hpBar = nullptr;
};
