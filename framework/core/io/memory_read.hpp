#pragma once
// Internal: the reading rules of readers over bytes in memory (ByteArray, ReaderView and
// BinaryReader on an embedded file), in one place.
#include <cstring>

#include "framework/core/base/types.hpp"

namespace hvn::detail {

struct MemoryReadState {
    const Byte* data = nullptr;
    int64 size = 0;
    int64 pos = 0;

    // Nothing is read for no bytes, no destination, a count <= 0 or a pos outside [0, size);
    // the count is cut at the end. Returns the bytes copied.
    int64 copy(void* dst, int64 at, int64 count) const noexcept {
        if (!data || !dst || count <= 0 || at < 0 || at >= size) return 0;
        if (count > size - at) count = size - at;
        std::memcpy(dst, data + at, static_cast<size_t>(count));
        return count;
    }

    // The position ends after the bytes read, or at `at` when none were.
    int64 read(void* dst, int64 at, int64 count) noexcept {
        const int64 copied = copy(dst, at, count);
        pos = at + copied;
        return copied;
    }

    bool setPos(int64 target) noexcept {
        if (target < 0 || target > size) return false;
        pos = target;
        return true;
    }

    int64 skip(int64 offset) noexcept {
        const int64 target = pos + offset;
        pos = target < 0 ? 0 : (target > size ? size : target);
        return pos;
    }
};

} // namespace hvn::detail
