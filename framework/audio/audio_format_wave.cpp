#include "framework/audio/audio_format_wave.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "framework/audio/wave.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {
namespace {

constexpr size_t kBlockFrames = 16384;

uint16 ReadU16(const uint8* p) { return static_cast<uint16>(p[0] | (p[1] << 8)); }
uint32 ReadU32(const uint8* p) {
    return uint32{p[0]} | (uint32{p[1]} << 8) | (uint32{p[2]} << 16) | (uint32{p[3]} << 24);
}
void PutU16(uint8* p, uint32 v) {
    p[0] = static_cast<uint8>(v);
    p[1] = static_cast<uint8>(v >> 8);
}
void PutU32(uint8* p, uint32 v) {
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}

// Moves past chunks until one named id; its body size, or false at the end of the data.
bool FindChunk(IReader& reader, const char (&id)[5], uint32& size) {
    for (;;) {
        uint8 header[8];
        if (reader.read(header, 8) != 8) return false;
        size = ReadU32(header + 4);
        if (std::memcmp(header, id, 4) == 0) return true;
        if (!reader.setPos(reader.getPos() + size)) return false;
    }
}

float Sample8(uint8 v) { return static_cast<float>(v / 127.5 - 1.0); }
float Sample16(const uint8* p) { return static_cast<int16>(ReadU16(p)) * 3.0517578125e-05f; }
float Sample24(const uint8* p) {
    const int32 top = static_cast<int32>((uint32{p[0]} << 8) | (uint32{p[1]} << 16) | (uint32{p[2]} << 24));
    return static_cast<float>(top / 65536) * 3.0517578125e-05f;
}
// A NaN or infinite sample would poison every mix it is added to: it plays as silence.
float SampleF32(const uint8* p) {
    float v;
    std::memcpy(&v, p, 4);
    return std::isfinite(v) ? v : 0.0f;
}

// trunc(x) as an integer whose low bits are written; out-of-range values (never produced by
// audio in a sane range) become 0 instead of undefined behaviour.
int64 Trunc(float x) {
    if (!(std::fabs(x) < 9.0e18f)) return 0;
    return static_cast<int64>(x);
}

} // namespace

const Array<String>& AudioFormat_WAVE::possibleExtensions() const {
    static const Array<String> extensions{U"wav"};
    return extensions;
}

bool AudioFormat_WAVE::isHeader(const uint8 (&header)[16], const IReader&) const {
    // RF64 and RIFX are claimed to be named as what they are.
    return (std::memcmp(header, "RIFF", 4) == 0 || std::memcmp(header, "RF64", 4) == 0 ||
            std::memcmp(header, "RIFX", 4) == 0) &&
           std::memcmp(header + 8, "WAVE", 4) == 0;
}

Wave AudioFormat_WAVE::decode(IReader& reader) const {
    bool tooLong = false;
    return decodeAtMost(reader, std::numeric_limits<size_t>::max(), tooLong);
}

namespace {

// How the samples of a WAVE file are stored.
enum class Encoding { Unsigned8, Signed16, Signed24, Signed32, Float32, Float64, MuLaw, ALaw };

// What a WAVE file's headers state, the reader left at the start of its samples.
struct WaveHeader {
    uint16 channels = 0;
    uint32 rate = 0;
    uint16 bits = 0;
    Encoding encoding = Encoding::Signed16;
    uint32 blockSize = 0;
    uint64 frames = 0;
};

// A WAVE file's header, or why it is not played: `refusal` empty when the file is no WAVE file or
// is damaged (nothing to name), else a line naming what it is ("WAVE format 0x0011 (IMA ADPCM) is
// not played").
struct WaveRead {
    std::optional<WaveHeader> header;
    std::string refusal;
};

constexpr uint16 kTagPcm = 1, kTagFloat = 3, kTagALaw = 6, kTagMuLaw = 7, kTagExtensible = 0xFFFE;

// The formats a WAVE file is met with that are not played, named in its refusal.
const char* TagName(uint32 tag) {
    switch (tag) {
    case 0x0002: return "MS ADPCM";
    case 0x0011: return "IMA ADPCM";
    case 0x0022: return "TrueSpeech";
    case 0x0031: return "GSM 6.10";
    case 0x0040: return "G.721 ADPCM";
    case 0x0050: return "MPEG";
    case 0x0055: return "MPEG layer III";
    case 0x00FF: return "AAC";
    case 0x0161: return "WMA";
    case 0x2000: return "AC-3";
    case 0xF1AC: return "FLAC";
    default: return nullptr;
    }
}

std::string Hex4(uint32 tag) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", tag & 0xFFFFu);
    return text;
}

