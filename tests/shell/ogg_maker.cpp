#include "ogg_maker.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace bgm_test {
namespace {

void Append(Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

struct Memory {
    const Bytes* bytes;
    std::size_t position = 0;
};

std::size_t MemoryRead(void* to, std::size_t size, std::size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const std::size_t n = std::min(size * count, m->bytes->size() - m->position);
    std::memcpy(to, m->bytes->data() + m->position, n);
    m->position += n;
    return n / size;
}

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
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, rate, 0.1f) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& text : comments) vorbis_comment_add(&comment, text.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(seed));

    Bytes out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) Append(out, page);
            }
        }
    };
    std::uint32_t noise = seed * 2654435761u + 1;
    double phase = 0.0;
    constexpr std::uint32_t kChunk = 1024;
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(kChunk, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (std::uint32_t i = 0; i < n; ++i) {
            const double t = double(done + i) / double(rate);
            phase += 2.0 * std::numbers::pi * (200.0 + 150.0 * t) / double(rate);
            noise = noise * 1664525u + 1013904223u;
            const float grain = float(noise >> 8) / float(1u << 24) - 0.5f;
            buffer[0][i] = 0.4f * float(std::sin(phase)) + 0.05f * grain;
            buffer[1][i] = 0.3f * float(std::sin(1.5 * phase)) - 0.05f * grain;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
        done += n;
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<std::int16_t> DecodeOgg(const Bytes& file) {
    Memory memory{&file};
    OggVorbis_File decoder;
    const ov_callbacks callbacks{&MemoryRead, &MemorySeek, nullptr, &MemoryTell};
    if (ov_open_callbacks(&memory, &decoder, nullptr, 0, callbacks) != 0) throw std::runtime_error("ov_open");
    std::vector<std::int16_t> samples;
    char chunk[4096];
    int section = 0;
    for (;;) {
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
