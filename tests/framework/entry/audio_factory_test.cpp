// The audio slot's factory: the XAudio2 back-end when an output opens, else the silent one.
#include <gtest/gtest.h>

#include <memory>

#include "framework/audio/audio_null.hpp"
#include "framework/audio/audio_xaudio2.hpp"
#include "framework/core/engine/engine.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace hvn {
namespace audio_factory_test {

TEST(AudioFactory, FallsBackToSilenceWhenNoOutputOpens) {
    struct Case {
        const char* driver;
        bool xaudio2;
    };
    for (const Case c : {Case{"offline", true}, Case{"no-such-output", false}}) {
        sys::xaudio2::SetOutputDriver(c.driver);
        const std::unique_ptr<IHalvernAudio> audio(HalvernEngine::createAudio());
        EXPECT_EQ(dynamic_cast<CAudio_X28*>(audio.get()) != nullptr, c.xaudio2) << c.driver;
        EXPECT_EQ(dynamic_cast<CAudio_Null*>(audio.get()) != nullptr, !c.xaudio2) << c.driver;
        EXPECT_EQ(audio->hasAudioDevice(), c.xaudio2) << c.driver;
    }
    sys::xaudio2::SetOutputDriver("offline");
}

} // namespace audio_factory_test
} // namespace hvn
