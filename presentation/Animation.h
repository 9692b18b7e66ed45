#pragma once
// A battle animation: a timed group of parts. (Minimal until the animation
// work lands: elapsed time against a length.)
class Animation {
public:
    explicit Animation(float length) : m_length(length) {}
    virtual ~Animation() = default;
    void PassTime(float seconds) { m_elapsed += seconds; }
    bool IsFinished() const { return m_elapsed >= m_length; }

private:
    float m_length;
    float m_elapsed = 0.f;
};
