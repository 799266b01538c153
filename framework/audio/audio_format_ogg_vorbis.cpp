#include "framework/audio/audio_format_ogg_vorbis.hpp"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "framework/audio/vorbis_setup_check.hpp"
#include "framework/audio/vorbis_setup_cost.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace {

constexpr float Int16Scale = 1.0f / 32768.0f;
// Frames reserved up front by an unbounded decode; the rest grows with what actually decodes, so
// a stream that states a huge length cannot make us allocate for it.
constexpr size_t InitialReserveFrames = size_t{1} << 20;
constexpr int EncodeChunkFrames = 512;
// What the headers may cost libvorbis for a length to be read ahead of the decode: reading it
// unpacks them, before any charge for them can be taken (streams from libvorbis's encoder cost
// 0.2 to 0.5 MB). A file whose headers cost more states no length: it is decoded to be known.
constexpr uint64 kStatedSetupBytes = uint64{4} << 20;

size_t ReadCallback(void* dst, size_t elementSize, size_t count, void* source) {
    auto& reader = *static_cast<IReader*>(source);
    const int64 left = reader.size() - reader.getPos();
    if (elementSize == 0 || left <= 0) return 0;
    const int64 wanted = static_cast<int64>(std::min<size_t>(elementSize * count, static_cast<size_t>(left)));
    // What the reader delivered: a short read must not pass unread buffer bytes on as data.
    const int64 got = reader.read(dst, wanted);
    return got > 0 ? static_cast<size_t>(got) : 0;
}

int SeekCallback(void* source, ogg_int64_t offset, int origin) {
    auto& reader = *static_cast<IReader*>(source);
    const int64 size = reader.size();
    int64 pos = 0;
    switch (origin) {
    case SEEK_SET: pos = offset; break;
    case SEEK_CUR: pos = reader.getPos() + offset; break;
    case SEEK_END: pos = size; break;
    default: return -1;
    }
    const int64 clamped = std::clamp<int64>(pos, 0, size);
    reader.setPos(clamped);
    return clamped == pos ? 0 : -1;
}

int CloseCallback(void*) { return 0; }

long TellCallback(void* source) { return static_cast<long>(static_cast<IReader*>(source)->getPos()); }

Wave DecodeFailed(const char32_t* why) {
    Logger.write(LogKind::Warning, String(U"Ogg Vorbis: ") + why);
    return {};
}

// Owns an opened vorbisfile decoder.
struct OpenedFile {
    OggVorbis_File file{};
    bool open = false;
    ~OpenedFile() {
        if (open) ov_clear(&file);
    }
};

// The libvorbis/libogg encoder state, cleared in reverse order of set-up.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    bool analysing = false;
    Encoder() { vorbis_info_init(&info); }
    ~Encoder() {
        if (analysing) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
            vorbis_comment_clear(&comment);
        }
        vorbis_info_clear(&info);
    }
};

// A link's frames at `from` Hz as frames of the first link's `to` Hz.
uint64 AtRate(uint64 frames, uint64 from, uint64 to) { return from == to ? frames : frames * to / from; }

// One link of a chain at the first link's rate: its frames as they decode, linearly interpolated
// when its rate differs, so that the chain plays for its true length. Rates of at most
// Wave::MaxSamplingRate: the products stay far within 64 bits.
class LinkResampler {
public:
    void start(uint64 from, uint64 to) {
        m_from = from;
        m_to = to;
        m_in = 0;
        m_out = 0;
    }
    // The link's next frame; `emit` takes each frame at the first link's rate.
    template <class Emit>
    void push(const WaveSample& frame, Emit&& emit) {
        if (m_from == m_to) {
            emit(frame);
            return;
        }
        // The frames whose time falls between the last frame and this one.
        while (m_in > 0 && m_out * m_from < m_in * m_to) {
            const float f = static_cast<float>(m_out * m_from - (m_in - 1) * m_to) / static_cast<float>(m_to);
            emit(WaveSample{m_last.left + (frame.left - m_last.left) * f, m_last.right + (frame.right - m_last.right) * f});
            ++m_out;
        }
        m_last = frame;
        ++m_in;
    }
    // At the link's end: its length at the first link's rate, from its last frame.
    template <class Emit>
    void finish(Emit&& emit) {
        if (m_from == m_to) return;
        for (const uint64 end = AtRate(m_in, m_from, m_to); m_out < end; ++m_out) emit(m_last);
    }

private:
    uint64 m_from = 1, m_to = 1, m_in = 0, m_out = 0;
    WaveSample m_last{};
};

