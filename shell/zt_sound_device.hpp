#pragma once
// The sound device the music streams play on: an audio engine with its output opened at
// 44,100 Hz, two channels (the primary buffer's format). Opening fails quietly when no audio
// output opens; the caller then runs with sound off.
#include <cstdint>
#include <memory>

namespace hvn::sys::xaudio2 {
class IXAudio2;
class IXAudio2MasteringVoice;
} // namespace hvn::sys::xaudio2

class ZT_SOUND_DEVICE {
public:
    static constexpr std::uint32_t kSampleRate = 44100;
    static constexpr std::uint32_t kChannels = 2;

    // Null when the engine cannot be made or no output opens.
    static std::unique_ptr<ZT_SOUND_DEVICE> Open();

    ~ZT_SOUND_DEVICE();
    ZT_SOUND_DEVICE(const ZT_SOUND_DEVICE&) = delete;
    ZT_SOUND_DEVICE& operator=(const ZT_SOUND_DEVICE&) = delete;

    hvn::sys::xaudio2::IXAudio2& Engine() const noexcept { return *m_engine; }

private:
    ZT_SOUND_DEVICE(hvn::sys::xaudio2::IXAudio2* engine, hvn::sys::xaudio2::IXAudio2MasteringVoice* master)
        : m_engine(engine), m_master(master) {}

    hvn::sys::xaudio2::IXAudio2* m_engine;
    hvn::sys::xaudio2::IXAudio2MasteringVoice* m_master;
};
