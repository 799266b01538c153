// The device's sound: opens on SDL's dummy driver, stays off (never a failure) when no audio
// output opens; the runtime's music opens by its file either way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "QD/qd_project.hpp"
#include "ogg_maker.hpp"
#include "refusing_sound_device.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"
#include "sys/xaudio2/xaudio2.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "tests/framework/audio/ogg_memory_source.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/shell/fake_input.hpp"

namespace zt_sound_device_test {

// Sets SDL's audio driver (and the mixer's SDL output) for the scope, then puts the old ones back.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) : m_output(hvn::sys::xaudio2::OutputDriver()) {
        hvn::sys::xaudio2::SetOutputDriver("sdl");
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) {
            m_old = old;
        }
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        hvn::sys::xaudio2::SetOutputDriver(m_output.c_str());
        if (m_old) {
            setenv("SDL_AUDIODRIVER", m_old->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

private:
    std::string m_output;
    std::optional<std::string> m_old;
};

struct SoundFixture : ::testing::Test {
    hvn::test::TestEngine engine; // texture handles need an engine
    QD_PROJECT project;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};
};

// The player is told in one plain line that the game plays without sound, and only then.
constexpr char32_t kSilentLine[] = U"No sound device could be opened: the game plays without sound.";

TEST_F(SoundFixture, DummyDriverOpensTheDevice) {
    const AudioDriver driver("dummy");
    hvn::test::LogLines log;
    EXPECT_EQ(device.SoundOff, 1) << "off until a device opens";
    EXPECT_EQ(device.CreateDevice(), 1);
    EXPECT_EQ(device.SoundOff, 0);
    ASSERT_NE(device.Sound, nullptr);
    EXPECT_EQ(hvn::test::Containing(log.lines(), kSilentLine), 0u);
    EXPECT_EQ(sink.created.size(), 2u) << "the two screen targets";

    // A second call keeps the open device.
    ZT_SOUND_DEVICE* first = device.Sound.get();
    EXPECT_EQ(device.CreateDevice(), 1);
    EXPECT_EQ(device.Sound.get(), first);
}

TEST_F(SoundFixture, FailingAudioOpenLeavesSoundOff) {
    const AudioDriver driver("no-such-driver");
    hvn::test::LogLines log;
    EXPECT_EQ(device.CreateDevice(), 1);
    EXPECT_EQ(device.SoundOff, 1);
    EXPECT_EQ(device.Sound, nullptr);
    EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning), kSilentLine), 1u);
    EXPECT_EQ(sink.created.size(), 2u) << "the screen targets are made all the same";
}

