#pragma once
// What the two random players share: a fingerprint that tells saves and
// states apart, the run's size read from the environment, and what tells a
// crash of the leak check's own tracer from a death of the play.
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

// Whether a program's error output ends in a crash of LeakSanitizer's own
// tracer, as support/leak_tracer_retry.sh tells it: the tracer stops every
// thread for the check, and when it crashes the check has given no answer,
// neither leak nor none. A leak reported is one, whatever came with it, and
// so is any other report of the sanitizers beside the crash.
inline bool LeakTracerCrashed(const std::string& errors) {
    const bool caught = errors.rfind("Tracer caught signal", 0) == 0 ||
                        errors.find("\nTracer caught signal") != std::string::npos;
    return caught && errors.find("LeakSanitizer has encountered a fatal error") != std::string::npos &&
           errors.find("ERROR: LeakSanitizer: detected memory leaks") == std::string::npos &&
           errors.find("ERROR: AddressSanitizer") == std::string::npos &&
           errors.find("runtime error") == std::string::npos;
}

}  // namespace test
