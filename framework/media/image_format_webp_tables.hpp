#pragma once
// The Huffman tables that libwebp builds for a WebP file's lossless stream (a lossless picture's,
// or a lossy picture's alpha plane) before it decodes a pixel. The stream names its number of
// Huffman groups in an entropy-coded image of its own, and libwebp allocates every group's
// tables at once, about 12 KB a group: 65,536 groups took 737 MB from a 426 KB file. This reads
// the stream, as the published lossless format lays it out, as far as that count (its transforms'
// images and the group image are decoded), so that the cost is known before libwebp spends it.
#include <span>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn::detail {

struct WebPLosslessTables {
    // False when the data breaks the format or ends before the count: libwebp fails there too.
    bool readable = false;
    String reason;      // why not, when not readable
    uint32 groups = 0;      // of the lossless stream (0: none)
    uint64 tableBytes = 0;  // libwebp's lookup tables for them, one allocation
    uint64 bytes = 0;       // those and its record of each group
    // Whether the stream after the group count holds every group's codes and the fewest bits its
    // pixels take under them (a literal's four codes, a cache symbol, a copy's share): a stream
    // that cannot is damaged, whatever its size states. Not read for groups past 64 MiB of
    // tables, which are refused for them. A flat picture may take no bits.
    bool holdsPixels = true;
    String pixelReason; // why not, when not
};

// Walks the file's chunks as libwebp does and reads the lossless stream it would decode; a lossy
// picture's alpha stream has no size of its own and takes the picture's `width` x `height`.
WebPLosslessTables ReadWebPLosslessTables(std::span<const uint8> file, uint32 width, uint32 height);

} // namespace hvn::detail
