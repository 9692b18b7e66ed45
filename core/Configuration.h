#pragma once
// The settings singleton behind "data/config.txt": the bound and default key
// of each of the eight actions, the font of every text, volumes (0 to 100,
// read from the store at every call), wall transparency (0 to 1), the minimap
// flag and the save paths. Bad values fall back to defaults without a message.
#include <SFML/Graphics/Font.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <string>
#include <vector>

#include "core/FileConfig.h"

class Configuration : private FileConfig {
public:
    enum Keys { MoveUp = 0, MoveDown, MoveRight, MoveLeft, Accept, Cancel, Minimap, Action };

    static Configuration* GetInstance();
    ~Configuration() override = default;

    // The bound key; a bound code that is no key of the keyboard is
    // sf::Keyboard::Unknown, a key that is never down.
    sf::Keyboard::Key GetKey(Configuration::Keys key);
    sf::Keyboard::Key GetDefaultKey(Configuration::Keys key);
    int GetNumberKeys() const { return 8; }
    // Binds the key unless another action uses it as bound or default key.
    bool SetKeyConfig(Configuration::Keys key, sf::Keyboard::Key newKey);
    // The bound key's code as read from the file, also one that is no key
    // (500, say): what the options screen shows for the action.
    int GetKeyCode(Configuration::Keys key) const;
    std::string KeyToString(Configuration::Keys key);
    std::string KeyToString(sf::Keyboard::Key key);
    // The text shown for a key code: the letter for 0 to 25, otherwise the
    // localization of "menu.keyBindings.<code>" (so code 500 stays 500).
    std::string KeyToString(int code);

    // The window's key events. The key test reads the keyboard as it is, the
    // events may come frames later: a press of a key that was already down
    // when the last key was reset (the press that led to the reset, or its
    // repeats) is no new press, until that key's release has come.
    void SetLastKeyPressed(sf::Keyboard::Key key);
    void SetKeyReleased(sf::Keyboard::Key key);
    // A window without focus gets no release events: on its return, a key
    // that is no longer down has been released.
    void KeepDownOnly(const std::vector<sf::Keyboard::Key>& down);
    sf::Keyboard::Key GetLastKey() const { return m_lastKeyPressed; }
    // Forgets the last key pressed; `down` are the keys down at this moment.
    void ResetLastKey(std::vector<sf::Keyboard::Key> down = {});

    float GetMusicVolume();
    float GetSfxVolume();
    void SetMusicVolume(float volume);
    void SetSfxVolume(float volume);

    float GetWallTransparency() const { return m_wallTransparency; }
    bool ShowMinimap() const { return m_showMinimap; }
    void ShowMinimap(bool show) { m_showMinimap = show; }
    int GetMaxPartySize() const { return m_maxPartySize; }
    sf::Font* GetFont() { return &m_font; }
    std::string GetSaveFilePath() const { return "saves/save.data"; }
    std::string GetProgressFilePath() const { return "saves/progress.data"; }

    // Re-reads "data/config.txt" from the working directory (tests change it).
    void Reload();

private:
    Configuration();
    float ReadVolume(const std::string& key);

    static inline Configuration* m_instance = nullptr;

    sf::Keyboard::Key m_lastKeyPressed = sf::Keyboard::Unknown;
    std::vector<sf::Keyboard::Key> m_downAtReset;
    sf::Font m_font;
    float m_wallTransparency = 0.8f;
    bool m_showMinimap = true;
    // Codes as read: a number that is no key of the keyboard (500, say) must
    // not be held in the enumeration type, where it has no defined value.
    std::vector<int> m_keys;
    std::vector<int> m_defaultKeys;
    int m_maxPartySize = 3;
};

// Reads a number the way std::stoi / std::stof do (leading blanks, sign,
// digits, rest ignored); false when none can be read or it is out of range.
bool ParseInt(const std::string& text, int& out);
bool ParseFloat(const std::string& text, float& out);
