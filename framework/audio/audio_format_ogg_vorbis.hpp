#pragma once
// Ogg Vorbis: whole-stream decoding with vorbisfile (mono or stereo, any number of links, each
// played at the first link's rate) and
// variable-bit-rate stereo encoding with libvorbis and libogg.
#include <string>

#include "framework/audio/iaudio_format.hpp"

namespace hvn {

class IWriter;

class AudioFormat_OggVorbis final : public IAudioFormat {
public:
    AudioFormat format() const override { return AudioFormat::OggVorbis; }
    const Array<String>& possibleExtensions() const override;
    // "Ogg" and no "Opus" in the 48 bytes from the reader's position.
    bool isHeader(const uint8 (&header)[16], const IReader& reader) const override;
    // Damaged or truncated streams give an empty Wave and a warning line.
    Wave decode(IReader& reader) const override;
    // Refuses from the stream's stated length, before decoding.
    Wave decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t spareFrames = 0,
                      size_t chargedWorkBytes = 0) const override;
    std::optional<AudioStatedLength> statedLength(IReader& reader) const override;
    // quality 1-100 is the base quality 0.01-1.0; 0 is the lowest (-0.1). False for an empty
    // Wave, a closed writer, refused settings or a failed write.
    bool encode(const Wave& wave, IWriter& writer, int32 quality) const;
    // As above, with the stream's serial number and comments ("KEY=value", after the encoder's
    // own) given: the same Wave then always gives the same bytes.
    bool encode(const Wave& wave, IWriter& writer, int32 quality, int32 serial,
                const Array<std::string>& comments) const;
};

} // namespace hvn
