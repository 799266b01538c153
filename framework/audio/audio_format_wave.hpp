#pragma once
// RIFF WAVE: reads 8/16/24-bit PCM and 32-bit float, mono or stereo; writes stereo files with a
// 44-byte header as unsigned 8-bit, signed 16-bit or float.
#include "framework/audio/iaudio_format.hpp"

namespace hvn {

class IWriter;

class AudioFormat_WAVE final : public IAudioFormat {
public:
    AudioFormat format() const override { return AudioFormat::WAVE; }
    const Array<String>& possibleExtensions() const override;
    bool isHeader(const uint8 (&header)[16], const IReader& reader) const override;
    Wave decode(IReader& reader) const override;
    // Refuses from the data chunk's frames, before allocating.
    Wave decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t spareFrames = 0,
                      size_t chargedWorkBytes = 0) const override;
    std::optional<AudioStatedLength> statedLength(IReader& reader) const override;
    // False for an empty Wave or a closed writer; write results are not examined.
    bool encode(const Wave& wave, IWriter& writer, WAVESampleFormat sampleFormat) const;
};

} // namespace hvn
