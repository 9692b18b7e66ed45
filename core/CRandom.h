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
        s_next = Next(s_next);
        return Value(s_next);
    }
    // n draws, the very ones n calls of Rand() would make, with the state in a
    // register: calls f(i, r) for the i-th draw r.
    template <typename F>
    static void RandEach(std::uint64_t n, F&& f) {
        std::uint32_t next = s_next;
        for (std::uint64_t i = 0; i < n; ++i) {
            next = Next(next);
            f(i, Value(next));
        }
        s_next = next;
        s_draws += n;
    }
    // A fraction from 0 to 1, both ends included, as the game draws them.
    static float RandFraction() { return static_cast<float>(Rand()) / static_cast<float>(RandMax); }
    static std::uint32_t GetState() { return s_next; }
    // Draws since the program started; tests compare it to pin draw counts.
    static std::uint64_t GetDrawCount() { return s_draws; }

private:
    static std::uint32_t Next(std::uint32_t state) { return state * 1103515245u + 12345u; }
    static int Value(std::uint32_t state) { return static_cast<int>((state / 65536u) % 32768u); }

    static inline std::uint32_t s_next = 1;
    static inline std::uint64_t s_draws = 0;
};
