// Sound-effect voices over the framework's audio: decoding with the silent tail, and no voice
// where there is nothing to play.
#include "shell/zt_se_voice.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/audio/wave.hpp"
#include "tests/framework/audio/audio_test_engine.hpp"

namespace {

// A 16-bit mono PCM WAVE file of n frames at the rate, every sample 1000.
std::vector<std::uint8_t> MonoWave(std::uint32_t frames, std::uint32_t rate) {
    std::vector<std::uint8_t> out;
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(s[i]));
        }
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text("RIFF");
    u32(36 + frames * 2);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        u16(1000);
    }
    return out;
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
