#include "framework/audio/vorbis_setup_check.hpp"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/audio/vorbis_setup_cost.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/base/memory_ledger.hpp"

namespace hvn {

namespace {

constexpr long kReadChunk = 64 * 1024;
// libvorbisfile gives up looking for a header page after 64 KB of bytes that begin no page; a
// real file has none.
constexpr std::int64_t kMaxGap = 32 * 1024;
// "OggS" inside a page's bytes, each read again to see whether a page begins there: a real file
// of random-looking audio has one in about 4 GB.
constexpr std::size_t kMaxInnerMarks = 16;
constexpr std::size_t kPageHeader = 27;
// Audio packets a link may have past its length's 32 frames a packet: its first (no frames), and
// ones a short first or last page cut from the length.
constexpr std::uint64_t kPacketsALink = 16;

struct Sync {
    ogg_sync_state state{};
    Sync() { ogg_sync_init(&state); }
    ~Sync() { ogg_sync_clear(&state); }
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;
};

struct Stream {
    ogg_stream_state state{};
    Stream() { ogg_stream_init(&state, 0); }
    ~Stream() { ogg_stream_clear(&state); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

// One link's headers as libvorbis unpacks them; freed as soon as the link's three are taken.
struct Headers {
    vorbis_info info{};
    vorbis_comment comment{};
    Headers() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Headers() {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Headers(const Headers&) = delete;
    Headers& operator=(const Headers&) = delete;
};

// The pages of a file in the order libvorbisfile reads them from its start, taken into links as
// libvorbisfile's open takes them.
class Scan {
public:
    Scan(VorbisFileShape& shape, const VorbisSetupBound& bound)
        : m_shape(shape), m_bound(bound), m_charge(bound.ledger != nullptr ? *bound.ledger : MemoryLedger::Process()) {}

    // A page that began at `offset` in the file.
    const char* page(ogg_page& page, std::int64_t offset) {
        if (const char* fault = findInnerMarks(page, offset)) return fault;
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) return firstPage(page, serial);
        m_inFirstPages = false;
        if (m_linkSerials.empty()) return "the file does not begin with a stream's first page";
        if (!m_linkSerials.contains(serial)) return "a page belongs to no stream of its link";
        // libvorbisfile reads a link's headers up to the first page after its first pages or the
        // page that completes them, whichever is later; then on to the first page of its audio that
        // states a position (stepping over the next link's first page if that comes sooner), and
        // searches for the next link from there.
        const bool headersRead = m_headersRead;
        const char* fault = nullptr;
        if (serial == m_vorbis) {
            pageIn(page);
            fault = takePackets();
            if (headersRead && ogg_page_granulepos(&page) != -1) m_positioned = true;
        }
        m_headersRead = m_headers == 3;
        return fault;
    }

    // After the last page.
    const char* end() {
        if (m_linkSerials.empty()) return "no Ogg stream";
        if (m_inFirstPages) return "the file ends in a stream's first pages";
        return endLink();
    }

    const std::vector<std::int64_t>& innerMarks() const { return m_innerMarks; }

private:
    const char* firstPage(ogg_page& page, int serial) {
        if (!m_inFirstPages) {
            if (!m_linkSerials.empty()) {
                if (const char* fault = endLink()) return fault;
                if (!m_positioned) return "a link ends before a page of its audio";
            }
            m_linkSerials.clear();
            m_vorbis.reset();
            m_headers = 0;
            m_headersRead = false;
            m_positioned = false;
            m_cost = {};
            m_inFirstPages = true;
        }
        if (!m_serials.insert(serial).second) return "two streams of the file share a serial number";
        m_linkSerials.insert(serial);
        if (m_vorbis) return nullptr;
        // The link's Vorbis stream is the first whose first page holds a whole identification header.
        ogg_stream_reset_serialno(&m_stream.state, serial);
        pageIn(page);
        ogg_packet packet;
        if (ogg_stream_packetout(&m_stream.state, &packet) <= 0 || !vorbis_synthesis_idheader(&packet)) return nullptr;
        m_vorbis = serial;
        m_unpacked.emplace();
        if (const char* fault = takeHeader(packet)) return fault;
        return takePackets();
    }

    const char* endLink() {
        if (!m_vorbis) return "a link has no Vorbis stream";
        if (m_headers < 3) return "a link ends before its headers";
        ++m_shape.links;
        return nullptr;
    }

    const char* takePackets() {
        ogg_packet packet;
        for (int got; (got = ogg_stream_packetout(&m_stream.state, &packet)) != 0;) {
            if (m_headers < 3) {
                if (got < 0) return "a header packet is missing";
                if (const char* fault = takeHeader(packet)) return fault;
            } else if (got > 0) {
                ++m_shape.audioPackets;
                m_shape.decodableFrames += decodedFrames(packet);
            }
        }
        return nullptr;
    }

    // The most frames an audio packet decodes, from its mode's block and the block before it, as
    // libvorbis pairs them: a quarter of each (the part of the two windows between their middles).
    // A packet libvorbis refuses (not audio, or of no mode) decodes nothing and leaves the last
    // block as it was; the link's first block pairs with itself, one block more than libvorbis.
    std::uint64_t decodedFrames(ogg_packet& packet) {
        const std::vector<bool>& modes = m_cost.longModes;
        oggpack_buffer bits;
        oggpack_readinit(&bits, packet.packet, packet.bytes);
        if (modes.empty() || oggpack_read(&bits, 1) != 0) return 0;
        const long mode = oggpack_read(&bits, static_cast<int>(std::bit_width(modes.size() - 1)));
        if (mode < 0 || static_cast<std::size_t>(mode) >= modes.size()) return 0;
        const std::uint64_t block = m_blocks[modes[static_cast<std::size_t>(mode)] ? 1 : 0];
        const std::uint64_t before = m_lastBlock.value_or(block);
        m_lastBlock = block;
        return before / 4 + block / 4;
    }

    // Costs each header before libvorbis unpacks it, as libvorbisfile will.
    const char* takeHeader(ogg_packet& packet) {
        Headers& unpacked = *m_unpacked;
        const int header = m_headers++;
        if (header == 0) {
            if (vorbis_synthesis_headerin(&unpacked.info, &unpacked.comment, &packet) != 0) {
                return "the identification header is damaged";
            }
            const int longBlock = vorbis_info_blocksize(&unpacked.info, 1);
            m_blocks[0] = static_cast<std::uint64_t>(std::max(vorbis_info_blocksize(&unpacked.info, 0), 0));
            m_blocks[1] = static_cast<std::uint64_t>(std::max(longBlock, 0));
            m_lastBlock.reset();
            const std::pair format{unpacked.info.rate, unpacked.info.channels};
            if (m_shape.links == 0) m_firstFormat = format;
            else if (format != m_firstFormat) m_shape.linksAlike = false;
            AddIdentificationCost(unpacked.info.channels, longBlock, m_cost);
            return withinBound();
        }
        if (header == 1) {
            AddCommentCost(packet, m_cost);
        } else if (const char* fault = AddSetupCost(packet, m_cost)) {
            return fault;
        }
        if (const char* fault = withinBound()) return fault;
        chargeUnpacked();
        if (vorbis_synthesis_headerin(&unpacked.info, &unpacked.comment, &packet) != 0) {
            return header == 1 ? "the comment header is damaged" : "the setup header is damaged";
        }
        if (header == 2) {
            m_shape.setupBytes += m_cost.bytes;
            m_unpacked.reset();
            m_charge.reset();
        }
        return nullptr;
    }

    const char* withinBound() const {
        if (m_shape.setupBytes + m_cost.bytes <= m_bound.maxBytes) return nullptr;
        return m_bound.maxBytes < kMaxVorbisSetupBytes ? "its headers would take libvorbis more than it may read ahead"
                                                       : "its headers would take libvorbis more than 64 MB";
    }

    // The link's headers as libvorbis will hold them once this one is unpacked, before it is: the
    // checks of several files run side by side, before any of them is charged for its samples.
    void chargeUnpacked() {
        if (m_bound.ledger == nullptr) return;
        const std::uint64_t past = m_cost.bytes > m_bound.charged ? m_cost.bytes - m_bound.charged : 0;
        const auto bytes = static_cast<int64>(std::min<std::uint64_t>(past, kMaxVorbisSetupBytes));
        if (m_bound.forced) m_charge.force(bytes);
        else if (!m_charge.resize(bytes)) throw std::bad_alloc();
    }

    // libogg refuses a page of another version (libvorbisfile skips it too); otherwise a refusal is
    // a buffer it could not grow, and the packets missing would read as damage.
    void pageIn(ogg_page& page) {
        if (ogg_stream_pagein(&m_stream.state, &page) != 0 && ogg_page_version(&page) == 0) throw std::bad_alloc();
    }

    // libvorbisfile also looks for pages from the middle of the file, where "OggS" inside a page
    // may begin one of its own: each is read again once the whole file has been.
    const char* findInnerMarks(const ogg_page& page, std::int64_t offset) {
        const std::string_view bytes(reinterpret_cast<const char*>(page.header),
                                     static_cast<std::size_t>(page.header_len + page.body_len));
        for (std::size_t at = bytes.find("OggS", 1); at != std::string_view::npos; at = bytes.find("OggS", at + 1)) {
            if (m_innerMarks.size() == kMaxInnerMarks) return "too many page marks inside pages";
            m_innerMarks.push_back(offset + static_cast<std::int64_t>(at));
        }
        return nullptr;
    }

    VorbisFileShape& m_shape;
    const VorbisSetupBound m_bound;
    LedgerCharge m_charge; // what one link's headers hold while they are unpacked
    std::unordered_set<int> m_serials;     // of every stream of the file
    std::unordered_set<int> m_linkSerials; // of the current link
    bool m_inFirstPages = false;
    std::optional<int> m_vorbis; // the serial of the current link's Vorbis stream
    int m_headers = 0; // of it, taken
    std::uint64_t m_blocks[2] = {}; // its short and long blocks, in samples
    std::optional<std::uint64_t> m_lastBlock; // of the last audio packet libvorbis takes
    std::pair<long, int> m_firstFormat{};     // the first link's rate and channels
    bool m_headersRead = false; // as libvorbisfile reads them, up to the page before this one
    bool m_positioned = false;  // a page of its audio after them states a position
    VorbisHeaderCost m_cost;
    Stream m_stream;
    std::optional<Headers> m_unpacked;
    std::vector<std::int64_t> m_innerMarks;
};

// A page mark inside a page: one whose page libogg would wait for past the end of the file, or
// one that is a whole page, is found by a search from the middle of the file and not by reading
// from the start, and would give libvorbisfile another file than the one checked.
const char* InnerPageFault(void* source, const ov_callbacks& io, std::int64_t offset) {
    if (io.seek_func(source, offset, SEEK_SET) != 0) return "the stream cannot be read twice";
    std::vector<unsigned char> bytes(kPageHeader + 255 + 255 * 255);
    const auto fill = [&](std::size_t from, std::size_t to) {
        while (from < to) {
            const std::size_t got = io.read_func(bytes.data() + from, 1, to - from, source);
            if (got == 0) return false;
            from += got;
        }
        return true;
    };
    constexpr const char* kPastTheEnd = "a page mark inside a page runs past the end of the file";
    if (!fill(0, kPageHeader)) return kPastTheEnd;
    const std::size_t headerLength = kPageHeader + bytes[26];
    if (!fill(kPageHeader, headerLength)) return kPastTheEnd;
    std::size_t bodyLength = 0;
    for (std::size_t i = kPageHeader; i < headerLength; ++i) bodyLength += bytes[i];
    if (!fill(headerLength, headerLength + bodyLength)) return kPastTheEnd;
    unsigned char stated[4];
    std::memcpy(stated, &bytes[22], 4);
    std::memset(&bytes[22], 0, 4);
    ogg_page page{bytes.data(), static_cast<long>(headerLength), bytes.data() + headerLength, static_cast<long>(bodyLength)};
    ogg_page_checksum_set(&page);
    return std::memcmp(stated, &bytes[22], 4) == 0 ? "a page hides inside another page" : nullptr;
}

const char* FileFault(void* source, const ov_callbacks& io, VorbisFileShape& shape, const VorbisSetupBound& bound) {
    Scan scan(shape, bound);
    Sync sync;
    std::int64_t offset = io.tell_func(source), gap = 0;
    ogg_page page;
    for (;;) {
        const long seen = ogg_sync_pageseek(&sync.state, &page);
        if (seen < 0) {
            offset -= seen;
            gap -= seen;
            if (gap >= kMaxGap) return "32 KB of bytes that begin no page";
        } else if (seen > 0) {
            if (const char* fault = scan.page(page, offset)) return fault;
            offset += seen;
            gap = 0;
        } else {
            char* buffer = ogg_sync_buffer(&sync.state, kReadChunk);
            if (buffer == nullptr) throw std::bad_alloc(); // not the end of the file
            const std::size_t got = io.read_func(buffer, 1, kReadChunk, source);
            if (got == 0) break;
            ogg_sync_wrote(&sync.state, static_cast<long>(got));
        }
    }
    if (const char* fault = scan.end()) return fault;
    for (const std::int64_t mark : scan.innerMarks()) {
        if (const char* fault = InnerPageFault(source, io, mark)) return fault;
    }
    return nullptr;
}

} // namespace

std::string VorbisFileFault(void* source, const ov_callbacks& io, VorbisFileShape& shape) {
    return VorbisFileFault(source, io, shape, VorbisSetupBound{kMaxVorbisSetupBytes});
}

std::string VorbisFileFault(void* source, const ov_callbacks& io, VorbisFileShape& shape, const VorbisSetupBound& given) {
    shape = {};
    VorbisSetupBound bound = given;
    bound.maxBytes = std::min(bound.maxBytes, kMaxVorbisSetupBytes);
    if (!io.read_func || !io.seek_func || !io.tell_func) return "the stream cannot be read twice";
    const long position = io.tell_func(source);
    const char* fault = nullptr;
    try {
        fault = position < 0 ? "the stream cannot be read twice" : FileFault(source, io, shape, bound);
    } catch (...) {
        io.seek_func(source, position, SEEK_SET); // left where it was, as on any other answer
        throw;
    }
    if (position >= 0 && io.seek_func(source, position, SEEK_SET) != 0 && !fault) fault = "the stream cannot be read twice";
    return fault ? fault : "";
}

bool VorbisPacketsFit(const VorbisFileShape& shape, std::int64_t statedFrames) {
    const std::uint64_t frames = statedFrames > 0 ? static_cast<std::uint64_t>(statedFrames) : 0;
    return shape.audioPackets <= frames / 32 + kPacketsALink * static_cast<std::uint64_t>(shape.links);
}

bool VorbisPacketsHoldLength(const VorbisFileShape& shape, std::int64_t statedFrames, std::uint32_t rate) {
    const std::uint64_t frames = statedFrames > 0 ? static_cast<std::uint64_t>(statedFrames) : 0;
    const std::uint64_t padded = std::min<std::uint64_t>(rate, Wave::MaxSamplingRate);
    return frames < shape.decodableFrames + padded;
}

} // namespace hvn
