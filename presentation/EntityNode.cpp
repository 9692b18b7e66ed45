/*
 * Binds a battle sprite node to one combatant and keeps the combatant's back-reference to the node
 * consistent. The constructor and SetEntity register the node with the combatant, and
 * ReleaseEntity clears that link only while it still points here; the destructor also calls
 * ReleaseEntity. A hidden, thin hit-point bar child follows the same combatant. Drawing is skipped
 * for a dead or missing combatant and adds the target marker while the battle reports the
 * combatant targeted.
 */
#include "presentation/EntityNode.h"

#include "battle/Entity.h"
#include "battle/IBattleScene.h"
#include "presentation/EntityBarsNode.h"

namespace {

// A null combatant gives no sprite and one frame.
sf::Sprite* SpriteOf(Entity* entity) { return entity ? entity->GetBattleSprite() : nullptr; }
int FramesOf(Entity* entity) { return entity ? entity->GetNumberSprites() : 1; }

}  // namespace

EntityNode::EntityNode(IBattleScene* battle, Entity* entity)
    : AnimatedNode(SpriteOf(entity), FramesOf(entity)), m_battle(battle), m_entity(entity) {
    if (m_entity) m_entity->SetNode(this);
    // The bar is as wide as the sprite, 5 pixels high and placed just below it, showing hit points
    // only; it stays hidden until ShowHpBar.
    m_hpBar = new EntityBarsNode(entity);
    m_hpBar->setVisibility(false);
    m_hpBar->ShowMpBar(false);
    m_hpBar->ShowNumbers(false);
    const sf::FloatRect bounds = GetSprite().getLocalBounds();
    m_hpBar->SetSize(static_cast<int>(bounds.width), 5);
    m_hpBar->moveNode(0.f, bounds.height);
    addChild(m_hpBar);
}

EntityNode::~EntityNode() {
    delete m_targetMarker;
    ReleaseEntity();
}

void EntityNode::ReleaseEntity() {
    // Only cleared while the combatant still points here, so another node that has taken the
    // combatant keeps its link.
    if (m_entity && m_entity->GetNode() == this) m_entity->SetNode(nullptr);
    m_entity = nullptr;
}

void EntityNode::SetTargetedNode(Node* marker) {
    // Setting the same marker again must not delete the marker being kept.
    if (marker == m_targetMarker) return;
    delete m_targetMarker;
    m_targetMarker = marker;
}

void EntityNode::SetEntity(Entity* entity) {
    ReleaseEntity();
    m_entity = entity;
    // The bar must not keep a combatant the node let go of: an enemy is
    // deleted right after its node forgets it.
    m_hpBar->SetEntity(entity);
    if (!entity) return;
    entity->SetNode(this);
    SetSprite(entity->GetBattleSprite(), entity->GetNumberSprites());
}

void EntityNode::ShowHpBar(bool show) { m_hpBar->setVisibility(show); }

void EntityNode::draw(sf::RenderTarget& target, const sf::Transform& parentTransform) const {
    if (!IsVisible() || !m_entity || m_entity->IsDead()) return;
    const sf::Transform combined = parentTransform * getTransform();
    onDraw(target, combined);
    // Children, such as the hit-point bar, are drawn over the sprite, and the marker is drawn
    // last, on top.
    for (Node* child : GetChildren()) child->draw(target, combined);
    if (m_battle && m_targetMarker && m_battle->IsEntityTargeted(m_entity)) m_targetMarker->draw(target, combined);
}
