#pragma once
// The game's sounds, synthesised: the looping cave music and five short
// battle effects. Samples are mono or stereo floats in [-1, 1] at 44.1 kHz,
// converted to 16 bits when written (music as Ogg Vorbis, effects as WAV).
#include <string>
#include <vector>

constexpr unsigned SampleRate = 44100;

struct SoundClip {
    unsigned channels = 1;
    std::vector<float> samples; // interleaved
};

// A slow, dark cave loop of about 41 seconds whose end flows into its start.
SoundClip MakeCaveMusic();
SoundClip MakeHitSound();
SoundClip MakeWindSound();
SoundClip MakeWaterSound();
SoundClip MakeStoneSound();
SoundClip MakeFireSound();

// Writes a clip through SFML's sound file writer; the extension picks the
// format. Returns false when the file cannot be written.
bool SaveClip(const SoundClip& clip, const std::string& path);
