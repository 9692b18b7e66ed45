#pragma once
// Short sound effects on a pool of voices that only grows. A voice that has
// stopped is reused by the next effect; a new voice never moves the ones that
// are playing (they live in a deque). Buffers are loaded on first use and kept;
// a missing file is a silent sound. Volumes run from 0 to 100 and apply to
// sounds started afterwards.
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <deque>
#include <map>
#include <string>

class SoundController {
public:
    enum Sounds { Hit = 0, Wind = 1, Water = 2, Stone = 3, Fire = 4 };

    static SoundController* GetInstance();
    virtual ~SoundController() = default;

    // Plays on the first stopped voice, or on a new one.
    void PlaySound(SoundController::Sounds sound);
    // Plays on that voice, adding voices to reach it.
    void PlaySound(SoundController::Sounds sound, int voice);
    // The sound's data, loaded on the first request; the reference stays valid.
    sf::SoundBuffer& GetBuffer(SoundController::Sounds sound);
    std::string GetFile(SoundController::Sounds sound) const;
    float GetVolume() const { return m_volume; }
    // Keeps the old volume for a value outside 0 to 100.
    void SetVolume(float volume);

    std::size_t GetVoiceCount() const { return m_sounds.size(); }
    const sf::Sound& GetVoice(std::size_t index) const { return m_sounds.at(index); }

private:
    SoundController();

    static inline SoundController* m_instance = nullptr;

    float m_volume = 50.f;
    std::deque<sf::Sound> m_sounds;
    std::map<Sounds, sf::SoundBuffer> m_buffers;
};
