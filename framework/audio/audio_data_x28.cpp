/*
 * Plays one Wave through a controllable stream, plus overlapping one-shot voices that read the
 * same Wave. request() records a command as Issued and runs update() at once; later update() calls
 * advance the fade and move the phase on. Fades therefore progress only while update() keeps being
 * called. The stream and the one-shots hold no frames of their own here, so the Wave must outlive
 * them.
 */
#include "framework/audio/audio_data_x28.hpp"

#include <algorithm>
#include <cmath>

namespace hvn {

namespace xa = sys::xaudio2;

// Starts playing on construction. With no engine, an empty Wave or a failed voice creation it
// returns early, and the destructor then has nothing to tear down.
SimpleVoice_X28::SimpleVoice_X28(xa::IXAudio2* engine, const Wave& wave, double volume, double pitch) {
    // NaN takes the lower bounds: silence, the slowest speed.
    if (std::isnan(volume)) volume = 0.0;
    if (std::isnan(pitch)) pitch = VoiceStream_X28::MinSpeed;
    const uint32 rate = wave.samplingRate();
    // Stereo 32-bit float: 8 bytes per frame, so 48000 Hz gives 384000 bytes per second.
    const xa::WAVEFORMATEX format{xa::WAVE_FORMAT_IEEE_FLOAT, 2, rate, rate * 8, 8, 32, 0};
    xa::IXAudio2SourceVoice* voice = nullptr;
    // XAudio2 fixes a voice's highest ratio at creation, so a pitch of 1.5 must be allowed for
    // here; 0.5 still asks for 1.0.
    const float maxRatio = std::max(static_cast<float>(pitch), 1.0f);
    if (!engine || wave.empty() || xa::FAILED(engine->CreateSourceVoice(&voice, &format, 0, maxRatio, nullptr))) {
        return;
    }
    m_voice = voice;
    xa::XAUDIO2_BUFFER buffer;
    buffer.Flags = xa::XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = static_cast<uint32_t>(wave.size() * sizeof(WaveSample));
    buffer.pAudioData = reinterpret_cast<const uint8_t*>(wave.data());
    m_voice->SubmitSourceBuffer(&buffer);
    if (volume != 1.0) m_voice->SetVolume(static_cast<float>(volume));
    if (pitch != 1.0) m_voice->SetFrequencyRatio(static_cast<float>(pitch));
    m_voice->Start();
}

SimpleVoice_X28::~SimpleVoice_X28() {
    if (!m_voice) return;
    // Flushing a running voice keeps the buffer being played, so the voice is stopped first.
    m_voice->Stop();
    m_voice->FlushSourceBuffers();
    m_voice->DestroyVoice();
}

// m_stream is built from m_wave.get(), so m_wave must stay declared before m_stream in the class.
AudioData_X28::AudioData_X28(std::shared_ptr<const Wave> wave, xa::IXAudio2* engine, const Optional<std::pair<uint64, uint64>>& loop,
                             double maxFrequencyRatio)
    : m_engine(engine), m_wave(std::move(wave)), m_stream(engine, m_wave.get()) {
    if (loop) m_stream.setLoop(true, loop->first, loop->second);
    if (!m_wave->empty() && m_stream.createVoice(maxFrequencyRatio)) {
        m_oneShots.reserve(32);
        m_valid = true;
    }
}

AudioData_X28::~AudioData_X28() {
    // One-shots and the stream play from the Wave: both go before it.
    m_oneShots.clear();
    m_stream.destroyVoice();
}

double AudioData_X28::fadeSeconds() const { return static_cast<double>(m_fadeClock.us64()) / 1'000'000.0; }

void AudioData_X28::setLevel(double level) {
    m_level = level;
    // Squaring gives a gentler curve at the quiet end: level 0.5 plays at gain 0.25. m_level keeps
    // the unsquared value, which update() compares with.
    m_stream.setFadeFactor(level * level);
    m_stream.applyVolume();
}

bool AudioData_X28::request(AudioCommand command, double fadeLength) {
    const auto isPlay = [](AudioCommand c) { return c == AudioCommand::Play || c == AudioCommand::PlayFadeIn; };
    const auto isPause = [](AudioCommand c) { return c == AudioCommand::Pause || c == AudioCommand::PauseFadeOut; };
    // A repeated play leaves a running sound alone, but one in phase Ended passes through and
    // starts again. A repeated pause is ignored even in mid-fade. Stop is never skipped, which
    // setPosSample() relies on.
    if (isPlay(command) && isPlay(m_command) && m_phase == AudioCommandPhase::Done) return true;
    if (isPause(command) && isPause(m_command)) return true;
    m_fadeLength = fadeLength;
    m_phase = AudioCommandPhase::Issued;
    m_fadeClock.reset();
    m_command = command;
    return update();
}

void AudioData_X28::playTail() {
    if (m_phase == AudioCommandPhase::Issued) {
        // A play that interrupts a stop fade starts from the beginning, as it would had the stop
        // finished.
        if (m_stopFadePending) {
            m_stopFadePending = false;
            seek(0);
        }
        m_phase = AudioCommandPhase::Done;
        m_stream.startVoice();
    } else if (m_phase == AudioCommandPhase::Done && m_stream.hasEnded()) {
        m_phase = AudioCommandPhase::Ended;
    }
}

bool AudioData_X28::update() {
    switch (m_command) {
    case AudioCommand::Play:
        if (m_fadeClock.isStarted()) m_fadeClock.reset();
        if (m_level != 1.0) setLevel(1.0);
        playTail();
        break;
    case AudioCommand::PlayFadeIn: {
        if (!m_fadeClock.isStarted()) m_fadeClock.start();
        // Half a second into a 2 second fade gives level 0.25. The lower bound on the length
        // avoids dividing by zero.
        const double x = std::min(1.0, fadeSeconds() / std::max(m_fadeLength, 0.000001));
        if (x != m_level) setLevel(x);
        playTail();
        break;
    }
    case AudioCommand::Pause:
    case AudioCommand::Stop:
        if (m_fadeClock.isStarted()) m_fadeClock.reset();
        if (m_level != 0.0) setLevel(0.0);
        if (m_phase == AudioCommandPhase::Issued) {
            m_phase = AudioCommandPhase::Done;
            if (m_command == AudioCommand::Pause) {
                m_stream.pauseVoice();
            } else {
                m_stream.stopVoice();
            }
        }
        break;
    case AudioCommand::PauseFadeOut:
    case AudioCommand::StopFadeOut: {
        if (!m_fadeClock.isStarted()) m_fadeClock.start();
        const double s = fadeSeconds();
        const double x = 1.0 - std::min(1.0, s / std::max(m_fadeLength, 0.000001));
        // The level may only fall: a fade-out begun at 0.4 holds there until the ramp drops below
        // it, 0.6 seconds into a 1 second fade.
        if (x < m_level) setLevel(x);
        const bool stopping = m_command == AudioCommand::StopFadeOut;
        // The first update only enters Fading, so even a zero-length fade needs a second update to
        // pause or stop the voice.
        if (m_phase == AudioCommandPhase::Issued) {
            m_phase = AudioCommandPhase::Fading;
            if (stopping) m_stopFadePending = true;
        } else if (m_phase == AudioCommandPhase::Fading && s >= m_fadeLength) {
            m_phase = AudioCommandPhase::Done;
            if (stopping) {
                m_stream.stopVoice();
                m_stopFadePending = false;
            } else {
                m_stream.pauseVoice();
            }
        }
        break;
    }
    }
    return true;
}

void AudioData_X28::seek(int64 pos) {
    // The loop end is exclusive: with an end of 1000, a target of 1500 becomes 999.
    if (m_stream.isLooping() && pos >= static_cast<int64>(m_stream.loopEnd())) {
        pos = static_cast<int64>(m_stream.loopEnd()) - 1;
    }
    pos = std::min(pos, static_cast<int64>(m_wave->size()) - 1);
    // A negative target would point before the Wave: start from its first frame.
    m_stream.seekTo(static_cast<uint64>(std::max<int64>(pos, 0)));
}

void AudioData_X28::setPosSample(int64 pos) {
    const AudioCommand current = m_command;
    // The Stop between makes the reissued command differ from the current one; otherwise request()
    // would ignore a second play. The reissue uses no fade length.
    if (m_stream.isStarted() && !m_stream.isPaused()) {
        request(AudioCommand::Stop, 0.0);
        seek(pos);
        request(current, 0.0);
    } else {
        // A paused or stopped sound is not restarted, and its command is left as Stop.
        request(AudioCommand::Stop, 0.0);
        seek(pos);
        request(AudioCommand::Stop, 0.0);
    }
}

void AudioData_X28::playOneShot(double volume, double pitch) {
    // At the limit the oldest shot is dropped, which cuts it off if it is still sounding.
    if (m_oneShots.size() >= MaxOneShots) m_oneShots.remove_at(0);
    m_oneShots.push_back(std::make_shared<SimpleVoice_X28>(m_engine, *m_wave, volume, pitch));
}

void AudioData_X28::stopAllShots() { m_oneShots.clear(); }

} // namespace hvn