bool WritePage(IWriter& writer, const ogg_page& page) {
    const bool header = writer.write(page.header, page.header_len) == page.header_len;
    return writer.write(page.body, page.body_len) == page.body_len && header;
}

} // namespace

const Array<String>& AudioFormat_OggVorbis::possibleExtensions() const {
    static const Array<String> extensions{U"ogg"};
    return extensions;
}

bool AudioFormat_OggVorbis::isHeader(const uint8 (&header)[16], const IReader& reader) const {
    if (std::memcmp(header, "Ogg", 3) != 0) return false;
    uint8 page[48];
    if (reader.lookahead(page, 48) != 48) return false;
    for (size_t i = 0; i + 4 <= 48; ++i) {
        if (std::memcmp(page + i, "Opus", 4) == 0) return false;
    }
    return true;
}

Wave AudioFormat_OggVorbis::decode(IReader& reader) const {
    bool tooLong = false;
    return decodeAtMost(reader, std::numeric_limits<size_t>::max(), tooLong);
}

namespace {

// An opened file that passed the checks, with what its headers state.
struct OpenedStream {
    LedgerCharge setupCharge; // what libvorbis holds of its headers past what the caller charged
    OpenedFile opened;
    VorbisFileShape shape;
    size_t total = 0;
    uint32 rate = 0;
    // The file states more than its packets hold: no length to believe, nothing to decode.
    bool damaged = false;
};

// Opens the file and reads its stated length; false, with the reason in `why`, when it cannot be
// decoded, its headers would cost libvorbis more than maxSetupBytes (refused before they are
// unpacked), or its length is not what its audio packets can decode (`damaged` set). What
// libvorbis takes for the headers (shape.setupBytes at most), in the check and while the file is
// open, is charged to the process's ledger before it is taken, past the `charged` bytes the caller
// holds for them; a charge refused, or a buffer libogg cannot have, throws std::bad_alloc.
bool OpenStream(IReader& reader, OpenedStream& stream, String& why, uint64 maxSetupBytes, uint64 charged) {
    const ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    const VorbisSetupBound bound{maxSetupBytes, &MemoryLedger::Process(), charged};
    if (const std::string fault = VorbisFileFault(&reader, callbacks, stream.shape, bound); !fault.empty()) {
        why = Unicode::FromUTF8(fault);
        return false;
    }
    if (stream.shape.setupBytes > charged && !stream.setupCharge.resize(static_cast<int64>(stream.shape.setupBytes - charged))) {
        throw std::bad_alloc();
    }
    if (ov_open_callbacks(&reader, &stream.opened.file, nullptr, 0, callbacks) != 0) {
        why = U"not a readable stream";
        return false;
    }
    stream.opened.open = true;
    OggVorbis_File* const file = &stream.opened.file;
    const vorbis_info* info = ov_info(file, -1);
    if (!info) {
        why = U"no stream information";
        return false;
    }
    const ogg_int64_t stated = ov_pcm_total(file, -1);
    if (stated <= 0 || stated > std::numeric_limits<uint32>::max()) {
        why = U"no valid length";
        return false;
    }
    stream.rate = info->rate > 0 ? static_cast<uint32>(info->rate) : Wave::DefaultSamplingRate;
    // A chain's links may differ in rate: each plays at the first's, for its own length.
    uint64 total = 0;
    for (int link = 0; link < ov_streams(file); ++link) {
        const vorbis_info* linkInfo = ov_info(file, link);
        const ogg_int64_t frames = ov_pcm_total(file, link);
        if (!linkInfo || frames < 0) {
            why = U"no valid length";
            return false;
        }
        const auto linkRate = static_cast<uint64>(linkInfo->rate);
        if (linkRate != stream.rate && (linkRate > Wave::MaxSamplingRate || stream.rate > Wave::MaxSamplingRate)) {
            why = U"its links differ in rate past the rates played";
            return false;
        }
        total += AtRate(static_cast<uint64>(frames), linkRate, stream.rate);
    }
    if (total == 0 || total > std::numeric_limits<uint32>::max()) {
        why = U"no valid length";
        return false;
    }
    stream.total = static_cast<size_t>(total);
    // Both known before a frame is decoded or charged: a length its packets cannot reach would
    // be charged whole and found short only once the decode ends.
    if (!VorbisPacketsHoldLength(stream.shape, stated, stream.rate)) {
        why = U"stream ends early";
        stream.damaged = true;
        return false;
    }
    if (!VorbisPacketsFit(stream.shape, stated)) {
        why = U"more packets than its length holds";
        stream.damaged = true;
        return false;
    }
    return true;
}

} // namespace

