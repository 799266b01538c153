#pragma once
// ZT_AUDIO_SE_VOICE: a sound effect of the game as an audio handle of the framework. Its Wave is
// decoded from the sound file's bytes (format detected from the header) with rate / 85 silent
// frames appended, so that a voice stopped right at the end never cuts the last samples short.
// Decoding (ZT_DecodeSe) is thread-safe; the voice is made and played on the application thread.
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

private:
    hvn::Audio m_audio;
};

// A sound effect's decoded Wave, its tail appended, that its voices share.
class ZT_WAVE_SE_SAMPLES : public ZT_SE_SAMPLES {
public:
    explicit ZT_WAVE_SE_SAMPLES(hvn::Wave wave) : m_wave(std::make_shared<const hvn::Wave>(std::move(wave))) {}

    std::size_t Bytes() const override { return m_wave->capacity() * sizeof(hvn::WaveSample); }
    const hvn::Wave& Wave() const noexcept { return *m_wave; }
    // Null when the engine's audio cannot play the Wave.
    std::unique_ptr<ZT_SE_VOICE> MakeVoice() override;

private:
    std::shared_ptr<const hvn::Wave> m_wave;
};

// What ZT_DecodeSe of the bytes will hold, from the file's headers; not known for a format that
// states no length. Thread-safe.
ZT_SE_STATED ZT_StatedSe(const std::uint8_t* bytes, std::size_t size);

// No samples without an engine holding the audio formats (a headless run), or when the bytes do
// not decode, or when the decoded samples with their tail would pass maxBytes: then tooLarge is
// set, and a format that states its length is refused before it is decoded. workBytes: what the
// caller charged for the decoder's work (ZT_StatedSe's); the decoder charges what it takes past it.
// Reads the bytes in place; thread-safe.
ZT_SE_DECODE ZT_DecodeSe(const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes = ZT_MAX_SE_BYTES,
                         std::size_t workBytes = 0);

// ZT_DecodeSe, then the voice (application thread): null for no samples, or when the audio
// cannot play them. *tooLarge (when given) as ZT_DecodeSe sets it.
std::unique_ptr<ZT_SE_VOICE> ZT_MakeSeVoice(const std::uint8_t* bytes, std::size_t size,
                                            std::size_t maxBytes = ZT_MAX_SE_BYTES, bool* tooLarge = nullptr);
