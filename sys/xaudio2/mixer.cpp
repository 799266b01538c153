// The engine, its mastering voice and its source voices: one lock, one mixing pass per 10 ms
// quantum of output (shorter for the last piece of a request).
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "sys/xaudio2/output.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace hvn::sys::xaudio2 {
namespace {

// CreateSourceVoice refuses formats outside these bounds, which also keeps the step computed in
// SourceVoice::mix within a known range.
constexpr uint32_t kMinSourceRate = 1000;
constexpr uint32_t kMaxSourceRate = 200000;

class Engine;

// Hot masters (a loud MP3 decodes past full scale, a script-made wave may peak above it) stay
// well under this; a source sample beyond it can only be damaged data.
constexpr float kSourceHeadroom = 8.0f;

// A source sample as the mix takes it: within the headroom unchanged, so that a hot sound keeps
// its shape through the voice's volume and only the output clips it; beyond the headroom, or NaN,
// as silence. A damaged voice of huge samples would otherwise overflow the interpolation and swamp
// every other voice.
float WithinHeadroom(float sample) noexcept {
    // NaN fails both comparisons and falls to silence with the rest.
    return sample >= -kSourceHeadroom && sample <= kSourceHeadroom ? sample : 0.0f;
}

// A queue of sample buffers read at a fractional position, resampled to the output rate and added
// to the mix. The engine's lock guards its state: the methods take it, and mix runs with it
// already held.
class SourceVoice final : public IXAudio2SourceVoice {
public:
    SourceVoice(Engine& engine, const WAVEFORMATEX& format, float maxRatio, IXAudio2VoiceCallback* callback)
        : m_engine(engine), m_format(format), m_maxRatio(maxRatio), m_callback(callback) {}

    HRESULT Start(uint32_t flags) override;
    HRESULT Stop(uint32_t flags) override;
    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer) override;
    HRESULT FlushSourceBuffers() override;
    void GetState(XAUDIO2_VOICE_STATE* state, uint32_t flags) override;
    HRESULT SetFrequencyRatio(float ratio) override;
    void GetFrequencyRatio(float* ratio) override;
    HRESULT SetVolume(float volume) override;
    void GetVolume(float* volume) override;
    HRESULT SetChannelVolumes(uint32_t channels, const float* volumes) override;
    void GetChannelVolumes(uint32_t channels, float* volumes) override;
    void DestroyVoice() override;

    // Adds this voice's share of one quantum to out (interleaved stereo). Engine lock held.
    void mix(float* out, uint32_t frames, uint32_t outputRate);

    // Set by Engine::removeVoice. mix rereads it after its callbacks, which is valid because a
    // voice destroyed during a pass is freed only when the pass ends.
    bool m_destroyed = false;

private:
    struct Queued {
        // Points into the caller's memory without a copy, so that memory must stay valid until the
        // buffer has finished or been flushed.
        const uint8_t* data;
        uint32_t end;  // one past the last frame to play
        uint32_t next; // next frame to play
        bool endOfStream;
        void* context;
    };

    uint64_t queuedFrames() const;
    void readFrame(const Queued& buffer, uint32_t index, float& left, float& right) const;
    // The frame after the current one, for interpolation; the current one when none is queued.
    void readNextFrame(float& left, float& right) const;

    Engine& m_engine;
    WAVEFORMATEX m_format;
    float m_maxRatio;
    IXAudio2VoiceCallback* m_callback;
    std::deque<Queued> m_queue;
    bool m_started = false;
    double m_fraction = 0.0; // position between the current frame and the next
    // Counts source frames, not output frames. It survives Stop and FlushSourceBuffers and returns
    // to 0 at the end of a stream.
    uint64_t m_samplesPlayed = 0;
    float m_ratio = 1.0f;
    float m_volume = 1.0f;
    float m_channelVolumes[2] = {1.0f, 1.0f};
};

class MasteringVoice final : public IXAudio2MasteringVoice {
public:
    explicit MasteringVoice(Engine& engine) : m_engine(engine) {}
    HRESULT GetChannelMask(uint32_t* channelMask) override {
        if (!channelMask) return E_INVALIDARG;
        *channelMask = SPEAKER_STEREO;
        return S_OK;
    }
    HRESULT SetVolume(float volume) override;
    void GetVolume(float* volume) override;
    void DestroyVoice() override;

