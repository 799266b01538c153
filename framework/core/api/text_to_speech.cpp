/*
 * Forwards speech calls to the engine's text-to-speech subsystem, looked up anew each time so that
 * an engine starting or stopping is noticed. Each function handles a missing subsystem itself:
 * commands do nothing and queries return a fixed answer. No setting is kept on this side.
 */
#include "framework/core/api/text_to_speech.hpp"

#include "framework/core/engine/engine.hpp"

namespace hvn::TextToSpeech {

namespace {

IHalvernTextToSpeech* SpeechSubsystem() {
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine ? engine->getTextToSpeech() : nullptr;
}

} // namespace

bool HasLanguage(LanguageCode language) {
    IHalvernTextToSpeech* speech = SpeechSubsystem();
    return speech && speech->hasLanguage(language);
}
void SetDefaultLanguage(LanguageCode language) {
    if (IHalvernTextToSpeech* speech = SpeechSubsystem()) speech->setDefaultLanguage(language);
}
LanguageCode GetDefaultLanguage() {
    const IHalvernTextToSpeech* speech = SpeechSubsystem();
    return speech ? speech->getDefaultLanguage() : LanguageCode::Unspecified;
}
bool Speak(StringView text, LanguageCode language) {
    IHalvernTextToSpeech* speech = SpeechSubsystem();
    // False covers both a missing subsystem and one that refused the text; the caller cannot tell
    // them apart.
    return speech && speech->speak(text, language);
}
bool IsSpeaking() {
    const IHalvernTextToSpeech* speech = SpeechSubsystem();
    return speech && speech->isSpeaking();
}
void Pause() {
    if (IHalvernTextToSpeech* speech = SpeechSubsystem()) speech->pause();
}
void Resume() {
    if (IHalvernTextToSpeech* speech = SpeechSubsystem()) speech->resume();
}
// Without a subsystem the value is dropped, not saved for a later engine: SetVolume(0.5) followed
// by GetVolume then still gives 1.0.
void SetVolume(double volume) {
    if (IHalvernTextToSpeech* speech = SpeechSubsystem()) speech->setVolume(volume);
}
double GetVolume() {
    const IHalvernTextToSpeech* speech = SpeechSubsystem();
    return speech ? speech->getVolume() : 1.0;
}
void SetSpeed(double speed) {
    if (IHalvernTextToSpeech* speech = SpeechSubsystem()) speech->setSpeed(speed);
}
double GetSpeed() {
    const IHalvernTextToSpeech* speech = SpeechSubsystem();
    // 1.0 stands in for the speed when there is no subsystem to ask.
    return speech ? speech->getSpeed() : 1.0;
}

} // namespace hvn::TextToSpeech
