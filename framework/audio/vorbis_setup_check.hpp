#pragma once
// A check of an Ogg Vorbis file before libvorbisfile opens it. Opening a seekable file, libvorbisfile
// unpacks the headers of every link it finds, and at the first read sets up decoding with the
// first link's codebooks: a setup header of a few bytes can make either take gigabytes, or more
// stack than a thread has (vorbis_setup_cost.hpp); libvorbis divides by zero or loops for ever
// with a codebook of no dimensions or one whose lengths form no code; and an open that libvorbisfile
// refuses after it has unpacked a later link's headers loses them (libvorbisfile 1.3.7 does not
// free them). Any thread; reads through the caller's source.
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <string>

namespace hvn {

// What the check learnt of a file it passed.
struct VorbisFileShape {
    int links = 0;
    // Audio packets of the Vorbis stream of every link, the ones libvorbisfile decodes.
    std::uint64_t audioPackets = 0;
    // The most frames those packets decode: a packet adds a quarter of its block (its mode's, short
    // or long) and of the one before it.
    std::uint64_t decodableFrames = 0;
    // What the headers of all links cost libvorbis together (VorbisHeaderCost), at most
    // kMaxVorbisSetupBytes.
    std::uint64_t setupBytes = 0;
    // Every link has the first link's rate and channels (a stream played as it decodes, with no
    // resampling, needs them alike).
    bool linksAlike = true;
};

class MemoryLedger;

// What the check may let libvorbis unpack, and where that is charged before it is unpacked.
struct VorbisSetupBound {
    // The headers of all links together, at most kMaxVorbisSetupBytes: a file past it is refused
    // before libvorbis unpacks the header that would pass it.
    std::uint64_t maxBytes = 0;
    // When set, each link's headers are charged here before libvorbis unpacks them, past what the
    // caller already charged for them (`charged`), and given back as the link's are freed; a charge
    // refused throws std::bad_alloc, as an allocation that fails.
    MemoryLedger* ledger = nullptr;
    std::uint64_t charged = 0;
    // Charged whatever the limit (the music's, whose opening depends on its file alone).
    bool forced = false;
};

// Reads the whole file once, from the source's position, with libvorbisfile's callbacks (seek and
// tell included), and leaves the source where it was. Empty when libvorbisfile can open the file
// and set up each link within the bounds of vorbis_setup_cost.hpp, and its open cannot fail after
// the first link: every page belongs to a link that begins with its first pages; each link has a
// Vorbis stream whose headers libvorbis takes and, but the last, a page of audio after them that
// states a position (libvorbisfile reads on to one); no two streams share a serial number; no page
// hides inside another, where libvorbisfile's search from the middle of the file would find it;
// and no 32 KB in a row begin no page (libvorbisfile looks 64 KB for a header page). Otherwise
// what is wrong, for the caller's error line, and nothing is left allocated. A buffer libogg cannot
// have throws std::bad_alloc, as an allocation that fails: it is no end of the file.
std::string VorbisFileFault(void* source, const ov_callbacks& io, VorbisFileShape& shape);
std::string VorbisFileFault(void* source, const ov_callbacks& io, VorbisFileShape& shape, const VorbisSetupBound& bound);

// Whether the file's audio packets fit the length libvorbisfile states for all its links
// (ov_pcm_total(file, -1)): every packet but a link's first decodes at least 32 frames, so a file
// of more packets is mostly packets that decode nothing, which the decoder would read to the end.
bool VorbisPacketsFit(const VorbisFileShape& shape, std::int64_t statedFrames);

// Whether the file's audio packets can decode the length it states, within the second of silence a
// stream that ends early may be padded with (a second of `rate`, at most of Wave::MaxSamplingRate):
// a longer statement is a stream that ends early, known before anything is decoded or charged.
bool VorbisPacketsHoldLength(const VorbisFileShape& shape, std::int64_t statedFrames, std::uint32_t rate);

} // namespace hvn
