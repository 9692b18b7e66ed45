/*
 * Moves each part through waiting, running and finished according to the elapsed time, and gives a
 * node-bearing part's node a parent in the active scene only while it runs.
 */
#include "presentation/AnimationPart.h"

#include "game/GameController.h"
#include "presentation/Node.h"

void AnimationPart::animate(float elapsed) {
    switch (m_state) {
        case Waiting:
            // Starting is strictly after the start time, and the call that starts a part applies
            // no step.
            if (elapsed > m_startTime) {
                m_state = Running;
                Start();
            }
            break;
        case Running:
            // Reaching the end stops at once, so when the end equals the start, no division by
            // zero occurs.
            if (elapsed >= m_endTime) {
                m_state = Finished;
                Stop();
            } else {
                AnimationStep((elapsed - m_startTime) / (m_endTime - m_startTime));
            }
            break;
        default:
            break;
    }
}

AnimationPartWithNode::~AnimationPartWithNode() {
    // An animation dropped before its part started would otherwise leak it.
    if (m_node && !m_node->GetParent()) delete m_node;
}

void AnimationPartWithNode::Start() {
    if (!m_node) return;
    m_node->setTransform(m_startTransform);
    SceneManager* scene = GameController::getInstance()->GetActiveSceneManager();
    // Without an active scene the node stays parentless and Stop still deletes it.
    if (scene) scene->GetAnimationNode()->addChild(m_node);
}

void AnimationPartWithNode::Stop() {
    if (!m_node) return;
    // Detaching before deleting leaves no dangling child in the tree.
    if (m_node->GetParent()) m_node->GetParent()->removeChild(m_node);
    delete m_node;
    m_node = nullptr;
}

void AnimationPartWithNode::AnimationStep(float progress) {
    if (!m_node) return;
    sf::Transform transform = m_startTransform;
    const float scale = 1.f + (m_scaling - 1.f) * progress;
    // With scaling 3 at progress 0.5 the scale is 2.
    transform.scale(scale, scale, m_bounds.width * 0.5f, m_bounds.height * 0.5f);
    transform.rotate(m_rotation * progress);
    transform.translate(m_translationX * progress, m_translationY * progress);
    m_node->setTransform(transform);
}
