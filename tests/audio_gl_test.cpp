// Music, sound effects and the shader on the real multimedia library (null
// audio driver, Xvfb display): the track follows the window focus, effects
// play side by side at the configured volume without cutting each other off,
// and the shader is loaded once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/System/Sleep.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "core/Exceptions.h"
#include "game/GameController.h"
#include "core/MusicController.h"
#include "core/ShaderList.h"
#include "core/SoundController.h"

namespace {

namespace fs = std::filesystem;

// A tone of the given length, written by the library itself (wav or ogg by extension).
void WriteTone(const std::string& path, float seconds, float pitch) {
    fs::create_directories(fs::path(path).parent_path());
    const unsigned rate = 44100;
    std::vector<sf::Int16> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<sf::Int16>(8000.0 * std::sin(2.0 * 3.14159265 * pitch * i / rate));
    sf::OutputSoundFile file;
    ASSERT_TRUE(file.openFromFile(path, rate, 1));
    file.write(samples.data(), samples.size());
}

// The audio plays on threads of the library at the pace of its device (the
// null driver's: the clock's), so a loaded machine holds it back; a wait on
// it counts work, with the clock at ten times as the net (CaseLimit.h).
constexpr double kStreamWait = 20.0;

void SetVolumes(const char* music, const char* sfx) {
    test::WriteFile("data/config.txt", std::string("music_volume = ") + music + "\nsfx_volume = " + sfx + "\n");
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetVolumes("35", "60");
        WriteTone("music/cave.ogg", 3.f, 220.f);
        controller = GameController::getInstance();
        music = MusicController::GetInstance();
    }
    void TearDown() override { music->StopMusic(); }
    test::ScratchDir scratch;
    GameController* controller = nullptr;
    MusicController* music = nullptr;
};

TEST_F(MusicTest, PlaysLoopedAtTheConfiguredVolume) {
    EXPECT_FLOAT_EQ(music->GetVolume(), 35.f);
    music->PlayMusic(MusicController::Cave);
    EXPECT_EQ(music->GetStatus(), sf::SoundSource::Playing);
    EXPECT_FLOAT_EQ(music->GetMusicVolume(), 35.f);
}

TEST_F(MusicTest, PausesAndResumesWithTheWindowFocus) {
    music->PlayMusic(MusicController::Cave);
    // The stream runs on its own thread: on a loaded machine it may take a
    // while to get going, so wait for it, by work (kStreamWait).
    ASSERT_TRUE(test::WaitWhileWorking([&] { return music->GetPlayingOffset() >= sf::milliseconds(100); },
                                       kStreamWait, std::chrono::milliseconds(20)))
        << "the track did not get going";
    controller->SetWindowFocus(false);
    EXPECT_TRUE(music->IsPaused());
    EXPECT_EQ(music->GetStatus(), sf::SoundSource::Paused);
    const sf::Time pausedAt = music->GetPlayingOffset();
    EXPECT_GT(pausedAt, sf::Time::Zero);
    sf::sleep(sf::milliseconds(200));
    EXPECT_EQ(music->GetPlayingOffset(), pausedAt) << "a paused track does not move on";

    music->SetVolume(20.f);
    controller->SetWindowFocus(true);
    EXPECT_EQ(music->GetStatus(), sf::SoundSource::Playing);
    EXPECT_FLOAT_EQ(music->GetMusicVolume(), 20.f);
    EXPECT_GE(music->GetPlayingOffset(), pausedAt) << "resumes where it was paused";
    EXPECT_LT(music->GetPlayingOffset(), pausedAt + sf::seconds(1.f)) << "does not skip ahead";
}

TEST_F(MusicTest, TrackStartedWithoutFocusWaitsForIt) {
    controller->SetWindowFocus(false);
    music->PlayMusic(MusicController::Cave);
    EXPECT_EQ(music->GetStatus(), sf::SoundSource::Stopped);
    controller->SetWindowFocus(true);
    EXPECT_EQ(music->GetStatus(), sf::SoundSource::Playing);
}

