/*
 * Serialises a ShaderBlob to tagged chunks and parses it back. Writer appends little-endian values
 * and patches each chunk's size once its payload is done. Reader walks the bytes with a sticky
 * failure flag, so parsing code can read several fields and check once. ReadShaderBlob gives each
 * known chunk its own Reader limited to that payload, and returns nothing unless all the bytes are
 * accounted for.
 */
#include "sys/d3d11/shader_blob.hpp"

#include <cstring>

namespace hvn::sys::d3d11 {

namespace {

// Packs the first letter lowest, so writing the value little endian puts the letters in reading
// order: 'GLSL' is 0x4C534C47 and is stored as 47 4C 53 4C. The uint8_t casts keep a negative char
// from sign-extending over the other bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kChunkGlsl = FourCC('G', 'L', 'S', 'L');
constexpr uint32_t kChunkConstantBuffers = FourCC('C', 'B', 'U', 'F');
constexpr uint32_t kChunkTextures = FourCC('T', 'E', 'X', 'S');
constexpr uint32_t kChunkInputs = FourCC('I', 'N', 'P', 'T');

class Writer {
public:
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    void str(const std::string& s) {
        u32(uint32_t(s.size()));
        bytes(s.data(), s.size());
    }
    // Starts a chunk; returns where its size goes.
    size_t begin(uint32_t fourcc) {
        u32(fourcc);
        // Placeholder for the size, which end fills in.
        u32(0);
        return m_bytes.size();
    }
    // Takes the value begin returned, the index of the first payload byte; the size field is the
    // four bytes before it. With start 24 and 40 bytes now written, 16 goes into bytes 20 to 23.
    void end(size_t start) {
        const uint32_t size = uint32_t(m_bytes.size() - start);
        for (int i = 0; i < 4; ++i) m_bytes[start - 4 + i] = uint8_t(size >> (8 * i));
    }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// Bounds-checked reader; any overrun sets the failure flag and yields zeros.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(m_p[m_pos + i]) << (8 * i);
        m_pos += 4;
        return v;
    }
    std::string str() {
        const uint32_t n = u32();
        if (!need(n)) return {};
        std::string s(reinterpret_cast<const char*>(m_p + m_pos), n);
        m_pos += n;
        return s;
    }
    bool need(size_t n) {
        // m_pos never passes m_n, so the subtraction cannot wrap, whereas m_pos + n could for a
        // huge n.
        if (m_failed || m_n - m_pos < n) {
            m_failed = true;
            return false;
        }
        return true;
    }
    bool atEnd() const { return m_pos == m_n; }
    bool failed() const { return m_failed; }
    const uint8_t* here() const { return m_p + m_pos; }
    void skip(size_t n) {
        if (need(n)) m_pos += n;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_pos = 0;
    bool m_failed = false;
};

bool ReadChunk(uint32_t fourcc, Reader& r, ShaderBlob& blob) {
    switch (fourcc) {
    case kChunkGlsl:
        blob.glsl = r.str();
        break;
    case kChunkConstantBuffers:
        // The count comes from the data and is not used to reserve memory. An overlarge count
        // stops at the first read past the end, because the failure flag ends the loop.
        for (uint32_t i = 0, n = r.u32(); i < n && !r.failed(); ++i) {
            ShaderBlob::ConstantBuffer cb;
            cb.uniform = r.str();
            cb.slot = r.u32();
            cb.vec4Count = r.u32();
            blob.constantBuffers.push_back(std::move(cb));
        }
        break;
    case kChunkTextures:
        for (uint32_t i = 0, n = r.u32(); i < n && !r.failed(); ++i) {
            ShaderBlob::Texture t;
            t.uniform = r.str();
            t.textureSlot = r.u32();
            t.samplerSlot = r.u32();
            blob.textures.push_back(std::move(t));
        }
        break;
    case kChunkInputs:
        for (uint32_t i = 0, n = r.u32(); i < n && !r.failed(); ++i) {
            ShaderBlob::Input in;
            in.semanticName = r.str();
            in.semanticIndex = r.u32();
            in.location = r.u32();
            blob.inputs.push_back(std::move(in));
        }
        break;
    default:
        return false;
    }
    // A payload must be consumed exactly; leftover bytes reject it just as an overrun does.
    return !r.failed() && r.atEnd();
}

} // namespace

std::vector<uint8_t> WriteShaderBlob(const ShaderBlob& blob) {
    Writer w;
    w.bytes(kShaderBlobMagic, 4);
    w.u32(kShaderBlobVersion);
    w.u32(uint32_t(blob.stage));
    // The chunk count, which must match the begin/end pairs below. Empty lists still write their
    // chunk, with a count of 0.
    w.u32(4);
    size_t c = w.begin(kChunkGlsl);
    w.str(blob.glsl);
    w.end(c);
    c = w.begin(kChunkConstantBuffers);
    w.u32(uint32_t(blob.constantBuffers.size()));
    for (const auto& cb : blob.constantBuffers) {
        w.str(cb.uniform);
        w.u32(cb.slot);
        w.u32(cb.vec4Count);
    }
    w.end(c);
    c = w.begin(kChunkTextures);
    w.u32(uint32_t(blob.textures.size()));
    for (const auto& t : blob.textures) {
        w.str(t.uniform);
        w.u32(t.textureSlot);
        w.u32(t.samplerSlot);
    }
    w.end(c);
    c = w.begin(kChunkInputs);
    w.u32(uint32_t(blob.inputs.size()));
    for (const auto& in : blob.inputs) {
        w.str(in.semanticName);
        w.u32(in.semanticIndex);
        w.u32(in.location);
    }
    w.end(c);
    return w.take();
}

std::optional<ShaderBlob> ReadShaderBlob(const void* data, size_t size) {
    // 16 bytes is the fixed header: magic, version, stage and chunk count.
    if (!data || size < 16 || std::memcmp(data, kShaderBlobMagic, 4) != 0) return std::nullopt;
    Reader r(static_cast<const uint8_t*>(data) + 4, size - 4);
    if (r.u32() != kShaderBlobVersion) return std::nullopt;
    ShaderBlob blob;
    const uint32_t stage = r.u32();
    if (stage > uint32_t(ShaderStage::Pixel)) return std::nullopt;
    blob.stage = ShaderStage(stage);
    bool haveGlsl = false;
    for (uint32_t i = 0, n = r.u32(); i < n; ++i) {
        const uint32_t fourcc = r.u32();
        const uint32_t chunkSize = r.u32();
        // This also ends the loop on truncated data: a failed u32 returns 0, but need(0) still
        // reports the earlier failure.
        if (!r.need(chunkSize)) return std::nullopt;
        Reader chunk(r.here(), chunkSize);
        const bool known = fourcc == kChunkGlsl || fourcc == kChunkConstantBuffers || fourcc == kChunkTextures || fourcc == kChunkInputs;
        // A repeated GLSL chunk replaces the source, while repeated list chunks append.
        if (known && !ReadChunk(fourcc, chunk, blob)) return std::nullopt;
        haveGlsl |= fourcc == kChunkGlsl;
        r.skip(chunkSize);
    }
    // Trailing bytes after the last chunk are refused, and so is a blob without a GLSL chunk. The
    // other chunks may be absent, leaving their lists empty.
    if (r.failed() || !r.atEnd() || !haveGlsl) return std::nullopt;
    return blob;
}

} // namespace hvn::sys::d3d11
