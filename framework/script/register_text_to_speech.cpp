// The namespaces LanguageCode (language identifiers) and TextToSpeech, and the stream Say, which
// speaks each statement's text in the default language.
#include <angelscript.h>

#include <array>
#include <cstddef>
#include <iterator>

#include "framework/core/api/text_to_speech.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_text_buffer.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// One row of the language table. The declaration is the complete script text, type and name
// included, because it goes to RegisterGlobalProperty unchanged.
struct NamedLanguage {
    const char* declaration;
    LanguageCode code;
};

// A row's index links its name to its value: row 5 declares EnglishGB, and LanguageValues[5] holds
// that code. The other sizes and loops derive from this table, so a new language needs only a new
// row.
constexpr NamedLanguage Languages[] = {
    {"const int32 ArabicSA", LanguageCode::ArabicSA},       {"const int32 ChineseCN", LanguageCode::ChineseCN},
    {"const int32 ChineseHK", LanguageCode::ChineseHK},     {"const int32 ChineseTW", LanguageCode::ChineseTW},
    {"const int32 EnglishAU", LanguageCode::EnglishAU},     {"const int32 EnglishGB", LanguageCode::EnglishGB},
    {"const int32 EnglishUS", LanguageCode::EnglishUS},     {"const int32 FrenchFR", LanguageCode::FrenchFR},
    {"const int32 GermanDE", LanguageCode::GermanDE},       {"const int32 HindiIN", LanguageCode::HindiIN},
    {"const int32 ItalianIT", LanguageCode::ItalianIT},     {"const int32 Japanese", LanguageCode::Japanese},
    {"const int32 Korean", LanguageCode::Korean},           {"const int32 PortugueseBR", LanguageCode::PortugueseBR},
    {"const int32 RussianRU", LanguageCode::RussianRU},     {"const int32 SpanishES", LanguageCode::SpanishES},
    {"const int32 Unspecified", LanguageCode::Unspecified},
};

// The constants point into one table of consecutive int32 values.
constexpr auto LanguageValues = [] {
    // The array takes its length from the table and is filled during compilation. Its elements are
    // int32 because the engine reads them through the type written in the declarations.
    std::array<int32, std::size(Languages)> values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32>(Languages[i].code);
    return values;
}();

// Scripts hold languages as plain int32, so this cast and the four wrappers below convert between
// that and LanguageCode at the boundary.
LanguageCode Language(int32 code) { return static_cast<LanguageCode>(code); }
bool HasLanguage(int32 code) { return TextToSpeech::HasLanguage(Language(code)); }
void SetDefaultLanguage(int32 code) { TextToSpeech::SetDefaultLanguage(Language(code)); }
int32 GetDefaultLanguage() { return static_cast<int32>(TextToSpeech::GetDefaultLanguage()); }
// Unlike SpeakText, this hands the result of the request back to the script.
bool Speak(const String& text, int32 code) { return TextToSpeech::Speak(text, Language(code)); }

// A statement's text goes to speech once; its result is of no use to the script.
void SpeakText(const String& text) { TextToSpeech::Speak(text, LanguageCode::Unspecified); }

using SayBuffer = ScriptTextBuffer<&SpeakText>;

// The engine keeps the address of this object rather than a copy, so it has static storage and
// must outlive the engine's use of it.
const TagConstant<ScriptTag> SayObject{};

} // namespace

void RegisterTextToSpeech(asIScriptEngine* engine) {
    engine->SetDefaultNamespace("LanguageCode");
    for (size_t i = 0; i < LanguageValues.size(); ++i) {
        // RegisterGlobalProperty takes a non-const pointer, hence the cast. The const in each
        // declaration is what stops scripts from writing to the constant. The address is kept, so
        // the values could not live in a local array.
        engine->RegisterGlobalProperty(Languages[i].declaration, const_cast<int32*>(&LanguageValues[i]));
    }
    engine->SetDefaultNamespace("");
    engine->SetDefaultNamespace("TextToSpeech");
    // The unqualified names bind the int32 wrappers above. The functions from IsSpeaking on have
    // no language in their signatures and are bound directly.
    engine->RegisterGlobalFunction("bool HasLanguage(int32)", asFUNCTION(HasLanguage), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetDefaultLanguage(int32)", asFUNCTION(SetDefaultLanguage), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 GetDefaultLanguage()", asFUNCTION(GetDefaultLanguage), asCALL_CDECL);
    // The default is an expression in script terms, so it relies on the constant registered under
    // LanguageCode above. Speak("hi") arrives with the code of Unspecified.
    engine->RegisterGlobalFunction("bool Speak(const String& in, int32 languageCode = LanguageCode::Unspecified)", asFUNCTION(Speak), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool IsSpeaking()", asFUNCTION(TextToSpeech::IsSpeaking), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Pause()", asFUNCTION(TextToSpeech::Pause), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Resume()", asFUNCTION(TextToSpeech::Resume), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetVolume(double)", asFUNCTION(TextToSpeech::SetVolume), asCALL_CDECL);
    engine->RegisterGlobalFunction("double GetVolume()", asFUNCTION(TextToSpeech::GetVolume), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetSpeed(double)", asFUNCTION(TextToSpeech::SetSpeed), asCALL_CDECL);
    engine->RegisterGlobalFunction("double GetSpeed()", asFUNCTION(TextToSpeech::GetSpeed), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

void RegisterSay(asIScriptEngine* engine) {
    // This must come before the property below, whose declaration names Say_impl; the engine
    // rejects a property of a type it does not know.
    SayBuffer::Register(engine, "SayBuffer", "Say_impl");
    engine->RegisterGlobalProperty("const Say_impl Say", const_cast<TagConstant<ScriptTag>*>(&SayObject));
}

} // namespace hvn::detail
