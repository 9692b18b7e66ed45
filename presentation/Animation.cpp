/*
 * Runs one battle animation by handing the running total of elapsed time to each owned part, and
 * deletes those parts when the animation is destroyed.
 */
#include "presentation/Animation.h"

#include "presentation/AnimationPart.h"

Animation::Animation(float length) : m_length(length) {}

Animation::~Animation() {
    for (AnimationPart* part : m_parts) delete part;
    m_parts.clear();
}

void Animation::AddStep(AnimationPart* part) {
    if (part) m_parts.push_back(part);
}

void Animation::PassTime(float seconds) {
    m_elapsed += seconds;
    for (AnimationPart* part : m_parts) part->animate(m_elapsed);
}

bool Animation::IsFinished() const {
    for (const AnimationPart* part : m_parts)
        if (!part->IsFinished()) return false;
    // With no parts the length alone decides, so a sound-only animation lasts its full length.
    return m_elapsed >= m_length;
}
