#pragma once
// M4A files built box by box for the demuxer's and the codec's tests: one AAC LC track (44100 Hz,
// stereo) whose sample tables say what the parts say, and an 'mdat' holding each sample's bytes
// (each byte of a sample is its size's low byte, so an offset shows by what it points at).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace hvn::test {

using Mp4Bytes = std::vector<std::uint8_t>;

struct Mp4Parts {
    std::vector<std::uint32_t> sizes{5, 6, 7}; // the stsz table; with a fixed size, what 'mdat' holds
    std::uint32_t fixedSize = 0;
    std::uint32_t sampleCount = 3;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs{{1, 2}, {2, 1}}; // stsc: first chunk, samples a chunk
    std::uint32_t runCount = 2;
    std::uint32_t chunkCount = 2; // as stated; the offsets written are those the runs give the samples
    std::uint32_t hdlrSizeAdjust = 0;
    std::size_t cutMdat = 0; // bytes cut off the end of the file
};

// A track of count samples of one byte each, in one chunk.
inline Mp4Parts OneByteSamples(std::uint32_t count) {
    Mp4Parts p;
    p.sizes.assign(count, 1);
    p.fixedSize = 1;
    p.sampleCount = count;
    p.runs = {{1, count}};
    p.runCount = 1;
    p.chunkCount = 1;
    return p;
}

namespace mp4_craft {

inline void Put(Mp4Bytes& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
}

inline Mp4Bytes Box(const char* type, const Mp4Bytes& body, std::uint32_t sizeAdjust = 0) {
    Mp4Bytes out;
    Put(out, body.size() + 8 + sizeAdjust, 4);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Mp4Bytes Cat(std::initializer_list<Mp4Bytes> parts) {
    Mp4Bytes out;
    for (const Mp4Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A full box's version and flags, then 32-bit fields.
inline Mp4Bytes Full(std::initializer_list<std::uint32_t> fields) {
    Mp4Bytes out(4, 0);
    for (std::uint32_t f : fields) Put(out, f, 4);
    return out;
}

// The byte count of each chunk, as the runs lay the samples out (chunks before the first run's
// take its count).
inline std::vector<std::uint64_t> ChunkBytes(const Mp4Parts& p) {
    std::vector<std::uint64_t> chunks;
    std::size_t next = 0;
    for (std::uint32_t chunk = 1; next < p.sizes.size() && !p.runs.empty(); ++chunk) {
        std::uint32_t perChunk = p.runs.front().second;
        for (const auto& [first, count] : p.runs) {
            if (first <= chunk) perChunk = count;
        }
        if (perChunk == 0) break;
        std::uint64_t bytes = 0;
        for (std::uint32_t i = 0; i < perChunk && next < p.sizes.size(); ++i) bytes += p.sizes[next++];
        chunks.push_back(bytes);
    }
    return chunks;
}

} // namespace mp4_craft

inline Mp4Bytes AacAudioSpecificConfig() { return {0x12, 0x10}; } // AAC LC, 44100 Hz, stereo

inline Mp4Bytes MakeMp4(const Mp4Parts& p) {
    using namespace mp4_craft;
    Mp4Bytes esdsBody(4, 0);
    const Mp4Bytes asc = AacAudioSpecificConfig();
    Mp4Bytes decoderConfig{0x40, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    decoderConfig.push_back(0x05);
    decoderConfig.push_back(std::uint8_t(asc.size()));
    decoderConfig.insert(decoderConfig.end(), asc.begin(), asc.end());
    Mp4Bytes es{0, 1, 0, 0x04, std::uint8_t(decoderConfig.size())};
    es.insert(es.end(), decoderConfig.begin(), decoderConfig.end());
    esdsBody.push_back(0x03);
    esdsBody.push_back(std::uint8_t(es.size()));
    esdsBody.insert(esdsBody.end(), es.begin(), es.end());

    Mp4Bytes mp4a(6, 0);
    Put(mp4a, 1, 2);  // data reference
    Put(mp4a, 0, 8);  // version, revision, vendor
    Put(mp4a, 2, 2);  // channels
    Put(mp4a, 16, 2); // sample size
    Put(mp4a, 0, 4);
    Put(mp4a, std::uint64_t(44100) << 16, 4);
    mp4a = Cat({mp4a, Box("esds", esdsBody)});
    const Mp4Bytes stsd = Box("stsd", Cat({Full({1}), Box("mp4a", mp4a)}));

    Mp4Bytes stsz = Full({p.fixedSize, p.sampleCount});
    if (p.fixedSize == 0) {
        for (std::uint32_t s : p.sizes) Put(stsz, s, 4);
    }
    Mp4Bytes stsc = Full({p.runCount});
    for (auto [first, count] : p.runs) Put(stsc, first, 4), Put(stsc, count, 4), Put(stsc, 1, 4);

    const Mp4Bytes ftyp = Box("ftyp", {'M', '4', 'A', ' ', 0, 0, 0, 0});
    Mp4Bytes payload;
    for (std::uint32_t s : p.sizes) payload.insert(payload.end(), s, std::uint8_t(s));
    const std::vector<std::uint64_t> chunks = ChunkBytes(p);
    // The chunk offsets depend on the moov's size, which does not depend on their values.
    const auto build = [&](std::uint64_t head) {
        Mp4Bytes stco = Full({p.chunkCount});
        for (const std::uint64_t bytes : chunks) {
            Put(stco, head, 4);
            head += bytes;
        }
        const Mp4Bytes stbl = Box("stbl", Cat({stsd, Box("stsz", stsz), Box("stsc", stsc), Box("stco", stco)}));
        const Mp4Bytes hdlr = Box("hdlr", Cat({Full({0}), {'s', 'o', 'u', 'n'}, Mp4Bytes(12, 0)}), p.hdlrSizeAdjust);
        const Mp4Bytes mdia = Box("mdia", Cat({hdlr, Box("minf", stbl)}));
        return Cat({ftyp, Box("moov", Box("trak", mdia))});
    };
    Mp4Bytes file = build(build(0).size() + 8);
    file = Cat({file, Box("mdat", payload)});
    file.resize(file.size() - p.cutMdat);
    return file;
}

} // namespace hvn::test
