#pragma once
// Large sprite sheets as PNG files joined from bands: each band (full-width rows, each row filtered
// on its own with "Sub") is deflated once, ending on a full flush, so that a sheet is written by
// joining the deflated bands of its rows without compressing anything again. A few distinct bands
// thus make many different sheets quickly, each compressed as its bands are (3 to 4 times for the
// grain of DrawArtBand), and a decoder does the same work as for a sheet encoded whole.
#include <cstdint>
#include <vector>

#include "framework/media/image.hpp"
#include "tools/demogame/demo_canvas.hpp"

namespace demogame {

// One band of a sheet: its rows deflated on their own.
struct PngBand {
    std::int32_t width = 0;
    std::int32_t rows = 0;
    Bytes deflated;         // raw deflate data ending on a full flush: no block is final
    std::uint32_t adler = 1; // Adler-32 of the filtered rows, as zlib's trailer sums them
    std::uint64_t filteredBytes = 0;
};

// The band's rows filtered and deflated (the picture's alpha kept: RGBA, 8 bits a channel).
PngBand DeflateBand(const hvn::Image& rows);

// The PNG of the bands stacked top to bottom (all of one width). Throws hvn::Error when they are
// not.
Bytes JoinBands(const std::vector<const PngBand*>& bands);

// An opaque band of art-like texture: two octaves of smooth colour with a light grain, from the
// seed. Real pictures compress about as much.
hvn::Image DrawArtBand(std::int32_t width, std::int32_t rows, std::uint32_t seed);

} // namespace demogame