    float m_volume = 1.0f;

private:
    Engine& m_engine;
};

// Owns the output, the mastering voice and the source voices. The output's thread, or
// RenderOffline, enters mix, which cuts the request into passes; each pass lets the voices add
// their share and then applies the master volume.
class Engine final : public IXAudio2 {
public:
    ~Engine() {
        // The output goes first, so that no device thread is still mixing the voices deleted
        // below.
        closeOutput();
        for (SourceVoice* voice : m_voices) delete voice;
    }

    HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, uint32_t flags,
                              float maxFrequencyRatio, IXAudio2VoiceCallback* callback) override {
        if (!voice) return E_INVALIDARG;
        *voice = nullptr;
        // The ratio test is written as a negated >= so that NaN is refused too. A stereo float
        // format must have a block alignment of 2 * 4 = 8.
        if (!format || flags != 0 || format->wFormatTag != WAVE_FORMAT_IEEE_FLOAT ||
            format->wBitsPerSample != 32 || format->nChannels < 1 || format->nChannels > 2 ||
            format->nBlockAlign != format->nChannels * 4 || format->nSamplesPerSec < kMinSourceRate ||
            format->nSamplesPerSec > kMaxSourceRate || !(maxFrequencyRatio >= XAUDIO2_MIN_FREQ_RATIO) ||
            maxFrequencyRatio > XAUDIO2_MAX_FREQ_RATIO) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(m_lock);
        // A mastering voice has to exist before the first source voice.
        if (!m_master) return XAUDIO2_E_INVALID_CALL;
        auto* created = new SourceVoice(*this, *format, maxFrequencyRatio, callback);
        m_voices.push_back(created);
        *voice = created;
        return S_OK;
    }

    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, uint32_t channels, uint32_t sampleRate,
                                 uint32_t flags) override {
        if (!voice) return E_INVALIDARG;
        *voice = nullptr;
        if (flags != 0 || (channels != XAUDIO2_DEFAULT_CHANNELS && channels != 2)) return E_INVALIDARG;
        {
            std::lock_guard lock(m_lock);
            if (m_master) return XAUDIO2_E_INVALID_CALL;
        }
        // Opened without the lock. The device may call mix before this returns; mix then finds no
        // mastering voice and writes silence.
        auto output = OpenOutput(sampleRate, &Engine::mixThunk, this);
        if (!output) return XAUDIO2_E_DEVICE_INVALIDATED;
        std::lock_guard lock(m_lock);
        m_output = std::move(output);
        m_master = std::make_unique<MasteringVoice>(*this);
        *voice = m_master.get();
        return S_OK;
    }

    bool RenderOffline(float* interleaved, uint32_t frames) override {
        {
            std::lock_guard lock(m_lock);
            if (!m_master || !m_output || !m_output->isOffline() || !interleaved) return false;
        }
        mix(interleaved, frames);
        return true;
    }

    uint32_t OutputSampleRate() override {
        std::lock_guard lock(m_lock);
        return m_master && m_output ? m_output->sampleRate() : 0;
    }

    // There is no reference count: one call ends the engine and deletes the voices that are left.
    void Release() override { delete this; }

    void destroyMaster() {
        // Ends the device's mix calls before the mastering voice goes. The source voices stay, and
        // a new mastering voice can be created afterwards.
        closeOutput();
        std::lock_guard lock(m_lock);
        m_master.reset();
    }

    void removeVoice(SourceVoice* voice) {
        std::lock_guard lock(m_lock);
        // Out of the list at once, so the next pass's snapshot no longer holds it.
        m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
        voice->m_destroyed = true;
        // A voice destroyed from inside a callback is still on the mixing stack: free it after
        // the pass.
        if (m_inPass) {
            m_graveyard.push_back(voice);
        } else {
            delete voice;
        }
    }

    // Recursive because callbacks run inside a pass with the lock held, and the voice methods they
    // call take it again on the same thread.
    std::recursive_mutex m_lock;

