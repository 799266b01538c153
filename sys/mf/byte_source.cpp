/*
 * Serves reads at a given position from memory or from a Media Foundation stream, returning fewer
 * bytes where the data ends. The stream source moves the stream's own position to read, so reads
 * on one stream must not overlap.
 */
#include "sys/mf/byte_source.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace hvn::sys::mf {

size_t MemoryByteSource::readAt(uint64_t position, void* destination, size_t count) {
    // An empty read may come with no buffer at all (an empty box's data()).
    if (position >= m_size || count == 0) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_size - position));
    std::memcpy(destination, m_data + position, n);
    return n;
}

StreamByteSource::StreamByteSource(IMFByteStream& stream) : m_stream(stream) {
    uint64_t length = 0;
    // A stream that can't tell its length keeps size 0, so readAt gives 0 at every position.
    if (SUCCEEDED(stream.GetLength(&length))) m_size = length;
}

size_t StreamByteSource::readAt(uint64_t position, void* destination, size_t count) {
    if (position >= m_size || position > uint64_t(std::numeric_limits<int64_t>::max())) return 0;
    uint64_t at = 0;
    if (FAILED(m_stream.Seek(msoBegin, static_cast<int64_t>(position), 0, &at)) || at != position) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    size_t total = 0;
    while (total < count) {
        // Read takes a 32-bit count, so 2.5 GiB needs at least three chunks.
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count - total, 1u << 30));
        uint32_t got = 0;
        if (FAILED(m_stream.Read(out + total, chunk, &got)) || got == 0) break;
        total += got;
    }
    return total;
}

} // namespace hvn::sys::mf
