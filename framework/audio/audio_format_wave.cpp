#include "framework/audio/audio_format_wave.hpp"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "framework/audio/wave.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/core/io/iwriter.hpp"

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
    return std::memcmp(header, "RIFF", 4) == 0;
}

Wave AudioFormat_WAVE::decode(IReader& reader) const {
    bool tooLong = false;
    return decodeAtMost(reader, std::numeric_limits<size_t>::max(), tooLong);
}

namespace {

// What a WAVE file's headers state, the reader left at the start of its samples.
struct WaveHeader {
    uint16 channels = 0;
    uint32 rate = 0;
    uint16 bits = 0;
    uint16 tag = 0;
    uint32 blockSize = 0;
    uint64 frames = 0;
};

std::optional<WaveHeader> ReadWaveHeader(IReader& reader) {
    uint8 riff[12];
    if (reader.read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    uint32 fmtSize = 0;
    if (!FindChunk(reader, "fmt ", fmtSize)) return std::nullopt;
    uint8 fmt[16];
    if (reader.read(fmt, 16) != 16) return std::nullopt;
    if (fmtSize > 16) reader.skip(fmtSize - 16);
    WaveHeader header;
    header.tag = ReadU16(fmt);
    header.channels = ReadU16(fmt + 2);
    header.rate = ReadU32(fmt + 4);
    header.bits = ReadU16(fmt + 14);

    uint32 dataSize = 0;
    if (!FindChunk(reader, "data", dataSize)) return std::nullopt;
    header.blockSize = (header.bits / 8u) * header.channels;
    if (header.blockSize == 0) return std::nullopt;
    const bool accepted = (header.channels == 1 || header.channels == 2) &&
                          (header.bits == 8 || header.bits == 16 || header.bits == 24 ||
                           (header.bits == 32 && header.tag == 3));
    if (!accepted) return std::nullopt;
    // A stated size beyond the end of the data is cut to what is there, so a damaged header
    // cannot ask for gigabytes of silence.
    const int64 available = reader.size() - reader.getPos();
    header.frames = std::min<uint64>(dataSize / header.blockSize,
                                     available > 0 ? uint64(available) / header.blockSize : 0);
    return header;
}

} // namespace

std::optional<AudioStatedLength> AudioFormat_WAVE::statedLength(IReader& reader) const {
    const int64 start = reader.getPos();
    const std::optional<WaveHeader> header = ReadWaveHeader(reader);
    reader.setPos(start);
    if (!header || header->frames > std::numeric_limits<size_t>::max()) return std::nullopt;
    // The samples are read a block of frames at a time (32-bit float stereo, the Wave's own
    // layout, straight into it).
    const size_t buffer = header->bits == 32 && header->channels == 2 ? 0 : kBlockFrames * header->blockSize;
    return AudioStatedLength{static_cast<size_t>(header->frames), header->rate, buffer};
}

Wave AudioFormat_WAVE::decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t spareFrames, size_t) const {
    tooLong = false;
    const std::optional<WaveHeader> header = ReadWaveHeader(reader);
    if (!header) return {};
    const uint64 frames = header->frames;
    const uint32 blockSize = header->blockSize;
    const uint16 channels = header->channels;
    const uint16 bits = header->bits;
    if (frames > maxFrames) {
        tooLong = true;
        return {};
    }

    Wave wave;
    wave.setSamplingRate(header->rate);
    wave.reserve(static_cast<size_t>(frames) + std::min(spareFrames, maxFrames - static_cast<size_t>(frames)));
    wave.resize(static_cast<size_t>(frames));
    if (frames == 0) return wave;

    if (bits == 32 && channels == 2) {
        reader.read(wave.data(), static_cast<int64>(frames * blockSize));
        for (WaveSample& sample : wave) {
            if (!std::isfinite(sample.left)) sample.left = 0.0f;
            if (!std::isfinite(sample.right)) sample.right = 0.0f;
        }
        return wave;
    }
    std::vector<uint8> buffer(kBlockFrames * blockSize);
    for (size_t first = 0; first < frames; first += kBlockFrames) {
        const size_t count = std::min<size_t>(kBlockFrames, frames - first);
        const int64 want = static_cast<int64>(count * blockSize);
        const int64 got = reader.read(buffer.data(), want);
        // Bytes the reader did not deliver read as 0.
        if (got < want) std::fill(buffer.begin() + std::max<int64>(got, 0), buffer.begin() + want, uint8{0});
        for (size_t i = 0; i < count; ++i) {
            const uint8* p = buffer.data() + i * blockSize;
            float left = 0.0f, right = 0.0f;
            switch (bits) {
            case 8:
                left = Sample8(p[0]);
                right = channels == 2 ? Sample8(p[1]) : left;
                break;
            case 16:
                left = Sample16(p);
                right = channels == 2 ? Sample16(p + 2) : left;
                break;
            case 24:
                left = Sample24(p);
                right = channels == 2 ? Sample24(p + 3) : left;
                break;
            default: // 32-bit float mono
                left = right = SampleF32(p);
                break;
            }
            wave[first + i] = {left, right};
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
