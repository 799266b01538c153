#include "sys/mf/mp4_demuxer.hpp"

#include <cstring>
#include <span>

namespace hvn::sys::mf {

namespace {

constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// Object types of the decoder descriptor that carry AAC: MPEG-4 audio, MPEG-2 AAC profiles.
bool IsAacObjectType(uint8_t type) { return type == 0x40 || (type >= 0x66 && type <= 0x68); }

// A bounded cursor over bytes held in memory. A read past the end sets `bad` and gives 0.
struct Cursor {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
    bool bad = false;

    size_t left() const { return bytes.size() - pos; }
    bool need(size_t n) {
        if (bad || n > left()) bad = true;
        return !bad;
    }
    uint64_t be(size_t n) {
        if (!need(n)) return 0;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = v << 8 | bytes[pos + i];
        pos += n;
        return v;
    }
    uint8_t u8() { return static_cast<uint8_t>(be(1)); }
    uint16_t u16() { return static_cast<uint16_t>(be(2)); }
    uint32_t u32() { return static_cast<uint32_t>(be(4)); }
    uint64_t u64() { return be(8); }
    void skip(size_t n) {
        if (need(n)) pos += n;
    }
    std::span<const uint8_t> take(size_t n) {
        if (!need(n)) return {};
        auto s = bytes.subspan(pos, n);
        pos += n;
        return s;
    }
};

struct Box {
    uint32_t type = 0;
    std::span<const uint8_t> body;
};

// The next child box of the cursor, which must lie wholly inside it; none at the end or when
// the box does not fit (then the cursor is marked bad).
std::optional<Box> NextBox(Cursor& c) {
    if (c.bad || c.left() == 0) return std::nullopt;
    const size_t start = c.pos;
    uint64_t size = c.u32();
    const uint32_t type = c.u32();
    if (size == 1) size = c.u64();
    else if (size == 0) size = c.bytes.size() - start;
    const size_t header = c.pos - start;
    if (c.bad || size < header || size - header > c.left()) {
        c.bad = true;
        return std::nullopt;
    }
    return Box{type, c.take(static_cast<size_t>(size - header))};
}

std::optional<Box> FindChild(std::span<const uint8_t> parent, uint32_t type, bool* bad = nullptr) {
    Cursor c{parent};
    while (auto box = NextBox(c)) {
        if (box->type == type) return box;
    }
    if (bad && c.bad) *bad = true;
    return std::nullopt;
}

// An MPEG-4 descriptor length: up to four bytes of seven bits each.
uint32_t DescriptorLength(Cursor& c) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = c.u8();
        length = length << 7 | (b & 0x7F);
        if (!(b & 0x80)) break;
    }
    return length;
}

// The AudioSpecificConfig inside an 'esds' box, when its object type is AAC.
std::optional<std::vector<uint8_t>> ReadEsds(std::span<const uint8_t> body) {
    Cursor c{body};
    c.skip(4); // version, flags
    if (c.u8() != 0x03) return std::nullopt;
    Cursor es{c.take(std::min<size_t>(DescriptorLength(c), c.left()))};
    if (c.bad) return std::nullopt;
    es.skip(2); // ES id
    const uint8_t flags = es.u8();
    if (flags & 0x80) es.skip(2);
    if (flags & 0x40) es.skip(es.u8());
    if (flags & 0x20) es.skip(2);
    if (es.u8() != 0x04) return std::nullopt;
    Cursor config{es.take(std::min<size_t>(DescriptorLength(es), es.left()))};
    if (!IsAacObjectType(config.u8())) return std::nullopt;
    config.skip(12); // stream type, buffer size, bit rates
    if (config.u8() != 0x05) return std::nullopt;
    const auto info = config.take(DescriptorLength(config));
    if (config.bad || info.empty()) return std::nullopt;
    return std::vector<uint8_t>(info.begin(), info.end());
}

// The first 'mp4a' entry of an 'stsd' box with an AAC decoder descriptor.
bool ReadSampleDescription(std::span<const uint8_t> stsd, Mp4AudioTrack& track) {
    Cursor c{stsd};
    c.skip(4);
    const uint32_t entries = c.u32();
    for (uint32_t i = 0; i < entries && !c.bad; ++i) {
        const auto entry = NextBox(c);
        if (!entry) return false;
        if (entry->type != FourCC("mp4a")) continue;
        Cursor e{entry->body};
        e.skip(6 + 2); // reserved, data reference index
        const uint16_t version = e.u16();
        e.skip(6);
        const uint16_t channels = e.u16();
        e.skip(6);
        const uint32_t rate = e.u32() >> 16;
        // QuickTime sound descriptions of version 1 and 2 carry more fields before the boxes.
        if (version == 1) e.skip(16);
        else if (version == 2) e.skip(36);
        if (e.bad) return false;
        std::span<const uint8_t> children = entry->body.subspan(e.pos);
        // QuickTime files wrap the descriptor in a 'wave' box.
        if (auto wave = FindChild(children, FourCC("wave"))) children = wave->body;
        const auto esds = FindChild(children, FourCC("esds"));
        if (!esds) continue;
        auto config = ReadEsds(esds->body);
        if (!config) continue;
        track.decoderConfig = std::move(*config);
        track.channels = channels;
        track.samplingRate = rate;
        return true;
    }
    return false;
}

