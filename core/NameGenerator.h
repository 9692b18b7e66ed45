#pragma once
// Pronounceable random names for heroes and skills, letter by letter, from the
// letter chances of "data/letter_chances.txt": one-letter keys are chances of
// a first letter, two-letter keys of the second letter after the first,
// three-letter keys of a letter after the last two. Chances of a table that
// add up to less than 1 leave the rest as the chance to end there. Every
// letter attempt is one CRandom draw. Generation always ends: a letter step
// on a table that can never give a letter (no chance above 0) counts as a
// dead end instead of drawing again forever, a name restarts at most
// MaxRestarts times, and a name that comes out empty gets a fallback.
#include <map>
#include <string>

#include "core/FileConfig.h"

class NameGenerator : private FileConfig {
public:
    static constexpr int MaxRestarts = 1000;

    static NameGenerator* GetInstance();
    ~NameGenerator() override = default;

    // A lowercase name of minLength to maxLength letters (shorter only when
    // the restarts ran out, or the tables cannot make a name at all).
    std::string GetName(int minLength, int maxLength);
    // GetName with its first letter as a capital.
    std::string GetCapitalizedName(int minLength, int maxLength);
    // One letter step: appends a letter and answers true, or answers false
    // when the name ends (mayEnd) or is at a dead end (IsEndReached()).
    bool AddLetterToString(std::string& name, bool mayEnd);
    bool IsEndReached() const { return m_endReached; }

    // Replaces the tables with those of the file (tests load their own).
    void LoadLetterChances(const std::string& fileName);

private:
    NameGenerator();
    // The table for the letter after `name`, or null when there is none.
    const std::map<unsigned char, float>* TableFor(const std::string& name) const;

    static inline NameGenerator* m_instance = nullptr;

    std::map<unsigned char, float> m_letterChances;
    std::map<unsigned char, std::map<unsigned char, float>> m_pairChances;
    std::map<unsigned char, std::map<unsigned char, std::map<unsigned char, float>>> m_tripleChances;
    bool m_endReached = false;
};
