#include "core/SoundController.h"

#include "core/Configuration.h"

SoundController* SoundController::GetInstance() {
    if (!m_instance) m_instance = new SoundController();
    return m_instance;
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
    PlaySound(sound, static_cast<int>(voice));
}

void SoundController::PlaySound(SoundController::Sounds sound, int voice) {
    if (voice < 0) return;
    sf::SoundBuffer& buffer = GetBuffer(sound);
    const std::size_t index = static_cast<std::size_t>(voice);
    if (m_sounds.size() < index + 1) m_sounds.resize(index + 1);
    sf::Sound& target = m_sounds[index];
    target.setBuffer(buffer);
    target.play();
    target.setVolume(m_volume);
}

sf::SoundBuffer& SoundController::GetBuffer(SoundController::Sounds sound) {
    auto it = m_buffers.find(sound);
    if (it != m_buffers.end()) return it->second;
    sf::SoundBuffer& buffer = m_buffers[sound];
    // A failed load leaves an empty buffer: the sound stays silent and is not
    // tried again.
    buffer.loadFromFile(GetFile(sound));
    return buffer;
}

void SoundController::SetVolume(float volume) {
    if (volume >= 0.f && volume <= 100.f) m_volume = volume;
}
