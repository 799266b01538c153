#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "framework/audio/audio.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/text_to_speech.hpp"
#include "sys/speech/synthesizer.hpp"

namespace hvn {

// Speech synthesised into memory by the process's synthesiser on a worker thread, so that speak
// returns at once, and played through the engine's audio as one Audio once the frame step finds
// it ready. Without voices every operation answers "not available".
class CTextToSpeech final : public IHalvernTextToSpeech {
public:
    // What turns text into samples on the worker; the process's synthesiser unless a test gives
    // its own.
    using Synthesizer = std::function<std::optional<sys::speech::Utterance>(
        std::string_view text, const sys::speech::VoiceSettings& settings, std::stop_token stop)>;

    // dataFolder: where the voice data lives; empty for the system's.
    explicit CTextToSpeech(std::string dataFolder = {}, Synthesizer synthesize = &sys::speech::Synthesize)
        : m_dataFolder(std::move(dataFolder)), m_synthesize(std::move(synthesize)) {}
    ~CTextToSpeech() override;

    void init() override;
    bool hasLanguage(LanguageCode language) override;
    void setDefaultLanguage(LanguageCode language) override { m_defaultLanguage = language; }
    LanguageCode getDefaultLanguage() const override { return m_defaultLanguage; }
    // True when the utterance was handed to the worker; an utterance that gives no sound then
    // just ends.
    bool speak(StringView text, LanguageCode language) override;
    // Also while the utterance is still being synthesised (unless paused).
    bool isSpeaking() const override;
    // Starts playing an utterance the worker has finished.
    void update() override;
    void pause() override;
    void resume() override;
    void setVolume(double volume) override;
    double getVolume() const override { return m_volume; }
    void setSpeed(double speed) override;
    double getSpeed() const override { return m_speed; }

    bool isAvailable() const noexcept { return m_available; }
    // Whether an utterance is handed to the worker and not yet taken over by update.
    bool isSynthesizing() const noexcept { return m_job != nullptr; }
    // The utterance speak would play, with the current volume and speed; empty when not available.
    Wave render(StringView text, LanguageCode language);

    // The speech rate of a speed, on the -8..8 scale where 0 is normal (truncated toward zero).
    static int32 RateOf(double speed);
    // The volume as a percentage, 0..100 (truncated).
    static int32 PercentOf(double volume);

private:
    // What the worker hands back.
    struct Job {
        std::mutex mutex;
        bool done = false;
        bool failed = false;
        Wave wave;
    };

    // The voice's language name for the code; empty for the default voice.
    std::string voiceFor(LanguageCode language);
    sys::speech::VoiceSettings settingsFor(LanguageCode language);
    // Cuts off the utterance being synthesised or played.
    void stopSpeech();

    detail::SubsystemLog m_log{U"CTextToSpeech"};
    std::string m_dataFolder;
    bool m_available = false;
    // Languages whose voice was found; the default voice (code 0) maps to "".
    std::map<int32, std::string> m_voices;
    LanguageCode m_defaultLanguage = LanguageCode::Unspecified;
    double m_volume = 1.0;
    double m_speed = 1.0;
    Synthesizer m_synthesize;
    // The utterance being synthesised, and whether it was paused before it could play.
    std::shared_ptr<Job> m_job;
    bool m_pausedBeforePlaying = false;
    std::jthread m_worker;
    // The utterance playing or paused; made only while an engine with audio runs.
    std::optional<Audio> m_speech;
};

} // namespace hvn
