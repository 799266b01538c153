#pragma once
#include <map>
#include <optional>
#include <string>

#include "framework/audio/audio.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/interfaces/text_to_speech.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Speech synthesised into memory by the process's synthesiser and played through the engine's
// audio as one Audio. Without voices every operation answers "not available".
class CTextToSpeech final : public IHalvernTextToSpeech {
public:
    // dataFolder: where the voice data lives; empty for the system's.
    explicit CTextToSpeech(std::string dataFolder = {}) : m_dataFolder(std::move(dataFolder)) {}
    ~CTextToSpeech() override;

    void init() override;
    bool hasLanguage(LanguageCode language) override;
    void setDefaultLanguage(LanguageCode language) override { m_defaultLanguage = language; }
    LanguageCode getDefaultLanguage() const override { return m_defaultLanguage; }
    bool speak(StringView text, LanguageCode language) override;
    bool isSpeaking() const override;
    void pause() override;
    void resume() override;
    void setVolume(double volume) override;
    double getVolume() const override { return m_volume; }
    void setSpeed(double speed) override;
    double getSpeed() const override { return m_speed; }

    bool isAvailable() const noexcept { return m_available; }
    // The utterance speak would play, with the current volume and speed; empty when not available.
    Wave render(StringView text, LanguageCode language);

    // The speech rate of a speed, on the -8..8 scale where 0 is normal (truncated toward zero).
    static int32 RateOf(double speed);
    // The volume as a percentage, 0..100 (truncated).
    static int32 PercentOf(double volume);

private:
    // The voice's language name for the code; empty for the default voice.
    std::string voiceFor(LanguageCode language);

    detail::SubsystemLog m_log{U"CTextToSpeech"};
    std::string m_dataFolder;
    bool m_available = false;
    // Languages whose voice was found; the default voice (code 0) maps to "".
    std::map<int32, std::string> m_voices;
    LanguageCode m_defaultLanguage = LanguageCode::Unspecified;
    double m_volume = 1.0;
    double m_speed = 1.0;
    // The utterance playing or paused; made only while an engine with audio runs.
    std::optional<Audio> m_speech;
};

} // namespace hvn
