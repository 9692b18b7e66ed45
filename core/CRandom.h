#pragma once
// The game's "C library" generator: the portable generator of the C standard,
// 0 to 32767, the same sequence for the same seed on every machine. Saved maps
// are regenerated from seeds, so this sequence is part of the save format and
// must never change. Nothing in the game calls the libc rand().
#include <cstdint>

class CRandom {
public:
    static constexpr int RandMax = 32767;
    static void Srand(std::uint32_t seed) { s_next = seed; }
    static int Rand() {
        ++s_draws;
        s_next = s_next * 1103515245u + 12345u;
        return static_cast<int>((s_next / 65536u) % 32768u);
    }
    // A fraction from 0 to 1, both ends included, as the game draws them.
    static float RandFraction() { return static_cast<float>(Rand()) / static_cast<float>(RandMax); }
    static std::uint32_t GetState() { return s_next; }
    // Draws since the program started; tests compare it to pin draw counts.
    static std::uint64_t GetDrawCount() { return s_draws; }

private:
    static inline std::uint32_t s_next = 1;
    static inline std::uint64_t s_draws = 0;
};