private:
    // Outputs take a plain function pointer, so the engine travels as the untyped argument given
    // to OpenOutput.
    static void mixThunk(void* engine, float* out, uint32_t frames) { static_cast<Engine*>(engine)->mix(out, frames); }

    void closeOutput() {
        std::unique_ptr<Output> output;
        {
            std::lock_guard lock(m_lock);
            // Once the pointer is moved out, a mix call that was waiting for the lock finds no
            // output and returns silence, which lets the device thread finish.
            output = std::move(m_output);
        }
        // Closed without the lock: the device thread may be waiting for it inside mix.
        output.reset();
    }

    void mix(float* out, uint32_t frames) {
        std::lock_guard lock(m_lock);
        if (!m_master || !m_output) {
            std::fill(out, out + frames * 2, 0.0f);
            return;
        }
        const uint32_t rate = m_output->sampleRate();
        // At 48000 Hz a quantum is 480 frames, so a request for 1024 runs as 480, 480 and 64. The
        // minimum of 1 keeps the loop advancing when a rate below 100 divides to 0.
        const uint32_t quantum = std::max<uint32_t>(1, rate / 100);
        // Passes of at most one quantum and no carry-over: every frame mixed is a frame handed
        // out, so what a voice reports as played is what the caller has.
        std::fill(out, out + size_t{frames} * 2, 0.0f);
        for (uint32_t done = 0; done < frames;) {
            const uint32_t count = std::min(quantum, frames - done);
            pass(out + size_t{done} * 2, count, rate);
            done += count;
        }
    }

    void pass(float* out, uint32_t frames, uint32_t rate) {
        // Makes removeVoice postpone deletion while the snapshot below still points at the voices.
        // A voice created by a callback joins from the next pass.
        m_inPass = true;
        // Callbacks may create or destroy voices: walk a snapshot and skip the destroyed ones.
        const std::vector<SourceVoice*> voices = m_voices;
        for (SourceVoice* voice : voices) {
            if (!voice->m_destroyed) voice->mix(out, frames, rate);
        }
        m_inPass = false;
        for (SourceVoice* voice : m_graveyard) delete voice;
        m_graveyard.clear();
        // Applied once to the finished sum. A callback may have destroyed the mastering voice, and
        // the piece is then silent.
        const float volume = m_master ? m_master->m_volume : 0.0f;
        for (uint32_t i = 0; i < frames * 2; ++i) out[i] *= volume;
    }

    std::unique_ptr<Output> m_output;
    std::unique_ptr<MasteringVoice> m_master;
    std::vector<SourceVoice*> m_voices;
    std::vector<SourceVoice*> m_graveyard;
    bool m_inPass = false;
};

using Lock = std::lock_guard<std::recursive_mutex>;

HRESULT SourceVoice::Start(uint32_t) {
    Lock lock(m_engine.m_lock);
    m_started = true;
    return S_OK;
}

// Queue, position and played count stay as they are, so a later Start resumes where the voice
// stopped. Called from a callback, it also ends the running mix loop.
HRESULT SourceVoice::Stop(uint32_t) {
    Lock lock(m_engine.m_lock);
    m_started = false;
    return S_OK;
}

HRESULT SourceVoice::SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer) {
    // Only whole frames are taken, and any loop request is refused.
    if (!buffer || !buffer->pAudioData || buffer->AudioBytes == 0 || buffer->AudioBytes % m_format.nBlockAlign != 0 ||
        buffer->LoopBegin != 0 || buffer->LoopLength != 0 || buffer->LoopCount != 0) {
        return E_INVALIDARG;
    }
    const uint32_t total = buffer->AudioBytes / m_format.nBlockAlign;
    // A PlayLength of 0 means up to the end of the data. The sum needs 64 bits: 10 + 4294967295
    // would wrap to 9 in 32 bits and pass the check below.
    const uint64_t end = buffer->PlayLength ? uint64_t{buffer->PlayBegin} + buffer->PlayLength : total;
    // Guarantees next < end for each queued buffer, which readFrame and the subtraction in
    // queuedFrames rely on.
    if (buffer->PlayBegin >= total || end > total) return E_INVALIDARG;
    Lock lock(m_engine.m_lock);
    m_queue.push_back({buffer->pAudioData, static_cast<uint32_t>(end), buffer->PlayBegin,
                       (buffer->Flags & XAUDIO2_END_OF_STREAM) != 0, buffer->pContext});
    return S_OK;
}

// Drops the buffer being played as well, without calling OnBufferEnd for any of them. The voice
// stays started and plays whatever is submitted next.
HRESULT SourceVoice::FlushSourceBuffers() {
    Lock lock(m_engine.m_lock);
    m_queue.clear();
    m_fraction = 0.0;
    return S_OK;
}

