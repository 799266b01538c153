#include "framework/audio/vorbis_setup_check.hpp"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace hvn {

namespace {

constexpr long kReadChunk = 64 * 1024;

int ILog(std::uint64_t v) {
    int bits = 0;
    for (; v != 0; v >>= 1) ++bits;
    return bits;
}

// The greatest r with r^dim <= entries (dim >= 1, entries >= 1).
std::uint64_t Lookup1Values(std::uint64_t entries, std::uint64_t dim) {
    const auto fits = [&](std::uint64_t r) {
        std::uint64_t power = 1;
        for (std::uint64_t i = 0; i < dim; ++i) {
            if (power > entries / r) return false;
            power *= r;
        }
        return true;
    };
    std::uint64_t low = 1, high = entries; // fits(low) holds; the answer is in [low, high]
    while (low < high) {
        const std::uint64_t mid = low + (high - low + 1) / 2;
        if (fits(mid)) low = mid;
        else high = mid - 1;
    }
    return low;
}

long BitsLeft(oggpack_buffer& b) { return (b.storage - oggpack_bytes(&b)) * 8; }

// Walks the codebooks at the start of a setup packet, as libvorbis reads them. A packet that
// ends early or breaks the format is left to libvorbis, which refuses it.
const char* CodebookFault(const ogg_packet& packet) {
    oggpack_buffer b;
    oggpack_readinit(&b, packet.packet, packet.bytes);
    if (oggpack_read(&b, 8) != 5) return nullptr;
    for (const char c : std::string_view("vorbis")) {
        if (oggpack_read(&b, 8) != static_cast<unsigned char>(c)) return nullptr;
    }
    const long books = oggpack_read(&b, 8);
    if (books < 0) return nullptr;
    for (long book = 0; book <= books; ++book) {
        if (oggpack_read(&b, 24) != 0x564342) return nullptr;
        const long dim = oggpack_read(&b, 16);
        const long entries = oggpack_read(&b, 24);
        if (dim < 0 || entries < 0) return nullptr;
        if (dim == 0) return "a codebook has no dimensions";
        if (ILog(dim) + ILog(entries) > 24) return nullptr;
        // The code lengths must fill the code tree exactly (a sum of 2^-length of 1), or be one
        // entry of length 1; libvorbis refuses other books only once it sets up decoding, and a
        // second attempt then decodes with the books it left unmade.
        std::uint64_t filled = 0; // in units of 2^-32
        long used = 0, lastLength = 0;
        const auto add = [&](long length, std::uint64_t count) {
            filled += count << (32 - length);
            used += static_cast<long>(count);
            lastLength = length;
        };
        switch (oggpack_read(&b, 1)) {
        case 0: {
            const long sparse = oggpack_read(&b, 1);
            if (sparse < 0 || entries * (sparse ? 1 : 5) > BitsLeft(b)) return nullptr;
            for (long i = 0; i < entries; ++i) {
                if (sparse && oggpack_read(&b, 1) != 1) continue;
                const long length = oggpack_read(&b, 5);
                if (length < 0) return nullptr;
                add(length + 1, 1);
            }
            break;
        }
        case 1: {
            long length = oggpack_read(&b, 5) + 1;
            if (length == 0) return nullptr;
            for (long i = 0; i < entries; ++length) {
                const long count = oggpack_read(&b, ILog(static_cast<std::uint64_t>(entries - i)));
                if (count < 0 || length > 32 || count > entries - i) return nullptr;
                if (count > 0) add(length, static_cast<std::uint64_t>(count));
                i += count;
            }
            break;
        }
        default: return nullptr;
        }
        if (used == 0) return "a codebook has no codes";
        if (filled != (std::uint64_t{1} << 32) && !(used == 1 && lastLength == 1)) {
            return "a codebook's code lengths do not form a code";
        }
        const long lookup = oggpack_read(&b, 4);
        if (lookup == 1 || lookup == 2) {
            oggpack_adv(&b, 64); // minimum and delta
            const long valueBits = oggpack_read(&b, 4) + 1;
            if (valueBits == 0 || oggpack_read(&b, 1) < 0) return nullptr;
            const std::uint64_t values = lookup == 1 ? Lookup1Values(static_cast<std::uint64_t>(entries),
                                                                     static_cast<std::uint64_t>(dim))
                                                     : static_cast<std::uint64_t>(entries) * static_cast<std::uint64_t>(dim);
            const std::uint64_t bits = values * static_cast<std::uint64_t>(valueBits);
            if (bits > static_cast<std::uint64_t>(BitsLeft(b))) return nullptr;
            oggpack_adv(&b, static_cast<int>(bits));
        } else if (lookup != 0) {
            return nullptr;
        }
    }
    return nullptr;
}

struct Sync {
    ogg_sync_state state{};
    Sync() { ogg_sync_init(&state); }
    ~Sync() { ogg_sync_clear(&state); }
};

struct Stream {
    ogg_stream_state state{};
    explicit Stream(int serial) { ogg_stream_init(&state, serial); }
    ~Stream() { ogg_stream_clear(&state); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

// The fault of one link's setup header, read from its header pages [begin, end).
std::string LinkFault(const OggVorbis_File& file, ogg_int64_t begin, ogg_int64_t end, int serial) {
    const ov_callbacks& io = file.callbacks;
    if (io.seek_func(file.datasource, begin, SEEK_SET) != 0) return "the stream cannot be read twice";
    Sync sync;
    Stream stream(serial);
    int packets = 0;
    ogg_page page;
    ogg_packet packet;
    for (ogg_int64_t left = end - begin; left > 0;) {
        char* buffer = ogg_sync_buffer(&sync.state, kReadChunk);
        const std::size_t want = static_cast<std::size_t>(std::min<ogg_int64_t>(left, kReadChunk));
        const std::size_t got = buffer ? io.read_func(buffer, 1, want, file.datasource) : 0;
        if (got == 0) break;
        left -= static_cast<ogg_int64_t>(got);
        ogg_sync_wrote(&sync.state, static_cast<long>(got));
        // A negative result is bytes that begin no page, skipped; libvorbisfile steps over them too.
        for (int paged; (paged = ogg_sync_pageout(&sync.state, &page)) != 0;) {
            if (paged < 0 || ogg_page_serialno(&page) != serial) continue;
            ogg_stream_pagein(&stream.state, &page);
            while (ogg_stream_packetout(&stream.state, &packet) == 1) {
                if (++packets == 3) {
                    const char* why = CodebookFault(packet);
                    return why ? why : "";
                }
            }
        }
    }
    return ""; // libvorbisfile read these headers itself: one it could not read is its refusal
}

} // namespace

std::string VorbisSetupFault(OggVorbis_File& file) {
    const ov_callbacks& io = file.callbacks;
    if (!file.seekable || !io.seek_func || !io.tell_func || !file.offsets || !file.dataoffsets || !file.serialnos) {
        return "the stream cannot be read twice";
    }
    const long position = io.tell_func(file.datasource);
    std::string fault;
    for (int link = 0; link < file.links && fault.empty(); ++link) {
        fault = LinkFault(file, file.offsets[link], file.dataoffsets[link], static_cast<int>(file.serialnos[link]));
    }
    if (io.seek_func(file.datasource, position, SEEK_SET) != 0 && fault.empty()) fault = "the stream cannot be read twice";
    return fault;
}

} // namespace hvn
