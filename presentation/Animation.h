#pragma once
// A battle animation: a short, timed group of owned parts. The scene it is
// queued on advances it every frame and deletes it once it has finished:
// every part done and at least its length in seconds elapsed.
#include <vector>

class AnimationPart;

class Animation {
public:
    explicit Animation(float length);
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    virtual ~Animation();

    // Appends a part; the animation owns it from now on.
    void AddStep(AnimationPart* part);
    // Adds to the elapsed time, then lets every part act on the new total.
    void PassTime(float seconds);
    bool IsFinished() const;

    float GetElapsedTime() const { return m_elapsed; }
    float GetLength() const { return m_length; }
    const std::vector<AnimationPart*>& GetParts() const { return m_parts; }

private:
    float m_elapsed = 0.f;
    float m_length;
    std::vector<AnimationPart*> m_parts;
};
