#include "core/MusicController.h"

#include <cstdlib>

#include "core/Configuration.h"
#include "core/Exceptions.h"
#include "core/RegularFile.h"

MusicController* MusicController::GetInstance() {
    if (!m_instance) {
        // Also at exit(), for any way out that skips the end of main.
        static const bool releasedAtExit = std::atexit(Release) == 0;
        (void)releasedAtExit;
        m_instance = new MusicController();
    }
    return m_instance;
}

void MusicController::Release() {
    delete m_instance;
    m_instance = nullptr;
}

MusicController::MusicController() : m_volume(Configuration::GetInstance()->GetMusicVolume()) {}

std::string MusicController::GetFile(MusicController::MusicFiles file) const {
    switch (file) {
        case Cave: return "music/cave.ogg";
    }
    return "music/cave.ogg";
}

void MusicController::PlayMusic(MusicController::MusicFiles file) {
    const std::string path = GetFile(file);
    // The library would wait forever on a FIFO: only a regular file is opened.
    if (RegularFile::Check(path) != RegularFile::Result::Read || !m_music.openFromFile(path))
        throw InvalidArgumentException("Could not load file: " + path);
    m_music.setLoop(true);
    if (!m_paused) {
        m_music.play();
        m_music.setVolume(m_volume);
    }
}

void MusicController::PauseMusic(bool pause) {
    m_paused = pause;
    if (pause) {
        m_music.pause();
    } else {
        // Before any track was opened there is nothing to play.
        if (m_music.getDuration() > sf::Time::Zero) m_music.play();
        m_music.setVolume(m_volume);
    }
}

void MusicController::SetVolume(float volume) {
    if (volume >= 0.f && volume <= 100.f) m_volume = volume;
    m_music.setVolume(m_volume);
}

void MusicController::SetVolume() { m_music.setVolume(m_volume); }
