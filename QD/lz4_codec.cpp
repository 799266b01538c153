#include "QD/lz4_codec.hpp"

#include <lz4frame.h>

#include <algorithm>
#include <memory>

#include "framework/core/api/logger.hpp"
#include "framework/core/text/unicode.hpp"

namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::size_t kSlack = 256;

LZ4F_preferences_t Preferences() {
    LZ4F_preferences_t prefs{};
    prefs.frameInfo.blockSizeID = LZ4F_max64KB;
    prefs.frameInfo.blockMode = LZ4F_blockIndependent;
    prefs.frameInfo.contentChecksumFlag = LZ4F_noContentChecksum;
    prefs.frameInfo.frameType = LZ4F_frame;
    prefs.frameInfo.contentSize = 0;
    prefs.frameInfo.dictID = 0;
    prefs.frameInfo.blockChecksumFlag = LZ4F_noBlockChecksum;
    prefs.compressionLevel = 9;
    prefs.autoFlush = 1;
    prefs.favorDecSpeed = 0;
    return prefs;
}

struct CompressionContextFree {
    void operator()(LZ4F_cctx* ctx) const noexcept { LZ4F_freeCompressionContext(ctx); }
};
struct DecompressionContextFree {
    void operator()(LZ4F_dctx* ctx) const noexcept { LZ4F_freeDecompressionContext(ctx); }
};

} // namespace

void LZ4::Encode(CODEC_BUFFER& input, CODEC_BUFFER& output) {
    input.position = 0;
    output.position = 0;
    const std::size_t length = input.Size();
    if (length >= kMaxLength) {
        throw ERR_ENCODE;
    }
    const LZ4F_preferences_t prefs = Preferences();
    output.bytes.clear();
    output.bytes.resize(8 + LZ4F_compressFrameBound(length, &prefs));
    output.WriteWord(0);
    output.WriteWord(static_cast<std::uint32_t>(length));

    LZ4F_cctx* raw = nullptr;
    m_result = LZ4F_createCompressionContext(&raw, LZ4F_VERSION);
    std::unique_ptr<LZ4F_cctx, CompressionContextFree> ctx(raw);
    if (LZ4F_isError(m_result)) {
        throw ERR_ENCODE;
    }
    // Each call gets the room that actually remains; the frame bound above normally covers all.
    auto step = [&](std::size_t room, auto&& call) {
        output.EnsureRoom(room);
        m_result = call(output.Here(), output.Remaining());
        if (LZ4F_isError(m_result)) {
            throw ERR_ENCODE;
        }
        output.position += m_result;
    };
    step(LZ4F_HEADER_SIZE_MAX, [&](void* dst, std::size_t room) {
        return LZ4F_compressBegin(ctx.get(), dst, room, &prefs);
    });
    for (std::size_t done = 0; done < length;) {
        const std::size_t chunk = std::min(kChunk, length - done);
        step(LZ4F_compressBound(chunk, &prefs), [&](void* dst, std::size_t room) {
            return LZ4F_compressUpdate(ctx.get(), dst, room, input.bytes.data() + done, chunk, nullptr);
        });
        done += chunk;
    }
    step(LZ4F_compressBound(0, &prefs), [&](void* dst, std::size_t room) {
        return LZ4F_compressEnd(ctx.get(), dst, room, nullptr);
    });
    output.bytes.resize(output.position);
    output.position = 0;
}

std::size_t LZ4::StoredBound(std::size_t content) noexcept {
    const LZ4F_preferences_t prefs = Preferences();
    return 8 + LZ4F_compressFrameBound(content, &prefs);
}

void LZ4::Decode(CODEC_BUFFER& input, CODEC_BUFFER& output) {
    input.position = 0;
    std::uint32_t zero = 0;
    std::uint32_t length = 0;
    if (!input.ReadWord(zero) || !input.ReadWord(length) || zero != 0 || length > m_maxContent ||
        length > ContentBound(input.Size())) {
        throw ERR_DECODE;
    }
    // The length word is bounded by the reader's limit, so the output is sized once, with the
    // 256 bytes of slack that catch a frame longer than its word; every byte up to the length
    // is written before it is used.
    const std::size_t limit = std::size_t{length} + kSlack;
    output.bytes.clear();
    output.bytes.resize(limit);
    output.position = 0;

    LZ4F_dctx* raw = nullptr;
    m_result = LZ4F_createDecompressionContext(&raw, LZ4F_VERSION);
    std::unique_ptr<LZ4F_dctx, DecompressionContextFree> ctx(raw);
    if (LZ4F_isError(m_result)) {
        throw ERR_DECODE;
    }
    bool complete = false;
    while (input.Remaining() > 0) {
        if (output.Remaining() == 0) {
            throw ERR_DECODE; // expands past the stored length
        }
        std::size_t produced = output.Remaining();
        std::size_t consumed = input.Remaining();
        m_result = LZ4F_decompress(ctx.get(), output.Here(), &produced, input.Here(), &consumed, nullptr);
        if (LZ4F_isError(m_result)) {
            // Logged, never printed: a line left in stdout's buffer is written at exit, which a
            // pipe nobody reads then holds for good.
            hvn::Logger.write(hvn::LogKind::Warning,
                              U"LZ4 frame not decoded: " + hvn::Unicode::Widen(LZ4F_getErrorName(m_result)));
            throw ERR_DECODE;
        }
        input.position += consumed;
        output.position += produced;
        if (m_result == 0) {
            complete = true;
            break;
        }
        if (consumed == 0 && produced == 0 && output.Remaining() > 0) {
            throw ERR_DECODE; // no progress: never spin on a stuck frame
        }
    }
    if (!complete || output.position != length) {
        throw ERR_DECODE; // a frame cut short, or content of another length than stored
    }
    output.bytes.resize(output.position);
    output.position = 0;
}
