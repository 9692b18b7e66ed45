/*
 * Synthesises the game's looping cave music and five sound effects as float samples, and writes
 * them as 16-bit sound files. Small helpers share the work: a wavetable sawtooth, a one-pole
 * low-pass, a state-variable band-pass, a Schroeder reverb, peak normalising and edge fades. Each
 * effect fills a mono buffer, normalises it and then fades its ends, in that order. The music
 * builds a stereo loop where every write wraps modulo the loop length. Every random source has a
 * fixed seed, so the output is the same on each run.
 */
#include "SoundArt.h"

#include "Noise.h"

#include <SFML/Audio/OutputSoundFile.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr float Pi = 3.14159265358979f;
constexpr float Fs = static_cast<float>(SampleRate);

// Equal temperament with note 69 at 440 Hz: note 57 gives 220 Hz and note 81 gives 880 Hz.
float MidiHz(int note)
{
    return 440.0f * std::pow(2.0f, (note - 69) / 12.0f);
}

// A band-limited sawtooth (eight partials) in a table, for cheap pads.
const std::vector<float>& SawTable()
{
    // Built once, on the first call, as a static local: 2048 points of the first eight sine
    // harmonics, each at 1/h amplitude, scaled by 0.55.
    static const std::vector<float> table = [] {
        std::vector<float> t(2048);
        for (size_t i = 0; i < t.size(); ++i) {
            float ph = 2 * Pi * i / t.size();
            float v = 0;
            for (int h = 1; h <= 8; ++h)
                v += std::sin(h * ph) / h;
            t[i] = v * 0.55f;
        }
        return t;
    }();
    return table;
}

float TableAt(const std::vector<float>& t, double phase)
{
    // Phase is counted in cycles, and only its fraction picks the entry: phase 2.25 reads index
    // 512. The modulo keeps a product that rounds up to the table size inside the table.
    double p = phase - std::floor(phase);
    return t[static_cast<size_t>(p * t.size()) % t.size()];
}

struct OnePole {
    float y = 0, a = 0;
    // The state y persists between calls, so each signal stream needs its own OnePole; Low moves y
    // a fraction `a` of the way toward the input.
    void SetCutoff(float hz) { a = 1.0f - std::exp(-2 * Pi * hz / Fs); }
    float Low(float x) { return y += a * (x - y); }
};

// Chamberlin state-variable filter: band-pass with a sweepable centre.
struct Svf {
    float low = 0, band = 0;
    float Band(float x, float hz, float q)
    {
        // Capping hz at a sixth of the rate keeps f at most 2 sin(pi/6) = 1. A smaller q gives
        // less damping and a narrower band.
        float f = 2.0f * std::sin(Pi * std::min(hz, Fs / 6) / Fs);
        low += f * band;
        float high = x - low - q * band;
        band += f * high;
        return band;
    }
};

// A small Schroeder reverb: four combs and two all-passes.
struct Reverb {
    // Ring buffer: Read returns the value written buf.size() writes earlier, and Write replaces it
    // and advances.
    struct Delay {
        std::vector<float> buf;
        size_t pos = 0;
        explicit Delay(size_t n) : buf(n, 0.0f) {}
        float Read() const { return buf[pos]; }
        void Write(float v)
        {
            buf[pos] = v;
            pos = (pos + 1) % buf.size();
        }
    };
    std::vector<Delay> combs, allpasses;
    std::vector<float> damp;
    // The spread lengthens every delay, so the two reverbs (spread 0 and 23) give different,
    // decorrelated tails for left and right.
    Reverb(int spread)
    {
        for (int n : {1557, 1617, 1491, 1422})
            combs.emplace_back(n + spread);
        for (int n : {225, 556})
            allpasses.emplace_back(n + spread / 2);
        damp.assign(combs.size(), 0.0f);
    }
    float Process(float x)
    {
        float out = 0;
        for (size_t i = 0; i < combs.size(); ++i) {
            float y = combs[i].Read();
            // Each comb's feedback passes through its own one-pole low-pass at coefficient 0.35,
            // so high frequencies die out faster in the tail; the feedback gain is 0.84.
            damp[i] += 0.35f * (y - damp[i]);
            combs[i].Write(x + damp[i] * 0.84f);
            out += y;
        }
        out *= 0.25f;
        for (Delay& a : allpasses) {
            float b = a.Read();
            a.Write(out + b * 0.5f);
            out = b - out * 0.5f;
        }
        return out;
    }
};

