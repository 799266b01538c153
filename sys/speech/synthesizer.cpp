#include "sys/speech/synthesizer.hpp"

#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <clocale>
#include <map>
#include <string>
#include <mutex>
#include <system_error>
#include <thread>

namespace hvn::sys::speech {

namespace {

std::mutex s_mutex;
bool s_open = false;
uint32_t s_sampleRate = 0;

// What HasLanguage found since the synthesiser opened (its voice data does not change while
// open), under a lock of its own: a synthesis can hold the synthesiser's lock for seconds.
std::mutex s_languagesMutex;
std::map<std::string, bool, std::less<>> s_languages;

void ForgetLanguages() {
    std::lock_guard lock(s_languagesMutex);
    s_languages.clear();
}

struct Collector {
    std::vector<int16_t>* samples;
    size_t limit;
    std::stop_token stop;
    bool overflow = false;
};

int CollectSamples(short* wave, int count, espeak_EVENT* events) {
    if (!events || !events->user_data) return 1;
    auto* collector = static_cast<Collector*>(events->user_data);
    if (collector->stop.stop_requested()) return 1; // abandon synthesis
    if (!wave || count <= 0) return 0;
    const size_t room = collector->limit - std::min(collector->limit, collector->samples->size());
    const size_t taken = std::min(room, static_cast<size_t>(count));
    collector->samples->insert(collector->samples->end(), wave, wave + taken);
    if (taken < static_cast<size_t>(count)) {
        collector->overflow = true;
        return 1; // stop synthesis
    }
    return 0;
}

// espeak-ng's terminate waits for threads that synchronous output never starts, so the library
// is only re-initialised, never terminated.
void CloseLocked() {
    s_open = false;
    s_sampleRate = 0;
    ForgetLanguages();
}

bool HasVoiceLocked(std::string_view language) {
    espeak_VOICE spec{};
    const std::string name(language);
    spec.languages = name.c_str();
    const espeak_VOICE** voices = espeak_ListVoices(name.empty() ? nullptr : &spec);
    return voices && voices[0];
}

} // namespace

bool Open(const std::string& dataFolder) {
    std::lock_guard lock(s_mutex);
    CloseLocked();
    espeak_ng_InitializePath(dataFolder.empty() ? nullptr : dataFolder.c_str());
    // espeak-ng sets the process's character locale as it starts; the rest of the process keeps
    // its own (the window system's text conversions depend on it).
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    const std::string savedLocale = locale ? locale : "C";
    // espeak-ng starts a thread of its own as it starts and ends the process (an assert) when the
    // system gives none: where no thread is to be had now, speech is not available.
    try {
        std::thread([] {}).join();
    } catch (const std::system_error&) {
        return false;
    }
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    std::setlocale(LC_CTYPE, savedLocale.c_str());
    if (context) espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) return false;
    s_open = true;
    status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK || !HasVoiceLocked({})) {
        CloseLocked();
        return false;
    }
    espeak_SetSynthCallback(&CollectSamples);
    s_sampleRate = static_cast<uint32_t>(espeak_ng_GetSampleRate());
    return true;
}

void Close() {
    std::lock_guard lock(s_mutex);
    CloseLocked();
}

bool IsOpen() {
    std::lock_guard lock(s_mutex);
    return s_open;
}

bool HasLanguage(std::string_view language) {
    if (language.empty()) return false;
    {
        std::lock_guard lock(s_languagesMutex);
        if (const auto known = s_languages.find(language); known != s_languages.end()) return known->second;
    }
    std::lock_guard lock(s_mutex);
    if (!s_open) return false;
    const bool found = HasVoiceLocked(language);
    std::lock_guard remember(s_languagesMutex);
    s_languages.emplace(std::string(language), found);
    return found;
}

std::optional<Utterance> Synthesize(std::string_view text, const VoiceSettings& settings, std::stop_token stop) {
    std::lock_guard lock(s_mutex);
    if (!s_open || text.size() > MaxTextBytes) return std::nullopt;
    espeak_ng_STATUS status = ENS_OK;
    if (!settings.language.empty() && HasVoiceLocked(settings.language)) {
        espeak_VOICE spec{};
        spec.languages = settings.language.c_str();
        status = espeak_ng_SetVoiceByProperties(&spec);
    } else {
        status = espeak_ng_SetVoiceByName("en");
    }
    if (status != ENS_OK) return std::nullopt;
    if (espeak_ng_SetParameter(espeakRATE, std::clamp(settings.wordsPerMinute, 80, 450), 0) != ENS_OK ||
        espeak_ng_SetParameter(espeakVOLUME, std::clamp(settings.volume, 0, 200), 0) != ENS_OK) {
        return std::nullopt;
    }
    Utterance utterance;
    utterance.sampleRate = s_sampleRate;
    Collector collector{&utterance.samples, size_t{s_sampleRate} * MaxSeconds, stop};
    // No espeakSSML and no espeakPHONEMES: angle brackets and [[ ]] are read as written.
    const std::string copy(text);
    status = espeak_ng_Synthesize(copy.c_str(), copy.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &collector);
    if (stop.stop_requested() || (status != ENS_OK && !collector.overflow)) return std::nullopt;
    return utterance;
}

} // namespace hvn::sys::speech
