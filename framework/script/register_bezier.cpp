// The script types Bezier2 and Bezier3: points and unit tangents along the curve, the tests
// against circles and ellipses, and drawing as a sampled polyline.
#include <angelscript.h>

#include "framework/math/intersect.hpp"
#include "framework/math/line_string.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_declaration.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Everything after the constructors, which differ in their number of points.
template <class B>
void RegisterCurve(asIScriptEngine* engine, const char* t) {
    // Fills the type name into declarations that contain $T, so one template can register draw for
    // both curve types with the right return type.
    DeclarationPattern d(t, "double");
    engine->RegisterObjectMethod(t, "Vec2 getPos(double) const", asMETHOD(B, getPos), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 getTangent(double) const", asMETHOD(B, getTangent), asCALL_THISCALL);
    // getLineString has two overloads, so each entry names its full signature. The return type in
    // the macro must match the native one as well.
    engine->RegisterObjectMethod(t, "LineString getLineString(uint32 quality = 24) const", asMETHODPR(B, getLineString, (uint32) const, LineString), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "LineString getLineString(double start, double end, uint32 quality = 24) const", asMETHODPR(B, getLineString, (double, double, uint32) const, LineString), asCALL_THISCALL);
    // The extra parentheses keep the comma between the template arguments from being read as a
    // separator of macro arguments.
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION((IntersectsWith<B, Circle>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Ellipse& in) const", asFUNCTION((IntersectsWith<B, Ellipse>)), asCALL_CDECL_OBJLAST);
    // Returns the curve itself by const reference, so script calls can be chained after a draw.
    engine->RegisterObjectMethod(t, d("const $T& draw(const ColorF& in = Palette::White, uint32 quality = 24) const"), asMETHODPR(B, draw, (const ColorF&, uint32) const, const B&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("const $T& draw(double, const ColorF& in = Palette::White, uint32 quality = 24) const"), asMETHODPR(B, draw, (double, const ColorF&, uint32) const, const B&), asCALL_THISCALL);
}

} // namespace

void RegisterBezier2(asIScriptEngine* engine) {
    const char* t = "Bezier2";
    // The offset gives scripts direct access to the control point inside the native object. A
    // write takes effect at once, with no setter in between.
    engine->RegisterObjectProperty(t, "Vec2 p0", asOFFSET(Bezier2, p0));
    engine->RegisterObjectProperty(t, "Vec2 p1", asOFFSET(Bezier2, p1));
    engine->RegisterObjectProperty(t, "Vec2 p2", asOFFSET(Bezier2, p2));
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Bezier2 &in)", asFUNCTION((Construct<Bezier2, const Bezier2&>)), asCALL_CDECL_OBJLAST);
    // The argument list of Construct must mirror the declaration, one entry for each point,
    // because the engine pushes arguments by the declaration alone.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, const Vec2& in, const Vec2& in)", asFUNCTION((Construct<Bezier2, const Vec2&, const Vec2&, const Vec2&>)), asCALL_CDECL_OBJLAST);
    // The template argument and the name in t must mean the same type. A mismatch would still
    // compile, and scripts would then call methods of the wrong class.
    RegisterCurve<Bezier2>(engine, t);
}

void RegisterBezier3(asIScriptEngine* engine) {
    const char* t = "Bezier3";
    engine->RegisterObjectProperty(t, "Vec2 p0", asOFFSET(Bezier3, p0));
    engine->RegisterObjectProperty(t, "Vec2 p1", asOFFSET(Bezier3, p1));
    engine->RegisterObjectProperty(t, "Vec2 p2", asOFFSET(Bezier3, p2));
    engine->RegisterObjectProperty(t, "Vec2 p3", asOFFSET(Bezier3, p3));
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Bezier3 &in)", asFUNCTION((Construct<Bezier3, const Bezier3&>)), asCALL_CDECL_OBJLAST);
    // One point more than the quadratic curve, which is why the constructors are kept out of
    // RegisterCurve.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, const Vec2& in, const Vec2& in, const Vec2& in)", asFUNCTION((Construct<Bezier3, const Vec2&, const Vec2&, const Vec2&, const Vec2&>)), asCALL_CDECL_OBJLAST);
    RegisterCurve<Bezier3>(engine, t);
}

} // namespace hvn::detail
