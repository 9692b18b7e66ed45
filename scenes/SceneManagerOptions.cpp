/*
 * Runs the options screen as a small state machine driven by Tick. The main menu's rows call the
 * MenuFunctions wrappers bound to this screen. These open the key or sound submenu, mark a key to
 * rebind or a volume to adjust, or close the screen. Tick then sends each frame's input to just
 * one of four places: the pending key capture, the music adjustment, the sound adjustment or the
 * main menu.
 */
#include "scenes/SceneManagerOptions.h"

#include <algorithm>
#include <functional>

#include "game/GameController.h"
#include "core/Localization.h"
#include "core/MusicController.h"
#include "core/SoundController.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextureList.h"

namespace {

// The true argument uses up the press, so each press answers yes once.
bool Pressed(Configuration::Keys key) { return GameController::getInstance()->IsKeyPressed(key, true); }

std::string Text(const std::string& key) { return Localization::GetInstance()->GetLocalization(key); }

}  // namespace

namespace MenuFunctions {

void Keybindings(SceneManagerOptions* scene) { scene->Keybindings(); }
void Close(SceneManagerOptions* scene) { scene->Close(); }
void SetKey(SceneManagerOptions* scene, Configuration::Keys key) { scene->SetKey(key); }
void SoundOptions(SceneManagerOptions* scene) { scene->SoundOptions(); }
void ChangeMusic(SceneManagerOptions* scene) { scene->ChangeMusic(); }
void ChangeSfx(SceneManagerOptions* scene) { scene->ChangeSfx(); }

}  // namespace MenuFunctions

SceneManagerOptions::SceneManagerOptions() {
    m_background = AddCenteredPicture(TextureList::Menu);
    m_width = m_background->getBoundingBox().width;

    // The menu is 16 pixels narrower than the background picture it sits on.
    m_menu = new MenuNode(static_cast<int>(m_width - 16.f));
    m_menu->CancelAvailable(true);
    // Cancel and the Close row both only mark the screen finished.
    m_menu->CallOnCancel(std::bind(&MenuFunctions::Close, this));
    m_menu->AddOption(Text("menu.keyBindings"), std::bind(&MenuFunctions::Keybindings, this));
    m_menu->AddOption(Text("menu.sound"), std::bind(&MenuFunctions::SoundOptions, this));
    m_menu->AddOption(Text("menu.close"), std::bind(&MenuFunctions::Close, this));
    m_background->addChild(m_menu);

    SetPictureMenuLook(m_menu, 45, 34);
}

void SceneManagerOptions::Keybindings() {
    // A new menu is made each time this opens and is added to m_menu as a child; m_keyMenu then
    // points at the newest one.
    m_keyMenu = new MenuNode(static_cast<int>(m_width));
    m_keyMenu->SetPadding(3, 0);
    m_keyMenu->SetMaxShownOptions(8);
    m_keyMenu->CancelAvailable(true);
    m_menu->addChild(m_keyMenu);
    Configuration* config = Configuration::GetInstance();
    // Row i is bound to action i, so row index and action value agree; SetKey and Tick rely on
    // this when they write a row's value by casting the action to int.
    for (int i = 0; i < config->GetNumberKeys(); ++i) {
        const auto action = static_cast<Configuration::Keys>(i);
        m_keyMenu->AddOption(Text("menu.keyBindings." + config->KeyToString(action)),
                             std::bind(&MenuFunctions::SetKey, this, action));
        m_keyMenu->AddValueToOption(i, config->KeyToString(config->GetKey(action)));
    }
}

void SceneManagerOptions::SoundOptions() {
    m_soundMenu = new MenuNode(static_cast<int>(m_width));
    m_soundMenu->SetPadding(3, 0);
    m_soundMenu->SetMaxShownOptions(8);
    m_soundMenu->CancelAvailable(true);
    m_menu->addChild(m_soundMenu);
    m_soundMenu->AddOption(Text("menu.sound.music"), std::bind(&MenuFunctions::ChangeMusic, this));
    m_soundMenu->AddOption(Text("menu.sound.sfx"), std::bind(&MenuFunctions::ChangeSfx, this));

    m_musicRect = new sf::RectangleShape();
    SetMusicRect();
    auto* musicNode = new DrawableNode(m_musicRect);
    // Both bars sit 5 pixels from the right edge of the row: with a 300-pixel width and the
    // 100-pixel bar, at x 195.
    musicNode->moveNode(m_width - m_barWidth - 5.f, 2.f);
    m_soundMenu->AddNodeToOption(0, musicNode);

    m_sfxRect = new sf::RectangleShape();
    SetSfxRect();
    auto* sfxNode = new DrawableNode(m_sfxRect);
    sfxNode->moveNode(m_width - m_barWidth - 5.f, 2.f);
    m_soundMenu->AddNodeToOption(1, sfxNode);
}

