/*
 * Synthesizes a stereo sound, encodes it to Ogg Vorbis in memory, and reads such files back
 * through libvorbisfile. On the reading side the file's bytes stay in memory: the callbacks share
 * one cursor, handed to them as the source pointer, and Open has to succeed before the length or
 * the samples are asked for.
 */
#include "ogg_maker.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include <vorbis/vorbisfile.h>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/memory_writer.hpp"

namespace bgm_test {
namespace {

// Borrows the bytes, so they must outlive the decoder. The position stays between 0 and their
// size.
struct Memory {
    const Bytes* bytes;
    std::size_t position = 0;
};

// Counts whole items as fread does. With 10 bytes left, a request for 4096 items of size 1 copies
// and returns 10; the next returns 0, the end of the data.
std::size_t MemoryRead(void* to, std::size_t size, std::size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const std::size_t n = std::min(size * count, m->bytes->size() - m->position);
    std::memcpy(to, m->bytes->data() + m->position, n);
    m->position += n;
    return n / size;
}

// A target outside the data is refused with the position unmoved, which keeps the subtraction in
// MemoryRead from wrapping.
int MemorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* m = static_cast<Memory*>(source);
    const auto base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? std::int64_t(m->position) : std::int64_t(m->bytes->size());
    if (base + offset < 0 || base + offset > std::int64_t(m->bytes->size())) return -1;
    m->position = static_cast<std::size_t>(base + offset);
    return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->position); }

} // namespace

Bytes MakeOgg(std::uint32_t frames, long rate, const std::vector<std::string>& comments, std::uint32_t seed) {
    hvn::Wave wave(std::size_t{frames}, hvn::Arg::samplingRate = static_cast<hvn::uint32>(rate));
    std::uint32_t noise = seed * 2654435761u + 1;
    double phase = 0.0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / double(rate);
        // The phase is summed step by step because the frequency moves: 200 Hz at the start, 500
        // Hz after two seconds. The right channel runs at 1.5 times that.
        phase += 2.0 * std::numbers::pi * (200.0 + 150.0 * t) / double(rate);
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits of the generator, scaled to between -0.5 and 0.5.
        const float grain = float(noise >> 8) / float(1u << 24) - 0.5f;
        wave[i].left = 0.4f * float(std::sin(phase)) + 0.05f * grain;
        wave[i].right = 0.3f * float(std::sin(1.5 * phase)) - 0.05f * grain;
    }
    hvn::MemoryWriter writer;
    const hvn::Array<std::string> texts(comments.begin(), comments.end());
    if (!hvn::AudioFormat_OggVorbis().encode(wave, writer, 10, static_cast<hvn::int32>(seed), texts)) {
        throw std::runtime_error("the Vorbis encoder refused the test sound");
    }
    const hvn::ByteArray bytes = writer.takeByteArray();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return Bytes(data, data + static_cast<std::size_t>(bytes.size()));
}

namespace {

// Opens the file with libvorbisfile; throws when it cannot.
void Open(Memory& memory, OggVorbis_File& decoder) {
    // With no close callback, ov_clear frees only the decoder's own state and leaves Memory to the
    // caller.
    const ov_callbacks callbacks{&MemoryRead, &MemorySeek, nullptr, &MemoryTell};
    if (ov_open_callbacks(&memory, &decoder, nullptr, 0, callbacks) != 0) throw std::runtime_error("ov_open");
}

} // namespace

std::int64_t OggFrames(const Bytes& file) {
    Memory memory{&file};
    OggVorbis_File decoder;
    Open(memory, decoder);
    // Link -1 asks for the total over the whole file.
    const std::int64_t frames = ov_pcm_total(&decoder, -1);
    ov_clear(&decoder);
    return frames;
}

std::vector<std::int16_t> DecodeOgg(const Bytes& file) {
    Memory memory{&file};
    OggVorbis_File decoder;
    Open(memory, decoder);
    std::vector<std::int16_t> samples;
    char chunk[4096];
    int section = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. The result counts bytes, hence n / 2
        // samples below: 4096 bytes give 2048 values, or 1024 stereo frames.
        const long n = ov_read(&decoder, chunk, sizeof chunk, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) throw std::runtime_error("ov_read");
        const auto* s = reinterpret_cast<const std::int16_t*>(chunk);
        samples.insert(samples.end(), s, s + n / 2);
    }
    ov_clear(&decoder);
    return samples;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace bgm_test
