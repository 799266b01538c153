/*
 * Serves a byte vector as a seekable stream whose one position, `at`, is shared by the read, seek
 * and tell callbacks. The check runs on a fresh source for each call, then looks at the position
 * left behind.
 */
#pragma once
// An Ogg file in memory read through libvorbisfile's callbacks, and the Ogg Vorbis check of it.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/audio/vorbis_setup_check.hpp"

namespace hvn::test {

struct MemorySource {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    static std::size_t Read(void* to, std::size_t size, std::size_t count, void* self) {
        auto& s = *static_cast<MemorySource*>(self);
        // Seek keeps `at` within the size, so the subtraction cannot wrap; at the end it gives 0,
        // which reads as end of file.
        const std::size_t n = std::min(size * count, s.bytes.size() - s.at);
        std::memcpy(to, s.bytes.data() + s.at, n);
        s.at += n;
        return n;
    }
    static int Seek(void* self, ogg_int64_t offset, int origin) {
        auto& s = *static_cast<MemorySource*>(self);
        const ogg_int64_t base = origin == SEEK_CUR ? ogg_int64_t(s.at) : origin == SEEK_END ? ogg_int64_t(s.bytes.size()) : 0;
        // The end itself is a valid position: of 100 bytes, SEEK_END with 0 gives 100, while 1
        // fails and leaves `at` unchanged.
        if (base + offset < 0 || static_cast<std::size_t>(base + offset) > s.bytes.size()) return -1;
        s.at = static_cast<std::size_t>(base + offset);
        return 0;
    }
    static long Tell(void* self) { return static_cast<long>(static_cast<MemorySource*>(self)->at); }
    // Without a close callback, ov_clear leaves the source to its owner.
    static constexpr ov_callbacks Callbacks{&Read, &Seek, nullptr, &Tell};
};

// VorbisFileFault of the file; false in `leftInPlace` when the check moved the stream.
inline std::string VorbisFault(const std::vector<std::uint8_t>& bytes, VorbisFileShape* shape = nullptr,
                               bool* leftInPlace = nullptr) {
    MemorySource source{bytes};
    VorbisFileShape seen;
    std::string fault = VorbisFileFault(&source, MemorySource::Callbacks, seen);
    if (shape) *shape = seen;
    // A check that reads and then seeks back to 0 also counts as in place.
    if (leftInPlace) *leftInPlace = source.at == 0;
    return fault;
}

} // namespace hvn::test