TEST_F(MusicTest, ResumingBeforeAnyTrackPlaysNothing) {
    controller->SetWindowFocus(false);
    controller->SetWindowFocus(true);
    EXPECT_EQ(music->GetStatus(), sf::SoundSource::Stopped);
}

TEST_F(MusicTest, NewDungeonRestartsTheTrack) {
    music->PlayMusic(MusicController::Cave);
    ASSERT_TRUE(test::WaitWhileWorking([&] { return music->GetPlayingOffset() >= sf::seconds(2.f); }, kStreamWait,
                                       std::chrono::milliseconds(20)))
        << "the track did not play on to 2 s";
    const sf::Time before = music->GetPlayingOffset();
    music->PlayMusic(MusicController::Cave);
    EXPECT_LT(music->GetPlayingOffset(), before - sf::milliseconds(300)) << "started again from the beginning";
}

TEST_F(MusicTest, VolumeOutsideTheRangeKeepsTheOldOne) {
    music->PlayMusic(MusicController::Cave);
    music->SetVolume(150.f);
    EXPECT_FLOAT_EQ(music->GetVolume(), 35.f);
    EXPECT_FLOAT_EQ(music->GetMusicVolume(), 35.f);
    music->SetVolume(-1.f);
    EXPECT_FLOAT_EQ(music->GetVolume(), 35.f);
    music->SetVolume(0.f);
    EXPECT_FLOAT_EQ(music->GetMusicVolume(), 0.f);
}

// Nothing but a regular file at a path the library reads: a FIFO would
// block the game for good, a folder ask for all the memory there is.
struct Special {
    const char* name;
    std::function<void(const std::string&)> put;
};
const Special kSpecials[] = {
    {"missing", [](const std::string& path) { fs::remove(path); }},
    {"FIFO", [](const std::string& path) { test::MakeFifo(path); }},
    {"folder", [](const std::string& path) { fs::remove(path), fs::create_directories(path + "/inside"); }},
};

TEST_F(MusicTest, ATrackThatIsNoRegularFileIsAnError) {
    for (const Special& special : kSpecials) {
        SCOPED_TRACE(special.name);
        special.put("music/cave.ogg");
        test::Deadline deadline(20);
        try {
            music->PlayMusic(MusicController::Cave);
            ADD_FAILURE() << "no exception";
        } catch (const InvalidArgumentException& error) {
            EXPECT_STREQ(error.what(), "Could not load file: music/cave.ogg");
        }
        fs::remove_all("music/cave.ogg");
    }
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetVolumes("35", "60");
        WriteEffects(0.4f);
        // A fresh controller: no voices, no buffers, the volume read anew.
        SoundController::Release();
        sounds = SoundController::GetInstance();
    }
    // Buffers load on first use, so this holds for effects not played yet.
    static void WriteEffects(float seconds) {
        const char* names[] = {"hit", "wind", "water", "stone", "fire"};
        for (int i = 0; i < 5; ++i) WriteTone(std::string("sfx/") + names[i] + ".wav", seconds, 300.f + 100.f * i);
    }
    test::ScratchDir scratch;
    SoundController* sounds = nullptr;
};

