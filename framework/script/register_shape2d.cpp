// The script type Shape2D: a triangulated shape built by the factories in namespace Shape2D,
// drawn filled or framed and converted to a Polygon.
#include <angelscript.h>

#include <new>

#include "framework/math/polygon.hpp"
#include "framework/math/shape2d.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {


} // namespace

// Adds members to a type that must already be declared to the engine, as must the types its
// signatures name: Vec2, Line, RectF, ColorF and Polygon.
void RegisterShape2D(asIScriptEngine* engine) {
    using S = Shape2D;
    const char* t = "Shape2D";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION((Construct<S>)), asCALL_CDECL_OBJLAST);
    // The engine supplies raw memory for the new object and passes it as the last argument, hence
    // OBJLAST. The inner parentheses keep the comma between the template arguments from splitting
    // the macro argument.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Shape2D& in)", asFUNCTION((Construct<S, const S&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<Shape2D>), asCALL_CDECL_OBJLAST);
    // The signature selects the copy assignment, since operator= can have further overloads.
    engine->RegisterObjectMethod(t, "Shape2D& opAssign(const Shape2D& in)", asMETHODPR(S, operator=, (const S&), S&), asCALL_THISCALL);

    // The namespace has the same name as the type, so scripts write Shape2D::Star(20) just as C++
    // calls a static member. Static members take no object, which is why the plain cdecl
    // convention fits.
    engine->SetDefaultNamespace("Shape2D");
    // Default arguments are script text that the engine compiles at the call, so the native
    // function receives the full list: Cross(10, 2) arrives as Cross(10, 2, Vec2(0, 0), 0.0).
    // Defaults in the C++ header play no part, and a change there has to be repeated here.
    engine->RegisterGlobalFunction("Shape2D Cross(double r, double width, const Vec2& in center = Vec2(0, 0), double angle = 0.0)", asFUNCTION(S::Cross), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D Plus(double r, double width, const Vec2& in center = Vec2(0, 0), double angle = 0.0)", asFUNCTION(S::Plus), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D Ngon(uint32 n, double r, const Vec2& in center = Vec2(0, 0), double angle = 0.0)", asFUNCTION(S::Ngon), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D Pentagon(double r, const Vec2& in center = Vec2(0, 0), double angle = 0.0)", asFUNCTION(S::Pentagon), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D Hexagon(double r, const Vec2& in center = Vec2(0, 0), double angle = 0.0)", asFUNCTION(S::Hexagon), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D Star(double r, const Vec2& in center = Vec2(0, 0), double angle = 0.0)", asFUNCTION(S::Star), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D NStar(uint32 n, double rOuter, double rInner, const Vec2& in center = Vec2(0, 0), double angle = 0.0)", asFUNCTION(S::NStar), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D Arrow(const Vec2& in from, const Vec2& in to, double width, const Vec2& in headSize)", asFUNCTIONPR(S::Arrow, (const Vec2&, const Vec2&, double, const Vec2&), S), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D Arrow(const Line& in line, double width, const Vec2& in headSize)", asFUNCTIONPR(S::Arrow, (const Line&, double, const Vec2&), S), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D Rhombus(double w, double h, const Vec2& in center = Vec2(0, 0), double angle = 0.0)", asFUNCTION(S::Rhombus), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D RectBalloon(const RectF& in rect, const Vec2& in target, double pointingRootRatio = 0.5)", asFUNCTION(S::RectBalloon), asCALL_CDECL);
    engine->RegisterGlobalFunction("Shape2D Stairs(const Vec2& in base, double w, double h, int32 steps, bool upStairs = true)", asFUNCTION(S::Stairs), asCALL_CDECL);
    // Back to the global namespace before the methods, so that their declarations and later
    // registrations resolve from there.
    engine->SetDefaultNamespace("");

    // The reference return lets scripts chain calls, as in shape.draw().drawFrame(2.0).
    // Palette::White is looked up when a script that omits the colour is compiled.
    engine->RegisterObjectMethod(t, "const Shape2D& draw(const ColorF& in color = Palette::White) const", asMETHOD(S, draw), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Shape2D& drawFrame(double thickness = 1.0, const ColorF& in color = Palette::White) const", asMETHOD(S, drawFrame), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon asPolygon() const", asMETHOD(S, asPolygon), asCALL_THISCALL);
    // The implicit conversion shares asPolygon, so a Shape2D can be passed where a Polygon is
    // expected. The result is a separate value, built anew at each conversion.
    engine->RegisterObjectMethod(t, "Polygon opImplConv() const", asMETHOD(S, asPolygon), asCALL_THISCALL);
}

} // namespace hvn::detail
