#pragma once
// Deterministic randomness for the asset generator: a small xorshift
// generator and a periodic value noise. Every picture and sound is made from
// fixed seeds, so two runs write identical bytes.
#include <cmath>
#include <cstdint>

class Rng {
public:
    explicit Rng(std::uint32_t seed) : m_state(seed * 2654435761u + 0x9E3779B9u)
    {
        if (m_state == 0)
            m_state = 1;
        for (int i = 0; i < 4; ++i)
            Next();
    }
    std::uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Uniform in [0, 1).
    float Unit() { return (Next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float Signed() { return Unit() * 2.0f - 1.0f; }
    // Integer in [lo, hi], both included.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1)); }

private:
    std::uint32_t m_state;
};

// A hash of integer lattice coordinates to [0, 1).
inline float Hash2(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) * (1.0f / 16777216.0f);
}

// Value noise that repeats every `period` lattice cells in x and y, so a
// texture made from it tiles. `cell` is the lattice spacing in pixels.
inline float PeriodicNoise(float x, float y, int cell, int period, std::uint32_t seed)
{
    float fx = x / cell, fy = y / cell;
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) {
        return Hash2(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Sum of octaves of periodic noise over a square of `size` pixels that tiles;
// the result lies in [0, 1].
inline float TileNoise(float x, float y, int size, int firstCell, int octaves, std::uint32_t seed)
{
    float sum = 0, weight = 0, amp = 1;
    int cell = firstCell;
    for (int o = 0; o < octaves && cell >= 1; ++o) {
        sum += amp * PeriodicNoise(x, y, cell, size / cell, seed + o * 101u);
        weight += amp;
        amp *= 0.5f;
        cell /= 2;
    }
    return sum / weight;
}
