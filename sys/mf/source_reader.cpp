/*
 * Turns a caller's byte stream into decoded float samples. Creating a reader needs a prior
 * start-up and a readable, seekable stream; the first bytes then choose the decoder, which stays
 * for the reader's life. Reading is refused until a float type is set, which only flips a flag, as
 * the decoder already exists. Each read pulls one block from the decoder, repacks it as bytes and
 * advances the frame count that timestamps come from.
 */
#include <atomic>
#include <cstring>

#include "sys/mf/decoder.hpp"
#include "sys/mf/mf.hpp"

namespace hvn::sys::mf {

namespace {

// Successful start-ups not yet matched by a shutdown. It is consulted when a reader is created,
// not on each read.
std::atomic<int> s_startups{0};

class SourceReader final : public IMFSourceReader {
public:
    explicit SourceReader(IMFByteStream& stream) : m_source(stream) {}

    HRESULT open(uint64_t maxFrames) {
        uint8_t head[12] = {};
        const size_t got = m_source.readAt(0, head, sizeof head);
        if (got == sizeof head && std::memcmp(head + 4, "ftyp", 4) == 0) {
            bool tooLong = false;
            m_decoder = OpenMp4AacDecoder(m_source, maxFrames, tooLong);
            // Tested before the null check below, which would otherwise report the refusal as an
            // unsupported stream.
            if (tooLong) return MF_E_STREAM_TOO_LONG;
        } else if (got >= 2 && head[0] == 0xFF && (head[1] & 0xF6) == 0xF0) {
            // The ADTS sync word (layer bits 0); MPEG audio frames have a layer.
            m_decoder = OpenAdtsDecoder(m_source);
        } else {
            // Everything else, short files included, is left for libmpg123 to accept or refuse. A
            // frame starting FF FB lands here, as FB & F6 is F2; FF F1 gives F0 and goes to ADTS.
            m_decoder = OpenMpegDecoder(m_source);
        }
        return m_decoder ? S_OK : MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    }

    HRESULT SetStreamSelection(uint32_t stream, bool selected) override {
        if (!valid(stream) && stream != MF_SOURCE_READER_ALL_STREAMS) return MF_E_INVALIDSTREAMNUMBER;
        // There is one stream, so its own number and ALL_STREAMS set the same flag. The decoder
        // does not move: reading later resumes where it stopped.
        m_selected = selected;
        return S_OK;
    }

    HRESULT SetCurrentMediaType(uint32_t stream, const IMFMediaType& type) override {
        if (!valid(stream)) return MF_E_INVALIDSTREAMNUMBER;
        // Both stay None when the type lacks them, and None is then refused below.
        MFGuid major = MFGuid::None, subtype = MFGuid::None;
        type.GetGUID(MFAttribute::MF_MT_MAJOR_TYPE, &major);
        type.GetGUID(MFAttribute::MF_MT_SUBTYPE, &subtype);
        if (major != MFGuid::MFMediaType_Audio) return MF_E_INVALIDMEDIATYPE;
        uint32_t value = 0;
        // No resampling or channel mixing: a stated rate or count must be the stream's own.
        if (SUCCEEDED(type.GetUINT32(MFAttribute::MF_MT_AUDIO_NUM_CHANNELS, &value)) && value != m_decoder->channels) {
            return MF_E_INVALIDMEDIATYPE;
        }
        if (SUCCEEDED(type.GetUINT32(MFAttribute::MF_MT_AUDIO_SAMPLES_PER_SECOND, &value)) &&
            value != m_decoder->samplingRate) {
            return MF_E_INVALIDMEDIATYPE;
        }
        // The state changes only after the checks above, so a refused type leaves the current one
        // in force.
        if (subtype == MFGuid::MFAudioFormat_Float) m_decoding = true;
        else if (subtype == m_decoder->subtype) m_decoding = false;
        else return MF_E_INVALIDMEDIATYPE;
        return S_OK;
    }

