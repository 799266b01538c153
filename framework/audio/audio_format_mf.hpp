#pragma once
// The registry's MP3 and AAC codecs: their ids, extensions and header tests. Both decode through
// the engine's CCodec (an empty Wave when no engine runs).
#include "framework/audio/iaudio_format.hpp"

namespace hvn {

class AudioFormat_MP3 final : public IAudioFormat {
public:
    AudioFormat format() const override { return AudioFormat::MP3; }
    const Array<String>& possibleExtensions() const override;
    bool isHeader(const uint8 (&header)[16], const IReader& reader) const override;
    Wave decode(IReader& reader) const override;
    Wave decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t spareFrames = 0,
                      size_t chargedWorkBytes = 0) const override;
};

class AudioFormat_AAC final : public IAudioFormat {
public:
    AudioFormat format() const override { return AudioFormat::AAC; }
    const Array<String>& possibleExtensions() const override;
    bool isHeader(const uint8 (&header)[16], const IReader& reader) const override;
    Wave decode(IReader& reader) const override;
    Wave decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t spareFrames = 0,
                      size_t chargedWorkBytes = 0) const override;
};

} // namespace hvn
