/*
 * Plays a Wave through an XAudio2 source voice by handing it short runs of frames from the mixer's
 * callback. Each refill compares m_submitted with the voice's SamplesPlayed to see how much is
 * still queued, then continues from m_readPos. The two counts must start together, so stopping, or
 * changing the loop of a started stream, replaces the voice. createVoice has to succeed before
 * startVoice can; seeking moves the read position without touching frames already queued.
 */
#include "framework/audio/voice_stream_x28.hpp"

#include <algorithm>
#include <cmath>

#include "framework/audio/wave.hpp"

namespace hvn {

namespace xa = sys::xaudio2;

namespace {

constexpr uint32 kFrameBytes = sizeof(WaveSample);

// The Wave's memory is played unconverted, so a WaveSample must be two 32-bit floats, 8 bytes:
// 44100 Hz then gives 352800 bytes a second.
xa::WAVEFORMATEX VoiceFormat(uint32 rate) {
    return {xa::WAVE_FORMAT_IEEE_FLOAT, 2, rate, rate * kFrameBytes, kFrameBytes, 32, 0};
}

} // namespace

VoiceStream_X28::~VoiceStream_X28() { destroyVoice(); }

// The loop flag and range are left out, so they survive a stop or the end of the stream.
void VoiceStream_X28::resetState() {
    m_started = false;
    m_paused = false;
    m_ended = false;
    m_submitted = 0;
    m_positionBase = 0;
    m_submittedAtWrap = 0;
    m_loopCount = 0;
    m_readPos = 0;
    m_startPos = 0;
    m_submittedAtSeek = 0;
    m_left = 1.0;
    m_right = 1.0;
    m_fadeFactor = 1.0;
    m_speed = 1.0;
    m_maxSpeed = 2.0;
}

// An existing voice must be destroyed first, or its pointer is overwritten. On failure the fields
// keep their old values, which is why callers then reset them.
bool VoiceStream_X28::createVoice(double maxRatio) {
    const xa::WAVEFORMATEX format = VoiceFormat(m_wave->samplingRate());
    xa::IXAudio2SourceVoice* voice = nullptr;
    if (!m_engine || xa::FAILED(m_engine->CreateSourceVoice(&voice, &format, 0, static_cast<float>(maxRatio), this))) {
        return false;
    }
    m_voice = voice;
    resetState();
    return true;
}

void VoiceStream_X28::destroyVoice() {
    if (!m_voice) return;
    m_voice->Stop();
    m_voice->FlushSourceBuffers();
    m_voice->DestroyVoice();
    m_voice = nullptr;
}

bool VoiceStream_X28::startVoice() {
    if (m_started && !m_paused) return true;
    // The flags are set before Start because the mixer thread may reach OnStreamEnd at once; set
    // afterwards, they would overwrite its m_ended.
    m_started = true;
    m_paused = false;
    m_ended = false;
    if (!m_voice || xa::FAILED(m_voice->Start())) {
        m_started = false;
        return false;
    }
    return true;
}

void VoiceStream_X28::pauseVoice() {
    if (!m_started) return;
    // Stop without a flush keeps the queue and the counts, so startVoice resumes where the sound
    // left off.
    if (m_voice) m_voice->Stop();
    m_paused = true;
}

void VoiceStream_X28::stopVoice() {
    if (!m_started) return;
    const double maxSpeed = m_maxSpeed;
    destroyVoice();
    if (!createVoice(maxSpeed)) resetState();
}

// setFadeFactor merely stores its value; this call makes it audible.
void VoiceStream_X28::applyVolume() {
    if (!m_voice) return;
    const float volumes[2] = {static_cast<float>(m_fadeFactor * m_left), static_cast<float>(m_fadeFactor * m_right)};
    m_voice->SetChannelVolumes(2, volumes);
}

void VoiceStream_X28::setLoop(bool loop, uint64 begin, uint64 end) {
    m_loop = loop;
    if (loop) {
        m_loopBegin = begin;
        m_loopEnd = end;
    }
    // Queued frames were cut for the old range, so they go with the voice. The stream is left
    // stopped at position 0.
    if (m_started) {
        const double maxSpeed = m_maxSpeed;
        destroyVoice();
        if (!createVoice(maxSpeed)) resetState();
    }
}

Optional<std::pair<uint64, uint64>> VoiceStream_X28::getLoop() const {
    if (!m_loop) return none;
    return std::pair<uint64, uint64>{m_loopBegin, m_loopEnd};
}

void VoiceStream_X28::seekTo(uint64 pos) {
    m_startPos = static_cast<int64>(pos);
    // Frames queued before the seek are still heard first. With 1000 submitted and 400 played, a
    // seek to 5000 reports 5000 until 1000 have played, then counts on.
    m_submittedAtSeek = m_submitted.load();
    m_loopCount = 0;
    m_readPos = pos;
    m_positionBase = static_cast<int64>(pos);
}

void VoiceStream_X28::setVolumeLR(double left, double right) {
    // NaN is silence; once mixed it would spread to every voice.
    m_left = std::isnan(left) ? 0.0 : left;
    m_right = std::isnan(right) ? 0.0 : right;
    applyVolume();
}

void VoiceStream_X28::setSpeed(double speed) {
    m_speed = !(speed >= MinSpeed) ? MinSpeed : std::min(speed, m_maxSpeed.load()); // NaN: the minimum
    if (m_voice) m_voice->SetFrequencyRatio(static_cast<float>(m_speed));
}

uint64 VoiceStream_X28::playedFrames() const {
    if (!m_voice) return 0;
    xa::XAUDIO2_VOICE_STATE state;
    m_voice->GetState(&state);
    return state.SamplesPlayed;
}

int64 VoiceStream_X28::samplesPlayed() const { return static_cast<int64>(playedFrames()); }

int64 VoiceStream_X28::posSample() const {
    // Frames heard since the stream started from its start position (the seek target), walked
    // through the loop range. This holds however many wraps are queued ahead of the one heard;
    // counting from the last wrap alone goes wrong once a loop is shorter than the queue.
    const uint64 played = playedFrames();
    const uint64 sinceStart = played > m_submittedAtSeek ? played - m_submittedAtSeek : 0;
    const uint64 start = static_cast<uint64>(m_startPos.load());
    const uint64 heard = start + sinceStart;
    const uint64 loopEnd = std::min<uint64>(m_loopEnd, m_wave->size());
    const uint64 loopBegin = m_loopBegin;
    if (!m_loop || loopBegin >= loopEnd || heard < loopEnd) return static_cast<int64>(heard);
    // With a loop of 100 to 300 and 750 heard from 0, (750 - 300) % 200 = 50, giving frame 150.
    return static_cast<int64>(loopBegin + (heard - loopEnd) % (loopEnd - loopBegin));
}

void VoiceStream_X28::submit(uint64 first, uint64 count, bool endOfStream) {
    xa::XAUDIO2_BUFFER buffer;
    buffer.Flags = endOfStream ? xa::XAUDIO2_END_OF_STREAM : 0;
    buffer.AudioBytes = static_cast<uint32_t>(count * kFrameBytes);
    buffer.pAudioData = reinterpret_cast<const uint8_t*>(m_wave->data() + first);
    buffer.PlayBegin = 0;
    buffer.PlayLength = static_cast<uint32_t>(count);
    m_voice->SubmitSourceBuffer(&buffer);
    m_submitted += count;
}

void VoiceStream_X28::OnVoiceProcessingPassStart(uint32_t bytesRequired) {
    if (!m_voice) return;
    const uint64 n = m_wave->size();
    const uint64 rate = m_wave->samplingRate();
    const uint64 chunk = rate / 30; // about 33 ms
    const uint64 played = playedFrames();
    const uint64 queued = m_submitted > played ? m_submitted - played : 0;
    // At 48000 Hz a chunk is 1600 frames: with nothing required, 900 queued is left alone, while
    // 500 is topped up by 1100.
    if (bytesRequired == 0 && queued > chunk / 2) return;
    uint64 want = bytesRequired / kFrameBytes;
    if (queued < chunk) want = std::max(want, chunk - queued);
    want = std::min(want, rate);

    // A loop range reaching past the Wave ends at its last frame; an empty one plays the Wave
    // once instead of wrapping without advancing.
    const uint64 loopEnd = std::min<uint64>(m_loopEnd, n);
    const uint64 loopBegin = m_loopBegin;
    if (!m_loop || loopBegin >= loopEnd) {
        const uint64 pos = m_readPos;
        if (pos >= n) return;
        const uint64 count = std::min(want, n - pos);
        // The buffer holding the last frame carries the end flag, which leads to OnStreamEnd.
        submit(pos, count, pos + count == n);
        m_readPos = pos + count;
        return;
    }
    if (want == 0) return;
    // With a loop of 100 to 300, a read position of 250 and 500 wanted, this submits 50, 200, 200
    // and 50 frames and stops at 150. The range is not empty here, so the loop ends.
    while (want > 0) {
        uint64 pos = m_readPos;
        const uint64 count = pos < loopEnd ? std::min(want, loopEnd - pos) : 0;
        if (count > 0) {
            submit(pos, count, false);
            want -= count;
        }
        pos += count;
        if (pos >= loopEnd) {
            ++m_loopCount;
            m_submittedAtWrap = m_submitted.load();
            pos = loopBegin;
            m_positionBase = 0;
        }
        m_readPos = pos;
    }
}

void VoiceStream_X28::OnStreamEnd() {
    m_voice->Stop();
    // resetState clears m_ended, so it is set afterwards. The voice is kept, and needs its volume
    // and ratio sent again to match the reset fields.
    resetState();
    m_ended = true;
    applyVolume();
    m_voice->SetFrequencyRatio(1.0f);
}

} // namespace hvn
