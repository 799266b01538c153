#pragma once
// hvn::CAudioFormat: the audio-format registry. Codecs are searched in registration order:
// WAVE, MP3, AAC, Ogg Vorbis. Used from the application thread; the list is filled once by init.
#include <memory>

#include "framework/audio/iaudio_format.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/interfaces/audio_format.hpp"

namespace hvn {

class CAudioFormat final : public IHalvernAudioFormat {
public:
    ~CAudioFormat() override;
    void init() override;
    AudioFormat getAudioFormat(const IReader& reader, FilePathView path) const override;
    AudioFormat getFormatFromFilePath(FilePathView path) const override;
    Wave load(FilePathView path) const override;
    Wave decode(IReader& reader, AudioFormat format) const override;
    Wave decodeAtMost(IReader& reader, AudioFormat format, size_t maxFrames, bool& tooLong,
                      size_t spareFrames = 0, size_t chargedWorkBytes = 0) const override;
    std::optional<AudioStatedLength> statedLength(IReader& reader, AudioFormat format) const override;
    bool encodeWAVE(IWriter& writer, const Wave& wave, WAVESampleFormat sampleFormat) const override;
    bool encodeOggVorbis(IWriter& writer, const Wave& wave, int32 quality) const override;

private:
    // The codec claiming the reader's first 16 bytes, else the path's extension; null when the
    // reader is closed, cannot look ahead or holds fewer than 16 bytes.
    const IAudioFormat* findFormat(const IReader& reader, FilePathView path) const;
    const IAudioFormat* findByExtension(FilePathView path) const;
    const IAudioFormat* findById(AudioFormat format) const;

    Array<std::unique_ptr<IAudioFormat>> m_formats;
};

} // namespace hvn
