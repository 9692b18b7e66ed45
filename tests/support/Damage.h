#pragma once
// Damage done to a real file the game wrote: every truncation, and seeded
// mutations of the kinds a disk, a crash or a hand edit make (bytes flipped,
// set, inserted, cut out or repeated; counts and lengths blown up to huge
// values), each load under a time limit of its own. Also watches the largest
// single allocation made while a load runs, and kills a writing child process
// at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/CaseLimit.h"

namespace test {

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : m_random(seed) {}

    // Words the file holds with an eight-byte little-endian length before
    // them (class names in a save): a further kind of damage puts one in
    // the place of another, length and all, so that a whole record is read
    // as another class.
    void SetWords(std::vector<std::string> words) { m_words = std::move(words); }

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
        switch (m_random() % (m_words.empty() ? 10 : 11)) {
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
            case 7:  // cut short
                if (!bytes.empty()) bytes.resize(m_random() % bytes.size());
                break;
            case 8: {  // a four-byte value made small: counts, numbers of objects, enumerations
                if (bytes.size() < 4) break;
                const std::size_t at = m_random() % (bytes.size() - 3);
                const std::uint32_t value = m_random() % 64;
                for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xffu);
                break;
            }
            case 9: {  // a four-byte float made extreme: infinities, huge, negative
                if (bytes.size() < 4) break;
                const std::size_t at = m_random() % (bytes.size() - 3);
                const char* floats[] = {"\x00\x00\x80\x7f", "\x00\x00\x80\xff", "\xff\xff\x7f\x7f", "\xca\xf2\x49\xf1",
                                        "\x00\x00\x80\xbf", "\x00\x00\xc0\x7f"};
                bytes.replace(at, 4, floats[m_random() % 6], 4);
                break;
            }
            default:  // one word for another
                SwapWord(bytes);
                break;
        }
    }

    void SwapWord(std::string& bytes) {
        const std::string& from = m_words[m_random() % m_words.size()];
        const std::string& to = m_words[m_random() % m_words.size()];
        std::vector<std::size_t> places;
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
            if (at >= 8) places.push_back(at);
        if (places.empty()) return;
        const std::size_t at = places[m_random() % places.size()];
        std::uint64_t length = 0;
        for (std::size_t i = 0; i < 8; ++i)
            length |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at - 8 + i])) << (8 * i);
        // Only a whole word (a name that is the start of a longer one is not).
        if (length != from.size()) return;
        bytes.replace(at, from.size(), to);
        for (std::size_t i = 0; i < 8; ++i) bytes[at - 8 + i] = static_cast<char>((to.size() >> (8 * i)) & 0xffu);
    }

    std::mt19937 m_random;
    std::vector<std::string> m_words;
};

// `bytes` with the `nth` class name `from` written in full (its eight-byte
// little-endian length, then the name) made `to`, length and all: the record
// behind it, and every later one that names the class by its number, is read
// as `to`. Empty when the file has no such name.
inline std::string RenameClass(const std::string& bytes, const std::string& from, const std::string& to,
                               int nth = 0) {
    auto text = [](const std::string& name) {
        std::string written(8, '\0');
        for (std::size_t i = 0; i < 8; ++i) written[i] = static_cast<char>((name.size() >> (8 * i)) & 0xffu);
        return written + name;
    };
    const std::string old = text(from);
    std::size_t at = bytes.find(old);
    for (int i = 0; i < nth && at != std::string::npos; ++i) at = bytes.find(old, at + 1);
    if (at == std::string::npos) return std::string();
    std::string renamed = bytes;
    renamed.replace(at, old.size(), text(to));
    return renamed;
}

// A load may allocate for its own work, never in proportion to a damaged count.
constexpr std::size_t kAllocationCap = 1u << 20;
// Processor seconds, far above any real load (under 0.5 s sanitized):
// only a load that loops reaches it, and one that waits for ever reaches
// ten times it on the clock (WorkLimit).
constexpr unsigned kSecondsPerLoad = 60;

