/*
 * Produces random integers in a range: uniform ones by reducing one CRandom draw modulo the
 * range's size, and normal ones by a polar-method draw on the engine handed over through
 * UseEngine, rounded and clamped. The singleton is made on first use, and UseEngine must run
 * before any normal draw.
 */
#include "core/MathHelper.h"

#include <cmath>
#include <cstdint>

#include "core/CRandom.h"
#include "core/Exceptions.h"

MathHelper* MathHelper::GetInstance() {
    if (!m_instance) m_instance = new MathHelper();
    return m_instance;
}

MathHelper::MathHelper() = default;

float MathHelper::DrawNormal(RandomEngine& engine, float mean, float deviation) {
    // An engine output as a fraction: (output - 1) / 2^31, in single precision.
    auto fraction = [&engine]() {
        return static_cast<float>(engine() - 1u) / 2147483648.f;
    };
    float y = 0.f;
    float s = 0.f;
    // Rejects points outside the unit circle and the origin itself, where log(s) / s is infinite.
    do {
        const float u1 = fraction();
        const float u2 = fraction();
        const float x = 2.f * u1 - 1.f;
        y = 2.f * u2 - 1.f;
        s = x * x + y * y;
    } while (s > 1.f || s == 0.f);
    const float multiplier = std::sqrt(-2.f * std::log(s) / s);
    return y * multiplier * deviation + mean;
}

int MathHelper::GetRandomInt(int upper, int lower, bool normal) {
    // A choice among no values: the modulus would be zero or negative.
    if (upper < lower) return lower;
    if (!normal) {
        // The span is taken in 64 bits so upper - lower + 1 cannot overflow: upper 10, lower 0
        // gives span 11 and results 0 to 10.
        const std::int64_t span = static_cast<std::int64_t>(upper) - lower + 1;
        return static_cast<int>(lower + CRandom::Rand() % span);
    }
    if (!m_generator) throw GenericException("Normal draws before the game controller made its engine");
    // With upper 10 and lower 2: mean 6, deviation 2.
    const float mean = static_cast<float>(static_cast<std::int64_t>(upper) + lower) * 0.5f;
    const float deviation = static_cast<float>(static_cast<std::int64_t>(upper) - lower) * 0.25f;
    const double value = std::round(static_cast<double>(DrawNormal(*m_generator, mean, deviation)));
    // NaN fails every comparison, so it lands here too.
    if (!(value >= lower)) return lower;  // also NaN
    if (value > upper) return upper;
    return static_cast<int>(value);
}
