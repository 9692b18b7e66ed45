#include "core/NameGenerator.h"

#include <algorithm>
#include <iostream>

#include "core/CRandom.h"
#include "core/Configuration.h"

namespace {
// Used when the tables cannot make any name, so a hero is never nameless.
const char* const kFallbackName = "aldarion";
}  // namespace

NameGenerator* NameGenerator::GetInstance() {
    if (!m_instance) m_instance = new NameGenerator();
    return m_instance;
}

NameGenerator::NameGenerator() { LoadLetterChances("data/letter_chances.txt"); }

void NameGenerator::LoadLetterChances(const std::string& fileName) {
    ClearValues();
    m_letterChances.clear();
    m_pairChances.clear();
    m_tripleChances.clear();
    m_endReached = false;
    LoadFromFile(fileName);
    for (const auto& [key, text] : GetValues()) {
        if (key.empty() || key.size() > 3) continue;
        float chance = 0.f;
        if (!ParseFloat(text, chance)) {
            chance = 0.f;
            std::cout << "Could not convert " << text << std::endl;
        }
        const auto a = static_cast<unsigned char>(key[0]);
        if (key.size() == 1) {
            m_letterChances[a] = chance;
        } else if (key.size() == 2) {
            m_pairChances[a][static_cast<unsigned char>(key[1])] = chance;
        } else {
            m_tripleChances[a][static_cast<unsigned char>(key[1])][static_cast<unsigned char>(key[2])] = chance;
        }
    }
}

const std::map<unsigned char, float>* NameGenerator::TableFor(const std::string& name) const {
    if (name.empty()) return &m_letterChances;
    if (name.size() == 1) {
        const auto it = m_pairChances.find(static_cast<unsigned char>(name[0]));
        return it == m_pairChances.end() ? nullptr : &it->second;
    }
    const auto first = m_tripleChances.find(static_cast<unsigned char>(name[name.size() - 2]));
    if (first == m_tripleChances.end()) return nullptr;
    const auto second = first->second.find(static_cast<unsigned char>(name[name.size() - 1]));
    return second == first->second.end() ? nullptr : &second->second;
}

namespace {

// Whether any draw can pick a letter of the table. The smallest draw, 0,
// picks one exactly when some draw can: a larger draw only stays above 0
// longer. Small chances still give letters, after many draws.
bool CanGiveLetter(const std::map<unsigned char, float>& table) {
    float r = 0.f;
    for (const auto& entry : table) {
        r -= entry.second;
        if (r < 0.f) return true;
    }
    return false;
}

}  // namespace

bool NameGenerator::AddLetterToString(std::string& name, bool mayEnd) {
    while (true) {
        // The draw comes before the table is looked at: dead ends cost a draw too.
        float r = CRandom::RandFraction();
        const std::map<unsigned char, float>* table = TableFor(name);
        if (!name.empty() && (!table || table->empty())) {
            m_endReached = true;
            return false;
        }
        for (const auto& [letter, chance] : *table) {
            r -= chance;
            if (r < 0.f) {
                name.push_back(static_cast<char>(letter));
                return true;
            }
        }
        if (mayEnd) return false;
        // Drawing again could never help here: a dead end, not a hang.
        if (!CanGiveLetter(*table)) {
            m_endReached = true;
            return false;
        }
    }
}

std::string NameGenerator::GetName(int minLength, int maxLength) {
    std::string name;
    m_endReached = false;
    int letters = 0;
    int restarts = 0;
    while (letters < maxLength) {
        if (AddLetterToString(name, letters >= minLength)) {
            ++letters;
            continue;
        }
        if (!m_endReached) break;
        // Without a first letter no restart can help.
        if (name.empty() || restarts >= MaxRestarts) break;
        name.clear();
        m_endReached = false;
        letters = 0;
        ++restarts;
    }
    if (name.empty() && maxLength > 0 && (m_endReached || minLength > 0)) {
        const std::string fallback = kFallbackName;
        std::size_t length = std::max<std::size_t>(fallback.size(), static_cast<std::size_t>(std::max(minLength, 0)));
        length = std::min<std::size_t>(length, static_cast<std::size_t>(maxLength));
        while (name.size() < length) name += fallback;
        name.resize(length);
    }
    return name;
}

std::string NameGenerator::GetCapitalizedName(int minLength, int maxLength) {
    std::string name = GetName(minLength, maxLength);
    // Only a lowercase letter has a capital 32 codes below it.
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 32);
    return name;
}
