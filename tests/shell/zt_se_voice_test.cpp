// Sound-effect voices over the framework's audio: decoding with the silent tail, and no voice
// where there is nothing to play.
#include "shell/zt_se_voice.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/audio/wave.hpp"
#include "tests/framework/audio/audio_test_engine.hpp"
#include "tests/support/vorbis_craft.hpp"
#include "tests/shell/ogg_maker.hpp"
#include "tests/shell/mono_wave.hpp"

namespace {

// A 16-bit mono PCM WAVE file of n frames at the rate, every sample 1000.
std::vector<std::uint8_t> MonoWave(std::uint32_t frames, std::uint32_t rate) {
    return hvn::test::MonoPcmWave(rate, std::vector<std::int16_t>(frames, 1000));
}

} // namespace

TEST(ZtSeVoice, NoEngineGivesNoVoice) {
    const std::vector<std::uint8_t> file = MonoWave(100, 22050);
    EXPECT_EQ(ZT_MakeSeVoice(file.data(), file.size()), nullptr);
}

TEST(ZtSeVoice, DecodedEffectEndsInRateOver85SilentFrames) {
    hvn::test::AudioTestEngine engine;
    struct Case {
        std::uint32_t frames, rate;
    };
    for (const Case c : {Case{1000, 22050}, Case{10, 44100}, Case{300, 8000}}) {
        const std::vector<std::uint8_t> file = MonoWave(c.frames, c.rate);
        const auto voice = ZT_MakeSeVoice(file.data(), file.size());
        ASSERT_NE(voice, nullptr) << c.rate;
        const hvn::Audio& audio = static_cast<const ZT_AUDIO_SE_VOICE&>(*voice).Audio();
        EXPECT_EQ(audio.samples(), c.frames + c.rate / 85) << c.rate;
        EXPECT_EQ(audio.getWave().back().left, 0.0f);
    }
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ZT_MakeSeVoice(junk, sizeof junk), nullptr);
    EXPECT_EQ(ZT_MakeSeVoice(nullptr, 0), nullptr);
}

// The silent tail grows with the rate: a stated rate no sound is made at gives no voice before
// any tail is made (4,294,967,295 Hz would append about 400 MB of silence), the highest real
// rate still plays.
TEST(ZtSeVoice, RateAboveTheHighestRealOneGivesNoVoice) {
    hvn::test::AudioTestEngine engine;
    struct Case {
        std::uint32_t rate;
        bool plays;
    };
    for (const Case c : {Case{hvn::Wave::MaxSamplingRate, true}, Case{hvn::Wave::MaxSamplingRate + 1, false},
                         Case{0x7FFFFFFF, false}, Case{0xFFFFFFFF, false}}) {
        const std::vector<std::uint8_t> file = MonoWave(10, c.rate);
        const auto voice = ZT_MakeSeVoice(file.data(), file.size());
        EXPECT_EQ(voice != nullptr, c.plays) << c.rate;
        if (voice) {
            const hvn::Audio& audio = static_cast<const ZT_AUDIO_SE_VOICE&>(*voice).Audio();
            EXPECT_EQ(audio.samples(), 10u + c.rate / 85) << c.rate;
        }
    }
}

// A sound whose samples and silent tail would pass the bytes it may take gives no voice and says
// so; a format that states its length is refused from it, before its data is decoded.
TEST(ZtSeVoice, DecodedBytesPastTheLimitGiveNoVoice) {
    hvn::test::AudioTestEngine engine;
    constexpr std::size_t kSample = sizeof(hvn::WaveSample);
    const std::vector<std::uint8_t> wave = MonoWave(1000, 8500); // a tail of 100 frames
    const std::vector<std::uint8_t> ogg = bgm_test::MakeOgg(4410, 44100, {}); // a tail of 518 frames
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        const char* what;
        const std::uint8_t* bytes;
        std::size_t size;
        std::size_t maxBytes;
        bool plays;
        bool tooLarge;
    };
    const Case cases[] = {
        {"wave with its tail, exactly", wave.data(), wave.size(), 1100 * kSample, true, false},
        {"wave, the tail one frame short", wave.data(), wave.size(), 1100 * kSample - 1, false, true},
        {"wave, its data past the limit", wave.data(), wave.size(), 999 * kSample, false, true},
        {"ogg with its tail, exactly", ogg.data(), ogg.size(), (4410 + 518) * kSample, true, false},
        {"ogg, the tail one frame short", ogg.data(), ogg.size(), (4410 + 518) * kSample - 1, false, true},
        {"ogg, its stated length past the limit", ogg.data(), ogg.size(), 4409 * kSample, false, true},
        {"bytes that do not decode", junk, sizeof junk, ZT_MAX_SE_BYTES, false, false},
    };
    for (const Case& c : cases) {
        ZT_SE_DECODE decoded = ZT_DecodeSe(c.bytes, c.size, c.maxBytes);
        EXPECT_EQ(decoded.samples != nullptr, c.plays) << c.what;
        EXPECT_EQ(decoded.tooLarge, c.tooLarge) << c.what;
        if (decoded.samples) {
            const std::size_t bytes = decoded.samples->Bytes();
            EXPECT_LE(bytes, c.maxBytes) << c.what;
            EXPECT_GT(bytes + kSample, c.maxBytes) << c.what << ": the limit was met exactly";
            const auto voice = decoded.samples->MakeVoice();
            ASSERT_NE(voice, nullptr) << c.what;
            EXPECT_EQ(static_cast<const ZT_AUDIO_SE_VOICE&>(*voice).Audio().samples() * kSample, bytes) << c.what;
        }
    }
}

// A file that states more than its packets decode is damaged from its headers: known, nothing to
// charge or decode, with the decoder's own line for the runtime to name it by.
TEST(ZtSeVoice, AStatedLengthThePacketsCannotHoldIsDamageNotSamples) {
    hvn::test::AudioTestEngine engine;
    const std::vector<std::uint8_t> lying = hvn::test::CraftedVorbis({.statedFrames = 93 * 8000});
    const ZT_SE_STATED stated = ZT_StatedSe(lying.data(), lying.size());
    EXPECT_TRUE(stated.known);
    EXPECT_EQ(stated.samplesBytes, 0u);
    EXPECT_EQ(stated.workBytes, 0u);
    EXPECT_EQ(stated.damage, "Ogg Vorbis: stream ends early");
    EXPECT_EQ(ZT_DecodeSe(lying.data(), lying.size()).samples, nullptr);
    const std::vector<std::uint8_t> held = hvn::test::CraftedVorbis({});
    const ZT_SE_STATED plays = ZT_StatedSe(held.data(), held.size());
    EXPECT_TRUE(plays.known);
    EXPECT_EQ(plays.damage, "");
    EXPECT_GT(plays.samplesBytes, 63u * 128 * sizeof(hvn::WaveSample));
}
