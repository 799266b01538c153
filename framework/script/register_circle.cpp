// The script type Circle: centre and radius, copies (some of them ellipses), extreme points,
// the shape-pair tests with the circle first, mouse tests and drawing.
#include <angelscript.h>

#include "framework/math/intersect.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "framework/media/texture_region.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Attaches fields, constructors, geometry, intersection tests and drawing to the script name
// Circle. Most entries point straight at native members, while shared templates such as Construct,
// OpEquals and TexturedWith supply the free functions. CircleIntersects fixes Circle as the first
// shape, so each test names only the other one; with a single template argument there is no comma
// to hide from the asFUNCTION macro. The fields are reached by offset and not through the setters,
// so a script write and a setter call change the same memory.
template <class Shape>
constexpr auto CircleIntersects = &IntersectsWith<Circle, Shape>;

} // namespace

// The declarations name other script types, among them Ellipse, Line, Polygon and TexturedCircle.
// Those names must be known to the engine before this runs, or the entries that use them fail to
// register.
void RegisterCircle(asIScriptEngine* engine) {
    using C = Circle;
    const char* t = "Circle";
    engine->RegisterObjectProperty(t, "double x", asOFFSET(C, x));
    engine->RegisterObjectProperty(t, "double y", asOFFSET(C, y));
    engine->RegisterObjectProperty(t, "double r", asOFFSET(C, r));
    // Overlays a Vec2 on x and y, adding no storage. With x = 3 and y = 4 it reads as (3, 4), and
    // assigning (5, 6) to it changes both fields. This holds only while y directly follows x in
    // Circle and the pair has the layout of Vec2.
    engine->RegisterObjectProperty(t, "Vec2 center", asOFFSET(C, x));

    // Construct builds the object in memory supplied by the engine and takes the object pointer
    // last. The doubled parentheses protect the comma in its template arguments from the macro.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Circle& in)", asFUNCTION((Construct<C, const C&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double)", asFUNCTION((Construct<C, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double, double, double)", asFUNCTION((Construct<C, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, double)", asFUNCTION((Construct<C, const Vec2&, double>)), asCALL_CDECL_OBJLAST);

    // OBJFIRST, unlike the constructors above, because the operator templates take the left
    // operand first. The convention must follow the parameter order of the function, since the
    // engine cannot check it.
    engine->RegisterObjectMethod(t, "bool opEquals(const Circle& in) const", asFUNCTION(OpEquals<C>), asCALL_CDECL_OBJFIRST);
    // The setters return the circle itself by reference, so calls can be chained and all act on
    // the same object.
    engine->RegisterObjectMethod(t, "Circle& set(double, double, double)", asMETHODPR(C, set, (double, double, double), C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle& set(const Vec2& in, double)", asMETHODPR(C, set, (const Vec2&, double), C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle& set(const Circle& in)", asMETHODPR(C, set, (const C&), C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle& setCenter(double, double)", asMETHODPR(C, setCenter, (double, double), C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle& setCenter(const Vec2& in)", asMETHODPR(C, setCenter, (const Vec2&), C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle& setPos(double, double)", asMETHODPR(C, setPos, (double, double), C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle& setPos(const Vec2& in)", asMETHODPR(C, setPos, (const Vec2&), C&), asCALL_THISCALL);
    // There is one form of setR, so asMETHOD can take its address without a signature.
    engine->RegisterObjectMethod(t, "Circle& setR(double r)", asMETHOD(C, setR), asCALL_THISCALL);

    // movedBy is const and gives back a new circle, while moveBy below changes the object and
    // returns a reference to it. The const in the macro has to be there for the overload to match.
    engine->RegisterObjectMethod(t, "Circle movedBy(double, double) const", asMETHODPR(C, movedBy, (double, double) const, C), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle movedBy(const Vec2& in) const", asMETHODPR(C, movedBy, (const Vec2&) const, C), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle& moveBy(double, double)", asMETHODPR(C, moveBy, (double, double), C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle& moveBy(const Vec2 &in)", asMETHODPR(C, moveBy, (const Vec2&), C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle stretched(double) const", asMETHODPR(C, stretched, (double) const, C), asCALL_THISCALL);
    // The number of arguments decides the result type: one amount keeps a Circle, two amounts can
    // differ by axis and so give an Ellipse. Methods that only Circle has, such as a drawPie call,
    // cannot be chained after this form without checking that Ellipse has them.
    engine->RegisterObjectMethod(t, "Ellipse stretched(double, double) const", asMETHODPR(C, stretched, (double, double) const, Ellipse), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circle scaled(double) const", asMETHODPR(C, scaled, (double) const, C), asCALL_THISCALL);
    // The same split as for stretched: one factor stays a Circle, a pair becomes an Ellipse.
    engine->RegisterObjectMethod(t, "Ellipse scaled(double, double) const", asMETHODPR(C, scaled, (double, double) const, Ellipse), asCALL_THISCALL);

    // The extreme points come back by value, so changing the returned Vec2 does not move the
    // circle.
    engine->RegisterObjectMethod(t, "Vec2 top() const", asMETHOD(C, top), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 right() const", asMETHOD(C, right), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 bottom() const", asMETHOD(C, bottom), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 left() const", asMETHOD(C, left), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line lineDiameter() const", asMETHOD(C, lineDiameter), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double area() const", asMETHOD(C, area), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double perimeter() const", asMETHOD(C, perimeter), asCALL_THISCALL);

    // These tests use OBJLAST: the shape from the argument list arrives first and the circle last.
    // One entry is needed for each shape type, because the script compiler picks the overload from
    // the argument's type.
    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION(CircleIntersects<Point>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Vec2& in) const", asFUNCTION(CircleIntersects<Vec2>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION(CircleIntersects<Line>), asCALL_CDECL_OBJLAST);
    // The same pair is registered from the other side in RegisterBezier2, so scripts can ask the
    // question starting from either shape.
    engine->RegisterObjectMethod(t, "bool intersects(const Bezier2& in) const", asFUNCTION(CircleIntersects<Bezier2>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Bezier3& in) const", asFUNCTION(CircleIntersects<Bezier3>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Rect& in) const", asFUNCTION(CircleIntersects<Rect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RectF& in) const", asFUNCTION(CircleIntersects<RectF>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION(CircleIntersects<Circle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Triangle& in) const", asFUNCTION(CircleIntersects<Triangle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Quad& in) const", asFUNCTION(CircleIntersects<Quad>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RoundRect& in) const", asFUNCTION(CircleIntersects<RoundRect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Polygon& in) const", asFUNCTION(CircleIntersects<Polygon>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const LineString& in) const", asFUNCTION(CircleIntersects<LineString>), asCALL_CDECL_OBJLAST);

    // Adds the mouse methods through a template shared between shapes. As with the entries here, C
    // and t must stand for the same type.
    RegisterMouseTests<C>(engine, t);

    engine->RegisterObjectMethod(t, "const Circle& draw(const ColorF&in color = Palette::White) const", asMETHODPR(C, draw, (const ColorF&) const, const C&), asCALL_THISCALL);
    // The form with two colours has no defaults. If it had, a call to draw() without arguments
    // could match both entries.
    engine->RegisterObjectMethod(t, "const Circle& draw(const ColorF&in innerColor, const ColorF&in outerColor) const", asMETHODPR(C, draw, (const ColorF&, const ColorF&) const, const C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Circle& drawFrame(double thickness = 1.0, const ColorF& in color = Palette::White) const", asMETHODPR(C, drawFrame, (double, const ColorF&) const, const C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Circle& drawFrame(double thickness, const ColorF& in innerColor, const ColorF& in outerColor) const", asMETHODPR(C, drawFrame, (double, const ColorF&, const ColorF&) const, const C&), asCALL_THISCALL);
    // A second double selects this form: drawFrame(2.0) is a frame of thickness 2, while
    // drawFrame(2.0, 3.0) sets inner and outer apart.
    engine->RegisterObjectMethod(t, "const Circle& drawFrame(double inner, double outer, const ColorF& in color = Palette::White) const", asMETHODPR(C, drawFrame, (double, double, const ColorF&) const, const C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Circle& drawFrame(double inner, double outer, const ColorF& in innerColor, const ColorF& in outerColor) const", asMETHODPR(C, drawFrame, (double, double, const ColorF&, const ColorF&) const, const C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Circle& drawPie(double startAngle, double angle, const ColorF& in color = Palette::White) const", asMETHODPR(C, drawPie, (double, double, const ColorF&) const, const C&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Circle& drawPie(double startAngle, double angle, const ColorF& in innerColor, const ColorF& in outerColor) const", asMETHODPR(C, drawPie, (double, double, const ColorF&, const ColorF&) const, const C&), asCALL_THISCALL);
    // With the defaults, drawArc(a, b) draws a thickness of 1 on the inner side and 0 on the outer
    // side. To give a colour, a script must first write out both thicknesses.
    engine->RegisterObjectMethod(t, "const Circle& drawArc(double startAngle, double angle, double innerThickness = 1.0, double outerThickness = 0.0, const ColorF& in color = Palette::White) const", asMETHODPR(C, drawArc, (double, double, double, double, const ColorF&) const, const C&), asCALL_THISCALL);
    // The two colours have no defaults, and defaults may only stand at the end of a list, so here
    // the thicknesses must be given too.
    engine->RegisterObjectMethod(t, "const Circle& drawArc(double startAngle, double angle, double innerThickness, double outerThickness, const ColorF& in innerColor, const ColorF& in outerColor) const", asMETHODPR(C, drawArc, (double, double, double, double, const ColorF&, const ColorF&) const, const C&), asCALL_THISCALL);
    // Only spread and color may be left out; the offset and the blur radius must be passed. The
    // default colour is a script expression and needs ColorF to be registered.
    engine->RegisterObjectMethod(t, "const Circle& drawShadow(const Vec2& in offset, double blurRadius, double spread = 0.0, const ColorF& in color = ColorF(0.0, 0.5)) const", asMETHOD(C, drawShadow), asCALL_THISCALL);
    // opCall lets a script write circle(texture) as if the circle were a function. The result is a
    // TexturedCircle, a separate value that has its own methods.
    engine->RegisterObjectMethod(t, "TexturedCircle opCall(const Texture& in) const", asFUNCTION((TexturedWith<C, Texture>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "TexturedCircle opCall(const TextureRegion& in) const", asFUNCTION((TexturedWith<C, TextureRegion>)), asCALL_CDECL_OBJLAST);
    // The result is a new Polygon, so later changes to the circle do not reach it.
    engine->RegisterObjectMethod(t, "Polygon asPolygon(uint32 quality = 24) const", asMETHOD(C, asPolygon), asCALL_THISCALL);
}

} // namespace hvn::detail
