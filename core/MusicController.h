#pragma once
// The one music track, streamed and looped. Paused while the window has no
// focus: a track started then waits for the focus to come back. Volumes run
// from 0 to 100; the start volume comes from the configuration.
#include <SFML/Audio/Music.hpp>
#include <string>

class MusicController {
public:
    enum MusicFiles { Cave = 0 };

    static MusicController* GetInstance();
    virtual ~MusicController() = default;

    // Opens the track (from its beginning) and plays it looped unless paused.
    // Throws InvalidArgumentException when the file cannot be opened.
    void PlayMusic(MusicController::MusicFiles file);
    std::string GetFile(MusicController::MusicFiles file) const;
    // Stops the track and its streaming thread. Called before the program
    // ends: a stream still running while the audio library shuts down at exit
    // can make that shutdown abort.
    void StopMusic() { m_music.stop(); }
    // StopMusic on the instance, if there is one yet.
    static void StopIfPlaying() {
        if (m_instance) m_instance->StopMusic();
    }
    // Destroys the instance and its track, if there is one; a later
    // GetInstance makes a new one at the configured volume. The audio device
    // closes only once every sound object is gone, so this runs before the
    // program ends.
    static void Release();
    // Pauses, or resumes where it was paused, at the current volume.
    void PauseMusic(bool pause);
    float GetVolume() const { return m_volume; }
    // Keeps the old volume for a value outside 0 to 100; applies it at once.
    void SetVolume(float volume);
    void SetVolume();

    bool IsPaused() const { return m_paused; }
    sf::SoundSource::Status GetStatus() const { return m_music.getStatus(); }
    sf::Time GetPlayingOffset() const { return m_music.getPlayingOffset(); }
    float GetMusicVolume() const { return m_music.getVolume(); }

private:
    MusicController();

    static inline MusicController* m_instance = nullptr;

    float m_volume = 50.f;
    sf::Music m_music;
    bool m_paused = false;
};
