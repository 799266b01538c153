// The script types FloatRect (four edges in float), LineStyle and LineStyleParameters with the
// named presets in the namespace LineStyle.
#include <angelscript.h>

#include <cstddef>
#include <iterator>

#include "framework/core/base/types.hpp"
#include "framework/core/values/float_rect.hpp"
#include "framework/core/values/line_style.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Describes FloatRect, LineStyle and LineStyleParameters to the AngelScript engine through field
// offsets, constructors, methods and preset constants. The constructors are free functions that
// build a value in raw memory supplied by the engine, which passes that address as the last
// argument. Methods that return a style by value use the generic convention instead. The register
// functions only add members, so the engine must already know the type names when they run.
template <class E>
void ConstructEdges(E left, E top, E right, E bottom, FloatRect* self) {
    new (self) FloatRect{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                         static_cast<float>(bottom)};
}

void ConstructStyle(LineStyle* self) { new (self) LineStyle(); }

// A double followed by bools is returned in mixed registers, which the engine's declared flags
// cannot describe; the generic convention hands the value over in memory instead.
void Offset(asIScriptGeneric* generic) {
    // For a method call the generic interface carries the object apart from the arguments, so
    // argument 0 is the script's double.
    const auto* self = static_cast<const LineStyleParameters*>(generic->GetObject());
    LineStyleParameters result = self->offset(generic->GetArgDouble(0));
    // The engine makes its own copy of a value type here, so passing the address of a local is
    // enough.
    generic->SetReturnObject(&result);
}

void ToLineStyle(asIScriptGeneric* generic) {
    // Runs the same C++ conversion as the script constructor of LineStyle that takes
    // LineStyleParameters, so explicit and implicit conversions agree.
    LineStyle result(*static_cast<const LineStyleParameters*>(generic->GetObject()));
    generic->SetReturnObject(&result);
}

} // namespace

void RegisterFloatRect(asIScriptEngine* engine) {
    const char* t = "FloatRect";
    // Scripts access the fields directly at these byte offsets, so each declared type must match
    // the C++ member exactly.
    engine->RegisterObjectProperty(t, "float left", asOFFSET(FloatRect, left));
    engine->RegisterObjectProperty(t, "float top", asOFFSET(FloatRect, top));
    engine->RegisterObjectProperty(t, "float right", asOFFSET(FloatRect, right));
    engine->RegisterObjectProperty(t, "float bottom", asOFFSET(FloatRect, bottom));
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const FloatRect &in)", asFUNCTION((Construct<FloatRect, const FloatRect&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(float, float, float, float)", asFUNCTION(ConstructEdges<float>), asCALL_CDECL_OBJLAST);
    // Integers are converted to float, which is exact only up to 2^24 in magnitude: an edge of
    // 16777217 is stored as 16777216.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(int32, int32, int32, int32)", asFUNCTION(ConstructEdges<int32>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double, double, double, double)", asFUNCTION(ConstructEdges<double>), asCALL_CDECL_OBJLAST);
}

void RegisterLineStyle(asIScriptEngine* engine) {
    // Static storage is required because the engine keeps the address of a global property, not a
    // copy of its value.
    static constexpr LineStyleParameters Presets[] = {LineStyle::SquareCap, LineStyle::RoundCap, LineStyle::NoCap,
                                                      LineStyle::SquareDot, LineStyle::RoundDot, LineStyle::Default};
    // Paired with Presets by index, so both lists must keep the same order and length.
    static constexpr const char* PresetDeclarations[] = {
        "const LineStyleParameters SquareCap", "const LineStyleParameters RoundCap",
        "const LineStyleParameters NoCap",     "const LineStyleParameters SquareDot",
        "const LineStyleParameters RoundDot",  "const LineStyleParameters Default",
    };
    // Both types are given the offsets taken from LineStyle, which works only while they share one
    // field layout.
    for (const char* t : {"LineStyle", "LineStyleParameters"}) {
        engine->RegisterObjectProperty(t, "double dotOffset", asOFFSET(LineStyle, dotOffset));
        engine->RegisterObjectProperty(t, "bool hasCap", asOFFSET(LineStyle, hasCap));
        engine->RegisterObjectProperty(t, "bool isRound", asOFFSET(LineStyle, isRound));
        engine->RegisterObjectProperty(t, "bool isDotted", asOFFSET(LineStyle, isDotted));
        engine->RegisterObjectProperty(t, "bool hasAlignedDot", asOFFSET(LineStyle, hasAlignedDot));
    }
    // Stops the build if the last shared field sits at different offsets in the two types, since
    // the loop above relies on them being equal.
    static_assert(offsetof(LineStyle, hasAlignedDot) == offsetof(LineStyleParameters, hasAlignedDot));

    const char* t = "LineStyle";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructStyle), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const LineStyle& in)", asFUNCTION((Construct<LineStyle, const LineStyle&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const LineStyleParameters& in)", asFUNCTION((Construct<LineStyle, const LineStyleParameters&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool isSquareCap() const", asMETHOD(LineStyle, isSquareCap), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isRoundCap() const", asMETHOD(LineStyle, isRoundCap), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isNoCap() const", asMETHOD(LineStyle, isNoCap), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isSquareDot() const", asMETHOD(LineStyle, isSquareDot), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isRoundDot() const", asMETHOD(LineStyle, isRoundDot), asCALL_THISCALL);

    const char* p = "LineStyleParameters";
    engine->RegisterObjectBehaviour(p, asBEHAVE_CONSTRUCT, "void f(const LineStyleParameters& in)", asFUNCTION((Construct<LineStyleParameters, const LineStyleParameters&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(p, "LineStyleParameters offset(double) const", asFUNCTION(Offset), asCALL_GENERIC);

    // The namespace has the same name as the type, so scripts write a preset as
    // LineStyle::RoundCap.
    engine->SetDefaultNamespace(t);
    for (std::size_t i = 0; i < std::size(Presets); ++i) {
        // The cast only satisfies the engine's untyped pointer parameter. The const in the
        // declaration is what keeps scripts from writing to the constexpr array.
        engine->RegisterGlobalProperty(PresetDeclarations[i], const_cast<LineStyleParameters*>(&Presets[i]));
    }
    // The default namespace is engine state that outlasts this function; left set, later global
    // registrations would land in LineStyle.
    engine->SetDefaultNamespace("");
    // Lets a script pass a preset, which is a LineStyleParameters, wherever a LineStyle is
    // expected.
    engine->RegisterObjectMethod(p, "LineStyle opImplConv() const", asFUNCTION(ToLineStyle), asCALL_GENERIC);
}

} // namespace hvn::detail