void Normalise(std::vector<float>& s, float peak)
{
    // Scales the buffer so its largest absolute sample equals peak; an all-zero buffer is left
    // untouched.
    float m = 0;
    for (float v : s)
        m = std::max(m, std::abs(v));
    if (m > 0)
        for (float& v : s)
            v *= peak / m;
}

// Short fades against clicks at the very ends of an effect.
void Fades(std::vector<float>& s, int in, int out)
{
    // Linear ramps that reach zero at both ends: with Fades(s, 20, 400), s[0] becomes 0 and s[10]
    // is halved.
    for (int i = 0; i < in && i < static_cast<int>(s.size()); ++i)
        s[i] *= static_cast<float>(i) / in;
    for (int i = 0; i < out && i < static_cast<int>(s.size()); ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / out;
}

std::vector<float> Samples(float seconds)
{
    return std::vector<float>(static_cast<size_t>(seconds * Fs), 0.0f);
}
} // namespace

SoundClip MakeCaveMusic()
{
    // 12 bars of 4 beats at 70 beats a minute: a beat is exactly 37800 frames.
    const int beat = static_cast<int>(SampleRate * 60 / 70);
    const int bars = 12;
    // The loop holds 48 beats, and its length n is the modulus for every wrapped write below.
    const int n = beat * 4 * bars;
    std::vector<float> left(n, 0.0f), right(n, 0.0f);
    // Everything is written modulo the loop length, so notes that ring past
    // the end continue at the start and the loop has no seam.
    auto add = [&](int frame, float l, float r) {
        // The double modulo maps negative frames to the end of the loop as well.
        int i = ((frame % n) + n) % n;
        left[i] += l;
        right[i] += r;
    };

    // Chords (A minor): Am F G Em | Am F Dm E | Am F G Am, as MIDI roots.
    const int roots[bars] = {45, 41, 43, 40, 45, 41, 38, 40, 45, 41, 43, 45};
    const bool minor[bars] = {true, false, false, true, true, false, true, false, true, false, false, true};
    const auto& saw = SawTable();

    // Pad: three detuned voices per chord, slow swell, dark low-pass.
    for (int b = 0; b < bars; ++b) {
        // Root, third and fifth an octave up: bar 0 (root 45, minor) plays 57, 60 and 64.
        int chord[3] = {roots[b] + 12, roots[b] + 12 + (minor[b] ? 3 : 4), roots[b] + 19};
        int start = b * 4 * beat;
        // Six beats long, so each chord swells into the next bar; the last bar's overlap wraps to
        // the start.
        int len = 4 * beat + beat * 2; // overlaps the next bar
        for (int v = 0; v < 3; ++v) {
            OnePole lp;
            lp.SetCutoff(700.0f);
            // Two copies per voice, detuned by +0.3% and -0.3%, with phases offset per voice so
            // the voices don't start in step.
            double ph1 = v * 0.31, ph2 = v * 0.57;
            float hz = MidiHz(chord[v]);
            // Voices 0, 1 and 2 are panned to 0.2, 0.5 and 0.8; the left gain is 1 - pan.
            float pan = 0.5f + (v - 1) * 0.3f;
            for (int i = 0; i < len; ++i) {
                float t = static_cast<float>(i) / len;
                // Squared sine: silent at both ends and loudest halfway, three beats in.
                float env = std::sin(Pi * t);
                env *= env;
                ph1 += hz * 1.003 / Fs;
                ph2 += hz * 0.997 / Fs;
                float x = lp.Low(TableAt(saw, ph1) + TableAt(saw, ph2)) * env * 0.09f;
                add(start + i, x * (1 - pan), x * pan);
            }
        }
    }

    // Bass: soft plucked root on beats 1 and 3.
    for (int b = 0; b < bars; ++b)
        for (int k = 0; k < 2; ++k) {
            // Played an octave below the root; on beat 3 of odd bars it moves up a fifth, so bar 1
            // beat 3 plays 41 - 12 + 7 = 36.
            float hz = MidiHz(roots[b] - 12 + (k == 1 && b % 2 ? 7 : 0));
            int start = (b * 4 + k * 2) * beat;
            int len = 2 * beat;
            for (int i = 0; i < len; ++i) {
                float t = static_cast<float>(i) / Fs;
                // A linear 40 ms attack, then an exponential decay.
                float env = std::exp(-t * 1.1f) * std::min(1.0f, t * 25);
                float x = (std::sin(2 * Pi * hz * t) + 0.3f * std::sin(4 * Pi * hz * t)) * env * 0.12f;
                add(start + i, x, x);
            }
        }

    // Melody on a glassy bell, sparse. (bar, beat in eighths, MIDI note, length in eighths)
    struct Note {
        int bar, eighth, note, len;
    };
    const Note tune[] = {
        {0, 0, 69, 4},  {0, 4, 72, 2},  {0, 6, 71, 2},  {1, 0, 69, 6},  {1, 6, 65, 2},  {2, 0, 67, 4},
        {2, 4, 71, 4},  {3, 0, 64, 8},  {4, 0, 69, 2},  {4, 2, 72, 2},  {4, 4, 76, 4},  {5, 0, 74, 4},
        {5, 4, 72, 4},  {6, 0, 74, 3},  {6, 3, 72, 1},  {6, 4, 69, 4},  {7, 0, 68, 6},  {7, 6, 71, 2},
        {8, 0, 72, 4},  {8, 4, 71, 2},  {8, 6, 69, 2},  {9, 0, 72, 4},  {9, 4, 77, 4},  {10, 0, 76, 3},
        {10, 3, 74, 1}, {10, 4, 71, 4}, {11, 0, 69, 8},
    };
    const int eighth = beat / 2;
    std::vector<float> bellL(n, 0.0f), bellR(n, 0.0f);
    for (const Note& note : tune) {
        float hz = MidiHz(note.note);
        // The position is counted in eighths: {4, 4, 76, 4} starts at (4 * 8 + 4) * eighth. Each
        // note rings for a fixed three seconds.
        int start = (note.bar * 8 + note.eighth) * eighth;
        int len = static_cast<int>(Fs * 3.0f);
        for (int i = 0; i < len; ++i) {
            float t = static_cast<float>(i) / Fs;
            float env = std::min(1.0f, t * 300);
            // The partials at 2.76 and 5.4 times the fundamental are not whole multiples, which
            // makes the tone bell-like; they decay faster than the fundamental.
            float x = std::sin(2 * Pi * hz * t) * std::exp(-t * 1.6f) +
                      0.35f * std::sin(2 * Pi * hz * 2.76f * t) * std::exp(-t * 4.0f) +
                      0.12f * std::sin(2 * Pi * hz * 5.4f * t) * std::exp(-t * 8.0f);
            x *= env * 0.11f;
            int idx = (start + i) % n;
            bellL[idx] += x * 0.6f;
            bellR[idx] += x * 0.4f;
        }
    }
    // Ping-pong echo of the bell, three eighths apart, wrapping too.
    const int echo = 3 * eighth;
    for (int rep = 1; rep <= 4; ++rep) {
        // Repeat gains are 0.45, 0.2025, about 0.091 and about 0.041; odd repeats swap the
        // channels, which makes the echo bounce between sides.
        float g = std::pow(0.45f, static_cast<float>(rep));
        for (int i = 0; i < n; ++i) {
            int j = (i + rep * echo) % n;
            if (rep % 2)
                add(j, bellR[i] * g, bellL[i] * g);
            else
                add(j, bellL[i] * g, bellR[i] * g);
        }
    }
    // The dry bell goes in last; the bell is kept in its own buffers so the echoes are taken from
    // the dry bell only.
    for (int i = 0; i < n; ++i)
        add(i, bellL[i], bellR[i]);

    // Water dripping somewhere in the cave.
    Rng rng(2024);
    for (int d = 0; d < 22; ++d) {
        // Each drip lasts 120 ms: its pitch climbs from f0 to 2.5 * f0 in the first 30 ms, with a
        // 0.5 ms attack and a fast decay.
        int start = rng.Range(0, n - 1);
        float f0 = 900.0f + rng.Unit() * 900.0f;
        float pan = rng.Unit();
        float gain = 0.04f + rng.Unit() * 0.05f;
        float ph = 0;
        for (int i = 0; i < static_cast<int>(Fs * 0.12f); ++i) {
            float t = i / Fs;
            float hz = f0 * (1 + 1.5f * std::min(1.0f, t / 0.03f));
            ph += 2 * Pi * hz / Fs;
            float x = std::sin(ph) * std::exp(-t * 45) * std::min(1.0f, t * 2000) * gain;
            add(start + i, x * (1 - pan), x * pan);
        }
    }

    // A low rumble of air.
    {
        // Two 90 Hz one-poles in series give a steeper low-pass.
        OnePole lp1, lp2;
        lp1.SetCutoff(90.0f);
        lp2.SetCutoff(90.0f);
        Rng noise(7);
        // Run one loop first so the filter state at the start equals the end's.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < n; ++i) {
                float x = lp2.Low(lp1.Low(noise.Signed()));
                if (pass == 1)
                    add(i, x * 0.35f, x * 0.35f);
            }
    }

    // Reverb over the whole mix, run over two loops so its tail wraps.
    std::vector<float> wetL(n), wetR(n);
    // Both reverbs take the same mono mix. The first pass only fills their delay lines, so the
    // tail from the loop's end sounds at its start.
    Reverb rl(0), rr(23);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            float mono = (left[i] + right[i]) * 0.5f;
            float a = rl.Process(mono), b = rr.Process(mono);
            if (pass == 1) {
                wetL[i] = a;
                wetR[i] = b;
            }
        }
    SoundClip clip;
    clip.channels = 2;
    clip.samples.resize(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        // Frames are stored interleaved, left then right.
        clip.samples[2 * i] = left[i] * 0.75f + wetL[i] * 0.6f;
        clip.samples[2 * i + 1] = right[i] * 0.75f + wetR[i] * 0.6f;
    }
    // Gentle compression so the quiet passages stay audible.
    Normalise(clip.samples, 1.0f);
    for (float& v : clip.samples)
        v = std::tanh(1.6f * v) / std::tanh(1.6f);
    Normalise(clip.samples, 0.7f);
    return clip;
}

