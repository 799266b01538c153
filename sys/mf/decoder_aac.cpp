// AAC through libfaad2: ADTS streams as they come, MP4 files through our demuxer, which hands
// the decoder one raw access unit at a time. Streams of more than two channels are down-mixed.
#include <neaacdec.h>

#include <algorithm>

#include "sys/mf/decoder.hpp"
#include "sys/mf/mp4_demuxer.hpp"

namespace hvn::sys::mf {

namespace {

class AacDecoder : public AudioDecoder {
public:
    AacDecoder() { subtype = MFGuid::MFAudioFormat_AAC; }
    ~AacDecoder() override {
        if (m_decoder) NeAACDecClose(m_decoder);
    }

    Result next(std::vector<float>& out) override {
        out.clear();
        if (m_pending.empty()) {
            const Result r = decodeFrame(m_pending);
            if (r != Result::Samples) return r;
        }
        out.swap(m_pending);
        return Result::Samples;
    }

protected:
    bool create() {
        m_decoder = NeAACDecOpen();
        if (!m_decoder) return false;
        NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(m_decoder);
        config->outputFormat = FAAD_FMT_FLOAT;
        config->downMatrix = 1;
        // Streams of 24 kHz or less are decoded at twice their rate, as if SBR were there from the
        // start: faad2 (2.10) sizes its sample buffer for the first frame and, when told not to
        // upsample, writes a later SBR frame's doubled output past the buffer's end.
        config->dontUpSampleImplicitSBR = 0;
        return NeAACDecSetConfiguration(m_decoder, config) != 0;
    }

    // Decodes the first frame that has samples, so the format is known before the first read.
    bool start() {
        if (decodeFrame(m_pending) != Result::Samples) return false;
        channels = m_frameChannels;
        samplingRate = m_frameRate;
        return true;
    }

    // One access unit (or the start of an ADTS buffer): the floats it gives, which may be none.
    // False when the data is damaged.
    bool decodeUnit(uint8_t* data, uint32_t size, std::vector<float>& out, uint32_t* consumed) {
        NeAACDecFrameInfo info{};
        const auto* samples = static_cast<const float*>(NeAACDecDecode(m_decoder, &info, data, size));
        *consumed = static_cast<uint32_t>(info.bytesconsumed);
        if (info.error != 0 || info.channels == 0) return info.error == 0 && info.samples == 0;
        if (!samples || info.samples == 0) return true;
        m_frameChannels = info.channels;
        m_frameRate = static_cast<uint32_t>(info.samplerate);
        out.assign(samples, samples + info.samples);
        return true;
    }

    // The next frame's samples, in the stream's first format.
    Result decodeFrame(std::vector<float>& out) {
        if (m_ended) return Result::End;
        out.clear();
        while (out.empty()) {
            if (!decodeNextUnit(out)) {
                m_ended = true;
                return Result::End;
            }
        }
        if (channels != 0 && (m_frameChannels != channels || m_frameRate != samplingRate)) {
            out.clear();
            m_ended = true;
            return Result::FormatChanged;
        }
        return Result::Samples;
    }

    // Decodes the next unit into out (which may stay empty); false at the end or on damage.
    virtual bool decodeNextUnit(std::vector<float>& out) = 0;

    NeAACDecHandle m_decoder = nullptr;

private:
    std::vector<float> m_pending;
    uint32_t m_frameChannels = 0;
    uint32_t m_frameRate = 0;
    bool m_ended = false;
};

class AdtsDecoder final : public AacDecoder {
public:
    explicit AdtsDecoder(ByteSource& source) : m_source(source) {}

    bool open() {
        if (!create()) return false;
        fill();
        unsigned long rate = 0;
        unsigned char count = 0;
        const long skip = NeAACDecInit(m_decoder, m_buffer.data(), static_cast<unsigned long>(m_buffer.size()), &rate, &count);
        if (skip < 0 || static_cast<size_t>(skip) > m_buffer.size()) return false;
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + skip);
        return start();
    }

private:
    // Keeps at least two of the largest ADTS frames (13-bit length) buffered while data lasts.
    static constexpr size_t Window = 2 * 8192;

    void fill() {
        const size_t have = m_buffer.size();
        if (have >= Window) return;
        m_buffer.resize(Window);
        const size_t got = m_source.readAt(m_position, m_buffer.data() + have, Window - have);
        m_position += got;
        m_buffer.resize(have + got);
    }

    bool decodeNextUnit(std::vector<float>& out) override {
        fill();
        if (m_buffer.empty()) return false;
        uint32_t consumed = 0;
        if (!decodeUnit(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()), out, &consumed)) return false;
        if (consumed == 0 || consumed > m_buffer.size()) return false;
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + consumed);
        return true;
    }

    ByteSource& m_source;
    uint64_t m_position = 0;
    std::vector<uint8_t> m_buffer;
};

class Mp4AacDecoder final : public AacDecoder {
public:
    explicit Mp4AacDecoder(ByteSource& source) : m_source(source) {}

    bool open(uint64_t maxFrames, bool& tooLong) {
        // A track of more units than maxFrames holds is refused before its sample list is made.
        auto track = ReadMp4AudioTrack(m_source, AacSamplesWithin(maxFrames), tooLong);
        if (!track || !create()) return false;
        m_track = std::move(*track);
        unsigned long rate = 0;
        unsigned char count = 0;
        if (NeAACDecInit2(m_decoder, m_track.decoderConfig.data(), static_cast<unsigned long>(m_track.decoderConfig.size()),
                          &rate, &count) < 0) {
            return false;
        }
        return start();
    }

private:
    bool decodeNextUnit(std::vector<float>& out) override {
        if (m_next >= m_track.samples.size()) return false;
        const Mp4Sample& sample = m_track.samples[m_next++];
        // The demuxer has checked that the sample lies inside the file.
        m_unit.resize(sample.size);
        if (m_source.readAt(sample.offset, m_unit.data(), m_unit.size()) != m_unit.size()) return false;
        uint32_t consumed = 0;
        return sample.size == 0 || decodeUnit(m_unit.data(), sample.size, out, &consumed);
    }

    ByteSource& m_source;
    Mp4AudioTrack m_track;
    size_t m_next = 0;
    std::vector<uint8_t> m_unit;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenAdtsDecoder(ByteSource& source) {
    auto decoder = std::make_unique<AdtsDecoder>(source);
    if (!decoder->open()) return nullptr;
    return decoder;
}

std::unique_ptr<AudioDecoder> OpenMp4AacDecoder(ByteSource& source, uint64_t maxFrames, bool& tooLong) {
    auto decoder = std::make_unique<Mp4AacDecoder>(source);
    if (!decoder->open(maxFrames, tooLong)) return nullptr;
    return decoder;
}

} // namespace hvn::sys::mf
