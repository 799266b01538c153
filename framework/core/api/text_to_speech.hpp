#pragma once
// Public text-to-speech functions, forwarding to the engine's text-to-speech subsystem. Without
// an engine or a voice they answer as speech that is not available: false, or the defaults.
#include "framework/core/interfaces/text_to_speech.hpp"

namespace hvn::TextToSpeech {

bool HasLanguage(LanguageCode language);
void SetDefaultLanguage(LanguageCode language);
LanguageCode GetDefaultLanguage();
// Code 0 speaks in the default language.
bool Speak(StringView text, LanguageCode language = LanguageCode::Unspecified);
bool IsSpeaking();
void Pause();
void Resume();
void SetVolume(double volume);
double GetVolume();
void SetSpeed(double speed);
double GetSpeed();

} // namespace hvn::TextToSpeech