TEST_F(SoundTest, EveryEffectPlaysAtTheConfiguredVolumeWithoutCuttingOthersOff) {
    const SoundController::Sounds all[] = {SoundController::Hit, SoundController::Wind, SoundController::Water,
                                           SoundController::Stone, SoundController::Fire};
    for (SoundController::Sounds sound : all) sounds->PlaySound(sound);
    ASSERT_EQ(sounds->GetVoiceCount(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const sf::Sound& voice = sounds->GetVoice(i);
        EXPECT_EQ(voice.getStatus(), sf::Sound::Playing) << "voice " << i << " was cut off by a later one";
        EXPECT_FLOAT_EQ(voice.getVolume(), 60.f);
        EXPECT_EQ(voice.getBuffer(), &sounds->GetBuffer(all[i]));
        EXPECT_GT(voice.getBuffer()->getSampleCount(), 0u);
    }
}

TEST_F(SoundTest, EndedVoiceIsReusedFirst) {
    sounds->PlaySound(SoundController::Hit);
    sounds->PlaySound(SoundController::Fire);
    EXPECT_EQ(sounds->GetVoiceCount(), 2u);
    ASSERT_TRUE(test::WaitWhileWorking([&] { return sounds->GetVoice(0).getStatus() == sf::Sound::Stopped; },
                                       kStreamWait, std::chrono::milliseconds(20)))
        << "the effect did not end";
    sounds->PlaySound(SoundController::Water);
    EXPECT_EQ(sounds->GetVoiceCount(), 2u);
    EXPECT_EQ(sounds->GetVoice(0).getBuffer(), &sounds->GetBuffer(SoundController::Water));
    EXPECT_EQ(sounds->GetVoice(0).getStatus(), sf::Sound::Playing);
}

TEST_F(SoundTest, PlayingOnAFarVoiceGrowsThePool) {
    sounds->PlaySound(SoundController::Hit);
    sounds->PlaySound(SoundController::Stone, 4);
    ASSERT_EQ(sounds->GetVoiceCount(), 5u);
    EXPECT_EQ(sounds->GetVoice(0).getStatus(), sf::Sound::Playing);
    EXPECT_EQ(sounds->GetVoice(4).getStatus(), sf::Sound::Playing);
    EXPECT_EQ(sounds->GetVoice(2).getStatus(), sf::Sound::Stopped);
}

// The audio library has a few hundred sources in all: past them every sound
// would fail with an error line and stay silent.
TEST_F(SoundTest, AThousandSoundsAtOnceShareABoundedPoolWithoutAnError) {
    WriteEffects(5.f);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i) sounds->PlaySound(static_cast<SoundController::Sounds>(i % 5));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errors.empty()) << errors.size() << " bytes of errors, from: " << errors.substr(0, 400);
    ASSERT_EQ(sounds->GetVoiceCount(), static_cast<std::size_t>(SoundController::MaxVoices));
    for (std::size_t i = 0; i < sounds->GetVoiceCount(); ++i)
        EXPECT_EQ(sounds->GetVoice(i).getStatus(), sf::Sound::Playing) << "voice " << i;
}

TEST_F(SoundTest, WithEveryVoiceBusyTheOneStartedLongestAgoIsTaken) {
    WriteEffects(5.f);
    const std::size_t all = static_cast<std::size_t>(SoundController::MaxVoices);
    for (std::size_t i = 0; i < all; ++i) sounds->PlaySound(SoundController::Hit);
    sounds->PlaySound(SoundController::Fire);
    sounds->PlaySound(SoundController::Water);
    ASSERT_EQ(sounds->GetVoiceCount(), all);
    EXPECT_EQ(sounds->GetVoice(0).getBuffer(), &sounds->GetBuffer(SoundController::Fire));
    EXPECT_EQ(sounds->GetVoice(1).getBuffer(), &sounds->GetBuffer(SoundController::Water));
    EXPECT_EQ(sounds->GetVoice(2).getBuffer(), &sounds->GetBuffer(SoundController::Hit));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(sounds->GetVoice(i).getStatus(), sf::Sound::Playing);

    // A voice started again by its number counts as new.
    sounds->PlaySound(SoundController::Stone, 2);
    sounds->PlaySound(SoundController::Wind);
    EXPECT_EQ(sounds->GetVoice(2).getBuffer(), &sounds->GetBuffer(SoundController::Stone));
    EXPECT_EQ(sounds->GetVoice(3).getBuffer(), &sounds->GetBuffer(SoundController::Wind));
    // Past the pool a voice number plays nothing.
    sounds->PlaySound(SoundController::Hit, SoundController::MaxVoices);
    EXPECT_EQ(sounds->GetVoiceCount(), all);
}

TEST_F(SoundTest, VolumeAppliesToLaterSoundsOnly) {
    sounds->PlaySound(SoundController::Hit);
    sounds->SetVolume(150.f);
    EXPECT_FLOAT_EQ(sounds->GetVolume(), 60.f);
    sounds->SetVolume(10.f);
    sounds->PlaySound(SoundController::Wind);
    EXPECT_FLOAT_EQ(sounds->GetVoice(0).getVolume(), 60.f);
    EXPECT_FLOAT_EQ(sounds->GetVoice(1).getVolume(), 10.f);
}

