#pragma once
// hvn::AudioData_X28: one entry of the audio table. Holds the Wave (its own or shared), its streamed source voice,
// the play / pause / stop state machine with its linear-time fades, and the one-shot voices.
// Every operation runs under the back-end mutex.
#include <memory>

#include "framework/audio/audio_command.hpp"
#include "framework/audio/voice_stream_x28.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/time/stopwatch.hpp"

namespace hvn {

// A voice that plays the whole Wave once, ignoring the audio's volume, speed, fade and loop.
class SimpleVoice_X28 {
public:
    SimpleVoice_X28(sys::xaudio2::IXAudio2* engine, const Wave& wave, double volume, double pitch);
    ~SimpleVoice_X28();
    SimpleVoice_X28(const SimpleVoice_X28&) = delete;
    SimpleVoice_X28& operator=(const SimpleVoice_X28&) = delete;
    bool hasVoice() const noexcept { return m_voice != nullptr; }

private:
    sys::xaudio2::IXAudio2SourceVoice* m_voice = nullptr;
};

class AudioData_X28 {
public:
    // At most this many one-shot voices live per audio.
    static constexpr size_t MaxOneShots = 31;

    // wave: not null; entries made from one Wave share its frames.
    AudioData_X28(std::shared_ptr<const Wave> wave, sys::xaudio2::IXAudio2* engine,
                  const Optional<std::pair<uint64, uint64>>& loop, double maxFrequencyRatio);
    ~AudioData_X28();
    AudioData_X28(const AudioData_X28&) = delete;
    AudioData_X28& operator=(const AudioData_X28&) = delete;

    // The source voice was created.
    bool isValid() const noexcept { return m_valid; }
    AudioCommand command() const noexcept { return m_command; }
    AudioCommandPhase phase() const noexcept { return m_phase; }
    double fadeLevel() const noexcept { return m_level; }

    // Plays, pauses or stops, fading over fadeLength seconds for the fading commands. A play
    // while playing and a pause while pausing are ignored; a stop never is. Always true.
    bool request(AudioCommand command, double fadeLength);
    // One step of the state machine (audio thread every 20 ms). Always true.
    bool update();
    // The next frame handed over becomes pos, clamped into the Wave (and before the loop end).
    void seek(int64 pos);
    void playOneShot(double volume, double pitch);
    void stopAllShots();
    size_t oneShotCount() const noexcept { return m_oneShots.size(); }

    // The back-end's per-audio operations.
    void setLoop(bool loop, uint64 begin, uint64 end) { m_stream.setLoop(loop, begin, end); }
    Optional<std::pair<uint64, uint64>> getLoop() const { return m_stream.getLoop(); }
    void setPosSample(int64 pos);
    void setVolumeLR(double left, double right) { m_stream.setVolumeLR(left, right); }
    std::pair<double, double> getVolumeLR() const { return m_stream.getVolumeLR(); }
    void setSpeed(double speed) { m_stream.setSpeed(speed); }
    double getSpeed() const { return m_stream.getSpeed(); }
    std::pair<double, double> getMinMaxSpeed() const { return {VoiceStream_X28::MinSpeed, m_stream.maxSpeed()}; }
    bool isPlaying() const { return m_stream.isStarted() && !m_stream.isPaused(); }
    bool isPaused() const { return m_stream.isPaused(); }
    int64 posSample() const { return m_stream.posSample(); }
    int64 streamPosSample() const { return m_stream.streamPosSample(); }
    int64 samplesPlayed() const { return m_stream.samplesPlayed(); }
    const Wave& wave() const noexcept { return *m_wave; }

private:
    void setLevel(double level);
    void playTail();
    // Seconds of fade elapsed, and the share of the fade length they make.
    double fadeSeconds() const;

    sys::xaudio2::IXAudio2* m_engine;
    std::shared_ptr<const Wave> m_wave;
    VoiceStream_X28 m_stream;
    Stopwatch m_fadeClock;
    double m_fadeLength = 0.0;
    double m_level = 0.0;
    AudioCommandPhase m_phase = AudioCommandPhase::Issued;
    AudioCommand m_command = AudioCommand::Stop;
    bool m_stopFadePending = false;
    Array<std::shared_ptr<SimpleVoice_X28>> m_oneShots;
    bool m_valid = false;
};

} // namespace hvn
