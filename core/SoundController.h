#pragma once
// Short sound effects on a pool of at most MaxVoices voices. A voice that has
// stopped is reused by the next effect; with every voice busy, the one playing
// longest is cut off for it, since the audio library has only so many sources
// and refuses every sound past them. A new voice never moves the ones that are
// playing (they live in a deque). Buffers are loaded on first use and kept; a
// missing file is a silent sound. Volumes run from 0 to 100 and apply to
// sounds started afterwards.
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

class SoundController {
public:
    enum Sounds { Hit = 0, Wind = 1, Water = 2, Stone = 3, Fire = 4 };
    static constexpr int MaxVoices = 32;

    static SoundController* GetInstance();
    // Destroys the instance with its voices and buffers, if there is one; a
    // later GetInstance makes a new one. The audio device closes only once
    // every sound object is gone, so this runs before the program ends.
    static void Release();
    virtual ~SoundController() = default;

    // Plays on the first stopped voice, on a new one while the pool is not
    // full, or else on the voice started longest ago.
    void PlaySound(SoundController::Sounds sound);
    // Plays on that voice, adding voices to reach it; an index outside the
    // pool plays nothing.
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
    // Buffers before voices: a voice goes before the buffer it plays.
    std::map<Sounds, sf::SoundBuffer> m_buffers;
    std::deque<sf::Sound> m_sounds;
    // When each voice was last started, by a count of sounds played.
    std::deque<std::uint64_t> m_startedAt;
    std::uint64_t m_played = 0;
};