std::string NotPlayed(uint32 tag) {
    const char* name = TagName(tag);
    return "WAVE format " + Hex4(tag) + (name ? std::string(" (") + name + ")" : std::string()) + " is not played";
}

// The encoding of a tag (an extensible file's subformat) at a sample size; empty with `refusal`
// set for one not played.
std::optional<Encoding> EncodingOf(uint32 tag, uint16 bits, std::string& refusal) {
    const auto sized = [&](const char* kind) {
        refusal = std::string("WAVE ") + kind + " of " + std::to_string(bits) + " bits is not played";
        return std::nullopt;
    };
    switch (tag) {
    case kTagPcm:
        switch (bits) {
        case 8: return Encoding::Unsigned8;
        case 16: return Encoding::Signed16;
        case 24: return Encoding::Signed24;
        case 32: return Encoding::Signed32;
        default: return sized("PCM");
        }
    case kTagFloat:
        if (bits == 32) return Encoding::Float32;
        if (bits == 64) return Encoding::Float64;
        return sized("float");
    case kTagALaw: return bits == 8 ? std::optional(Encoding::ALaw) : sized("A-law");
    case kTagMuLaw: return bits == 8 ? std::optional(Encoding::MuLaw) : sized("mu-law");
    default: refusal = NotPlayed(tag); return std::nullopt;
    }
}

// WAVE_FORMAT_EXTENSIBLE's subformat: a GUID whose first four bytes are a format tag and the rest
// these (KSDATAFORMAT_SUBTYPE_PCM, _IEEE_FLOAT, ...).
constexpr uint8 kSubformatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

WaveRead ReadWaveHeader(IReader& reader) {
    WaveRead read;
    uint8 riff[12];
    if (reader.read(riff, 12) != 12 || std::memcmp(riff + 8, "WAVE", 4) != 0) return read;
    if (std::memcmp(riff, "RF64", 4) == 0 || std::memcmp(riff, "RIFX", 4) == 0) {
        read.refusal = std::memcmp(riff, "RF64", 4) == 0 ? "RF64 WAVE is not played" : "big-endian (RIFX) WAVE is not played";
        return read;
    }
    if (std::memcmp(riff, "RIFF", 4) != 0) return read;
    uint32 fmtSize = 0;
    if (!FindChunk(reader, "fmt ", fmtSize) || fmtSize < 16) return read;
    uint8 fmt[40] = {};
    const uint32 fmtRead = std::min<uint32>(fmtSize, sizeof fmt);
    if (reader.read(fmt, fmtRead) != fmtRead) return read;
    if (fmtSize > fmtRead) reader.skip(fmtSize - fmtRead);
    WaveHeader header;
    uint32 tag = ReadU16(fmt);
    header.channels = ReadU16(fmt + 2);
    header.rate = ReadU32(fmt + 4);
    header.bits = ReadU16(fmt + 14);
    if (tag == kTagExtensible) {
        // The extension: its size (22), the valid bits, the channel mask and the subformat.
        if (fmtSize < 40 || ReadU16(fmt + 16) < 22) return read;
        if (std::memcmp(fmt + 28, kSubformatTail, sizeof kSubformatTail) != 0) {
            read.refusal = "WAVE_FORMAT_EXTENSIBLE of an unknown subformat is not played";
            return read;
        }
        tag = ReadU32(fmt + 24);
        if (tag > 0xFFFF) {
            read.refusal = NotPlayed(tag);
            return read;
        }
    }
    const std::optional<Encoding> encoding = EncodingOf(tag, header.bits, read.refusal);
    if (!encoding) return read;
    header.encoding = *encoding;
    if (header.channels == 0) return read;
    if (header.channels > 2) {
        read.refusal = "WAVE of " + std::to_string(header.channels) + " channels is not played";
        return read;
    }

    uint32 dataSize = 0;
    if (!FindChunk(reader, "data", dataSize)) return read;
    header.blockSize = (header.bits / 8u) * header.channels;
    // A stated size beyond the end of the data is cut to what is there, so a damaged header
    // cannot ask for gigabytes of silence.
    const int64 available = reader.size() - reader.getPos();
    header.frames = std::min<uint64>(dataSize / header.blockSize,
                                     available > 0 ? uint64(available) / header.blockSize : 0);
    read.header = header;
    return read;
}

