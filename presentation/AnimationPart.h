#pragma once
// One timed piece of a battle animation, in seconds of the animation's
// elapsed time: it starts once that time is strictly past its start and stops
// when it reaches its end (a step with progress 1 is never applied). With a
// node, the node joins the active scene's animation node from start to stop.
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Transform.hpp>

class Node;

class AnimationPart {
public:
    enum State { Waiting = 0, Running = 1, Finished = 2 };

    AnimationPart() = default;
    AnimationPart(const AnimationPart&) = delete;
    AnimationPart& operator=(const AnimationPart&) = delete;
    virtual ~AnimationPart() = default;

    // Moves through waiting, running and finished for the elapsed time.
    virtual void animate(float elapsed);
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void AnimationStep(float progress) = 0;

    void SetTiming(float start, float end) {
        m_startTime = start;
        m_endTime = end;
    }
    bool IsFinished() const { return m_state == Finished; }
    int GetState() const { return m_state; }
    float GetEndTime() const { return m_endTime; }

private:
    float m_startTime = 0.f;
    float m_endTime = 0.f;
    int m_state = Waiting;
};

// A running part's node belongs to the tree it hangs in; only a node that
// never started (no parent) is deleted with the part.
class AnimationPartWithNode : public AnimationPart {
public:
    AnimationPartWithNode() = default;
    ~AnimationPartWithNode() override;

    // Puts the node at its start transform under the active scene's
    // animation node.
    void Start() override;
    // Takes the node out of its parent and deletes it.
    void Stop() override;
    // Scales about the centre of the bounds, turns, then translates, each by
    // its share of the progress, all composed after the start transform.
    void AnimationStep(float progress) override;

    void SetStartTransform(const sf::Transform& transform) { m_startTransform = transform; }
    void SetTranslation(float x, float y) {
        m_translationX = x;
        m_translationY = y;
    }
    void SetRotation(float degrees) { m_rotation = degrees; }
    void SetScaling(float scaling) { m_scaling = scaling; }

    // Null once the part has stopped (the node is gone then).
    Node* GetNode() const { return m_node; }
    const sf::Transform& GetStartTransform() const { return m_startTransform; }
    const sf::Rect<float>& GetBounds() const { return m_bounds; }

protected:
    Node* m_node = nullptr;
    sf::Transform m_startTransform;
    sf::Rect<float> m_bounds{0.f, 0.f, 0.f, 0.f};
    float m_translationX = 0.f;
    float m_translationY = 0.f;
    float m_rotation = 0.f;
    float m_scaling = 1.f;
};