std::optional<AudioStatedLength> AudioFormat_OggVorbis::statedLength(IReader& reader) const {
    if (!reader.isOpen()) return std::nullopt;
    const int64 start = reader.getPos();
    std::optional<AudioStatedLength> length;
    {
        OpenedStream stream;
        String why;
        try {
            // Read side by side before any charge of the caller's: charged whole while it is read.
            if (OpenStream(reader, stream, why, kStatedSetupBytes, 0)) {
                // The Wave is stereo float whatever the channels; libvorbis keeps the headers' tables.
                length = AudioStatedLength{stream.total, stream.rate, static_cast<size_t>(stream.shape.setupBytes)};
            } else if (stream.damaged) {
                length = AudioStatedLength{0, stream.rate, 0, String(U"Ogg Vorbis: ") + why};
            }
        } catch (const std::bad_alloc&) {
            // No room to read it ahead: its decode, in its turn, finds what it costs.
        }
    }
    reader.setPos(start);
    return length;
}

Wave AudioFormat_OggVorbis::decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t spareFrames,
                                         size_t chargedWorkBytes) const {
    tooLong = false;
    if (!reader.isOpen()) return {};

    OpenedStream stream;
    // What the caller charged for the headers (with the samples of a length read ahead) is theirs;
    // the rest is charged here while the file is open.
    if (String why; !OpenStream(reader, stream, why, kMaxVorbisSetupBytes, chargedWorkBytes)) return DecodeFailed(why.c_str());
    OggVorbis_File* const file = &stream.opened.file;
    const vorbis_info* info = ov_info(file, -1);
    const size_t total = stream.total;
    if (total > maxFrames) {
        tooLong = true;
        return {};
    }
    if (info->channels != 1 && info->channels != 2) return DecodeFailed(U"unsupported channel count");
    // libvorbisfile opens a chain past its first link when that link's audio is a single page (a
    // short sound's): from frame 0 every link decodes, as the music plays them.
    if (ov_streams(file) > 1 && ov_pcm_seek(file, 0) != 0) return DecodeFailed(U"damaged audio data");

    const uint32 rate = stream.rate;
    Wave wave;
    wave.setSamplingRate(rate);
    // Bounded by the caller, the Wave is allocated once, its tail included; unbounded, it grows
    // with what actually decodes.
    wave.reserve(maxFrames == std::numeric_limits<size_t>::max()
                     ? std::min(total, InitialReserveFrames)
                     : total + std::min(spareFrames, maxFrames - total));

    // Decoding ends at the stated length: what packets past it decode would be dropped.
    const auto emit = [&](const WaveSample& frame) {
        if (wave.size() < total) wave.push_back(frame);
    };
    LinkResampler resampler;
    int current = -1;
    char pcm[4096];
    while (wave.size() < total) {
        int link = 0;
        const long got = ov_read(file, pcm, sizeof pcm, 0, 2, 1, &link);
        if (got == 0) break;
        if (got < 0) return DecodeFailed(U"damaged audio data");
        // Each link of a chained stream has its own channel count and rate.
        const vorbis_info* linkInfo = ov_info(file, link);
        const int channels = linkInfo ? linkInfo->channels : 0;
        if (channels != 1 && channels != 2) return DecodeFailed(U"unsupported channel count");
        if (link != current) {
            resampler.finish(emit);
            resampler.start(static_cast<uint64>(linkInfo->rate), rate);
            current = link;
        }
        const size_t frames = static_cast<size_t>(got) / (2 * channels);
        for (size_t i = 0; i < frames && wave.size() < total; ++i) {
            int16 words[2];
            std::memcpy(words, pcm + i * 2 * channels, 2 * channels);
            const float left = words[0] * Int16Scale;
            resampler.push({left, channels == 2 ? words[1] * Int16Scale : left}, emit);
        }
    }
    resampler.finish(emit);
    // A stream that stops short of its stated length (a last page whose granule position runs
    // ahead of its packets) plays with a silent tail, as frames not decoded stay silent; past a
    // second of silence the stream is taken as damaged rather than padded. The second is at most
    // one of the highest rate we play, so a header's rate cannot make the tail huge.
    if (total - wave.size() >= std::min(rate, Wave::MaxSamplingRate)) return DecodeFailed(U"stream ends early");
    wave.resize(total);
    return wave;
}

