// Shot sounds and music in the one output of the framework's audio: the game's sound effects
// restarted every few steps and the music's stream, heard through the mixer's offline output and
// pulled a step at a time, so that nothing depends on the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_sound.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_se_voice.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_sound_device.hpp"
#include "sys/dsound/dsound.hpp"
#include "tests/QD/runtime/game_fixture.hpp"
#include "tests/framework/audio/audio_test_engine.hpp"
#include "tests/shell/fake_input.hpp"
#include "tests/shell/mono_wave.hpp"

namespace zt_one_mix_test {

namespace ds = hvn::sys::dsound;

constexpr std::uint32_t kRate = 44100;        // the offline output's
constexpr std::uint32_t kStepFrames = 735;    // one step at 60 a second
constexpr float kMusicLevel = 4096 / 32768.0f; // the music holds one level
constexpr float kClick = 16384 / 32768.0f;     // the shot: one frame of this, then silence

// A 16-bit mono PCM WAVE file: a click in its first frame and `frames` - 1 silent ones.
std::vector<std::uint8_t> ClickWave(std::uint32_t frames) {
    std::vector<std::int16_t> samples(frames, 0);
    samples.at(0) = 16384;
    return hvn::test::MonoPcmWave(kRate, samples);
}

// A looping streaming buffer on the player's sound device, every sample at kMusicLevel.
struct MUSIC_BUFFER {
    explicit MUSIC_BUFFER(ds::IDirectSound8& sound) {
        const ds::WAVEFORMATEX format{ds::WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
        ds::DSBUFFERDESC desc;
        desc.dwBufferBytes = 4410 * 4;
        desc.lpwfxFormat = &format;
        if (ds::FAILED(sound.CreateSoundBuffer(&desc, &buffer, nullptr)) || buffer == nullptr) return;
        void* part = nullptr;
        std::uint32_t bytes = 0;
        buffer->Lock(0, desc.dwBufferBytes, &part, &bytes, nullptr, nullptr, ds::DSBLOCK_ENTIREBUFFER);
        std::vector<std::int16_t> samples(bytes / 2, 4096);
        std::memcpy(part, samples.data(), bytes);
        buffer->Unlock(part, bytes, nullptr, 0);
        buffer->Play(0, 0, ds::DSBPLAY_LOOPING);
    }
    ~MUSIC_BUFFER() {
        if (buffer != nullptr) buffer->Release();
    }
    MUSIC_BUFFER(const MUSIC_BUFFER&) = delete;
    MUSIC_BUFFER& operator=(const MUSIC_BUFFER&) = delete;
    ds::IDirectSoundBuffer* buffer = nullptr;
};

// The player's sound device opened as the player opens it, beside a game with one shot sound.
class OneMix : public ::testing::Test {
protected:
    OneMix() {
        project.MAXNORMAL = 10;
        project.MAXCRITICAL = 10;
        game = std::make_unique<ZT_GAME>(project);
        game->host = &host;
        shot.VOLUME = 100;
        const std::vector<std::uint8_t> file = ClickWave(2000);
        auto player = std::make_unique<ZT_SE_PLAYER>();
        player->Create(ZT_MakeSeVoice(file.data(), file.size()));
        shot.player = player.get();
        game->sound.sePlayers.push_back(std::move(player));
        game->sound.sounds.Add(&shot);
    }
    // The game goes before the sound it holds, and both before the audio.
    ~OneMix() override { game.reset(); }

    hvn::test::AudioTestEngine audio;
    QD_PROJECT project;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};
    FakeHost host; // the user's sound-effect volume 40: a click heard at 0.2
    std::unique_ptr<ZT_GAME> game;
    QD_SOUND shot;
};

// Every shot restarts the effect: each PlaySe is heard once, from the effect's first frame, at the
// start of the step that asked for it, over the music, which plays on in the same output.
TEST_F(OneMix, EachShotIsHeardAtItsStepOverTheMusic) {
    ASSERT_TRUE(shot.player != nullptr && shot.player->ready);
    device.CreateDevice();
    ASSERT_NE(device.Sound, nullptr);
    ASSERT_NE(device.Sound->DirectSound(), nullptr);
    const MUSIC_BUFFER music(*device.Sound->DirectSound());
    ASSERT_NE(music.buffer, nullptr);

    constexpr int kSteps = 90;
    std::vector<long> asked, heard;
    long musicFrames = 0;
    for (int step = 0; step < kSteps; ++step) {
        // Shots every 3 steps, and a volley of two in one step now and then.
        const int shots = step % 3 != 0 ? 0 : step % 15 == 0 ? 2 : 1;
        for (int i = 0; i < shots; ++i) game->PlaySe(&shot, 0, 0, 0);
        game->EndStep(); // the voices start
        if (shots > 0) asked.push_back(long{step} * kStepFrames);
        game->UpdateSound();
        const std::vector<float> out = audio.render(kStepFrames);
        audio.audio().updateFade(); // the audio thread's fade pass, by hand
        for (std::uint32_t f = 0; f < kStepFrames; ++f) {
            const float left = out[2 * f];
            const long frame = long{step} * kStepFrames + f;
            if (std::abs(left - kMusicLevel - 0.4f * kClick) < 1e-3f) {
                heard.push_back(frame);
            } else if (std::abs(left - kMusicLevel) < 1e-3f) {
                ++musicFrames;
            }
        }
    }
    EXPECT_EQ(heard, asked) << "the shots' onsets, by output frame";
    EXPECT_EQ(musicFrames, long{kSteps} * kStepFrames - static_cast<long>(heard.size()))
        << "the music alone in every other frame";
}

} // namespace zt_one_mix_test