TEST_F(SoundTest, BufferReferencesStayValidAndMissingFilesAreSilent) {
    // Missing, a FIFO or a folder: silence, at once, and no error.
    const SoundController::Sounds silent[] = {SoundController::Fire, SoundController::Stone, SoundController::Water};
    for (std::size_t i = 0; i < std::size(kSpecials); ++i) {
        SCOPED_TRACE(kSpecials[i].name);
        kSpecials[i].put(sounds->GetFile(silent[i]));
        test::Deadline deadline(20);
        EXPECT_NO_THROW(sounds->PlaySound(silent[i]));
        EXPECT_EQ(sounds->GetBuffer(silent[i]).getSampleCount(), 0u);
    }

    const sf::SoundBuffer* hit = &sounds->GetBuffer(SoundController::Hit);
    sounds->GetBuffer(SoundController::Wind);
    EXPECT_GT(hit->getSampleCount(), 0u);
    EXPECT_EQ(&sounds->GetBuffer(SoundController::Hit), hit);
}

// Run again as a child, this test leaves music and effects playing to the
// end of its process, as any test or a way out of the game may. The audio
// device must still be closed on the way out: one left open makes the audio
// library complain as it unloads, and at times abort.
TEST(AudioAtExit, AProcessLeavingSoundsPlayingClosesTheDevice) {
    if (std::getenv("RPG_AUDIO_CHILD")) {
        SoundController::GetInstance()->PlaySound(SoundController::Hit);
        SoundController::GetInstance()->PlaySound(SoundController::Fire);
        MusicController::GetInstance()->PlayMusic(MusicController::Cave);
        return;
    }
    const std::string command = "RPG_AUDIO_CHILD=1 /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=AudioAtExit.* 2>&1; echo \"status $?\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("device not closed"), std::string::npos) << output;
    EXPECT_NE(output.find("status 0\n"), std::string::npos) << output;
}

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sf::Shader::isAvailable()) GTEST_SKIP() << "no shader support on this display";
    }
    test::ScratchDir scratch;
};

TEST_F(ShaderTest, LoadedOnceAndShared) {
    test::WriteFile("shader/spriteSheetAnimation.frag",
                              "uniform sampler2D texture;\n"
                              "uniform float frameId;\n"
                              "uniform float numberFrames;\n"
                              "void main() {\n"
                              "    vec2 c = gl_TexCoord[0].xy;\n"
                              "    c.x = c.x + frameId / numberFrames;\n"
                              "    gl_FragColor = texture2D(texture, c) * gl_Color;\n"
                              "}\n");
    sf::Shader* first = ShaderList::GetShader(ShaderList::SpriteSheetAnimation);
    ASSERT_NE(first, nullptr);
    fs::remove("shader/spriteSheetAnimation.frag");
    EXPECT_EQ(ShaderList::GetShader(ShaderList::SpriteSheetAnimation), first) << "not loaded again";
}

TEST_F(ShaderTest, ABrokenShaderOrNoRegularFileIsAnError) {
    std::vector<Special> cases(std::begin(kSpecials), std::end(kSpecials));
    cases.push_back({"broken", [](const std::string& path) { test::WriteFile(path, "this is not a shader"); }});
    for (const Special& special : cases) {
        SCOPED_TRACE(special.name);
        special.put("shader/spriteSheetAnimation.frag");
        test::Deadline deadline(20);
        try {
            ShaderList::GetShader(ShaderList::SpriteSheetAnimation);
            ADD_FAILURE() << "no exception";
        } catch (const InvalidArgumentException& error) {
            EXPECT_STREQ(error.what(), "Could not load Shader: shader/spriteSheetAnimation.frag");
        }
        fs::remove_all("shader/spriteSheetAnimation.frag");
    }
}

}  // namespace
