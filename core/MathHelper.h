#pragma once
// Random integers in a range: uniform ones from the game's C-style generator
// (CRandom) and clamped normal ones from the shared engine the game controller
// hands over.
// The draws (which generator, how many, in what order) are part of the game's
// behaviour; the distribution math is our own so results never depend on the
// standard library in use.
#include "core/RandomEngine.h"

class MathHelper {
public:
    static MathHelper* GetInstance();
    virtual ~MathHelper() = default;

    // An integer from lower to upper, both included. Uniform: one CRandom draw.
    // Normal: mean (upper + lower) / 2, deviation (upper - lower) / 4, rounded
    // and clamped, two or more engine draws. An empty range (upper < lower)
    // answers lower without drawing.
    int GetRandomInt(int upper, int lower, bool normal);

    // The engine of the normal draws; the controller hands over its own when
    // it is made. Normal draws before that throw.
    void UseEngine(RandomEngine* engine) { m_generator = engine; }

    // One normally distributed value from the engine (polar method; the second
    // value of the pair is thrown away).
    static float DrawNormal(RandomEngine& engine, float mean, float deviation);

private:
    MathHelper();

    static inline MathHelper* m_instance = nullptr;
    RandomEngine* m_generator = nullptr;
};