    HRESULT GetCurrentMediaType(uint32_t stream, std::unique_ptr<IMFMediaType>* type) override {
        if (!type) return E_POINTER;
        if (!valid(stream)) return MF_E_INVALIDSTREAMNUMBER;
        auto t = std::make_unique<IMFMediaType>();
        t->SetGUID(MFAttribute::MF_MT_MAJOR_TYPE, MFGuid::MFMediaType_Audio);
        t->SetGUID(MFAttribute::MF_MT_SUBTYPE, m_decoding ? MFGuid::MFAudioFormat_Float : m_decoder->subtype);
        t->SetUINT32(MFAttribute::MF_MT_AUDIO_NUM_CHANNELS, m_decoder->channels);
        t->SetUINT32(MFAttribute::MF_MT_AUDIO_SAMPLES_PER_SECOND, m_decoder->samplingRate);
        *type = std::move(t);
        return S_OK;
    }

    HRESULT ReadSample(uint32_t stream, uint32_t, uint32_t* actualStream, uint32_t* streamFlags, int64_t* timestamp,
                       std::unique_ptr<IMFSample>* sample) override {
        if (!streamFlags || !sample) return E_POINTER;
        if (!valid(stream)) return MF_E_INVALIDSTREAMNUMBER;
        // Compressed samples are not handed out: only the decoded stream can be read.
        if (!m_selected || !m_decoding) return MF_E_INVALIDREQUEST;
        if (actualStream) *actualStream = 0;
        // The start of this sample in 100 ns units, taken before the count grows: after 1152
        // frames at 48000 Hz it is 240000, or 24 ms.
        if (timestamp) *timestamp = static_cast<int64_t>(m_framesRead * 10'000'000 / m_decoder->samplingRate);
        // Cleared before decoding, so an end or format change cannot leave the caller's previous
        // sample in place.
        sample->reset();
        *streamFlags = 0;
        std::vector<float> floats;
        switch (m_decoder->next(floats)) {
        case AudioDecoder::Result::End: *streamFlags = MF_SOURCE_READERF_ENDOFSTREAM; return S_OK;
        case AudioDecoder::Result::FormatChanged: *streamFlags = MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED; return S_OK;
        case AudioDecoder::Result::Samples: break;
        }
        // Floats are interleaved, so 2304 of them in stereo count as 1152 frames.
        m_framesRead += floats.size() / m_decoder->channels;
        std::vector<uint8_t> bytes(floats.size() * sizeof(float));
        std::memcpy(bytes.data(), floats.data(), bytes.size());
        *sample = std::make_unique<IMFSample>(std::move(bytes));
        return S_OK;
    }

private:
    static bool valid(uint32_t stream) { return stream == 0 || stream == MF_SOURCE_READER_FIRST_AUDIO_STREAM; }

    // Declared before the decoder, which reads through it, so that it is destroyed after it.
    StreamByteSource m_source;
    std::unique_ptr<AudioDecoder> m_decoder;
    bool m_selected = true;
    bool m_decoding = false;
    uint64_t m_framesRead = 0;
};

} // namespace

HRESULT MFStartup(uint32_t version, uint32_t) {
    if (version != MF_VERSION) return MF_E_BAD_STARTUP_VERSION;
    if (!InitDecoderLibraries()) return E_FAIL;
    // Counted only once both checks pass, so a failed start-up needs no shutdown.
    ++s_startups;
    return S_OK;
}

HRESULT MFShutdown() {
    int n = s_startups.load();
    // A failed exchange reloads n, so the test for zero is repeated and the count cannot go
    // negative. On success n keeps the old value, which is why n > 0 means S_OK below.
    while (n > 0 && !s_startups.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0 ? S_OK : MF_E_NOT_INITIALIZED;
}

HRESULT MFCreateSourceReaderFromByteStream(IMFByteStream* stream, std::unique_ptr<IMFSourceReader>* reader,
                                          uint64_t maxFrames) {
    if (!stream || !reader) return E_POINTER;
    if (s_startups.load() == 0) return MF_E_NOT_INITIALIZED;
    uint32_t capabilities = 0;
    // Seeking is required because format detection and the demuxer read at chosen offsets.
    if (FAILED(stream->GetCapabilities(&capabilities)) || !(capabilities & MFBYTESTREAM_IS_READABLE) ||
        !(capabilities & MFBYTESTREAM_IS_SEEKABLE)) {
        return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    }
    auto r = std::make_unique<SourceReader>(*stream);
    // On failure the new reader is destroyed and the caller's pointer keeps its old value.
    if (const HRESULT opened = r->open(maxFrames); FAILED(opened)) return opened;
    *reader = std::move(r);
    return S_OK;
}

} // namespace hvn::sys::mf
