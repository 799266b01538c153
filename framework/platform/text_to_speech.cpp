#include "framework/platform/text_to_speech.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/text/unicode.hpp"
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

Wave ToWave(const sys::speech::Utterance& utterance) {
    Wave wave(utterance.samples.size(), Arg::samplingRate = utterance.sampleRate);
    for (size_t i = 0; i < utterance.samples.size(); ++i) {
        const float v = static_cast<float>(utterance.samples[i]) / 32768.0f;
        wave[i] = WaveSample{v, v};
    }
    return wave;
}

} // namespace

CTextToSpeech::~CTextToSpeech() { stopSpeech(); }

void CTextToSpeech::stopSpeech() {
    // The worker notices the stop request within a few milliseconds of audio.
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
    m_job.reset();
    m_pausedBeforePlaying = false;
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

sys::speech::VoiceSettings CTextToSpeech::settingsFor(LanguageCode language) {
    sys::speech::VoiceSettings settings;
    settings.language = voiceFor(language);
    settings.wordsPerMinute = static_cast<int32>(std::lround(NormalWordsPerMinute * std::pow(3.0, RateOf(m_speed) / 10.0)));
    settings.volume = PercentOf(m_volume);
    return settings;
}

Wave CTextToSpeech::render(StringView text, LanguageCode language) {
    if (!m_available) return {};
    const std::optional<sys::speech::Utterance> utterance = m_synthesize(Unicode::ToUTF8(text), settingsFor(language), {});
    if (!utterance || utterance->samples.empty()) return {};
    return ToWave(*utterance);
}

bool CTextToSpeech::speak(StringView text, LanguageCode language) {
    if (!m_available || !EngineAudio()) return false;
    // Any speech in progress is cut off first, even when the new text gives no sound.
    stopSpeech();
    std::string utf8 = Unicode::ToUTF8(text);
    if (utf8.size() > sys::speech::MaxTextBytes) return false;
    // The voice is looked up here, with no synthesis running, so the worker only synthesises.
    sys::speech::VoiceSettings settings = settingsFor(language);
    auto job = std::make_shared<Job>();
    m_job = job;
    m_worker = std::jthread([job, synthesize = m_synthesize, utf8 = std::move(utf8), settings = std::move(settings)](std::stop_token stop) {
        Wave wave;
        bool failed = false;
        try {
            const std::optional<sys::speech::Utterance> utterance = synthesize(utf8, settings, stop);
            if (utterance && !stop.stop_requested()) wave = ToWave(*utterance);
        } catch (const std::exception&) {
            failed = true; // reported by update, on the application thread
        }
        std::lock_guard lock(job->mutex);
        job->wave = std::move(wave);
        job->failed = failed;
        job->done = true;
    });
    return true;
}

void CTextToSpeech::update() {
    if (!m_job) return;
    {
        std::lock_guard lock(m_job->mutex);
        if (!m_job->done) return;
    }
    m_worker.join();
    Wave wave = std::move(m_job->wave);
    if (m_job->failed) Logger.write(LogKind::Fail, U"❌ CTextToSpeech: the utterance could not be synthesised");
    m_job.reset();
    const bool paused = std::exchange(m_pausedBeforePlaying, false);
    if (wave.empty() || !EngineAudio()) return;
    Audio speech(std::move(wave));
    if (!speech) return;
    if (paused) {
        // Paused before it could play: it waits at its start for resume.
        if (speech.play()) speech.pause();
    } else if (!speech.play()) {
        return;
    }
    m_speech = std::move(speech);
}

bool CTextToSpeech::isSpeaking() const {
    if (m_job) return !m_pausedBeforePlaying;
    return m_speech && EngineAudio() && m_speech->isPlaying();
}

void CTextToSpeech::pause() {
    if (m_job) m_pausedBeforePlaying = true;
    if (m_speech && EngineAudio()) m_speech->pause();
}

void CTextToSpeech::resume() {
    if (m_job) m_pausedBeforePlaying = false;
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
