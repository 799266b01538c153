// The script type Ellipse: axis-aligned, centre and semi-axes, made from circles and
// rectangles, its tests with points, segments and curves, mouse tests and drawing.
#include <angelscript.h>

#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Gives each shape's test a name with a single template argument. IntersectsWith<Ellipse, Shape>
// contains a comma that would split the macro argument, whereas EllipseIntersects<Line> goes into
// asFUNCTION without extra parentheses.
template <class Shape>
constexpr auto EllipseIntersects = &IntersectsWith<Ellipse, Shape>;

// The frame centred on the outline.
const Ellipse& DrawFrame(double thickness, const ColorF& color, const Ellipse* self) {
    // Half the thickness goes to each side: 4 becomes inner 2 and outer 2. Passing on the
    // reference that drawFrame returns lets a script chain further calls.
    return self->drawFrame(thickness / 2, thickness / 2, color);
}

} // namespace

// The types named in the declarations, among them Vec2, Circle, RectF, Line, the Bezier curves,
// ColorF and Polygon, must be declared to the engine before this runs. A change to a member's
// signature in C++ has to be repeated in its string.
void RegisterEllipse(asIScriptEngine* engine) {
    using E = Ellipse;
    const char* t = "Ellipse";
    engine->RegisterObjectProperty(t, "double x", asOFFSET(E, x));
    engine->RegisterObjectProperty(t, "double y", asOFFSET(E, y));
    engine->RegisterObjectProperty(t, "double a", asOFFSET(E, a));
    engine->RegisterObjectProperty(t, "double b", asOFFSET(E, b));
    // Lays a Vec2 over x and y instead of exposing a separate member: setting center to (3, 4)
    // sets x to 3 and y to 4, and writing x shows up in center.x. This holds only while y directly
    // follows x and the pair has the layout of a Vec2.
    engine->RegisterObjectProperty(t, "Vec2 center", asOFFSET(E, x));

    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Ellipse& in)", asFUNCTION((Construct<E, const E&>)), asCALL_CDECL_OBJLAST);
    // The number of plain doubles decides their meaning: one is a radius, two are the semi-axes,
    // three are centre and radius, four are centre and semi-axes. Ellipse(10, 20, 5) is thus
    // centred at (10, 20) with radius 5.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double r)", asFUNCTION((Construct<E, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double a, double b)", asFUNCTION((Construct<E, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x, double y, double r)", asFUNCTION((Construct<E, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x, double y, double a, double b)", asFUNCTION((Construct<E, double, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in center)", asFUNCTION((Construct<E, const Vec2&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in center, double r)", asFUNCTION((Construct<E, const Vec2&, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in center, double a, double b)", asFUNCTION((Construct<E, const Vec2&, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x, double y, const Vec2&in axis)", asFUNCTION((Construct<E, double, double, const Vec2&>)), asCALL_CDECL_OBJLAST);
    // Both arguments are Vec2, so only their order tells them apart: (100, 50) then (30, 20) is a
    // centre followed by semi-axes, and swapping them still compiles in a script.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in center, const Vec2&in axis)", asFUNCTION((Construct<E, const Vec2&, const Vec2&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Circle& in)", asFUNCTION((Construct<E, const Circle&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const RectF& in)", asFUNCTION((Construct<E, const RectF&>)), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(t, "bool opEquals(const Ellipse& in) const", asFUNCTION(OpEquals<E>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Vec2 top() const", asMETHOD(E, top), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 bottom() const", asMETHOD(E, bottom), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 left() const", asMETHOD(E, left), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 right() const", asMETHOD(E, right), asCALL_THISCALL);
    // Each overload is singled out by return type and parameters. The returned reference allows
    // e.set(0, 0, 4, 2).moveBy(1, 0) in a script.
    engine->RegisterObjectMethod(t, "Ellipse& set(double x, double y, double a, double b)", asMETHODPR(E, set, (double, double, double, double), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& set(const Vec2& in center, double r)", asMETHODPR(E, set, (const Vec2&, double), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& set(const Vec2& in center, double a, double b)", asMETHODPR(E, set, (const Vec2&, double, double), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& set(double x, double y, const Vec2&in axis)", asMETHODPR(E, set, (double, double, const Vec2&), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& set(const Vec2& in center, const Vec2& in axis)", asMETHODPR(E, set, (const Vec2&, const Vec2&), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& set(const Circle& in)", asMETHODPR(E, set, (const Circle&), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& set(const RectF& in)", asMETHODPR(E, set, (const RectF&), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& set(const Ellipse& in)", asMETHODPR(E, set, (const E&), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& setCenter(double x, double y)", asMETHODPR(E, setCenter, (double, double), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& setCenter(const Vec2& in)", asMETHODPR(E, setCenter, (const Vec2&), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& setPos(double x, double y)", asMETHODPR(E, setPos, (double, double), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& setPos(const Vec2&in center)", asMETHODPR(E, setPos, (const Vec2&), E&), asCALL_THISCALL);

    // movedBy is a const member returning a new Ellipse, while moveBy below is non-const and
    // returns a reference. The const in the signature is part of the member's type; leaving it out
    // would match no overload and fail to compile.
    engine->RegisterObjectMethod(t, "Ellipse movedBy(double x, double y) const", asMETHODPR(E, movedBy, (double, double) const, E), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse movedBy(const Vec2&in xy) const", asMETHODPR(E, movedBy, (const Vec2&) const, E), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& moveBy(double x, double y)", asMETHODPR(E, moveBy, (double, double), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse& moveBy(const Vec2&in xy)", asMETHODPR(E, moveBy, (const Vec2&), E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse stretched(double size) const", asMETHODPR(E, stretched, (double) const, E), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse stretched(double x, double y) const", asMETHODPR(E, stretched, (double, double) const, E), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse scaled(double s) const", asMETHODPR(E, scaled, (double) const, E), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Ellipse scaled(double sx, double sy) const", asMETHODPR(E, scaled, (double, double) const, E), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double area() const", asMETHOD(E, area), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF boundingRect() const", asMETHOD(E, boundingRect), asCALL_THISCALL);

    // A script picks the overload by argument type, and each must be bound to the template
    // instance for the same shape; a mismatch would compile, yet make the function read its
    // argument as another type. asCALL_CDECL_OBJLAST passes the ellipse after the shape.
    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION(EllipseIntersects<Point>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Vec2& in) const", asFUNCTION(EllipseIntersects<Vec2>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION(EllipseIntersects<Line>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Bezier2& in) const", asFUNCTION(EllipseIntersects<Bezier2>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Bezier3& in) const", asFUNCTION(EllipseIntersects<Bezier3>), asCALL_CDECL_OBJLAST);

    // The template argument and t must refer to the same type, since the helper registers tests
    // for E under the name in t.
    RegisterMouseTests<E>(engine, t);

    // Palette::White is resolved when a script call that omits the colour is compiled, so the
    // palette need not be registered yet at this point.
    engine->RegisterObjectMethod(t, "const Ellipse& draw(const ColorF& in color = Palette::White) const", asMETHODPR(E, draw, (const ColorF&) const, const E&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Ellipse& draw(const ColorF& in innerColor, const ColorF& in outerColor) const", asMETHODPR(E, draw, (const ColorF&, const ColorF&) const, const E&), asCALL_THISCALL);
    // A script picks between the two drawFrame forms by its arguments: drawFrame(4) and
    // drawFrame(4, color) go through DrawFrame, which splits the thickness, while drawFrame(1, 3)
    // reaches the member directly with inner 1 and outer 3.
    engine->RegisterObjectMethod(t, "const Ellipse& drawFrame(double thickness = 1.0, const ColorF& in color = Palette::White) const", asFUNCTION(DrawFrame), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "const Ellipse& drawFrame(double inner, double outer, const ColorF& in color = Palette::White) const", asMETHOD(E, drawFrame), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon asPolygon(uint32 quality = 24) const", asMETHOD(E, asPolygon), asCALL_THISCALL);
}

} // namespace hvn::detail