void SceneManagerOptions::SetKey(Configuration::Keys key) {
    m_keyToSet = key;
    m_waitingForKey = true;
    // The press that chose this row may reach the events only in a later
    // frame: it must not come back as the new key.
    Configuration::GetInstance()->ResetLastKey(GameController::getInstance()->KeysDown());
    if (m_keyMenu) m_keyMenu->AddValueToOption(static_cast<int>(key), "_");
}

void SceneManagerOptions::ChangeMusic() { m_adjustingMusic = true; }
void SceneManagerOptions::ChangeSfx() { m_adjustingSound = true; }
void SceneManagerOptions::Close() { m_finished = true; }

void SceneManagerOptions::SetMusicRect() {
    // A volume of 70 gives a bar 70 percent of m_barWidth wide, 70 pixels at the default width of
    // 100, and 20 pixels high.
    if (m_musicRect) m_musicRect->setSize(sf::Vector2f(MusicController::GetInstance()->GetVolume() / 100.f * m_barWidth, 20.f));
}

void SceneManagerOptions::SetSfxRect() {
    if (m_sfxRect) m_sfxRect->setSize(sf::Vector2f(SoundController::GetInstance()->GetVolume() / 100.f * m_barWidth, 20.f));
}

float SceneManagerOptions::SteppedVolume(float volume) {
    // Left is checked first, so with both keys pressed only left acts. A step past the range stops
    // at 0 or 100, so 95 stepped up gives 100. Valid volumes are never negative, which lets -1
    // mean no change.
    if (Pressed(Configuration::MoveLeft)) return std::max(volume - 10.f, 0.f);
    if (Pressed(Configuration::MoveRight)) return std::min(volume + 10.f, 100.f);
    return -1.f;
}

void SceneManagerOptions::Tick() {
    Configuration* config = Configuration::GetInstance();
    // Until a key arrives nothing else gets the keys. Unknown means no key since ResetLastKey, and
    // a key that SetKeyConfig refuses keeps the screen waiting.
    if (m_waitingForKey) {
        const sf::Keyboard::Key key = config->GetLastKey();
        if (key != sf::Keyboard::Unknown && config->SetKeyConfig(m_keyToSet, key)) {
            // Uses up the press of the key just bound, so it does not also
            // act as the action it now stands for.
            GameController::getInstance()->IsKeyPressed(m_keyToSet, true);
            if (m_keyMenu) m_keyMenu->AddValueToOption(static_cast<int>(m_keyToSet), config->KeyToString(key));
            m_waitingForKey = false;
        }
    } else if (m_adjustingMusic) {
        // Accept or Cancel ends the adjustment and returns, so that press reaches nothing else
        // this tick.
        if (Pressed(Configuration::Accept) || Pressed(Configuration::Cancel)) {
            m_adjustingMusic = false;
            return;
        }
        const float volume = SteppedVolume(MusicController::GetInstance()->GetVolume());
        if (volume < 0.f) return;
        MusicController::GetInstance()->SetVolume(volume);
        // The controller gets the volume for playback, and the configuration keeps it.
        config->SetMusicVolume(volume);
        SetMusicRect();
    } else if (!m_adjustingSound) {
        // The main menu gets the keys only when no volume is being adjusted; the music branch is
        // checked before it and the sound branch after it.
        m_menu->CheckKeyboardInput();
    } else {
        if (Pressed(Configuration::Accept) || Pressed(Configuration::Cancel)) {
            m_adjustingSound = false;
            return;
        }
        const float volume = SteppedVolume(SoundController::GetInstance()->GetVolume());
        if (volume < 0.f) return;
        SoundController::GetInstance()->SetVolume(volume);
        config->SetSfxVolume(volume);
        SetSfxRect();
    }
}
