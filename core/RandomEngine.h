#pragma once
// The engine of the game's normal draws (stat gains, chest gold, item values):
// the minimal standard generator, the same sequence for the same seed with
// every standard library. The game controller owns the one shared engine and
// hands it to MathHelper.
#include <random>

using RandomEngine = std::linear_congruential_engine<unsigned int, 16807u, 0u, 2147483647u>;
