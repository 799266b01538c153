#pragma once
// Audio-format ids and the codec interface of the audio-format registry.
#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/interfaces/audio_format.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

class IReader;
class Wave;

enum class AudioFormat : uint32 {
    Unspecified = 0, // no format, or: detect it
    WAVE = 1,
    MP3 = 2,
    AAC = 3,
    OggVorbis = 4,
};

// Sample format of written WAVE files.
enum class WAVESampleFormat : uint32 {
    Unsigned8 = 0,
    Signed16 = 1,
    Float32 = 2,
};

class IAudioFormat {
public:
    virtual ~IAudioFormat() = default;
    virtual AudioFormat format() const = 0;
    // Lower-case extensions without the dot.
    virtual const Array<String>& possibleExtensions() const = 0;
    // header: the first 16 bytes; the reader still stands at their start.
    virtual bool isHeader(const uint8 (&header)[16], const IReader& reader) const = 0;
    // An empty Wave when the file does not open or does not decode.
    Wave decodeFromFile(const FilePath& path) const;
    // Reads from the reader's position; an empty Wave on failure. Never throws or logs.
    virtual Wave decode(IReader& reader) const = 0;
    // As decode, but a sound of more than maxFrames frames gives an empty Wave with tooLong set.
    // Formats that state their length refuse from it before allocating, and allocate the Wave once,
    // with room for up to spareFrames more within maxFrames (a tail the caller appends); the others
    // (this default) decode first and let the Wave go. chargedWorkBytes: what the caller holds
    // charged to the process's ledger for the decoder's own work (the workBytes it was told by
    // statedLength); the decoder charges what it takes past that while it decodes.
    virtual Wave decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t spareFrames = 0,
                              size_t chargedWorkBytes = 0) const;
    // What a decode of the stream will hold, from its headers, the reader left where it was; none
    // when the format states no length (this default) or the headers do not give one.
    virtual std::optional<AudioStatedLength> statedLength(IReader& reader) const;
};

} // namespace hvn
