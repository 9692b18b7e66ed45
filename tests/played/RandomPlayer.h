#pragma once
// What the two random players share: a fingerprint that tells saves and
// states apart, and the run's size read from the environment.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace test {

// 64-bit FNV-1a; `hash` carries on from an earlier part.
inline std::uint64_t Fingerprint(const void* data, std::size_t size, std::uint64_t hash = 1469598103934665603ull) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

inline std::uint64_t Fingerprint(const std::string& bytes) { return Fingerprint(bytes.data(), bytes.size()); }

// The decimal number in the variable if it lies in [least, below), else
// `fallback`: a mistyped value runs the usual size, not a huge one.
inline std::size_t EnvironmentNumber(const char* name, std::size_t fallback, std::size_t least = 0,
                                     std::size_t below = 100000000) {
    const char* value = std::getenv(name);
    if (!value || !*value) return fallback;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(value, &end, 10);
    return end && *end == '\0' && number >= least && number < below ? static_cast<std::size_t>(number) : fallback;
}

}  // namespace test
