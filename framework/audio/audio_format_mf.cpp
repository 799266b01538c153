#include "framework/audio/audio_format_mf.hpp"

#include <cstring>
#include <limits>

#include "framework/audio/wave.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/codec.hpp"
#include "framework/core/io/ireader.hpp"

namespace hvn {

namespace {

// The decode stops as soon as the stream passes maxFrames, so a long sound is refused without
// being held whole.
// A stream the codec cannot read is said (`kind`: "MP3"), as the other formats say theirs.
Wave DecodeWithCodec(IReader& reader, size_t maxFrames, bool& tooLong, const char32_t* kind) {
    tooLong = false;
    IHalvernCodec* codec = HalvernEngine::instance ? HalvernEngine::instance->getCodec() : nullptr;
    Wave wave = codec ? codec->decodeAtMost(reader, maxFrames, tooLong) : Wave{};
    if (codec && wave.empty() && !tooLong) Logger.write(LogKind::Warning, String(kind) + U": does not decode");
    return wave;
}

Wave DecodeWithCodec(IReader& reader, const char32_t* kind) {
    bool tooLong = false;
    return DecodeWithCodec(reader, std::numeric_limits<size_t>::max(), tooLong, kind);
}

} // namespace

const Array<String>& AudioFormat_MP3::possibleExtensions() const {
    static const Array<String> extensions{U"mp3"};
    return extensions;
}

bool AudioFormat_MP3::isHeader(const uint8 (&header)[16], const IReader&) const {
    // An MPEG audio frame of any version (1, 2, 2.5) and layer, with or without its CRC: the
    // 11-bit sync, a version that is not the reserved one, and a layer.
    const bool frame = header[0] == 0xFF && (header[1] & 0xE0) == 0xE0 && (header[1] & 0x18) != 0x08 &&
                       (header[1] & 0x06) != 0;
    return frame || std::memcmp(header, "ID3", 3) == 0;
}

Wave AudioFormat_MP3::decode(IReader& reader) const { return DecodeWithCodec(reader, U"MP3"); }

Wave AudioFormat_MP3::decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t, size_t) const {
    return DecodeWithCodec(reader, maxFrames, tooLong, U"MP3");
}

const Array<String>& AudioFormat_AAC::possibleExtensions() const {
    static const Array<String> extensions{U"m4a", U"aac"};
    return extensions;
}

bool AudioFormat_AAC::isHeader(const uint8 (&header)[16], const IReader&) const {
    const auto brand = reinterpret_cast<const char*>(header + 4);
    // An ADTS stream: the 12-bit sync and layer 0 (the decoder tells the two apart the same way).
    const bool adts = header[0] == 0xFF && (header[1] & 0xF6) == 0xF0;
    return adts || std::memcmp(brand, "ftypM4A ", 8) == 0 || std::memcmp(brand, "ftypmp42", 8) == 0 ||
           std::memcmp(brand, "ftypisom", 8) == 0;
}

Wave AudioFormat_AAC::decode(IReader& reader) const { return DecodeWithCodec(reader, U"AAC"); }

Wave AudioFormat_AAC::decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t, size_t) const {
    return DecodeWithCodec(reader, maxFrames, tooLong, U"AAC");
}

} // namespace hvn