bool AudioFormat_OggVorbis::encode(const Wave& wave, IWriter& writer, int32 quality) const {
    return encode(wave, writer, quality, std::rand(), {});
}

bool AudioFormat_OggVorbis::encode(const Wave& wave, IWriter& writer, int32 quality, int32 serial,
                                   const Array<std::string>& comments) const {
    if (wave.empty() || !writer.isOpen()) return false;

    Encoder enc;
    const float q = quality == 0 ? -0.1f : static_cast<float>(quality) * 0.01f;
    if (vorbis_encode_init_vbr(&enc.info, 2, static_cast<long>(wave.samplingRate()), q) != 0) return false;

    vorbis_comment_init(&enc.comment);
    vorbis_comment_add_tag(&enc.comment, "ENCODER", "Halvern");
    for (const std::string& comment : comments) vorbis_comment_add(&enc.comment, comment.c_str());
    vorbis_analysis_init(&enc.dsp, &enc.info);
    vorbis_block_init(&enc.dsp, &enc.block);
    ogg_stream_init(&enc.stream, serial);
    enc.analysing = true;

    bool written = true;
    {
        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout(&enc.dsp, &enc.comment, &identification, &comments, &codebooks);
        ogg_stream_packetin(&enc.stream, &identification);
        ogg_stream_packetin(&enc.stream, &comments);
        ogg_stream_packetin(&enc.stream, &codebooks);
        // The audio starts on a page of its own.
        ogg_page page;
        while (ogg_stream_flush(&enc.stream, &page) != 0) written = WritePage(writer, page) && written;
    }

    // Every frame is fed, the last ones included; a report of 0 frames ends the stream.
    size_t offset = 0;
    bool ended = false;
    while (!ended) {
        const size_t frames = std::min<size_t>(EncodeChunkFrames, wave.size() - offset);
        if (frames > 0) {
            float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(frames));
            for (size_t i = 0; i < frames; ++i) {
                buffer[0][i] = wave[offset + i].left;
                buffer[1][i] = wave[offset + i].right;
            }
        }
        vorbis_analysis_wrote(&enc.dsp, static_cast<int>(frames));
        offset += frames;

        while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
            vorbis_analysis(&enc.block, nullptr);
            vorbis_bitrate_addblock(&enc.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&enc.dsp, &packet) == 1) {
                ogg_stream_packetin(&enc.stream, &packet);
                ogg_page page;
                while (!ended && ogg_stream_pageout(&enc.stream, &page) != 0) {
                    written = WritePage(writer, page) && written;
                    ended = ogg_page_eos(&page) != 0;
                }
            }
        }
        // Defensive: the end-of-stream page always follows the 0-frame report.
        if (frames == 0 && !ended) {
            ogg_page page;
            while (!ended && ogg_stream_flush(&enc.stream, &page) != 0) {
                written = WritePage(writer, page) && written;
                ended = ogg_page_eos(&page) != 0;
            }
            ended = true;
        }
    }
    return written;
}

} // namespace hvn
