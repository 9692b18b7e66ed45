/*
 * Settings singleton over the FileConfig store. The constructor loads the font and then calls
 * Reload, which clears the store, re-reads "data/config.txt" and rebuilds the eight key codes, the
 * wall transparency and the party size. Key bindings are kept as raw int codes and become
 * sf::Keyboard::Key only through ToKey when read out. The last-key state works with the list of
 * keys down at the last reset, and volumes are parsed again from the store on every call.
 */
#include "core/Configuration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "core/Exceptions.h"
#include "core/Localization.h"
#include "core/RegularFile.h"

namespace {
// The order follows the Keys enumeration, so one action value indexes both tables; the names are
// also the store's keys for the bindings.
const char* const kActionNames[8] = {"move_up", "move_down", "move_right", "move_left",
                                     "accept",  "cancel",    "minimap",    "action"};
const sf::Keyboard::Key kDefaultKeys[8] = {sf::Keyboard::Up,     sf::Keyboard::Down,   sf::Keyboard::Right,
                                           sf::Keyboard::Left,   sf::Keyboard::Return, sf::Keyboard::Escape,
                                           sf::Keyboard::M,      sf::Keyboard::E};
}  // namespace

// std::stoi throws for text with no leading number or one beyond int; both cases return false and
// leave `out` unchanged.
bool ParseInt(const std::string& text, int& out) {
    try {
        out = std::stoi(text);
        return true;
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return false;
}

bool ParseFloat(const std::string& text, float& out) {
    try {
        out = std::stof(text);
        return true;
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
        // "1e99" or "1e-50": treated as unreadable, not as a crash.
    }
    return false;
}

Configuration* Configuration::GetInstance() {
    if (!m_instance) m_instance = new Configuration();
    return m_instance;
}

Configuration::Configuration() {
    // The library would wait forever on a FIFO and read a device without end.
    const char* const fontPath = "font/arial.ttf";
    // The regular-file check comes first, so loadFromFile is only reached for an ordinary file.
    if (RegularFile::Check(fontPath) != RegularFile::Result::Read || !m_font.loadFromFile(fontPath))
        throw InvalidArgumentException("Could not load font!");
    Reload();
}

void Configuration::Reload() {
    ClearValues();
    LoadFromFile("data/config.txt");
    m_keys.assign(8, sf::Keyboard::Unknown);
    m_defaultKeys.assign(kDefaultKeys, kDefaultKeys + 8);
    for (int i = 0; i < 8; ++i) {
        int code = 0;
        // A missing or unreadable entry takes the default key, but any number is kept as read:
        // "500" stays 500 here and GetKey later turns it into Unknown.
        m_keys[i] = ParseInt(GetString(kActionNames[i]), code) ? code : m_defaultKeys[i];
    }
    float percent = 0.f;
    m_wallTransparency = 0.8f;
    if (ParseFloat(GetString("wall_transparency"), percent)) {
        const float value = percent / 100.f;
        // For example "50" gives 0.5, while "150" gives 1.5, is refused, and the 0.8 default
        // stays.
        if (value >= 0.f && value <= 1.f) m_wallTransparency = value;  // NaN fails both
    }
    m_maxPartySize = 3;
    ResetLastKey();
}

void Configuration::SetLastKeyPressed(sf::Keyboard::Key key) {
    // A key still listed as down at the reset is ignored, so its held repeats are not taken as a
    // new press.
    if (std::find(m_downAtReset.begin(), m_downAtReset.end(), key) != m_downAtReset.end()) return;
    m_lastKeyPressed = key;
}

void Configuration::SetKeyReleased(sf::Keyboard::Key key) {
    m_downAtReset.erase(std::remove(m_downAtReset.begin(), m_downAtReset.end(), key), m_downAtReset.end());
}

void Configuration::KeepDownOnly(const std::vector<sf::Keyboard::Key>& down) {
    m_downAtReset.erase(std::remove_if(m_downAtReset.begin(), m_downAtReset.end(),
                                       [&down](sf::Keyboard::Key key) {
                                           return std::find(down.begin(), down.end(), key) == down.end();
                                       }),
                        m_downAtReset.end());
}

void Configuration::ResetLastKey(std::vector<sf::Keyboard::Key> down) {
    m_lastKeyPressed = sf::Keyboard::Unknown;
    m_downAtReset = std::move(down);
}

static sf::Keyboard::Key ToKey(int code) {
    // Codes below zero or at or above KeyCount are not held in the enum; they become Unknown, a
    // key that is never down.
    if (code < 0 || code >= sf::Keyboard::KeyCount) return sf::Keyboard::Unknown;
    return static_cast<sf::Keyboard::Key>(code);
}

sf::Keyboard::Key Configuration::GetKey(Configuration::Keys key) {
    return ToKey(m_keys.at(static_cast<std::size_t>(key)));
}

sf::Keyboard::Key Configuration::GetDefaultKey(Configuration::Keys key) {
    return ToKey(m_defaultKeys.at(static_cast<std::size_t>(key)));
}

bool Configuration::SetKeyConfig(Configuration::Keys key, sf::Keyboard::Key newKey) {
    // at() throws std::out_of_range for a value outside 0 to 7 before the unchecked m_keys[key]
    // further down.
    m_keys.at(static_cast<std::size_t>(key));  // range check first
    const int code = static_cast<int>(newKey);
    for (int i = 0; i < 8; ++i) {
        if (i == key) continue;
        // Defaults count too: with Cancel rebound elsewhere, binding Accept to Escape still fails,
        // because Escape is Cancel's default.
        if (m_keys[i] == code || m_defaultKeys[i] == code) return false;
    }
    m_keys[key] = code;
    UpdateKey(kActionNames[key], std::to_string(code), true);
    return true;
}

// The modulo keeps any value inside the eight-name table.
std::string Configuration::KeyToString(Configuration::Keys key) { return kActionNames[static_cast<std::size_t>(key) % 8]; }

int Configuration::GetKeyCode(Configuration::Keys key) const { return m_keys.at(static_cast<std::size_t>(key)); }

std::string Configuration::KeyToString(sf::Keyboard::Key key) { return KeyToString(static_cast<int>(key)); }

std::string Configuration::KeyToString(int code) {
    // Compared unsigned, so -1 (no key) is no letter.
    if (static_cast<unsigned>(code) <= 25u) return std::string(1, static_cast<char>('A' + code));
    return Localization::GetInstance()->GetLocalization("menu.keyBindings." + std::to_string(code));
}

float Configuration::ReadVolume(const std::string& key) {
    float value = 0.f;
    if (!ParseFloat(GetString(key), value)) return 50.f;
    // Written as a negation so that NaN also falls back to 50.
    if (!(value >= 0.f && value <= 100.f)) return 50.f;
    return value;
}

float Configuration::GetMusicVolume() { return ReadVolume("music_volume"); }
float Configuration::GetSfxVolume() { return ReadVolume("sfx_volume"); }

static std::string FormatVolume(float volume) {
    char buffer[64];
    // "%f" writes six decimals, so 75 is stored as "75.000000", which ParseFloat reads back as 75.
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(volume));
    return buffer;
}

void Configuration::SetMusicVolume(float volume) { UpdateKey("music_volume", FormatVolume(volume), true); }
void Configuration::SetSfxVolume(float volume) { UpdateKey("sfx_volume", FormatVolume(volume), true); }