struct DamageFigures {
    int tried = 0;
    int truncations = 0;
    double slowestMs = 0.;
};

// Which damaged copies to try: every truncation from `shortest` bytes up
// to the whole file, then `mutations` mutations from `seed`, with `words`
// for the mutator.
struct DamagePlan {
    DamagePlan(std::uint32_t seed, int mutations, std::size_t shortest = 0)
        : seed(seed), mutations(mutations), shortest(shortest) {}
    std::uint32_t seed;
    int mutations;
    std::size_t shortest;
    std::vector<std::string> words;
};

// Calls `check` with each damaged copy of `valid` the plan names, and stops
// at the first failure of `test`. A check that does more than
// kSecondsPerLoad of work ends the program, naming the case and the
// damage. RPG_DAMAGE_HUNT="seed:count" in the environment replaces the plan
// with `count` mutations from `seed` and no truncations, for a longer
// search by hand.
inline DamageFigures ForEachDamage(const std::string& valid, DamagePlan plan,
                                   const std::function<void(const std::string&)>& check, const ::testing::Test* test) {
    if (const char* hunt = std::getenv("RPG_DAMAGE_HUNT")) {
        unsigned seed = 0;
        int count = 0;
        if (std::sscanf(hunt, "%u:%d", &seed, &count) == 2) {
            plan.seed = seed;
            plan.mutations = count;
            plan.shortest = valid.size();
        }
    }
    DamageFigures figures;
    auto one = [&](const std::string& damaged, const std::string& what) {
        const auto before = std::chrono::steady_clock::now();
        {
            const WorkLimit limit("the load of " + what, kSecondsPerLoad);
            check(damaged);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
        figures.slowestMs = std::max(figures.slowestMs, ms);
        ++figures.tried;
        return !test->HasFailure();
    };
    bool ok = true;
    for (std::size_t length = plan.shortest; ok && length < valid.size(); ++length) {
        ok = one(valid.substr(0, length), "truncation to " + std::to_string(length) + " bytes");
        ++figures.truncations;
        if (!ok) ADD_FAILURE() << "at truncation to " << length << " bytes";
    }
    Mutator mutator(plan.seed);
    mutator.SetWords(plan.words);
    for (int i = 0; ok && i < plan.mutations; ++i) {
        ok = one(mutator.Mutate(valid), "mutation " + std::to_string(i) + " of seed " + std::to_string(plan.seed));
        if (!ok) ADD_FAILURE() << "at mutation " << i << " of seed " << plan.seed;
    }
    return figures;
}

// When a child that writes is stopped and killed: after a pause of 0.2 ms
// plus up to `firstPauseUs`, and, with freezes, after each of up to
// `pauseUs` more.
struct KillPlan {
    int freezes = 0;
    unsigned firstPauseUs = 20000;
    unsigned pauseUs = 20000;
};

// Runs `write` over and over in a child process and ends the child with
// SIGKILL at a random moment, somewhere in a write. Before that it freezes
// the child (SIGSTOP) `plan.freezes` times at random moments and calls
// `atFreeze` each time: every file the child is not writing is then as a
// kill at that moment would leave it (a kill may still cut short the write
// in progress, which only the file being written sees), and several
// moments cost one fork. True when the kill ended the child (it
// never ends by itself).
inline bool KillWriterAtRandom(std::mt19937& random, const std::function<void()>& write, const KillPlan& plan = {},
                               const std::function<void()>& atFreeze = {}) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        try {
            for (;;) write();
        } catch (...) {
        }
        _exit(3);
    }
    auto pause = [&](unsigned range) {
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % range));
    };
    pause(plan.firstPauseUs);
    int status = 0;
    for (int i = 0; i < plan.freezes && !::testing::Test::HasFatalFailure(); ++i) {
        ::kill(child, SIGSTOP);
        if (waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) break;
        atFreeze();
        ::kill(child, SIGCONT);
        pause(plan.pauseUs);
    }
    ::kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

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
