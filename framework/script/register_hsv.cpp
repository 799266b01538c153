// The script type HSV with its conversions to Color and ColorF.
#include <angelscript.h>

#include "framework/math/hsv.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Gives scripts the HSV type with its four double fields, constructors, arithmetic, conversions
// and two global hue functions. Most entries bind native members or shared operator templates
// directly. The two wrappers here exist for the implicit conversions and call the forms of toColor
// and toColorF that take no argument.
Color HSVToColor(const HSV& self) { return self.toColor(); }
ColorF HSVToColorF(const HSV& self) { return self.toColorF(); }

} // namespace

void RegisterHSV(asIScriptEngine* engine) {
    const char* t = "HSV";
    engine->RegisterObjectProperty(t, "double h", asOFFSET(HSV, h));
    engine->RegisterObjectProperty(t, "double s", asOFFSET(HSV, s));
    engine->RegisterObjectProperty(t, "double v", asOFFSET(HSV, v));
    engine->RegisterObjectProperty(t, "double a", asOFFSET(HSV, a));

    // The doubled parentheses matter once a template has several arguments, as below: without them
    // the preprocessor would split the macro's argument at the commas.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION((Construct<HSV>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const HSV& in)", asFUNCTION((Construct<HSV, const HSV&>)), asCALL_CDECL_OBJLAST);
    // With two numbers the second is a, not s: HSV(30, 0.5) sets the hue and the alpha argument.
    // Setting s takes the form with at least three numbers.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double h, double a = 1.0)", asFUNCTION((Construct<HSV, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double h, double s, double v, double a = 1.0)", asFUNCTION((Construct<HSV, double, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Color& in)", asFUNCTION((Construct<HSV, const Color&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const ColorF& in)", asFUNCTION((Construct<HSV, const ColorF&>)), asCALL_CDECL_OBJLAST);

    // The object goes first here, unlike in the constructors. The convention must fit the helper's
    // parameter order, which matters most for opSub, where swapping the operands changes the
    // result.
    engine->RegisterObjectMethod(t, "HSV opAdd(const HSV& in) const", asFUNCTION((OpAdd<HSV, HSV, HSV>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "HSV opSub(const HSV& in) const", asFUNCTION((OpSub<HSV, HSV, HSV>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "HSV lerp(const HSV& in, double) const", asMETHOD(HSV, lerp), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Color toColor() const", asMETHODPR(HSV, toColor, () const, Color), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Color toColor(uint32) const", asMETHODPR(HSV, toColor, (uint32) const, Color), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF toColorF() const", asMETHODPR(HSV, toColorF, () const, ColorF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF toColorF(double) const", asMETHODPR(HSV, toColorF, (double) const, ColorF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec3 hsv() const", asMETHOD(HSV, hsv), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec4 hsva() const", asMETHOD(HSV, hsva), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint64 hash() const", asMETHOD(HSV, hash), asCALL_THISCALL);

    engine->RegisterGlobalFunction("Color HueToColor(double)", asFUNCTION(HueToColor), asCALL_CDECL);
    engine->RegisterGlobalFunction("ColorF HueToColorF(double)", asFUNCTION(HueToColorF), asCALL_CDECL);

    // Two opImplConv methods may differ in return type alone; the engine picks one by the type the
    // script needs at that point.
    engine->RegisterObjectMethod(t, "Color opImplConv() const", asFUNCTION(HSVToColor), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "ColorF opImplConv() const", asFUNCTION(HSVToColorF), asCALL_CDECL_OBJLAST);
}

} // namespace hvn::detail
