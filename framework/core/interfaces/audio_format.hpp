#pragma once
// Audio-format registry: engine holder slot 17. Turns files and readers into Waves and writes
// Waves as WAVE or Ogg Vorbis files.
#include <optional>

#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"

namespace hvn {

class IReader;
class IWriter;
class Wave;
enum class AudioFormat : uint32;
enum class WAVESampleFormat : uint32;

// What a decode will hold, read from a stream's headers alone: the Wave's frames and rate, and what
// the decoder allocates beside the Wave while it decodes (its tables, its read buffer).
struct AudioStatedLength {
    size_t frames = 0;
    uint32 samplingRate = 0;
    size_t workBytes = 0;
    // Not empty when the headers state more than the file holds: nothing decodes (frames and
    // workBytes 0), for this reason, the line the decode would log ("Ogg Vorbis: stream ends early").
    String damage{};
};

class IHalvernAudioFormat {
public:
    virtual ~IHalvernAudioFormat() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // The format of the codec that claims the reader's header, else the path's extension.
    virtual AudioFormat getAudioFormat(const IReader& reader, FilePathView path) const = 0;
    virtual AudioFormat getFormatFromFilePath(FilePathView path) const = 0;
    // An empty Wave when the file does not open or does not decode.
    virtual Wave load(FilePathView path) const = 0;
    // Unspecified: detect from the header. An empty Wave when nothing decodes it.
    virtual Wave decode(IReader& reader, AudioFormat format) const = 0;
    // As decode, refusing a sound of more than maxFrames frames (IAudioFormat::decodeAtMost).
    virtual Wave decodeAtMost(IReader& reader, AudioFormat format, size_t maxFrames, bool& tooLong,
                              size_t spareFrames = 0, size_t chargedWorkBytes = 0) const = 0;
    // The length the stream states (IAudioFormat::statedLength); none when its format states none.
    virtual std::optional<AudioStatedLength> statedLength(IReader& reader, AudioFormat format) const = 0;
    virtual bool encodeWAVE(IWriter& writer, const Wave& wave, WAVESampleFormat sampleFormat) const = 0;
    virtual bool encodeOggVorbis(IWriter& writer, const Wave& wave, int32 quality) const = 0;
};

} // namespace hvn
