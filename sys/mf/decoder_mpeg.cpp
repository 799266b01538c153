// MPEG audio through libmpg123. Gapless decoding is added to the default flags, so the encoder's
// delay and padding (from a LAME/Xing header) are cut and the frames match the encoder's input.
#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "sys/mf/decoder.hpp"

namespace hvn::sys::mf {

namespace {

// The read position that libmpg123 moves through its callbacks.
struct ReadHandle {
    ByteSource* source = nullptr;
    uint64_t position = 0;
};

mpg123_ssize_t ReadCallback(void* handle, void* buffer, size_t count) {
    auto& h = *static_cast<ReadHandle*>(handle);
    const size_t got = h.source->readAt(h.position, buffer, count);
    h.position += got;
    return static_cast<mpg123_ssize_t>(got);
}

off_t SeekCallback(void* handle, off_t offset, int whence) {
    auto& h = *static_cast<ReadHandle*>(handle);
    const int64_t size = static_cast<int64_t>(std::min<uint64_t>(h.source->size(), std::numeric_limits<int64_t>::max()));
    int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(h.position); break;
    case SEEK_END: base = size; break;
    default: return -1;
    }
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base)) return -1;
    h.position = static_cast<uint64_t>(base + offset);
    return static_cast<off_t>(h.position);
}

class MpegDecoder final : public AudioDecoder {
public:
    explicit MpegDecoder(ByteSource& source) { m_handle.source = &source; }
    ~MpegDecoder() override {
        if (m_mh) {
            mpg123_close(m_mh);
            mpg123_delete(m_mh);
        }
    }

    bool open() {
        int error = 0;
        m_mh = mpg123_new(nullptr, &error);
        if (!m_mh) return false;
        // ID3v2 tags are skipped, not parsed: libmpg123 allocates the size a tag states (up to
        // 256 MiB) before it reads it, whatever the file holds.
        mpg123_param(m_mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
        // Float output at whatever rate and channel count the stream has.
        mpg123_format_none(m_mh);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i) {
            mpg123_format(m_mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        }
        if (mpg123_replace_reader_handle(m_mh, ReadCallback, SeekCallback, nullptr) != MPG123_OK) return false;
        if (mpg123_open_handle(m_mh, &m_handle) != MPG123_OK) return false;
        long rate = 0;
        int count = 0, encoding = 0;
        if (mpg123_getformat(m_mh, &rate, &count, &encoding) != MPG123_OK || rate <= 0 || count < 1) return false;
        mpg123_frameinfo info{};
        subtype = mpg123_info(m_mh, &info) == MPG123_OK && info.layer != 3 ? MFGuid::MFAudioFormat_MPEG
                                                                           : MFGuid::MFAudioFormat_MP3;
        samplingRate = static_cast<uint32_t>(rate);
        channels = static_cast<uint32_t>(count);
        return true;
    }

    Result next(std::vector<float>& out) override {
        out.clear();
        if (m_ended) return Result::End;
        std::vector<unsigned char> buffer(BlockBytes);
        for (;;) {
            size_t done = 0;
            const int ret = mpg123_read(m_mh, buffer.data(), buffer.size(), &done);
            if (done > 0) {
                if (ret != MPG123_OK && ret != MPG123_NEW_FORMAT) m_ended = true;
                const auto* floats = reinterpret_cast<const float*>(buffer.data());
                out.assign(floats, floats + done / sizeof(float));
                return Result::Samples;
            }
            if (ret == MPG123_NEW_FORMAT) {
                long rate = 0;
                int count = 0, encoding = 0;
                mpg123_getformat(m_mh, &rate, &count, &encoding);
                if (static_cast<uint32_t>(rate) != samplingRate || static_cast<uint32_t>(count) != channels) {
                    m_ended = true;
                    return Result::FormatChanged;
                }
                continue;
            }
            if (ret == MPG123_OK) continue;
            // MPG123_DONE, or an error in the data: what decoded so far stands.
            m_ended = true;
            return Result::End;
        }
    }

private:
    static constexpr size_t BlockBytes = 1152 * 2 * sizeof(float) * 4;

    ReadHandle m_handle;
    mpg123_handle* m_mh = nullptr;
    bool m_ended = false;
};

} // namespace

bool InitDecoderLibraries() {
    // Needed before libmpg123 1.27; a no-op after.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

std::unique_ptr<AudioDecoder> OpenMpegDecoder(ByteSource& source) {
    auto decoder = std::make_unique<MpegDecoder>(source);
    if (!decoder->open()) return nullptr;
    return decoder;
}

} // namespace hvn::sys::mf
