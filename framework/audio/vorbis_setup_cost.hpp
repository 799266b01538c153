#pragma once
// What libvorbis spends on one Vorbis stream's headers, read from the packets before libvorbis
// unpacks them. A setup header of a few bytes can state codebooks of millions of entries: libvorbis
// then allocates for every entry when it unpacks the header, and again, with 12 bytes an entry on
// the stack, when it sets up decoding. Any thread; no state.
#include <ogg/ogg.h>

#include <cstdint>
#include <vector>

namespace hvn {

// Entries a codebook may have. The largest book libvorbis's encoder writes has 6,561 (3^8); the
// decoder's set-up puts 12 bytes an entry on the stack, so this keeps a book under 800 KB of it.
inline constexpr std::int64_t kMaxVorbisBookEntries = 65536;

// Bytes the headers of all the links of one file may cost libvorbis together (see
// VorbisHeaderCost). A stream from libvorbis's encoder costs 0.2 to 0.5 MB at any rate, quality
// and length; this leaves room for over a hundred such links.
inline constexpr std::uint64_t kMaxVorbisSetupBytes = std::uint64_t{64} << 20;

// What libvorbis allocates, at most, for one stream's headers: once unpacked (kept while the file
// is open) and once more for decoding (the tables of the link being played), estimated from
// libvorbis 1.3's allocations and rounded up.
struct VorbisHeaderCost {
    // From the identification header, which libvorbis has already accepted.
    int channels = 0;
    std::int64_t longBlock = 0; // samples
    std::uint64_t bytes = 0;
    // From the setup header: whether each mode decodes the long block (its block flag), in the
    // order an audio packet numbers them.
    std::vector<bool> longModes;
};

// The identification header's share: the decoder's buffers for each channel and block size.
void AddIdentificationCost(int channels, std::int64_t longBlock, VorbisHeaderCost& cost);

// The comment header's share: libvorbis copies each comment, with a pointer and a length beside it.
void AddCommentCost(const ogg_packet& comments, VorbisHeaderCost& cost);

// Walks a setup header as libvorbis reads it and adds its share to `cost`. Null when it walks to
// its end; otherwise what is wrong: a codebook past kMaxVorbisBookEntries, one libvorbis cannot
// decode with (no dimensions, or code lengths that form no code; a book of no used entries is
// legal, as libvorbis decodes with it), or a header that breaks the format (which libvorbis would
// refuse too). Sets cost.longModes. The semantic checks libvorbis makes of the floors,
// residues, mappings and modes are left to it.
const char* AddSetupCost(const ogg_packet& setup, VorbisHeaderCost& cost);

} // namespace hvn
