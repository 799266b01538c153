#include "framework/platform/text_to_speech.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "framework/core/engine.hpp"
#include "framework/core/engine_interfaces.hpp"
#include "framework/core/logger.hpp"
#include "framework/core/unicode.hpp"
#include "sys/speech/synthesizer.hpp"

namespace hvn {

namespace {

// The synthesiser's language of each identifier offered to scripts.
constexpr std::array<std::pair<LanguageCode, const char*>, 16> Languages{{
    {LanguageCode::ArabicSA, "ar"},     {LanguageCode::ChineseCN, "cmn"}, {LanguageCode::ChineseHK, "yue"},
    {LanguageCode::ChineseTW, "cmn"},   {LanguageCode::EnglishAU, "en"},  {LanguageCode::EnglishGB, "en-gb"},
    {LanguageCode::EnglishUS, "en-us"}, {LanguageCode::FrenchFR, "fr"},   {LanguageCode::GermanDE, "de"},
    {LanguageCode::HindiIN, "hi"},      {LanguageCode::ItalianIT, "it"},  {LanguageCode::Japanese, "ja"},
    {LanguageCode::Korean, "ko"},       {LanguageCode::PortugueseBR, "pt-br"}, {LanguageCode::RussianRU, "ru"},
    {LanguageCode::SpanishES, "es"},
}};

const char* LanguageName(LanguageCode code) {
    for (const auto& [language, name] : Languages) {
        if (language == code) return name;
    }
    return nullptr;
}

// The synthesiser's normal speed; each rate step is a factor of 3^(1/10), as on the platform
// the rates come from (rate 10 is three times as fast).
constexpr double NormalWordsPerMinute = 175.0;

IHalvernAudio* EngineAudio() {
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine ? engine->getAudio() : nullptr;
}

} // namespace

CTextToSpeech::~CTextToSpeech() {
    // The Audio handle must go while the engine still holds the audio subsystem.
    if (m_speech && EngineAudio()) m_speech->stop();
    m_speech.reset();
}

int32 CTextToSpeech::RateOf(double speed) { return static_cast<int32>(std::clamp((speed - 1.0) * 8.0, -8.0, 8.0)); }

int32 CTextToSpeech::PercentOf(double volume) { return static_cast<int32>(std::clamp(volume * 100.0, 0.0, 100.0)); }

void CTextToSpeech::init() {
    detail::LogInitStarted(U"CTextToSpeech");
    m_voices.clear();
    m_available = sys::speech::Open(m_dataFolder);
    if (m_available) {
        Logger.write(LogKind::Info, U"ℹ️ TextToSpeech available");
    } else {
        Logger.write(LogKind::Warning, U"⚠️ TextToSpeech unavailable");
    }
    detail::LogInitialized(U"CTextToSpeech");
}

bool CTextToSpeech::hasLanguage(LanguageCode language) {
    if (!m_available) return false;
    const int32 code = static_cast<int32>(language);
    if (code == 0) {
        m_voices.try_emplace(0, std::string{});
        return true;
    }
    if (m_voices.contains(code)) return true;
    // Not found is not remembered: the search runs again at the next call.
    const char* name = LanguageName(language);
    if (!name || !sys::speech::HasLanguage(name)) return false;
    m_voices.emplace(code, name);
    return true;
}

std::string CTextToSpeech::voiceFor(LanguageCode language) {
    if (language == LanguageCode::Unspecified) language = m_defaultLanguage;
    return hasLanguage(language) ? m_voices[static_cast<int32>(language)] : std::string{};
}

Wave CTextToSpeech::render(StringView text, LanguageCode language) {
    if (!m_available) return {};
    sys::speech::VoiceSettings settings;
    settings.language = voiceFor(language);
    settings.wordsPerMinute = static_cast<int32>(std::lround(NormalWordsPerMinute * std::pow(3.0, RateOf(m_speed) / 10.0)));
    settings.volume = PercentOf(m_volume);
    const std::optional<sys::speech::Utterance> utterance = sys::speech::Synthesize(Unicode::ToUTF8(text), settings);
    if (!utterance || utterance->samples.empty()) return {};
    Wave wave(utterance->samples.size(), Arg::samplingRate = utterance->sampleRate);
    for (size_t i = 0; i < utterance->samples.size(); ++i) {
        const float v = static_cast<float>(utterance->samples[i]) / 32768.0f;
        wave[i] = WaveSample{v, v};
    }
    return wave;
}

bool CTextToSpeech::speak(StringView text, LanguageCode language) {
    if (!m_available || !EngineAudio()) return false;
    // Any speech in progress is cut off first, even when the new text gives no sound.
    if (m_speech) m_speech->stop();
    m_speech.reset();
    Wave wave = render(text, language);
    if (wave.empty()) return false;
    Audio speech(std::move(wave));
    if (!speech || !speech.play()) return false;
    m_speech = std::move(speech);
    return true;
}

bool CTextToSpeech::isSpeaking() const { return m_speech && EngineAudio() && m_speech->isPlaying(); }

void CTextToSpeech::pause() {
    if (m_speech && EngineAudio()) m_speech->pause();
}

void CTextToSpeech::resume() {
    if (m_speech && EngineAudio() && m_speech->isPaused()) m_speech->play();
}

// A NaN changes nothing: it has no place in the range to be clamped to.
void CTextToSpeech::setVolume(double volume) {
    if (!std::isnan(volume)) m_volume = std::clamp(volume, 0.0, 1.0);
}

void CTextToSpeech::setSpeed(double speed) {
    if (!std::isnan(speed)) m_speed = std::clamp(speed, 0.0, 2.0);
}

} // namespace hvn