void SourceVoice::GetState(XAUDIO2_VOICE_STATE* state, uint32_t) {
    if (!state) return;
    Lock lock(m_engine.m_lock);
    state->pCurrentBufferContext = m_queue.empty() ? nullptr : m_queue.front().context;
    // Includes the buffer being played, which stays at the front until its last frame is consumed.
    state->BuffersQueued = static_cast<uint32_t>(m_queue.size());
    state->SamplesPlayed = m_samplesPlayed;
}

HRESULT SourceVoice::SetFrequencyRatio(float ratio) {
    // Only NaN differs from itself. Other values are clamped, not refused: with a maximum of 2, a
    // ratio of 3 is stored as 2.
    if (!(ratio == ratio)) return E_INVALIDARG;
    Lock lock(m_engine.m_lock);
    m_ratio = std::clamp(ratio, XAUDIO2_MIN_FREQ_RATIO, m_maxRatio);
    return S_OK;
}

void SourceVoice::GetFrequencyRatio(float* ratio) {
    Lock lock(m_engine.m_lock);
    if (ratio) *ratio = m_ratio;
}

HRESULT SourceVoice::SetVolume(float volume) {
    // A NaN volume would turn the sum of all voices into NaN, not just this one's share.
    if (!(volume == volume)) return E_INVALIDARG;
    Lock lock(m_engine.m_lock);
    m_volume = volume;
    return S_OK;
}

void SourceVoice::GetVolume(float* volume) {
    Lock lock(m_engine.m_lock);
    if (volume) *volume = m_volume;
}

HRESULT SourceVoice::SetChannelVolumes(uint32_t channels, const float* volumes) {
    // The count is that of the source format, so a mono voice takes one volume although the output
    // is stereo.
    if (!volumes || channels != m_format.nChannels) return E_INVALIDARG;
    for (uint32_t c = 0; c < channels; ++c) {
        // Every value is tested before one is stored, so a refused call leaves the old volumes
        // whole.
        if (!(volumes[c] == volumes[c])) return E_INVALIDARG;
    }
    Lock lock(m_engine.m_lock);
    for (uint32_t c = 0; c < channels; ++c) m_channelVolumes[c] = volumes[c];
    return S_OK;
}

void SourceVoice::GetChannelVolumes(uint32_t channels, float* volumes) {
    if (!volumes || channels != m_format.nChannels) return;
    Lock lock(m_engine.m_lock);
    for (uint32_t c = 0; c < channels; ++c) volumes[c] = m_channelVolumes[c];
}

// Outside a pass this deletes the voice at once, so the pointer must not be used afterwards.
void SourceVoice::DestroyVoice() { m_engine.removeVoice(this); }

uint64_t SourceVoice::queuedFrames() const {
    uint64_t frames = 0;
    for (const Queued& buffer : m_queue) frames += buffer.end - buffer.next;
    return frames;
}

void SourceVoice::readFrame(const Queued& buffer, uint32_t index, float& left, float& right) const {
    // The index counts frames: with 8 bytes per stereo frame, index 3 starts at byte 24. The copy
    // by memcpy works for data not aligned for floats.
    const uint8_t* frame = buffer.data + size_t{index} * m_format.nBlockAlign;
    std::memcpy(&left, frame, sizeof(float));
    left = WithinHeadroom(left);
    if (m_format.nChannels == 2) {
        std::memcpy(&right, frame + sizeof(float), sizeof(float));
        right = WithinHeadroom(right);
    } else {
        right = left;
    }
}

// Needs a queue that is not empty.
void SourceVoice::readNextFrame(float& left, float& right) const {
    const Queued& front = m_queue.front();
    if (front.next + 1 < front.end) {
        // The following frame of the same buffer, or the first of the next buffer so that joined
        // buffers blend without a gap. The last frame of a stream is held instead, so it does not
        // slide into the stream queued behind it.
        readFrame(front, front.next + 1, left, right);
    } else if (m_queue.size() > 1 && !front.endOfStream) {
        readFrame(m_queue[1], m_queue[1].next, left, right);
    } else {
        readFrame(front, front.next, left, right);
    }
}