// A music opens, or is refused, by its file alone: the game (a SOUND "Volume" waiting for its
// fade, a replay's hash) must not go another way on a machine without audio. Without a device
// record (the runner without a sink), with a record whose sound is off, and with an open device.
TEST_F(SoundFixture, MusicOpensByItsFileWhateverTheSound) {
    const AudioDriver driver("dummy");
    const bgm_test::Bytes good = bgm_test::MakeOgg(22050, 44100, {});
    bgm_test::WriteFile("good.ogg", good);
    bgm_test::WriteFile("text.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'});
    bgm_test::WriteFile("empty.ogg", {});
    bgm_test::WriteFile("cut.ogg", bgm_test::Bytes(good.begin(), good.begin() + 60)); // the first header alone
    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {{"good.ogg", true}, {"missing.ogg", false}, {"text.ogg", false},
                          {"empty.ogg", false}, {"cut.ogg", false}};

    ZT_TRACE trace;
    ZT_SCORE score(project, device.Settings, trace.Flags());
    ZT_SHELL_HOST noRecord(project, trace, score);
    ZT_SHELL_HOST soundOff(project, trace, score, &device, &sink);
    ASSERT_EQ(device.SoundOff, 1);
    // What libvorbis holds of a music's headers while it is open is charged, silent or not, beside
    // the buffers a playing one takes.
    hvn::VorbisFileShape shape;
    ASSERT_EQ(hvn::test::VorbisFault(good, &shape), "");
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const auto check = [&](ZT_SHELL_HOST& host, const char* which) {
        for (const Case& c : cases) {
            const auto stream = host.CreateMusicStream();
            ASSERT_NE(stream, nullptr) << which;
            const hvn::int64 held = ledger.held();
            EXPECT_EQ(stream->Open(c.name), c.opens) << which << ": " << c.name;
            const hvn::int64 headers = c.opens ? static_cast<hvn::int64>(shape.setupBytes) : 0;
            if (std::string(which) == "sound on") {
                // Its buffers come from the room, when one is reserved, else on top.
                EXPECT_GE(ledger.held() - held, headers) << which << ": " << c.name;
            } else {
                EXPECT_EQ(ledger.held() - held, headers) << which << ": " << c.name;
            }
            stream->Play(false);
            stream->SetVolume(50);
            EXPECT_FALSE(stream->Finished()) << which << ": " << c.name;
            stream->Close();
            EXPECT_EQ(ledger.held(), held) << which << ": " << c.name;
        }
    };
    check(noRecord, "no device record");
    check(soundOff, "sound off");
    ASSERT_EQ(device.CreateDevice(), 1);
    ASSERT_EQ(device.SoundOff, 0);
    check(soundOff, "sound on");
}

// The runtime's music streams come from the host, on the device's sound: they open while it is on,
// never while it is off, and there are none without a device.
TEST_F(SoundFixture, HostMakesMusicStreamsOnTheDeviceSound) {
    const AudioDriver driver("dummy");
    bgm_test::WriteFile("title.ogg", bgm_test::MakeOgg(22050, 44100, {}));
    ZT_TRACE trace;
    ZT_SCORE score(project, device.Settings, trace.Flags());
    EXPECT_EQ(ZT_SHELL_HOST(project, trace, score).CreateBgmStream(), nullptr);

    ZT_SHELL_HOST host(project, trace, score, &device, &sink);
    const auto silent = host.CreateBgmStream();
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->Open("title.ogg")) << "sound is off until the device opens";

    ASSERT_EQ(device.CreateDevice(), 1);
    ASSERT_EQ(device.SoundOff, 0);
    const auto stream = host.CreateBgmStream();
    ASSERT_TRUE(stream->Open("title.ogg"));
    stream->Play(true);
    EXPECT_TRUE(stream->IsPlaying());
    stream->Close();
    EXPECT_FALSE(stream->IsPlaying());

    // What the runtime holds: silent without a device, the streaming player with one.
    const auto none = ZT_SHELL_HOST(project, trace, score).CreateMusicStream();
    EXPECT_NE(dynamic_cast<ZT_SILENT_MUSIC_STREAM*>(none.get()), nullptr);
    const auto music = host.CreateMusicStream();
    EXPECT_EQ(dynamic_cast<ZT_SILENT_MUSIC_STREAM*>(music.get()), nullptr);
    EXPECT_FALSE(music->Open("missing.ogg"));
    ASSERT_TRUE(music->Open("title.ogg"));
    music->Play(false);
    EXPECT_FALSE(music->Finished());
    music->Pause();
    music->Resume();
    EXPECT_FALSE(music->Finished());
    music->Close();
}

// A device that refuses the music's buffers: each music plays silent as it would without sound,
// and the host says so in one warning however many musics open; another host says it again.
TEST_F(SoundFixture, ADevicesRefusalOfTheMusicIsSaidOnceAHost) {
    bgm_test::WriteFile("stage1.ogg", bgm_test::MakeOgg(22050, 44100, {}));
    bgm_test::WriteFile("stage2.ogg", bgm_test::MakeOgg(22050, 44100, {}));
    ZT_TRACE trace;
    ZT_SCORE score(project, device.Settings, trace.Flags());
    RefusingSoundDevice refusing;
    hvn::test::LogLines log;
    const auto openAll = [&](ZT_SHELL_HOST& host) {
        host.SetMusicDevice(&refusing);
        for (const char* name : {"stage1.ogg", "stage2.ogg", "stage1.ogg"}) {
            const auto stream = host.CreateMusicStream();
            EXPECT_TRUE(stream->Open(name)) << name << " plays silent";
            stream->Play(true);
            EXPECT_FALSE(stream->Finished()) << name;
            stream->Close();
        }
        EXPECT_FALSE(host.CreateMusicStream()->Open("missing.ogg")) << "a file that does not play is no refusal";
        return hvn::test::Containing(log.lines(hvn::LogKind::Warning), U"The sound device does not take the music");
    };
    ZT_SHELL_HOST host(project, trace, score, &device, &sink);
    EXPECT_EQ(openAll(host), 1u);
    ZT_SHELL_HOST next(project, trace, score, &device, &sink);
    EXPECT_EQ(openAll(next), 2u);
}

} // namespace zt_sound_device_test
