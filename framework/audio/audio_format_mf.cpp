#include "framework/audio/audio_format_mf.hpp"

#include <cstring>
#include <limits>

#include "framework/audio/wave.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/codec.hpp"
#include "framework/core/io/ireader.hpp"

namespace hvn {

namespace {

// The decode stops as soon as the stream passes maxFrames, so a long sound is refused without
// being held whole.
Wave DecodeWithCodec(IReader& reader, size_t maxFrames, bool& tooLong) {
    tooLong = false;
    IHalvernCodec* codec = HalvernEngine::instance ? HalvernEngine::instance->getCodec() : nullptr;
    return codec ? codec->decodeAtMost(reader, maxFrames, tooLong) : Wave{};
}

Wave DecodeWithCodec(IReader& reader) {
    bool tooLong = false;
    return DecodeWithCodec(reader, std::numeric_limits<size_t>::max(), tooLong);
}

} // namespace

const Array<String>& AudioFormat_MP3::possibleExtensions() const {
    static const Array<String> extensions{U"mp3"};
    return extensions;
}

bool AudioFormat_MP3::isHeader(const uint8 (&header)[16], const IReader&) const {
    return (header[0] == 0xFF && header[1] == 0xFB) || std::memcmp(header, "ID3", 3) == 0;
}

Wave AudioFormat_MP3::decode(IReader& reader) const { return DecodeWithCodec(reader); }

Wave AudioFormat_MP3::decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t, size_t) const {
    return DecodeWithCodec(reader, maxFrames, tooLong);
}

const Array<String>& AudioFormat_AAC::possibleExtensions() const {
    static const Array<String> extensions{U"m4a"};
    return extensions;
}

bool AudioFormat_AAC::isHeader(const uint8 (&header)[16], const IReader&) const {
    const auto brand = reinterpret_cast<const char*>(header + 4);
    return std::memcmp(brand, "ftypM4A ", 8) == 0 || std::memcmp(brand, "ftypmp42", 8) == 0 ||
           std::memcmp(brand, "ftypisom", 8) == 0;
}

Wave AudioFormat_AAC::decode(IReader& reader) const { return DecodeWithCodec(reader); }

Wave AudioFormat_AAC::decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t, size_t) const {
    return DecodeWithCodec(reader, maxFrames, tooLong);
}

} // namespace hvn