SoundClip MakeHitSound()
{
    // A blade swish, then a solid impact with a short metallic ring.
    std::vector<float> s = Samples(0.38f);
    Rng noise(101);
    Svf whoosh;
    OnePole lp;
    lp.SetCutoff(1800.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / Fs;
        float x = 0;
        // The whoosh runs from 0 to 80 ms with its band sweeping from 800 to 5800 Hz, and the
        // impact begins at 70 ms, so the two overlap for 10 ms.
        if (t < 0.08f) {
            float env = std::sin(Pi * t / 0.08f);
            x += whoosh.Band(noise.Signed(), 800 + 5000 * t / 0.08f, 0.6f) * env * 0.7f;
        }
        if (t >= 0.07f) {
            float u = t - 0.07f;
            float crack = lp.Low(noise.Signed()) * std::exp(-u * 60) * 1.4f;
            // The phase 140u - 375u^2 gives a pitch falling from 140 Hz at 750 Hz per second, so
            // at u = 0.1 it is 65 Hz.
            float thump = std::sin(2 * Pi * (140 * u - 90 * u * u / 0.24f)) * std::exp(-u * 18) * 0.9f;
            float ring = (std::sin(2 * Pi * 1870 * u) + 0.6f * std::sin(2 * Pi * 2630 * u)) * std::exp(-u * 22) * 0.12f;
            x += crack + thump + ring;
        }
        s[i] = x;
    }
    Normalise(s, 0.9f);
    Fades(s, 20, 400);
    return {1, s};
}

