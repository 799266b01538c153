// The periodic waves (namespace Periodic, time defaulting to the scene time) and the easing curves
// (global).
#include <angelscript.h>

#include "framework/math/easing.hpp"
#include "framework/math/periodic.hpp"
#include "framework/script/registrars.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Pairs a script signature with the C++ curve it calls. The pointer type admits only noexcept
// functions from double to double, so a curve of another shape fails to compile; the string is
// unchecked and must be kept in step by hand.
struct NamedCurve {
    const char* declaration;
    double (*function)(double) noexcept;
};

// RegisterEasing walks this table, so a new curve needs only a row here. Its name must differ from
// the other rows, as the engine refuses a second global function with the same signature.
constexpr NamedCurve Curves[] = {
    {"double EaseInLinear(double)", EaseInLinear},       {"double EaseInSine(double)", EaseInSine},
    {"double EaseInQuad(double)", EaseInQuad},           {"double EaseInCubic(double)", EaseInCubic},
    {"double EaseInQuart(double)", EaseInQuart},         {"double EaseInQuint(double)", EaseInQuint},
    {"double EaseInExpo(double)", EaseInExpo},           {"double EaseInCirc(double)", EaseInCirc},
    {"double EaseInBack(double)", EaseInBack},           {"double EaseInElastic(double)", EaseInElastic},
    {"double EaseInBounce(double)", EaseInBounce},       {"double EaseOutLinear(double)", EaseOutLinear},
    {"double EaseOutSine(double)", EaseOutSine},         {"double EaseOutQuad(double)", EaseOutQuad},
    {"double EaseOutCubic(double)", EaseOutCubic},       {"double EaseOutQuart(double)", EaseOutQuart},
    {"double EaseOutQuint(double)", EaseOutQuint},       {"double EaseOutExpo(double)", EaseOutExpo},
    {"double EaseOutCirc(double)", EaseOutCirc},         {"double EaseOutBack(double)", EaseOutBack},
    {"double EaseOutElastic(double)", EaseOutElastic},   {"double EaseOutBounce(double)", EaseOutBounce},
    {"double EaseInOutLinear(double)", EaseInOutLinear}, {"double EaseInOutSine(double)", EaseInOutSine},
    {"double EaseInOutQuad(double)", EaseInOutQuad},     {"double EaseInOutCubic(double)", EaseInOutCubic},
    {"double EaseInOutQuart(double)", EaseInOutQuart},   {"double EaseInOutQuint(double)", EaseInOutQuint},
    {"double EaseInOutExpo(double)", EaseInOutExpo},     {"double EaseInOutCirc(double)", EaseInOutCirc},
    {"double EaseInOutBack(double)", EaseInOutBack},     {"double EaseInOutElastic(double)", EaseInOutElastic},
    {"double EaseInOutBounce(double)", EaseInOutBounce},
};

} // namespace

void RegisterPeriodic(asIScriptEngine* engine) {
    // The default namespace is engine state: from here on each function registered becomes
    // Periodic::name in scripts.
    engine->SetDefaultNamespace("Periodic");
    // The default is an expression evaluated at the call, not at registration:
    // Periodic::Sine0_1(2.0) runs as Periodic::Sine0_1(2.0, Scene::Time()) and so reads the time
    // anew. Scene::Time must exist by the time a script with such a call is compiled.
    engine->RegisterGlobalFunction("double Sine0_1(double, double = Scene::Time())", asFUNCTION(Periodic::Sine0_1), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Square0_1(double, double = Scene::Time())", asFUNCTION(Periodic::Square0_1), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Triangle0_1(double, double = Scene::Time())", asFUNCTION(Periodic::Triangle0_1), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Sawtooth0_1(double, double = Scene::Time())", asFUNCTION(Periodic::Sawtooth0_1), asCALL_CDECL);
    engine->RegisterGlobalFunction("double Jump0_1(double, double = Scene::Time())", asFUNCTION(Periodic::Jump0_1), asCALL_CDECL);
    // Without this second call, what is registered afterwards would land in Periodic too,
    // including the easing curves if they came next.
    engine->SetDefaultNamespace("");
}

void RegisterEasing(asIScriptEngine* engine) {
    // One loop can serve the whole table because the rows share a single function type; asFUNCTION
    // accepts the pointer read from a row just as it accepts a function's name.
    for (const NamedCurve& curve : Curves) engine->RegisterGlobalFunction(curve.declaration, asFUNCTION(curve.function), asCALL_CDECL);
}

} // namespace hvn::detail
