#pragma once
// The sound device the music streams play on: the framework's audio engine when it has one with
// an output, so that music and sound effects are mixed into one output (two outputs would each
// claim the device, and a capture of one misses the other); else an engine of its own with its
// output opened at 44,100 Hz. Two channels, and the streaming-buffer device over it whose primary
// buffer is set to 16-bit stereo at 44,100 Hz. Opening fails quietly when no audio output opens;
// the caller then runs with sound off. Every music stream must be closed before the device goes.
#include <cstdint>
#include <memory>

namespace hvn::sys::xaudio2 {
class IXAudio2;
class IXAudio2MasteringVoice;
} // namespace hvn::sys::xaudio2
namespace hvn::sys::dsound {
class IDirectSound8;
}

class ZT_SOUND_DEVICE {
public:
    static constexpr std::uint32_t kSampleRate = 44100;
    static constexpr std::uint32_t kChannels = 2;

    // Null when the engine cannot be made, no output opens or the primary buffer cannot be made.
    static std::unique_ptr<ZT_SOUND_DEVICE> Open();
    // On `shared` (not owned; it must outlive the device) when it has an output, else as Open().
    static std::unique_ptr<ZT_SOUND_DEVICE> Open(hvn::sys::xaudio2::IXAudio2* shared);

    ~ZT_SOUND_DEVICE();
    ZT_SOUND_DEVICE(const ZT_SOUND_DEVICE&) = delete;
    ZT_SOUND_DEVICE& operator=(const ZT_SOUND_DEVICE&) = delete;

    hvn::sys::xaudio2::IXAudio2& Engine() const noexcept { return *m_engine; }
    // The device the music's streaming buffers are made on.
    hvn::sys::dsound::IDirectSound8* DirectSound() const noexcept { return m_sound; }

private:
    ZT_SOUND_DEVICE(hvn::sys::xaudio2::IXAudio2* engine, hvn::sys::xaudio2::IXAudio2MasteringVoice* master)
        : m_engine(engine), m_master(master) {}
    bool OpenDirectSound();

    hvn::sys::xaudio2::IXAudio2* m_engine;
    // Null on a shared engine, which the device neither ends nor releases.
    hvn::sys::xaudio2::IXAudio2MasteringVoice* m_master;
    hvn::sys::dsound::IDirectSound8* m_sound = nullptr;
};
