/*
 * Turns an MP3 or AAC stream into a Wave of stereo float frames. decodeAtMost puts the caller's
 * reader behind an MFReaderStream, opens a source reader on that, has ConfigureReader ask for
 * float output, and lets ReadSamples pull buffers that AppendFrames adds to the Wave. decode takes
 * the same path with no practical length limit. Until init has succeeded a decode gives an empty
 * Wave, which is also the answer when a media call fails.
 */
#include "framework/audio/codec.hpp"

#include <cstring>
#include <limits>

#include "framework/audio/mf_reader_stream.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/io/ireader.hpp"

namespace hvn {

using namespace sys::mf;

namespace {

constexpr uint32 FirstAudio = MF_SOURCE_READER_FIRST_AUDIO_STREAM;

// Deselects everything, then asks the first audio stream for float PCM (which inserts the
// decoder) and selects it again.
bool ConfigureReader(IMFSourceReader& reader) {
    std::unique_ptr<IMFMediaType> type;
    return SUCCEEDED(reader.SetStreamSelection(MF_SOURCE_READER_ALL_STREAMS, false)) &&
           SUCCEEDED(reader.SetStreamSelection(FirstAudio, true)) && SUCCEEDED(MFCreateMediaType(&type)) &&
           SUCCEEDED(type->SetGUID(MFAttribute::MF_MT_MAJOR_TYPE, MFGuid::MFMediaType_Audio)) &&
           SUCCEEDED(type->SetGUID(MFAttribute::MF_MT_SUBTYPE, MFGuid::MFAudioFormat_Float)) &&
           SUCCEEDED(reader.SetCurrentMediaType(FirstAudio, *type)) &&
           SUCCEEDED(reader.GetCurrentMediaType(FirstAudio, &type)) &&
           SUCCEEDED(reader.SetStreamSelection(FirstAudio, true));
}

// Mono floats become frames with both channels equal; any other count is taken in pairs.
void AppendFrames(Wave& wave, const uint8* bytes, uint32 length, uint32 channels) {
    // Only whole floats count, so stray bytes at the end are dropped: 4096 bytes are 1024 floats,
    // which make 1024 mono frames or 512 stereo ones.
    const size_t floats = length / sizeof(float);
    const size_t frames = channels == 1 ? floats : floats / 2;
    const size_t start = wave.size();
    wave.resize(start + frames);
    if (channels == 1) {
        for (size_t i = 0; i < frames; ++i) {
            float v;
            std::memcpy(&v, bytes + i * sizeof(float), sizeof v);
            wave[start + i] = {v, v};
        }
    } else {
        std::memcpy(wave.data() + start, bytes, frames * sizeof(WaveSample));
    }
}

// Reads every sample of the first audio stream; an empty Wave when a call fails.
Wave ReadSamples(IMFSourceReader& reader, size_t maxFrames, bool& tooLong) {
    std::unique_ptr<IMFMediaType> type;
    uint32 channels = 0, rate = 0;
    if (SUCCEEDED(reader.GetCurrentMediaType(FirstAudio, &type))) {
        if (FAILED(type->GetUINT32(MFAttribute::MF_MT_AUDIO_NUM_CHANNELS, &channels))) channels = 0;
        if (FAILED(type->GetUINT32(MFAttribute::MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate))) rate = 0;
    }
    Wave wave;
    wave.setSamplingRate(rate);
    for (;;) {
        uint32 flags = 0;
        std::unique_ptr<IMFSample> sample;
        if (FAILED(reader.ReadSample(FirstAudio, 0, nullptr, &flags, nullptr, &sample))) return {};
        // A change of media type ends the sound just as the end of the stream does, because
        // channels and rate were read once, before the loop. The frames gathered so far are kept.
        if (flags & (MF_SOURCE_READERF_ENDOFSTREAM | MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED)) return wave;
        if (!sample) continue;
        std::shared_ptr<IMFMediaBuffer> buffer;
        uint8* data = nullptr;
        uint32 length = 0;
        if (FAILED(sample->ConvertToContiguousBuffer(&buffer)) || FAILED(buffer->Lock(&data, nullptr, &length))) return {};
        AppendFrames(wave, data, length, channels);
        if (FAILED(buffer->Unlock())) return {};
        // Tested after each buffer is appended: with maxFrames 1000, 900 frames plus a buffer of
        // 200 make 1100 and the result is empty, while exactly 1000 frames pass.
        if (wave.size() > maxFrames) {
            tooLong = true;
            return {};
        }
    }
}

} // namespace

CCodec::~CCodec() {
    // Pairs with the MFStartup in init, and is skipped when that never succeeded.
    if (m_available) MFShutdown();
}

void CCodec::init() {
    detail::LogInitStarted(U"CCodec");
    if (FAILED(MFStartup(MF_VERSION, MFSTARTUP_FULL))) throw EngineError(U"MFStartup() failed");
    m_available = true;
    detail::LogInitialized(U"Codec_MF");
}

Wave CCodec::decode(IReader& reader) {
    bool tooLong = false;
    return decodeAtMost(reader, std::numeric_limits<size_t>::max(), tooLong);
}

Wave CCodec::decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong) {
    tooLong = false;
    if (!m_available || !reader.isOpen()) return {};
    MFReaderStream stream(reader);
    if (!stream.start()) return {};
    std::unique_ptr<IMFSourceReader> source;
    const HRESULT created = MFCreateSourceReaderFromByteStream(&stream, &source, maxFrames);
    // Opening the source can already report the sound as too long, before ReadSamples counts any
    // frames.
    tooLong = created == MF_E_STREAM_TOO_LONG;
    if (FAILED(created)) return {};
    if (!ConfigureReader(*source)) return {};
    Wave wave = ReadSamples(*source, maxFrames, tooLong);
    // The source reads through the stream, so it must go first; on the early returns the reverse
    // order of declaration does the same.
    source.reset();
    stream.Close();
    return wave;
}

} // namespace hvn
