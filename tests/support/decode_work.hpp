#pragma once
// What a picture's decode asks for beside its pixels (the codec's own buffers), as a caller that
// counts its memory is asked for it: the room a test must leave for it.
#include <cstdint>
#include <span>

#include "framework/core/io/byte_array.hpp"
#include "framework/media/image_format.hpp"
#include "framework/media/image_format_types.hpp"

namespace hvn::test {

inline std::int64_t DecodeWork(std::span<const std::uint8_t> file) {
    const IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
    if (registry == nullptr) return 0;
    ImageDecodeLimit limit;
    limit.reserve = [&](uint64 bytes, ImageDecodeLimit::Holding what) {
        if (what == ImageDecodeLimit::Holding::Work) limit.workBytes = bytes;
        return true;
    };
    ReaderView reader(file.data(), file.size());
    registry->decode(reader, ImageFormat::Unspecified, limit);
    return static_cast<std::int64_t>(limit.workBytes);
}

} // namespace hvn::test