void SourceVoice::mix(float* out, uint32_t frames, uint32_t outputRate) {
    if (!m_started) return;
    // Source frames per output frame: 24000 Hz played at 48000 Hz with ratio 1 gives 0.5.
    const double step = double(m_ratio) * m_format.nSamplesPerSec / outputRate;
    // Frames this pass consumes, plus one to interpolate towards.
    const uint64_t needed = static_cast<uint64_t>(m_fraction + step * frames) + 2;
    const uint64_t queued = queuedFrames();
    if (m_callback) {
        // The shortfall is reported in bytes. With step 0.5, 480 output frames need 240 + 2 = 242;
        // if 200 are queued, 42 are missing, or 336 bytes in stereo. Buffers submitted in the
        // callback play in this same pass.
        const uint64_t missing = needed > queued ? needed - queued : 0;
        m_callback->OnVoiceProcessingPassStart(static_cast<uint32_t>(missing * m_format.nBlockAlign));
        if (m_destroyed || !m_started) return;
    }

    const float gainL = m_volume * m_channelVolumes[0];
    const float gainR = m_volume * (m_format.nChannels == 2 ? m_channelVolumes[1] : m_channelVolumes[0]);
    bool streamEnded = false;
    // A queue that runs dry ends the loop early; the rest of the piece simply gets nothing from
    // this voice.
    for (uint32_t i = 0; i < frames && !m_queue.empty() && m_started; ++i) {
        float l0, r0, l1, r1;
        readFrame(m_queue.front(), m_queue.front().next, l0, r0);
        readNextFrame(l1, r1);
        const float f = static_cast<float>(m_fraction);
        // Linear interpolation: from 0.2 towards 0.6 at fraction 0.25 gives 0.3, and a gain of 0.5
        // makes it 0.15. Added, since other voices share the buffer.
        out[2 * i] += (l0 + (l1 - l0) * f) * gainL;
        out[2 * i + 1] += (r0 + (r1 - r0) * f) * gainR;
        m_fraction += step;
        // Consumes the whole frames passed. Fraction 0.5 plus step 2 is 2.5: two frames are
        // consumed and 0.5 remains.
        while (m_fraction >= 1.0 && !m_queue.empty()) {
            m_fraction -= 1.0;
            ++m_samplesPlayed;
            Queued& front = m_queue.front();
            if (++front.next < front.end) continue;
            // Copied because pop_front ends the reference. The buffer leaves the queue before the
            // callback, so GetState called there no longer counts it.
            const Queued finished = front;
            m_queue.pop_front();
            if (m_callback) m_callback->OnBufferEnd(finished.context);
            if (m_destroyed) return;
            // Ends the voice's share even if more is queued; the next stream begins with the next
            // pass.
            if (finished.endOfStream) {
                streamEnded = true;
                break;
            }
        }
        if (streamEnded) break;
    }
    // Audio submitted after the queue ran dry starts exactly on its first frame.
    if (m_queue.empty()) m_fraction = 0.0;
    if (streamEnded) {
        m_fraction = 0.0;
        // Reset before the callback, so OnStreamEnd already sees a count of 0.
        m_samplesPlayed = 0;
        if (m_callback) m_callback->OnStreamEnd();
    }
    // OnStreamEnd may have destroyed the voice, which then gets no further callback.
    if (m_callback && !m_destroyed) m_callback->OnVoiceProcessingPassEnd();
}

HRESULT MasteringVoice::SetVolume(float volume) {
    if (!(volume == volume)) return E_INVALIDARG;
    Lock lock(m_engine.m_lock);
    m_volume = volume;
    return S_OK;
}

void MasteringVoice::GetVolume(float* volume) {
    Lock lock(m_engine.m_lock);
    if (volume) *volume = m_volume;
}

// The engine deletes this object during the call, so nothing may touch it afterwards.
void MasteringVoice::DestroyVoice() { m_engine.destroyMaster(); }

} // namespace

// The last parameter is ignored. The caller owns the engine and ends it with Release.
HRESULT XAudio2Create(IXAudio2** engine, uint32_t flags, uint32_t) {
    if (!engine) return E_INVALIDARG;
    *engine = nullptr;
    if (flags != 0) return E_INVALIDARG;
    *engine = new Engine;
    return S_OK;
}

} // namespace hvn::sys::xaudio2