SoundClip MakeWindSound()
{
    // A gust: resonant noise whose pitch rises and falls, with a faint whistle.
    std::vector<float> s = Samples(0.7f);
    Rng noise(202);
    Svf a, b;
    float ph = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / Fs;
        float u = t / 0.7f;
        // The centre rises from 350 Hz to 1650 Hz at u of about 0.38, is back at 350 Hz at u of
        // about 0.77, and stays there.
        float centre = 350 + 1300 * std::sin(Pi * std::min(1.0f, u * 1.3f));
        float env = std::pow(std::sin(Pi * u), 1.5f);
        // Both bands draw fresh noise; the second band sits at 2.1 times the centre, and a faint
        // whistle follows at 1.5 times the centre.
        float x = a.Band(noise.Signed(), centre, 0.25f) * 0.8f + b.Band(noise.Signed(), centre * 2.1f, 0.4f) * 0.3f;
        ph += 2 * Pi * centre * 1.5f / Fs;
        x += std::sin(ph) * 0.05f;
        s[i] = x * env;
    }
    Normalise(s, 0.85f);
    Fades(s, 50, 400);
    return {1, s};
}

SoundClip MakeWaterSound()
{
    // A splash and a handful of bubbles.
    std::vector<float> s = Samples(0.6f);
    Rng noise(303);
    OnePole lp;
    lp.SetCutoff(2500.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / Fs;
        // The splash is low-passed noise with a 2.5 ms attack and a decay of exp(-14t).
        s[i] = lp.Low(noise.Signed()) * std::exp(-t * 14) * std::min(1.0f, t * 400) * 0.9f;
    }
    Rng rng(304);
    for (int k = 0; k < 7; ++k) {
        // Bubbles start between 40 and 420 ms and last 35 to 75 ms; each rises from f0 to 3.2 * f0
        // under a half-sine window, and samples past the buffer's end are dropped.
        float start = 0.04f + rng.Unit() * 0.38f;
        float f0 = 380 + rng.Unit() * 500;
        float len = 0.035f + rng.Unit() * 0.04f;
        float gain = 0.35f + rng.Unit() * 0.4f;
        float ph = 0;
        for (int i = 0; i < static_cast<int>(len * Fs); ++i) {
            float u = i / Fs;
            ph += 2 * Pi * f0 * (1 + 2.2f * u / len) / Fs;
            size_t idx = static_cast<size_t>((start + u) * Fs);
            if (idx < s.size())
                s[idx] += std::sin(ph) * std::sin(Pi * u / len) * gain;
        }
    }
    Normalise(s, 0.85f);
    Fades(s, 20, 500);
    return {1, s};
}

