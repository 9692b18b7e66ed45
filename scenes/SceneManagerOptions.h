#pragma once
// The options screen: rebinding the eight actions and the music and sound
// volumes, each change written to the configuration file at once. Its
// submenus are made anew each time they open and are owned by its menu; the
// bar and row pointers below refer into them and are only used while the
// submenu that holds them is open.
#include <SFML/Graphics/RectangleShape.hpp>

#include "core/Configuration.h"
#include "scenes/SceneManager.h"

class DrawableNode;

class SceneManagerOptions : public SceneManager {
public:
    SceneManagerOptions();
    ~SceneManagerOptions() override = default;

    // Exactly one of: a key awaited, the music adjusted, the menus' keys,
    // the sound adjusted.
    void Tick() override;
    virtual void Keybindings();
    virtual void Close();
    virtual void SoundOptions();
    // Awaits the next key for the action; its row shows "_".
    virtual void SetKey(Configuration::Keys key);
    virtual void ChangeMusic();
    virtual void ChangeSfx();

    bool IsFinished() override { return m_finished; }
    SceneManagerType GetType() override { return Menu; }

    // The bars follow the controllers' volumes: volume / 100 of the full width.
    void SetMusicRect();
    void SetSfxRect();

    MenuNode* GetKeyBindingsMenu() const { return m_keyMenu; }
    MenuNode* GetSoundMenu() const { return m_soundMenu; }
    sf::RectangleShape* GetMusicBar() const { return m_musicRect; }
    sf::RectangleShape* GetSfxBar() const { return m_sfxRect; }
    bool IsWaitingForKey() const { return m_waitingForKey; }
    bool IsAdjustingMusic() const { return m_adjustingMusic; }
    bool IsAdjustingSound() const { return m_adjustingSound; }

private:
    // One press of left or right: the volume in steps of 10 within 0..100;
    // -1 when neither is pressed.
    static float SteppedVolume(float volume);

    float m_width = 0.f;
    Configuration::Keys m_keyToSet = Configuration::MoveUp;
    bool m_waitingForKey = false;
    MenuNode* m_keyMenu = nullptr;
    MenuNode* m_soundMenu = nullptr;
    sf::RectangleShape* m_musicRect = nullptr;
    sf::RectangleShape* m_sfxRect = nullptr;
    float m_barWidth = 100.f;
    bool m_adjustingMusic = false;
    bool m_adjustingSound = false;
    bool m_finished = false;
    DrawableNode* m_background = nullptr;
};

// Callbacks of the options screen's menus, bound to the screen.
namespace MenuFunctions {
void Keybindings(SceneManagerOptions* scene);
void Close(SceneManagerOptions* scene);
void SetKey(SceneManagerOptions* scene, Configuration::Keys key);
void SoundOptions(SceneManagerOptions* scene);
void ChangeMusic(SceneManagerOptions* scene);
void ChangeSfx(SceneManagerOptions* scene);
}  // namespace MenuFunctions
