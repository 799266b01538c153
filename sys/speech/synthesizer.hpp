#pragma once
// The process's speech synthesiser (espeak-ng). espeak-ng keeps global state, so every call takes
// one process-wide lock; any thread may call.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace hvn::sys::speech {

struct VoiceSettings {
    // espeak-ng language name ("en-us"); empty for the default voice.
    std::string language;
    // Words per minute; clamped to what the synthesiser takes (80..450).
    int32_t wordsPerMinute = 175;
    // 0 silent, 100 normal; clamped to 0..200.
    int32_t volume = 100;
};

// One utterance: mono 16-bit samples.
struct Utterance {
    std::vector<int16_t> samples;
    uint32_t sampleRate = 0;
};

// Opens the synthesiser on a voice-data folder (empty: the system's), closing one opened before.
// False when no voice loads from there; the synthesiser is then closed.
bool Open(const std::string& dataFolder = {});
void Close();
bool IsOpen();

// Whether a voice for the language is installed (false when closed). Answers are kept while the
// synthesiser stays open, so only a language's first look-up waits for a synthesis in progress.
bool HasLanguage(std::string_view language);

// The text, as plain UTF-8 (never markup or phoneme codes), spoken into memory. None when closed
// or when synthesis fails. Texts above MaxTextBytes are refused; the audio stops at MaxSeconds.
// A stop request ends synthesis within a few milliseconds of audio, giving none.
inline constexpr size_t MaxTextBytes = 64 * 1024;
inline constexpr uint32_t MaxSeconds = 600;
std::optional<Utterance> Synthesize(std::string_view text, const VoiceSettings& settings, std::stop_token stop = {});

} // namespace hvn::sys::speech