// Builds the sample list from the sizes (stsz), the chunk runs (stsc) and the chunk offsets
// (stco or co64). Each table's count is bounded by its box, so the loops below are too.
bool ReadSampleTable(std::span<const uint8_t> stbl, uint64_t fileSize, uint64_t maxSamples, bool& tooMany,
                     Mp4AudioTrack& track) {
    const auto stsz = FindChild(stbl, FourCC("stsz"));
    const auto stsc = FindChild(stbl, FourCC("stsc"));
    auto stco = FindChild(stbl, FourCC("stco"));
    const bool wideOffsets = !stco;
    if (wideOffsets) stco = FindChild(stbl, FourCC("co64"));
    if (!stsz || !stsc || !stco) return false;

    Cursor sizes{stsz->body};
    sizes.skip(4);
    const uint32_t fixedSize = sizes.u32();
    const uint32_t sampleCount = sizes.u32();
    // A sample takes at least one byte of the file; a table takes four bytes a sample.
    if (sizes.bad || (fixedSize == 0 && sampleCount > sizes.left() / 4) ||
        (fixedSize != 0 && sampleCount > fileSize / fixedSize)) {
        return false;
    }
    if (sampleCount > maxSamples) {
        tooMany = true;
        return false;
    }

    Cursor runs{stsc->body};
    runs.skip(4);
    const uint32_t runCount = runs.u32();
    if (runs.bad || runCount == 0 || runCount > runs.left() / 12) return false;

    Cursor offsets{stco->body};
    offsets.skip(4);
    const uint32_t chunkCount = offsets.u32();
    if (offsets.bad || chunkCount > offsets.left() / (wideOffsets ? 8 : 4)) return false;

    track.samples.reserve(sampleCount);
    uint32_t firstChunk = runs.u32();
    uint32_t perChunk = runs.u32();
    runs.skip(4);
    if (firstChunk != 1) return false;
    uint32_t nextFirst = runCount > 1 ? runs.u32() : UINT32_MAX;
    uint32_t run = 1;
    for (uint32_t chunk = 1; chunk <= chunkCount && track.samples.size() < sampleCount; ++chunk) {
        if (chunk == nextFirst) {
            // The next run: its first chunk is the one just read.
            perChunk = runs.u32();
            runs.skip(4);
            ++run;
            if (run < runCount) {
                nextFirst = runs.u32();
                if (nextFirst <= chunk) return false;
            } else {
                nextFirst = UINT32_MAX;
            }
        }
        uint64_t offset = wideOffsets ? offsets.u64() : offsets.u32();
        for (uint32_t i = 0; i < perChunk && track.samples.size() < sampleCount; ++i) {
            const uint32_t size = fixedSize != 0 ? fixedSize : sizes.u32();
            if (offset > fileSize || size > fileSize - offset) return !track.samples.empty(); // cut
            track.samples.push_back({offset, size});
            offset += size;
        }
    }
    return !runs.bad && !track.samples.empty();
}

bool ReadTrack(std::span<const uint8_t> trak, uint64_t fileSize, uint64_t maxSamples, bool& tooMany,
               Mp4AudioTrack& track) {
    const auto mdia = FindChild(trak, FourCC("mdia"));
    if (!mdia) return false;
    const auto hdlr = FindChild(mdia->body, FourCC("hdlr"));
    if (!hdlr) return false;
    Cursor h{hdlr->body};
    h.skip(8);
    if (h.u32() != FourCC("soun") || h.bad) return false;
    const auto minf = FindChild(mdia->body, FourCC("minf"));
    const auto stbl = minf ? FindChild(minf->body, FourCC("stbl")) : std::nullopt;
    const auto stsd = stbl ? FindChild(stbl->body, FourCC("stsd")) : std::nullopt;
    if (!stsd || !ReadSampleDescription(stsd->body, track)) return false;
    return ReadSampleTable(stbl->body, fileSize, maxSamples, tooMany, track);
}

} // namespace

std::optional<Mp4AudioTrack> ReadMp4AudioTrack(ByteSource& source, uint64_t maxSamples, bool& tooMany) {
    tooMany = false;
    const uint64_t fileSize = source.size();
    // Top-level boxes are read by their headers only: 'mdat' can be most of the file. A box
    // that runs past the end is where a cut file stops.
    uint64_t pos = 0;
    bool typed = false;
    std::vector<uint8_t> moov;
    while (pos + 8 <= fileSize) {
        uint8_t header[16];
        if (source.readAt(pos, header, 8) != 8) break;
        uint64_t size = uint64_t(header[0]) << 24 | uint64_t(header[1]) << 16 | uint64_t(header[2]) << 8 | header[3];
        const uint32_t type = uint32_t(header[4]) << 24 | uint32_t(header[5]) << 16 | uint32_t(header[6]) << 8 | header[7];
        uint64_t headerSize = 8;
        if (size == 1) {
            if (source.readAt(pos + 8, header + 8, 8) != 8) break;
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | header[i];
            headerSize = 16;
        } else if (size == 0) {
            size = fileSize - pos;
        }
        if (size < headerSize) return std::nullopt;
        if (pos == 0 && type != FourCC("ftyp")) return std::nullopt;
        typed = true;
        if (type == FourCC("moov")) {
            if (size > fileSize - pos) return std::nullopt;
            moov.resize(static_cast<size_t>(size - headerSize));
            if (source.readAt(pos + headerSize, moov.data(), moov.size()) != moov.size()) return std::nullopt;
            break;
        }
        if (size > fileSize - pos) break;
        pos += size;
    }
    if (!typed || moov.empty()) return std::nullopt;

    Cursor c{moov};
    while (auto box = NextBox(c)) {
        if (box->type != FourCC("trak")) continue;
        Mp4AudioTrack track;
        if (ReadTrack(box->body, fileSize, maxSamples, tooMany, track)) return track;
        // The first AAC track is the sound: one too long is not passed over for a later one.
        if (tooMany) return std::nullopt;
    }
    return std::nullopt;
}

} // namespace hvn::sys::mf
