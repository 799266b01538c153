#pragma once
// ZT_AUDIO_SE_VOICE: a sound effect of the game as an audio handle of the framework. Its Wave is
// decoded from the sound file's bytes (format detected from the header) with rate / 85 silent
// frames appended, so that a voice stopped right at the end never cuts the last samples short.
// Application thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "QD/runtime/zt_sound.hpp"
#include "framework/audio/audio.hpp"
#include "framework/audio/wave.hpp"

class ZT_AUDIO_SE_VOICE : public ZT_SE_VOICE {
public:
    explicit ZT_AUDIO_SE_VOICE(hvn::Audio audio) : m_audio(std::move(audio)) {}

    void Stop() override { m_audio.stop(); }
    void SetLoop(bool loop) override { m_audio.setLoop(loop); }
    void SetVolume(double volume) override { m_audio.setVolume(volume); }
    void Play() override { m_audio.play(); }

    const hvn::Audio& Audio() const noexcept { return m_audio; }
    std::size_t DecodedBytes() const override { return m_audio.samples() * sizeof(hvn::WaveSample); }

private:
    hvn::Audio m_audio;
};

// Null without an engine (a headless run), or when the bytes do not decode or cannot be played,
// or when the decoded samples with their tail would pass maxBytes: then *tooLarge (when given)
// is set, and a format that states its length is refused before it is decoded.
std::unique_ptr<ZT_SE_VOICE> ZT_MakeSeVoice(const std::uint8_t* bytes, std::size_t size,
                                            std::size_t maxBytes = ZT_MAX_SE_BYTES, bool* tooLarge = nullptr);
