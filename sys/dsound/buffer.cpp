// A secondary buffer: circular 16-bit PCM that one source voice of the mixer pulls as float, a
// pass's worth at a time.
//
// Locks: m_control serialises the calls that drive the voice (so its start, stop and flush stay
// in step with the cursors); m_mutex guards what the mixing thread shares. The mixer calls back
// with its engine lock held and then takes m_mutex, so no voice call is made while holding
// m_mutex except from inside those callbacks.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "sys/dsound/buffer.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace hvn::sys::dsound {
namespace {

namespace xa = hvn::sys::xaudio2;

// Chunks handed to the voice stay queued by reference until played: a pass leaves at most a few
// frames queued, so a handful in rotation is plenty.
constexpr size_t kChunkCount = 8;

class SecondaryBuffer final : public IDirectSoundBuffer, public IDirectSoundNotify, public xa::IXAudio2VoiceCallback {
public:
    SecondaryBuffer(IDirectSound8& device, const WAVEFORMATEX& format, uint32_t bytes, uint32_t flags)
        : m_device(device), m_format(format), m_flags(flags), m_data(bytes, 0), m_frequency(format.nSamplesPerSec) {
        m_device.AddRef();
    }

    HRESULT init(xa::IXAudio2& engine) {
        const xa::WAVEFORMATEX voiceFormat{xa::WAVE_FORMAT_IEEE_FLOAT,
                                           m_format.nChannels,
                                           m_format.nSamplesPerSec,
                                           m_format.nSamplesPerSec * m_format.nChannels * 4u,
                                           static_cast<uint16_t>(m_format.nChannels * 4),
                                           32,
                                           0};
        const float maxRatio = std::clamp(float(DSBFREQUENCY_MAX) / float(m_format.nSamplesPerSec), 1.0f,
                                          xa::XAUDIO2_MAX_FREQ_RATIO);
        // A pass is 10 ms of output: at most rate x ratio / 100 source frames, plus the two the
        // mixer interpolates towards.
        m_chunkFrames = static_cast<uint32_t>(float(m_format.nSamplesPerSec) * maxRatio / 100.0f) + 4;
        for (auto& chunk : m_chunks) chunk.assign(size_t{m_chunkFrames} * m_format.nChannels, 0.0f);
        if (xa::FAILED(engine.CreateSourceVoice(&m_voice, &voiceFormat, 0, maxRatio, this)) || !m_voice) {
            return DSERR_GENERIC;
        }
        return DS_OK;
    }

