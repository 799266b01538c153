// The namespaces System (the script's own frame loop, user actions, sleeping, the browser),
// Profiler and Dialog, and the values of UserAction.
#include <angelscript.h>

#include <functional>

#include "framework/audio/audio_dialog.hpp"
#include "framework/core/api/profiler.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/script.hpp"
#include "framework/media/image_dialog.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_context_data.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// The running script's update callback, when its context says which script runs.
std::function<bool()> SystemUpdateCallback(asIScriptContext* context) {
    // The context's user data is the address of a 64-bit record, not the script ID itself, so it
    // is dereferenced only after the null test below.
    const auto* record = static_cast<const uint64*>(context->GetUserData(ScriptRecordUserData));
    const HalvernEngine* engine = HalvernEngine::instance;
    IHalvernScript* host = engine ? engine->getScript() : nullptr;
    // With no record or no script host the result is an empty std::function. That tests as false,
    // so ScriptSystemUpdate goes straight on to the frame step.
    if (!record || !host) return {};
    // Only the low 32 bits of the record are the script's ID. A record of 0x0000000200000005
    // yields 5, and the upper half is dropped before the cast.
    return host->getSystemUpdateCallback(static_cast<ScriptID>(*record & 0xFFFFFFFFu));
}

// A callback that answers false ends the loop without a frame step. A context that names no
// script simply steps the frame.
bool ScriptSystemUpdate() {
    // asGetActiveContext answers null when no script is executing on the calling thread, in which
    // case only the frame step runs.
    if (asIScriptContext* context = asGetActiveContext()) {
        const std::function<bool()> callback = SystemUpdateCallback(context);
        // The callback is tested before it is called, because calling an empty std::function
        // throws. It also runs before the frame step, so a false answer leaves both the frame and
        // the slot below untouched.
        if (callback && !callback()) return false;
        // The user data is the address of a pointer. Only the pointer stored there is cleared; the
        // context keeps its user data and finds the same slot again in the next frame.
        if (auto** slot = static_cast<void**>(context->GetUserData(FrameSlotUserData))) *slot = nullptr;
    }
    return System::Update();
}

// What the duration should bound is open; the exit itself is immediate.
void Exit(double) { System::Exit(); }

// These wrappers give asFUNCTION one plain function per script declaration. Dialog::OpenTexture is
// called with two and with three arguments, so its bare name would not say which overload to bind.
Image OpenImageFile(const String& defaultPath, const String& title) { return Dialog::OpenImage(defaultPath, title); }
Texture OpenTextureFile(const String& defaultPath, const String& title) { return Dialog::OpenTexture(defaultPath, title); }
Texture OpenTextureWithDesc(TextureDesc desc, const String& defaultPath, const String& title) {
    return Dialog::OpenTexture(desc, defaultPath, title);
}
Wave OpenWave(const String& defaultPath, const String& title) { return Dialog::OpenWave(defaultPath, title); }
Audio OpenAudio(const String& defaultPath, const String& title) { return Dialog::OpenAudio(defaultPath, title); }

} // namespace

// Only the enumeration's values are added, so the enum type UserAction has to be known to the
// engine beforehand, as do String and Duration for the declarations further down.
void RegisterSystem(asIScriptEngine* engine) {
    const char* e = "UserAction";
    engine->RegisterEnumValue(e, "CloseButtonClicked", UserAction::CloseButtonClicked);
    engine->RegisterEnumValue(e, "EscapeKeyDown", UserAction::EscapeKeyDown);
    engine->RegisterEnumValue(e, "WindowDeactivated", UserAction::WindowDeactivated);
    engine->RegisterEnumValue(e, "AnyKeyDown", UserAction::AnyKeyDown);
    engine->RegisterEnumValue(e, "MouseButtonDown", UserAction::MouseButtonDown);
    engine->RegisterEnumValue(e, "AnyKeyOrMouseDown", UserAction::AnyKeyOrMouseDown);
    engine->RegisterEnumValue(e, "Default", UserAction::Default);
    engine->RegisterEnumValue(e, "None", UserAction::None);

    // The default namespace is engine state that stays set until the next call, so each
    // registration from this line to the end of the block lands in System.
    engine->SetDefaultNamespace("System");
    engine->RegisterGlobalFunction("bool Update()", asFUNCTION(ScriptSystemUpdate), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Exit(double maxDuration = 0.1)", asFUNCTION(Exit), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetTerminationTriggers(uint32)", asFUNCTION(System::SetTerminationTriggers), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint32 GetTerminationTriggers()", asFUNCTION(System::GetTerminationTriggers), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint32 GetUserActions()", asFUNCTION(System::GetUserActions), asCALL_CDECL);
    // Sleep is bound twice, and asFUNCTIONPR picks each overload by its parameter list. The
    // signature given there must match the script declaration beside it, because the engine calls
    // through the declaration.
    engine->RegisterGlobalFunction("void Sleep(int32)", asFUNCTIONPR(System::Sleep, (int32), void), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Sleep(const Duration& in)", asFUNCTIONPR(System::Sleep, (const Duration&), void), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool LaunchBrowser(const String& in)", asFUNCTION(System::LaunchBrowser), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

void RegisterProfiler(asIScriptEngine* engine) {
    engine->SetDefaultNamespace("Profiler");
    engine->RegisterGlobalFunction("int32 FPS()", asFUNCTION(Profiler::FPS), asCALL_CDECL);
    engine->RegisterGlobalFunction("void EnableAssetCreationWarning(bool)", asFUNCTION(Profiler::EnableAssetCreationWarning), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

void RegisterDialog(asIScriptEngine* engine) {
    engine->SetDefaultNamespace("Dialog");
    // The default arguments are part of the declaration text, since a function pointer carries no
    // C++ defaults. A script that omits them still passes two strings to the wrapper.
    engine->RegisterGlobalFunction("Image OpenImage(const String& in defaultPath = \"\", const String& in title = \"\")", asFUNCTION(OpenImageFile), asCALL_CDECL);
    engine->RegisterGlobalFunction("Texture OpenTexture(const String& in defaultPath = \"\", const String& in title = \"\")", asFUNCTION(OpenTextureFile), asCALL_CDECL);
    // The leading TextureDesc has no default, which keeps this overload distinct from the one
    // above when a script passes only strings.
    engine->RegisterGlobalFunction("Texture OpenTexture(TextureDesc, const String& in defaultPath = \"\", const String& in title = \"\")", asFUNCTION(OpenTextureWithDesc), asCALL_CDECL);
    engine->RegisterGlobalFunction("Wave OpenWave(const String& in defaultPath = \"\", const String& in title = \"\")", asFUNCTION(OpenWave), asCALL_CDECL);
    engine->RegisterGlobalFunction("Audio OpenAudio(const String& in defaultPath = \"\", const String& in title = \"\")", asFUNCTION(OpenAudio), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

} // namespace hvn::detail
