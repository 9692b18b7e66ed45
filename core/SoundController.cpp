#include "core/SoundController.h"

#include <cstdlib>

#include "core/Configuration.h"
#include "core/RegularFile.h"

SoundController* SoundController::GetInstance() {
    if (!m_instance) {
        // Also at exit(), for any way out that skips the end of main.
        static const bool releasedAtExit = std::atexit(Release) == 0;
        (void)releasedAtExit;
        m_instance = new SoundController();
    }
    return m_instance;
}

void SoundController::Release() {
    delete m_instance;
    m_instance = nullptr;
}

SoundController::SoundController() : m_volume(Configuration::GetInstance()->GetSfxVolume()) {}

std::string SoundController::GetFile(SoundController::Sounds sound) const {
    switch (sound) {
        case Hit: return "sfx/hit.wav";
        case Wind: return "sfx/wind.wav";
        case Water: return "sfx/water.wav";
        case Stone: return "sfx/stone.wav";
        case Fire: return "sfx/fire.wav";
    }
    return "sfx/hit.wav";
}

void SoundController::PlaySound(SoundController::Sounds sound) {
    std::size_t voice = 0;
    while (voice < m_sounds.size() && m_sounds[voice].getStatus() != sf::Sound::Stopped) ++voice;
    if (voice == static_cast<std::size_t>(MaxVoices)) {
        voice = 0;
        for (std::size_t i = 1; i < m_startedAt.size(); ++i)
            if (m_startedAt[i] < m_startedAt[voice]) voice = i;
    }
    PlaySound(sound, static_cast<int>(voice));
}

void SoundController::PlaySound(SoundController::Sounds sound, int voice) {
    if (voice < 0 || voice >= MaxVoices) return;
    sf::SoundBuffer& buffer = GetBuffer(sound);
    const std::size_t index = static_cast<std::size_t>(voice);
    if (m_sounds.size() < index + 1) {
        m_sounds.resize(index + 1);
        m_startedAt.resize(index + 1, 0);
    }
    sf::Sound& target = m_sounds[index];
    target.setBuffer(buffer);
    target.play();
    target.setVolume(m_volume);
    m_startedAt[index] = ++m_played;
}

sf::SoundBuffer& SoundController::GetBuffer(SoundController::Sounds sound) {
    auto it = m_buffers.find(sound);
    if (it != m_buffers.end()) return it->second;
    sf::SoundBuffer& buffer = m_buffers[sound];
    // A failed load leaves an empty buffer: the sound stays silent and is not
    // tried again. Anything but a regular file (a FIFO would block the game
    // for good) counts as a failed load.
    const std::string path = GetFile(sound);
    if (RegularFile::Check(path) == RegularFile::Result::Read) buffer.loadFromFile(path);
    return buffer;
}

void SoundController::SetVolume(float volume) {
    if (volume >= 0.f && volume <= 100.f) m_volume = volume;
}