SoundClip MakeStoneSound()
{
    // Falling rock: heavy thumps over a gritty rumble.
    std::vector<float> s = Samples(0.65f);
    Rng noise(404);
    OnePole lp1, lp2;
    lp1.SetCutoff(380.0f);
    lp2.SetCutoff(380.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / Fs;
        float rumble = lp2.Low(lp1.Low(noise.Signed())) * 3.0f * std::exp(-t * 5) * std::min(1.0f, t * 300);
        // About 1.5% of samples (Unit above 0.985) get a click; both calls draw from the same
        // generator as the rumble.
        float grit = noise.Unit() > 0.985f ? noise.Signed() * 0.5f * std::exp(-t * 6) : 0.0f;
        s[i] = rumble + grit;
    }
    // Thumps at 0, 90 and 170 ms, the later two at 0.55 gain; each falls from 95 Hz at 220 Hz per
    // second.
    for (float start : {0.0f, 0.09f, 0.17f}) {
        float g = start == 0 ? 1.0f : 0.55f;
        for (int i = 0; i < static_cast<int>(0.25f * Fs); ++i) {
            float u = i / Fs;
            size_t idx = static_cast<size_t>((start + u) * Fs);
            if (idx < s.size())
                s[idx] += std::sin(2 * Pi * (95 * u - 55 * u * u / 0.5f)) * std::exp(-u * 16) * g;
        }
    }
    Normalise(s, 0.9f);
    Fades(s, 20, 600);
    return {1, s};
}

SoundClip MakeFireSound()
{
    // A roaring whoosh that opens up, with crackles.
    std::vector<float> s = Samples(0.7f);
    Rng noise(505);
    OnePole lp;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / Fs;
        float u = t / 0.7f;
        // The cutoff is recomputed each sample: 300 Hz at the start, about 3000 Hz at u = 0.3125,
        // then lower again.
        lp.SetCutoff(300 + 3200 * std::sin(Pi * std::min(1.0f, u * 1.6f)) * (1 - 0.5f * u));
        // An 83 ms linear rise, held until 150 ms, then an exponential decay.
        float env = std::min(1.0f, t * 12) * std::exp(-std::max(0.0f, t - 0.15f) * 5);
        s[i] = lp.Low(noise.Signed()) * env * 1.6f;
    }
    Rng rng(506);
    for (int k = 0; k < 26; ++k) {
        // 26 crackles start in the first 0.6 s; each is a 90-sample noise burst that decays by e
        // every 12 samples, cut off at the buffer's end.
        size_t start = static_cast<size_t>(rng.Unit() * 0.6f * Fs);
        float gain = 0.2f + rng.Unit() * 0.5f;
        for (int i = 0; i < 90 && start + i < s.size(); ++i)
            s[start + i] += noise.Signed() * std::exp(-i / 12.0f) * gain;
    }
    Normalise(s, 0.85f);
    Fades(s, 40, 600);
    return {1, s};
}

bool SaveClip(const SoundClip& clip, const std::string& path)
{
    sf::OutputSoundFile file;
    // Returns false if the file can't be opened; the channel count comes from the clip.
    if (!file.openFromFile(path, SampleRate, clip.channels))
        return false;
    std::vector<sf::Int16> pcm(clip.samples.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<sf::Int16>(std::lround(std::max(-1.0f, std::min(1.0f, clip.samples[i])) * 32767.0f));
    file.write(pcm.data(), pcm.size());
    return true;
}
