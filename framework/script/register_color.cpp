// The script types Color and ColorF over the framework's 8-bit and floating-point colours.
#include <angelscript.h>

#include "framework/core/text/string.hpp"
#include "framework/core/values/color.hpp"
#include "framework/math/hsv.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Placement new builds the colour in storage the engine has already allocated. The script hands
// over a String while the constructor is called with a StringView, so this wrapper converts
// between them; self comes last to suit asCALL_CDECL_OBJLAST.
void ConstructColorCode(const String& code, Color* self) { new (self) Color(StringView(code)); }
void ConstructColorFCode(const String& code, ColorF* self) { new (self) ColorF(StringView(code)); }

Color Complement(const Color& self) { return ~self; }
// Wraps the conversion in a plain function, since a constructor has no address that could be given
// to the engine.
ColorF ColorToColorF(const Color& self) { return ColorF(self); }
Color ColorFToColor(const ColorF& self) { return self.toColor(); }

} // namespace

// The engine parses each declaration string as it is registered, so Color, ColorF, HSV and String
// must already be declared to it as types when this runs. The strings and the C++ signatures
// beside them are matched by hand: the compiler does not check one against the other.
void RegisterColor(asIScriptEngine* engine) {
    const char* t = "Color";
    // Scripts read and write these members directly at their byte offset, so the declared type
    // must have the size of the C++ member: uint8 here, double in ColorF.
    engine->RegisterObjectProperty(t, "uint8 r", asOFFSET(Color, r));
    engine->RegisterObjectProperty(t, "uint8 g", asOFFSET(Color, g));
    engine->RegisterObjectProperty(t, "uint8 b", asOFFSET(Color, b));
    engine->RegisterObjectProperty(t, "uint8 a", asOFFSET(Color, a));

    // The inner parentheses keep the comma of the template argument list from being taken as a
    // macro argument separator; asFUNCTION would otherwise see two arguments.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Color& in)", asFUNCTION((Construct<Color, const Color&>)), asCALL_CDECL_OBJLAST);
    // Channels come in as uint32 although the members are uint8. A script's Color(10, 20, 30)
    // leaves out a, so the engine passes 10, 20, 30, 255.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(uint32 r, uint32 g, uint32 b, uint32 a = 255)", asFUNCTION((Construct<Color, uint32, uint32, uint32, uint32>)), asCALL_CDECL_OBJLAST);
    // Argument count separates this from the form above: Color(128, 64) is rgb 128 with alpha 64,
    // while Color(128, 64, 0) sets three channels and takes alpha 255.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(uint32 rgb, uint32 a = 255)", asFUNCTION((Construct<Color, uint32, uint32>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Color& in, uint32 a)", asFUNCTION((Construct<Color, const Color&, uint32>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const ColorF& in)", asFUNCTION((Construct<Color, const ColorF&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const HSV& in)", asFUNCTION((Construct<Color, const HSV&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const String& in)", asFUNCTION(ConstructColorCode), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(t, "Color opCom() const", asFUNCTION(Complement), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "bool opEquals(const Color& in) const", asFUNCTION(OpEquals<Color>), asCALL_CDECL_OBJFIRST);
    // asMETHODPR names the parameter list and return type to pick one overload of set; asMETHOD
    // would be ambiguous here. The returned Color& lets a script chain calls, as in c.set(1, 2,
    // 3).setA(4).
    engine->RegisterObjectMethod(t, "Color& set(uint32 r, uint32 g, uint32 b, uint32 a = 255)", asMETHODPR(Color, set, (uint32, uint32, uint32, uint32), Color&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Color& set(const Color& in)", asMETHODPR(Color, set, (const Color&), Color&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Color& setRGB(uint32 rgb)", asMETHODPR(Color, setRGB, (uint32), Color&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Color& setRGB(uint32 r, uint32 g, uint32 b)", asMETHODPR(Color, setRGB, (uint32, uint32, uint32), Color&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Color& setA(uint32 a)", asMETHOD(Color, setA), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint8 grayscale0_255() const", asMETHOD(Color, grayscale0_255), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double grayscale() const", asMETHOD(Color, grayscale), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint32 asUint32() const", asMETHOD(Color, asUint32), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Color lerp(const Color& in, double) const", asMETHOD(Color, lerp), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Color gamma(double) const", asMETHOD(Color, gamma), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "String toHex() const", asMETHOD(Color, toHex), asCALL_THISCALL);
    // opImplConv is applied without a cast, so a script can pass a Color where a ColorF is
    // expected. ColorF registers the opposite conversion, so the two types can stand in for each
    // other.
    engine->RegisterObjectMethod(t, "ColorF opImplConv() const", asFUNCTION(ColorToColorF), asCALL_CDECL_OBJLAST);
}

// Besides the members of ColorF this registers global functions. They land in whatever default
// namespace the engine has at that moment, so an earlier registration must not leave its own
// namespace set.
void RegisterColorF(asIScriptEngine* engine) {
    const char* t = "ColorF";
    engine->RegisterObjectProperty(t, "double r", asOFFSET(ColorF, r));
    engine->RegisterObjectProperty(t, "double g", asOFFSET(ColorF, g));
    engine->RegisterObjectProperty(t, "double b", asOFFSET(ColorF, b));
    engine->RegisterObjectProperty(t, "double a", asOFFSET(ColorF, a));

    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const ColorF& in)", asFUNCTION((Construct<ColorF, const ColorF&>)), asCALL_CDECL_OBJLAST);
    // ColorF(0.5) gives rgb 0.5 and alpha 1.0, and ColorF(0.5, 0.2) gives alpha 0.2. A third
    // number selects the separate channel form below, so in ColorF(0.5, 0.2, 0.1) the 0.2 is
    // green.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double rgb, double a = 1.0)", asFUNCTION((Construct<ColorF, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double r, double g, double b, double a = 1.0)", asFUNCTION((Construct<ColorF, double, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const ColorF& in, double)", asFUNCTION((Construct<ColorF, const ColorF&, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec3& in, double a = 1.0)", asFUNCTION((Construct<ColorF, const Vec3&, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Color& in)", asFUNCTION((Construct<ColorF, const Color&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const HSV& in)", asFUNCTION((Construct<ColorF, const HSV&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const String& in)", asFUNCTION(ConstructColorFCode), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(t, "ColorF opAdd(const ColorF& in) const", asFUNCTION((OpAdd<ColorF, ColorF, ColorF>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "ColorF& opAddAssign(const ColorF& in)", asMETHOD(ColorF, operator+=), asCALL_THISCALL);
    // The order of operands matters here: asCALL_CDECL_OBJFIRST passes the object first, so a - b
    // reaches OpSub as (a, b). With OBJLAST the operands would arrive the other way round.
    engine->RegisterObjectMethod(t, "ColorF opSub(const ColorF& in) const", asFUNCTION((OpSub<ColorF, ColorF, ColorF>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "ColorF& opSubAssign(const ColorF& in)", asMETHOD(ColorF, operator-=), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF opMul(double) const", asFUNCTION((OpMul<ColorF, ColorF, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "ColorF opMul(const ColorF &in) const", asFUNCTION((OpMul<ColorF, ColorF, ColorF>)), asCALL_CDECL_OBJFIRST);
    // operator*= takes either a double or a ColorF, so the parameter list has to select the
    // member; += and -= are registered without such a choice.
    engine->RegisterObjectMethod(t, "ColorF& opMulAssign(double)", asMETHODPR(ColorF, operator*=, (double), ColorF&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF& opMulAssign(const ColorF &in)", asMETHODPR(ColorF, operator*=, (const ColorF&), ColorF&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF& set(double r, double g, double b, double a = 1.0)", asMETHODPR(ColorF, set, (double, double, double, double), ColorF&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF& set(const ColorF& in)", asMETHODPR(ColorF, set, (const ColorF&), ColorF&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF& setRGB(double rgb)", asMETHODPR(ColorF, setRGB, (double), ColorF&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF& setRGB(double r, double g, double b)", asMETHODPR(ColorF, setRGB, (double, double, double), ColorF&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF& setA(double a)", asMETHOD(ColorF, setA), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Color toColor() const", asFUNCTION(ColorFToColor), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Vec4 toVec4() const", asMETHOD(ColorF, toVec4), asCALL_THISCALL);
    // rgba() and toVec4() are two script names for the same member, so a change to toVec4 alters
    // both.
    engine->RegisterObjectMethod(t, "Vec4 rgba() const", asMETHOD(ColorF, toVec4), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF gamma(double) const", asMETHOD(ColorF, gamma), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double grayscale() const", asMETHOD(ColorF, grayscale), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "ColorF lerp(const ColorF& in, double) const", asMETHOD(ColorF, lerp), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 rg() const", asMETHOD(ColorF, rg), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 gb() const", asMETHOD(ColorF, gb), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 ba() const", asMETHOD(ColorF, ba), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec3 rgb() const", asMETHOD(ColorF, rgb), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec3 gba() const", asMETHOD(ColorF, gba), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec3 bgr() const", asMETHOD(ColorF, bgr), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec4 argb() const", asMETHOD(ColorF, argb), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec4 abgr() const", asMETHOD(ColorF, abgr), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint64 hash() const", asMETHOD(ColorF, hash), asCALL_THISCALL);

    engine->RegisterGlobalFunction("Color Alpha(uint32)", asFUNCTION(Alpha), asCALL_CDECL);
    engine->RegisterGlobalFunction("ColorF AlphaF(double)", asFUNCTION(AlphaF), asCALL_CDECL);
    engine->RegisterGlobalFunction("ColorF Transparency(double)", asFUNCTION(Transparency), asCALL_CDECL);
    // Both overloads are registered, so a float argument reaches the float version without being
    // widened to double first; asFUNCTIONPR picks each by its parameter list.
    engine->RegisterGlobalFunction("Color ToColor(float)", asFUNCTIONPR(ToColor, (float), Color), asCALL_CDECL);
    engine->RegisterGlobalFunction("Color ToColor(double)", asFUNCTIONPR(ToColor, (double), Color), asCALL_CDECL);

    // Covers a number on the left: in 2.0 * c the double has no methods, so AngelScript calls
    // c.opMul_r(2.0). asCALL_CDECL_OBJLAST puts the object after the argument, and OpMulR receives
    // (2.0, c).
    engine->RegisterObjectMethod(t, "ColorF opMul_r(double) const", asFUNCTION((OpMulR<ColorF, double, ColorF>)), asCALL_CDECL_OBJLAST);
    // Uses the same function as toColor(), so the implicit and the written-out conversion give the
    // same result.
    engine->RegisterObjectMethod(t, "Color opImplConv() const", asFUNCTION(ColorFToColor), asCALL_CDECL_OBJLAST);
}

} // namespace hvn::detail
