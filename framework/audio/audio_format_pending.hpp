#pragma once
// The registry entries of MP3, AAC and Ogg Vorbis: their ids, extensions and header tests.
// FIXME: their decoders (the Media Foundation codec, vorbisfile) and the Vorbis encoder are not
// built yet; until they are, decode gives an empty Wave and encode false, as a failed decode does.
#include "framework/audio/iaudio_format.hpp"

namespace hvn {

class IWriter;

class AudioFormat_MP3 final : public IAudioFormat {
public:
    AudioFormat format() const override { return AudioFormat::MP3; }
    const Array<String>& possibleExtensions() const override;
    bool isHeader(const uint8 (&header)[16], const IReader& reader) const override;
    Wave decode(IReader& reader) const override;
};

class AudioFormat_AAC final : public IAudioFormat {
public:
    AudioFormat format() const override { return AudioFormat::AAC; }
    const Array<String>& possibleExtensions() const override;
    bool isHeader(const uint8 (&header)[16], const IReader& reader) const override;
    Wave decode(IReader& reader) const override;
};

class AudioFormat_OggVorbis final : public IAudioFormat {
public:
    AudioFormat format() const override { return AudioFormat::OggVorbis; }
    const Array<String>& possibleExtensions() const override;
    // "Ogg" and no "Opus" in the 48 bytes from the reader's position.
    bool isHeader(const uint8 (&header)[16], const IReader& reader) const override;
    Wave decode(IReader& reader) const override;
    bool encode(const Wave& wave, IWriter& writer, int32 quality) const;
};

} // namespace hvn