// G.711 to 16-bit linear, as the ITU's reference decoder (and ffmpeg) expands it.
float SampleMuLaw(uint8 v) {
    const int u = ~v & 0xFF;
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<float>((u & 0x80) != 0 ? 0x84 - t : t - 0x84) * 3.0517578125e-05f;
}
float SampleALaw(uint8 v) {
    const int a = v ^ 0x55;
    const int segment = (a & 0x70) >> 4;
    int t = a & 0x0F;
    t = segment != 0 ? (t + t + 1 + 32) << (segment + 2) : (t + t + 1) << 3;
    return static_cast<float>((a & 0x80) != 0 ? t : -t) * 3.0517578125e-05f;
}
float Sample32(const uint8* p) { return static_cast<float>(static_cast<int32>(ReadU32(p)) / 2147483648.0); }
float SampleF64(const uint8* p) {
    double v;
    std::memcpy(&v, p, 8);
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

float SampleOf(Encoding encoding, const uint8* p) {
    switch (encoding) {
    case Encoding::Unsigned8: return Sample8(p[0]);
    case Encoding::Signed16: return Sample16(p);
    case Encoding::Signed24: return Sample24(p);
    case Encoding::Signed32: return Sample32(p);
    case Encoding::Float32: return SampleF32(p);
    case Encoding::Float64: return SampleF64(p);
    case Encoding::MuLaw: return SampleMuLaw(p[0]);
    case Encoding::ALaw: return SampleALaw(p[0]);
    }
    return 0.0f;
}

} // namespace

std::optional<AudioStatedLength> AudioFormat_WAVE::statedLength(IReader& reader) const {
    const int64 start = reader.getPos();
    const WaveRead read = ReadWaveHeader(reader);
    reader.setPos(start);
    if (!read.header) {
        if (read.refusal.empty()) return std::nullopt;
        return AudioStatedLength{0, 0, 0, Unicode::FromUTF8(read.refusal)};
    }
    const WaveHeader& header = *read.header;
    if (header.frames > std::numeric_limits<size_t>::max()) return std::nullopt;
    // The samples are read a block of frames at a time (32-bit float stereo, the Wave's own
    // layout, straight into it).
    const size_t buffer = header.encoding == Encoding::Float32 && header.channels == 2 ? 0 : kBlockFrames * header.blockSize;
    return AudioStatedLength{static_cast<size_t>(header.frames), header.rate, buffer};
}

