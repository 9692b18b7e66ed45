#pragma once
// Random integers in a range: uniform ones from the game's C-style generator
// (CRandom) and clamped normal ones from the game controller's shared engine.
// The draws (which generator, how many, in what order) are part of the game's
// behaviour; the distribution math is our own so results never depend on the
// standard library in use.
#include "game/GameController.h"

class MathHelper {
public:
    static MathHelper* GetInstance();
    virtual ~MathHelper() = default;

    // An integer from lower to upper, both included. Uniform: one CRandom draw.
    // Normal: mean (upper + lower) / 2, deviation (upper - lower) / 4, rounded
    // and clamped, two or more engine draws. An empty range (upper < lower)
    // answers lower without drawing.
    int GetRandomInt(int upper, int lower, bool normal);

    // One normally distributed value from the engine (polar method; the second
    // value of the pair is thrown away).
    static float DrawNormal(GameController::RandomEngine& engine, float mean, float deviation);

private:
    MathHelper();

    static inline MathHelper* m_instance = nullptr;
    GameController::RandomEngine* m_generator = nullptr;
};