    // ---- References (shared by both interfaces)
    uint32_t AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        const uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            // No callback runs once the voice is gone; then nothing else can reach this object.
            if (m_voice) m_voice->DestroyVoice();
            IDirectSound8& device = m_device;
            delete this;
            device.Release();
        }
        return left;
    }

    // ---- IDirectSoundBuffer
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        std::lock_guard lock(m_mutex);
        if (play) *play = m_playPos;
        if (write) *write = m_readPos;
        return DS_OK;
    }

    HRESULT GetStatus(uint32_t* status) override {
        if (!status) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        *status = m_playing ? DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0) : 0;
        return DS_OK;
    }

    HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                 uint32_t flags) override {
        if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
        *part1 = nullptr;
        *bytes1 = 0;
        if (part2) *part2 = nullptr;
        if (bytes2) *bytes2 = 0;
        const auto size = static_cast<uint32_t>(m_data.size());
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = size;
        } else if (flags & DSBLOCK_FROMWRITECURSOR) {
            std::lock_guard lock(m_mutex);
            offset = m_readPos;
        }
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        const uint32_t first = std::min(bytes, size - offset);
        if (first < bytes && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
        *part1 = m_data.data() + offset;
        *bytes1 = first;
        if (first < bytes) {
            *part2 = m_data.data();
            *bytes2 = bytes - first;
        }
        return DS_OK;
    }

    HRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override {
        if (!within(part1, bytes1) || (part2 && !within(part2, bytes2))) return DSERR_INVALIDPARAM;
        // Taking the lock publishes the written bytes to the mixing thread.
        std::lock_guard lock(m_mutex);
        return DS_OK;
    }

    HRESULT Play(uint32_t, uint32_t, uint32_t flags) override {
        std::lock_guard control(m_control);
        {
            std::lock_guard lock(m_mutex);
            m_looping = (flags & DSBPLAY_LOOPING) != 0;
            if (m_playing) return DS_OK;
            m_playing = true;
        }
        return m_voice->Start() == xa::S_OK ? DS_OK : DSERR_GENERIC;
    }

    HRESULT Stop() override {
        std::lock_guard control(m_control);
        haltVoice();
        std::lock_guard lock(m_mutex);
        const bool wasPlaying = m_playing;
        m_playing = false;
        if (wasPlaying) fireStop();
        return DS_OK;
    }

    HRESULT SetCurrentPosition(uint32_t offset) override {
        if (offset >= m_data.size()) return DSERR_INVALIDPARAM;
        std::lock_guard control(m_control);
        haltVoice();
        bool playing;
        {
            std::lock_guard lock(m_mutex);
            m_readPos = m_playPos = offset - offset % m_format.nBlockAlign;
            playing = m_playing;
        }
        if (playing) m_voice->Start();
        return DS_OK;
    }

    HRESULT SetVolume(int32_t volume) override {
        if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_INVALIDCALL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard control(m_control);
        {
            std::lock_guard lock(m_mutex);
            m_volume = volume;
        }
        m_voice->SetVolume(GainOf(volume));
        return DS_OK;
    }

    HRESULT GetVolume(int32_t* volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        *volume = m_volume;
        return DS_OK;
    }

    HRESULT SetPan(int32_t pan) override {
        if (!(m_flags & DSBCAPS_CTRLPAN)) return DSERR_INVALIDCALL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        std::lock_guard control(m_control);
        {
            std::lock_guard lock(m_mutex);
            m_pan = pan;
        }
        // Mono goes to both sides unpanned: the mixer has one volume per source channel.
        if (m_format.nChannels == 2) {
            const float volumes[2] = {pan > 0 ? GainOf(-pan) : 1.0f, pan < 0 ? GainOf(pan) : 1.0f};
            m_voice->SetChannelVolumes(2, volumes);
        }
        return DS_OK;
    }

    HRESULT GetPan(int32_t* pan) override {
        if (!pan) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        *pan = m_pan;
        return DS_OK;
    }

    HRESULT SetFrequency(uint32_t frequency) override {
        if (!(m_flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_INVALIDCALL;
        if (frequency == DSBFREQUENCY_ORIGINAL) frequency = m_format.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard control(m_control);
        {
            std::lock_guard lock(m_mutex);
            m_frequency = frequency;
        }
        m_voice->SetFrequencyRatio(float(frequency) / float(m_format.nSamplesPerSec));
        return DS_OK;
    }

    HRESULT GetFrequency(uint32_t* frequency) override {
        if (!frequency) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        *frequency = m_frequency;
        return DS_OK;
    }

    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }

    HRESULT GetFormat(WAVEFORMATEX* format) override {
        if (!format) return DSERR_INVALIDPARAM;
        *format = m_format;
        return DS_OK;
    }

    HRESULT QueryNotify(IDirectSoundNotify** notify) override {
        if (!notify) return DSERR_INVALIDPARAM;
        *notify = nullptr;
        if (!(m_flags & DSBCAPS_CTRLPOSITIONNOTIFY)) return DSERR_INVALIDCALL;
        AddRef();
        *notify = this;
        return DS_OK;
    }

    // ---- IDirectSoundNotify
    HRESULT SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions) override {
        if (count > DSBNOTIFICATIONS_MAX || (count && !positions)) return DSERR_INVALIDPARAM;
        for (uint32_t i = 0; i < count; ++i) {
            const DSBPOSITIONNOTIFY& p = positions[i];
            if (!p.hEventNotify || (p.dwOffset != DSBPN_OFFSETSTOP && p.dwOffset >= m_data.size())) {
                return DSERR_INVALIDPARAM;
            }
        }
        std::vector<DSBPOSITIONNOTIFY> sorted(positions, positions + count);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const DSBPOSITIONNOTIFY& a, const DSBPOSITIONNOTIFY& b) { return a.dwOffset < b.dwOffset; });
        std::lock_guard lock(m_mutex);
        if (m_playing) return DSERR_INVALIDCALL;
        m_notifications = std::move(sorted);
        return DS_OK;
    }

    // ---- Voice callbacks: the mixing thread, engine lock held
    void OnVoiceProcessingPassStart(uint32_t bytesRequired) override {
        std::lock_guard lock(m_mutex);
        if (!m_playing) return;
        const uint32_t channels = m_format.nChannels;
        const uint32_t frames = std::min(bytesRequired / (channels * 4), m_chunkFrames);
        if (frames == 0) return;
        std::vector<float>& chunk = m_chunks[m_nextChunk];
        const auto size = static_cast<uint32_t>(m_data.size());
        uint32_t done = 0;
        while (done < frames && m_playing) {
            const uint32_t count = std::min(frames - done, (size - m_readPos) / m_format.nBlockAlign);
            const uint8_t* from = m_data.data() + m_readPos;
            float* to = chunk.data() + size_t{done} * channels;
            for (uint32_t i = 0; i < count * channels; ++i) {
                int16_t sample;
                std::memcpy(&sample, from + 2 * size_t{i}, 2);
                to[i] = float(sample) / 32768.0f;
            }
            m_readPos += count * m_format.nBlockAlign;
            done += count;
            if (m_readPos == size) {
                m_readPos = 0;
                if (!m_looping) {
                    m_playing = false;
                    fireStop();
                }
            }
        }
        if (done == 0) return;
        xa::XAUDIO2_BUFFER buffer;
        buffer.AudioBytes = done * channels * 4;
        buffer.pAudioData = reinterpret_cast<const uint8_t*>(chunk.data());
        if (m_voice->SubmitSourceBuffer(&buffer) == xa::S_OK) {
            m_nextChunk = (m_nextChunk + 1) % kChunkCount;
        }
    }

    // The play cursor moves by what the pass played; the notifications it passed fire.
    void OnVoiceProcessingPassEnd() override {
        xa::XAUDIO2_VOICE_STATE state;
        m_voice->GetState(&state);
        std::lock_guard lock(m_mutex);
        const uint64_t size = m_data.size();
        const uint64_t advanced = (state.SamplesPlayed - m_played) * m_format.nBlockAlign;
        m_played = state.SamplesPlayed;
        if (advanced == 0) return;
        const auto from = m_playPos;
        m_playPos = static_cast<uint32_t>((m_playPos + advanced) % size);
        if (advanced >= size) {
            firePositions(0, static_cast<uint32_t>(size));
        } else if (m_playPos > from) {
            firePositions(from, m_playPos);
        } else {
            firePositions(from, static_cast<uint32_t>(size));
            firePositions(0, m_playPos);
        }
    }

    void OnStreamEnd() override {}
    void OnBufferStart(void*) override {}
    void OnBufferEnd(void*) override {}
    void OnLoopEnd(void*) override {}
    void OnVoiceError(void*, xa::HRESULT) override {}