Wave AudioFormat_WAVE::decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t spareFrames, size_t) const {
    tooLong = false;
    const WaveRead read = ReadWaveHeader(reader);
    if (!read.header) {
        if (!read.refusal.empty()) Logger.write(LogKind::Warning, Unicode::FromUTF8(read.refusal));
        return {};
    }
    const WaveHeader& header = *read.header;
    const uint64 frames = header.frames;
    const uint32 blockSize = header.blockSize;
    const uint16 channels = header.channels;
    if (frames > maxFrames) {
        tooLong = true;
        return {};
    }

    Wave wave;
    wave.setSamplingRate(header.rate);
    wave.reserve(static_cast<size_t>(frames) + std::min(spareFrames, maxFrames - static_cast<size_t>(frames)));
    wave.resize(static_cast<size_t>(frames));
    if (frames == 0) return wave;

    if (header.encoding == Encoding::Float32 && channels == 2) {
        reader.read(wave.data(), static_cast<int64>(frames * blockSize));
        for (WaveSample& sample : wave) {
            if (!std::isfinite(sample.left)) sample.left = 0.0f;
            if (!std::isfinite(sample.right)) sample.right = 0.0f;
        }
        return wave;
    }
    const uint32 sampleSize = header.bits / 8u;
    std::vector<uint8> buffer(kBlockFrames * blockSize);
    for (size_t first = 0; first < frames; first += kBlockFrames) {
        const size_t count = std::min<size_t>(kBlockFrames, frames - first);
        const int64 want = static_cast<int64>(count * blockSize);
        const int64 got = reader.read(buffer.data(), want);
        // Bytes the reader did not deliver read as 0.
        if (got < want) std::fill(buffer.begin() + std::max<int64>(got, 0), buffer.begin() + want, uint8{0});
        for (size_t i = 0; i < count; ++i) {
            const uint8* p = buffer.data() + i * blockSize;
            const float left = SampleOf(header.encoding, p);
            wave[first + i] = {left, channels == 2 ? SampleOf(header.encoding, p + sampleSize) : left};
        }
    }
    return wave;
}

bool AudioFormat_WAVE::encode(const Wave& wave, IWriter& writer, WAVESampleFormat sampleFormat) const {
    if (wave.empty() || !writer.isOpen()) return false;
    const uint32 bytesPerSample =
        sampleFormat == WAVESampleFormat::Unsigned8 ? 1 : sampleFormat == WAVESampleFormat::Signed16 ? 2 : 4;
    const uint32 blockAlign = 2 * bytesPerSample;
    const uint32 dataSize = static_cast<uint32>(wave.size() * blockAlign);

    uint8 riff[12];
    std::memcpy(riff, "RIFF", 4);
    PutU32(riff + 4, dataSize + 36);
    std::memcpy(riff + 8, "WAVE", 4);
    uint8 fmtHeader[8];
    std::memcpy(fmtHeader, "fmt ", 4);
    PutU32(fmtHeader + 4, 16);
    uint8 fmt[16];
    PutU16(fmt, sampleFormat == WAVESampleFormat::Float32 ? 3 : 1);
    PutU16(fmt + 2, 2);
    PutU32(fmt + 4, wave.samplingRate());
    PutU32(fmt + 8, wave.samplingRate() * blockAlign);
    PutU16(fmt + 12, blockAlign);
    PutU16(fmt + 14, 8 * bytesPerSample);
    uint8 dataHeader[8];
    std::memcpy(dataHeader, "data", 4);
    PutU32(dataHeader + 4, dataSize);
    writer.write(riff, 12);
    writer.write(fmtHeader, 8);
    writer.write(fmt, 16);
    writer.write(dataHeader, 8);

    if (sampleFormat == WAVESampleFormat::Float32) {
        writer.write(wave.data(), static_cast<int64>(wave.size() * sizeof(WaveSample)));
        return true;
    }
    std::vector<uint8> buffer(kBlockFrames * blockAlign);
    for (size_t first = 0; first < wave.size(); first += kBlockFrames) {
        const size_t count = std::min(kBlockFrames, wave.size() - first);
        for (size_t i = 0; i < count; ++i) {
            const WaveSample& s = wave[first + i];
            uint8* p = buffer.data() + i * blockAlign;
            if (sampleFormat == WAVESampleFormat::Unsigned8) {
                p[0] = static_cast<uint8>(Trunc((s.left + 1.0f) * 127.999f));
                p[1] = static_cast<uint8>(Trunc((s.right + 1.0f) * 127.999f));
            } else {
                PutU16(p, static_cast<uint32>(Trunc(s.left * 32767.0f)));
                PutU16(p + 2, static_cast<uint32>(Trunc(s.right * 32767.0f)));
            }
        }
        writer.write(buffer.data(), static_cast<int64>(count * blockAlign));
    }
    return true;
}

} // namespace hvn
