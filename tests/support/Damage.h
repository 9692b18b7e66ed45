#pragma once
// Damage done to a real file the game wrote: every truncation, and seeded
// mutations of the kinds a disk, a crash or a hand edit make (bytes flipped,
// set, inserted, cut out or repeated; counts and lengths blown up to huge
// values). Also watches the largest single allocation made while a load runs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

namespace test {

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : m_random(seed) {}

    // One to four damages of random kinds on a copy of `valid`.
    std::string Mutate(const std::string& valid) {
        std::string bytes = valid;
        const int damages = 1 + static_cast<int>(m_random() % 4);
        for (int i = 0; i < damages; ++i) DamageOnce(bytes);
        return bytes;
    }

private:
    std::size_t At(const std::string& bytes) { return bytes.empty() ? 0 : m_random() % bytes.size(); }

    void DamageOnce(std::string& bytes) {
        switch (m_random() % 8) {
            case 0:  // one bit
                if (!bytes.empty()) bytes[At(bytes)] ^= static_cast<char>(1u << (m_random() % 8));
                break;
            case 1:  // one byte anything
                if (!bytes.empty()) bytes[At(bytes)] = static_cast<char>(m_random() % 256);
                break;
            case 2: {  // a few random bytes put in
                const std::size_t at = bytes.empty() ? 0 : m_random() % (bytes.size() + 1);
                std::string extra(1 + m_random() % 8, '\0');
                for (char& c : extra) c = static_cast<char>(m_random() % 256);
                bytes.insert(at, extra);
                break;
            }
            case 3: {  // a stretch cut out
                if (bytes.empty()) break;
                const std::size_t at = At(bytes);
                bytes.erase(at, 1 + m_random() % 16);
                break;
            }
            case 4: {  // a stretch repeated
                if (bytes.empty()) break;
                const std::size_t at = At(bytes);
                const std::size_t length = std::min<std::size_t>(1 + m_random() % 32, bytes.size() - at);
                bytes.insert(at, bytes.substr(at, length));
                break;
            }
            case 5: {  // an eight-byte count or length made huge (or all ones)
                if (bytes.size() < 8) break;
                const std::size_t at = m_random() % (bytes.size() - 7);
                const bool ones = m_random() % 2 == 0;
                for (std::size_t i = 0; i < 8; ++i)
                    bytes[at + i] = ones ? '\xff' : static_cast<char>(i < 4 ? m_random() % 256 : (i == 4 ? 1 : 0));
                break;
            }
            case 6: {  // a four-byte value made extreme
                if (bytes.size() < 4) break;
                const std::size_t at = m_random() % (bytes.size() - 3);
                const char* extremes[] = {"\xff\xff\xff\x7f", "\x00\x00\x00\x80", "\xff\xff\xff\xff", "\x00\x00\x00\x00"};
                bytes.replace(at, 4, extremes[m_random() % 4], 4);
                break;
            }
            default:  // cut short
                if (!bytes.empty()) bytes.resize(m_random() % bytes.size());
                break;
        }
    }

    std::mt19937 m_random;
};

// Counts the largest single request to operator new while armed. Defined by
// the test that includes DefineAllocationWatch (one per program).
struct AllocationWatch {
    static inline bool armed = false;
    static inline std::size_t largest = 0;
    static void Arm() {
        largest = 0;
        armed = true;
    }
    static std::size_t Disarm() {
        armed = false;
        return largest;
    }
    static void Note(std::size_t size) {
        if (armed && size > largest) largest = size;
    }
};

}  // namespace test

// Replaces the global allocation functions of the program that includes this
// header with DEFINE_ALLOCATION_WATCH once: they note each size and forward
// to malloc (which the sanitizer still checks). The aligned forms stay the
// library's, paired with their own deletes.
#define DEFINE_ALLOCATION_WATCH                                                      \
    void* operator new(std::size_t size) {                                           \
        test::AllocationWatch::Note(size);                                           \
        if (void* p = std::malloc(size ? size : 1)) return p;                        \
        throw std::bad_alloc();                                                      \
    }                                                                                \
    void* operator new[](std::size_t size) { return operator new(size); }           \
    void* operator new(std::size_t size, const std::nothrow_t&) noexcept {           \
        test::AllocationWatch::Note(size);                                           \
        return std::malloc(size ? size : 1);                                         \
    }                                                                                \
    void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {     \
        return operator new(size, tag);                                              \
    }                                                                                \
    void operator delete(void* p) noexcept { std::free(p); }                        \
    void operator delete[](void* p) noexcept { std::free(p); }                      \
    void operator delete(void* p, std::size_t) noexcept { std::free(p); }           \
    void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
