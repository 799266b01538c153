// The namespaces Graphics (frame rate, display) and Scene (size, fitting, colours, clock), and
// the values of ScaleMode.
#include <angelscript.h>

#include "framework/core/api/graphics.hpp"
#include "framework/core/api/scene.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_optional_value.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// RegisterGlobalProperty stores the address it is given, not the value, so scripts read these
// objects directly while the engine lives. Static storage keeps those addresses valid; locals
// inside RegisterScene would dangle once it returned.
const Point DefaultSceneSize = Scene::DefaultSceneSize;
const ScaleMode DefaultScaleMode = Scene::DefaultScaleMode;
const ColorF DefaultBackgroundColor = Scene::DefaultBackgroundColor;
const ColorF DefaultLetterBoxColor = Scene::DefaultLetterBoxColor;
const double DefaultMaxDeltaTime = Scene::DefaultMaxDeltaTime;

// The script's Optional<double> arrives as the untemplated ScriptOptional, so the element type has
// to be named again here. It must match the type in the registered declaration.
void SetTargetFrameRateHz(const ScriptOptional& rate) { Graphics::SetTargetFrameRateHz(ToOptional<double>(rate)); }
// Generic: the engine passes the None_t tag differently from the C++ compiler.
void ClearTargetFrameRateHz(asIScriptGeneric*) { Graphics::SetTargetFrameRateHz(none); }
// The type string tells ReturnOptional which script Optional to hand back, so it has to stay equal
// to the return type in the declaration that registers this function.
void GetTargetFrameRateHz(asIScriptGeneric* generic) {
    ReturnOptional(generic, "Optional<double>", Graphics::GetTargetFrameRateHz());
}

} // namespace

// Declarations are parsed as they are registered, so Optional<double> and None_t must already be
// known to the engine when this runs.
void RegisterGraphics(asIScriptEngine* engine) {
    // Functions registered from here until the reset land in this namespace, so a script writes
    // Graphics::SkipClearScreen().
    engine->SetDefaultNamespace("Graphics");
    engine->RegisterGlobalFunction("void SkipClearScreen()", asFUNCTION(Graphics::SkipClearScreen), asCALL_CDECL);
    // The two overloads split by argument: an Optional<double> goes to the converting wrapper, a
    // bare none to the generic one. The unqualified names here mean the local wrappers, while the
    // names with Graphics:: bind the native functions directly.
    engine->RegisterGlobalFunction("void SetTargetFrameRateHz(const Optional<double>& in targetFrameRateHz)", asFUNCTION(SetTargetFrameRateHz), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetTargetFrameRateHz(None_t)", asFUNCTION(ClearTargetFrameRateHz), asCALL_GENERIC);
    engine->RegisterGlobalFunction("Optional<double> GetTargetFrameRateHz()", asFUNCTION(GetTargetFrameRateHz), asCALL_GENERIC);
    engine->RegisterGlobalFunction("double GetDisplayRefreshRateHz()", asFUNCTION(Graphics::GetDisplayRefreshRateHz), asCALL_CDECL);
    engine->RegisterGlobalFunction("double GetDPIScaling()", asFUNCTION(Graphics::GetDPIScaling), asCALL_CDECL);
    // The default namespace is state of the engine, not of this function. Left set, later
    // registrations would end up inside Graphics.
    engine->SetDefaultNamespace("");
}

void RegisterScene(asIScriptEngine* engine) {
    // The enum values go in before the namespace switch, so they attach to the global ScaleMode,
    // which must be declared beforehand. Taking the numbers from the C++ enumerators keeps both
    // sides equal if the enumeration is reordered.
    engine->RegisterEnumValue("ScaleMode", "ResizeFill", static_cast<int>(ScaleMode::ResizeFill));
    engine->RegisterEnumValue("ScaleMode", "AspectFit", static_cast<int>(ScaleMode::AspectFit));

    engine->SetDefaultNamespace("Scene");
    // The cast is needed because RegisterGlobalProperty takes a plain void pointer. The const in
    // the declaration is what stops scripts from writing; without it a script could modify a const
    // C++ object, which is undefined behaviour.
    engine->RegisterGlobalProperty("const Point DefaultSceneSize", const_cast<Point*>(&DefaultSceneSize));
    engine->RegisterGlobalProperty("const ScaleMode DefaultScaleMode", const_cast<ScaleMode*>(&DefaultScaleMode));
    engine->RegisterGlobalProperty("const ColorF DefaultBackgroundColor", const_cast<ColorF*>(&DefaultBackgroundColor));
    engine->RegisterGlobalProperty("const ColorF DefaultLetterBoxColor", const_cast<ColorF*>(&DefaultLetterBoxColor));
    engine->RegisterGlobalProperty("const double DefaultMaxDeltaTime", const_cast<double*>(&DefaultMaxDeltaTime));
    // Resize is overloaded, so asFUNCTIONPR picks the function by its parameter list and return
    // type; plain asFUNCTION would be ambiguous.
    engine->RegisterGlobalFunction("void Resize(const Point& in)", asFUNCTIONPR(Scene::Resize, (const Point&), void), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Resize(int32, int32)", asFUNCTIONPR(Scene::Resize, (int32, int32), void), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point Size()", asFUNCTION(Scene::Size), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 Width()", asFUNCTION(Scene::Width), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 Height()", asFUNCTION(Scene::Height), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point Center()", asFUNCTION(Scene::Center), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 CenterF()", asFUNCTION(Scene::CenterF), asCALL_CDECL);
    // The first Rect is the global type, the second the name of the function inside Scene.
    engine->RegisterGlobalFunction("Rect Rect()", asFUNCTION(Scene::Rect), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetScaleMode(ScaleMode)", asFUNCTION(Scene::SetScaleMode), asCALL_CDECL);
    engine->RegisterGlobalFunction("ScaleMode GetScaleMode()", asFUNCTION(Scene::GetScaleMode), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetBackground(const ColorF& in)", asFUNCTION(Scene::SetBackground), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetLetterbox(const ColorF& in)", asFUNCTION(Scene::SetLetterbox), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetMaxDeltaTime(double)", asFUNCTION(Scene::SetMaxDeltaTime), asCALL_CDECL);
    engine->RegisterGlobalFunction("double GetMaxDeltaTime()", asFUNCTION(Scene::GetMaxDeltaTime), asCALL_CDECL);
    engine->RegisterGlobalFunction("double DeltaTime()", asFUNCTION(Scene::DeltaTime), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Time()", asFUNCTION(Scene::Time), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 FrameCount()", asFUNCTION(Scene::FrameCount), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 ClientToScene(const Vec2& in)", asFUNCTION(Scene::ClientToScene), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

} // namespace hvn::detail