private:
    ~SecondaryBuffer() = default;

    bool within(const void* part, uint32_t bytes) const {
        const auto* p = static_cast<const uint8_t*>(part);
        return p >= m_data.data() && p <= m_data.data() + m_data.size() &&
               bytes <= static_cast<size_t>(m_data.data() + m_data.size() - p);
    }

    // Stops the voice and takes back what it held unplayed, so the write cursor comes back to the
    // play cursor. m_control held, m_mutex not.
    void haltVoice() {
        m_voice->Stop(); // returns between passes; the last pass end recorded m_played
        m_voice->FlushSourceBuffers();
        std::lock_guard lock(m_mutex);
        m_readPos = m_playPos;
    }

    // Notifications whose offset lies in [begin, end). m_mutex held.
    void firePositions(uint32_t begin, uint32_t end) {
        for (const DSBPOSITIONNOTIFY& n : m_notifications) {
            if (n.dwOffset >= end) break; // sorted; DSBPN_OFFSETSTOP sorts last
            if (n.dwOffset >= begin) n.hEventNotify->Set();
        }
    }

    void fireStop() {
        for (const DSBPOSITIONNOTIFY& n : m_notifications) {
            if (n.dwOffset == DSBPN_OFFSETSTOP) n.hEventNotify->Set();
        }
    }

    std::atomic<uint32_t> m_refs{1};
    IDirectSound8& m_device;
    const WAVEFORMATEX m_format;
    const uint32_t m_flags;
    std::vector<uint8_t> m_data; // never resized: Lock hands out pointers into it
    xa::IXAudio2SourceVoice* m_voice = nullptr;

    std::mutex m_control;
    std::mutex m_mutex;
    uint32_t m_readPos = 0;    // the write cursor: the next byte the mixer takes
    uint32_t m_playPos = 0;    // the play cursor, as of the last pass end
    uint64_t m_played = 0;     // frames the voice had played at its last pass end
    bool m_playing = false;
    bool m_looping = false;
    int32_t m_volume = DSBVOLUME_MAX;
    int32_t m_pan = 0;
    uint32_t m_frequency;
    std::vector<DSBPOSITIONNOTIFY> m_notifications; // by offset

    uint32_t m_chunkFrames = 0;
    std::array<std::vector<float>, kChunkCount> m_chunks;
    size_t m_nextChunk = 0;
};

bool ValidFormat(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample == 16 && f.nChannels >= 1 && f.nChannels <= 2 &&
           f.nBlockAlign == f.nChannels * 2 && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

} // namespace

HRESULT CreateSecondaryBuffer(IDirectSound8& device, xaudio2::IXAudio2& engine, const DSBUFFERDESC& desc,
                              IDirectSoundBuffer** buffer) {
    if (!desc.lpwfxFormat) return DSERR_INVALIDPARAM;
    if (!ValidFormat(*desc.lpwfxFormat)) return DSERR_BADFORMAT;
    const uint32_t bytes = desc.dwBufferBytes;
    if (bytes < DSBSIZE_MIN || bytes > DSBSIZE_MAX || bytes % desc.lpwfxFormat->nBlockAlign != 0) {
        return DSERR_INVALIDPARAM;
    }
    SecondaryBuffer* created = nullptr;
    try {
        created = new SecondaryBuffer(device, *desc.lpwfxFormat, bytes, desc.dwFlags);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    if (const HRESULT hr = created->init(engine); FAILED(hr)) {
        created->Release();
        return hr;
    }
    *buffer = created;
    return DS_OK;
}

} // namespace hvn::sys::dsound
