#pragma once
// A reader that notes the most heap the process holds at any of the decoder's reads, as the
// allocator counts it (the sanitizer's allocator under ASan or TSan, glibc's otherwise). A
// decoder that allocates for side data keeps it, or reads into it, while it goes on reading.
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "framework/core/io/byte_array.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator count (sanitizer/allocator_interface.h, which GCC does not ship).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace hvn::test {

inline std::uint64_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks in the arenas, and the mapped ones
#endif
}

class PeakHeapReader : public ReaderView {
public:
    PeakHeapReader(const void* data, std::size_t size) : ReaderView(data, size), m_start(HeapInUse()) {}

    using ReaderView::read;
    int64 read(void* dst, int64 size) override {
        m_peak = std::max(m_peak, HeapInUse());
        return ReaderView::read(dst, size);
    }

    // The most the heap grew past what it held when the reader was made.
    std::uint64_t PeakGrowth() const { return m_peak > m_start ? m_peak - m_start : 0; }

private:
    std::uint64_t m_start;
    std::uint64_t m_peak = 0;
};

} // namespace hvn::test
