// The script type RoundRect: a rectangle with one corner radius, its setters and movers (which
// never change the radius), the shape-pair tests with the rounded rectangle first, mouse tests and
// drawing.
#include <angelscript.h>

#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"
#include "framework/media/texture_region.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Fixes the rounded rectangle as the first shape, so the lines below name just the other one. With
// no comma in its arguments, RoundRectIntersects<Point> also passes through the asFUNCTION macro
// without extra parentheses.
template <class Shape>
constexpr auto RoundRectIntersects = &IntersectsWith<RoundRect, Shape>;

} // namespace

// The type must already be registered under this name, as must Vec2, RectF, Polygon and the other
// types in the declarations. The engine sees just addresses, offsets and text, so each declaration
// has to be kept in step with the C++ types beside it.
void RegisterRoundRect(asIScriptEngine* engine) {
    using R = RoundRect;
    const char* t = "RoundRect";
    engine->RegisterObjectProperty(t, "double x", asOFFSET(R, x));
    engine->RegisterObjectProperty(t, "double y", asOFFSET(R, y));
    engine->RegisterObjectProperty(t, "double w", asOFFSET(R, w));
    engine->RegisterObjectProperty(t, "double h", asOFFSET(R, h));
    engine->RegisterObjectProperty(t, "double r", asOFFSET(R, r));
    // rect has the offset of x, so it is a second view of x, y, w and h: setting rect.w in a
    // script sets w. That needs the four to lie together in the layout of a RectF; r stays outside
    // the view.
    engine->RegisterObjectProperty(t, "RectF rect", asOFFSET(R, x));

    // The new object's memory arrives as the last argument, and the types after R in Construct
    // follow the script parameters in order.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const RoundRect& in)", asFUNCTION((Construct<R, const R&>)), asCALL_CDECL_OBJLAST);
    // Apart from the copy above, each form ends with the radius.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double _x, double _y, double _w, double _h, double _r)", asFUNCTION((Construct<R, double, double, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2 &in, double _w, double _h, double _r)", asFUNCTION((Construct<R, const Vec2&, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double _x, double _y, const Vec2 &in, double _r)", asFUNCTION((Construct<R, double, double, const Vec2&, double>)), asCALL_CDECL_OBJLAST);
    // With one Vec2 in front, the count of doubles decides: 10 and 3 mean size 10 with radius 3,
    // whereas three doubles are width, height and radius.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2 &in, double size, double r)", asFUNCTION((Construct<R, const Vec2&, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2 &in, const Vec2 &in, double r)", asFUNCTION((Construct<R, const Vec2&, const Vec2&, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const RectF &in, double r)", asFUNCTION((Construct<R, const RectF&, double>)), asCALL_CDECL_OBJLAST);

    // The set forms take a radius along with the rectangle, as their last argument or inside the
    // RoundRect. They bind to members directly, without wrappers: the parameters are doubles and
    // const references, just what the engine passes.
    engine->RegisterObjectMethod(t, "RoundRect& set(double, double, double, double, double)", asMETHODPR(R, set, (double, double, double, double, double), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& set(const Vec2& in, double, double, double)", asMETHODPR(R, set, (const Vec2&, double, double, double), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& set(double, double, const Vec2& in, double)", asMETHODPR(R, set, (double, double, const Vec2&, double), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& set(const Vec2& in, const Vec2& in, double)", asMETHODPR(R, set, (const Vec2&, const Vec2&, double), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& set(const RectF& in, double)", asMETHODPR(R, set, (const RectF&, double), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& set(const RoundRect& in)", asMETHODPR(R, set, (const R&), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& setPos(double, double)", asMETHODPR(R, setPos, (double, double), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& setPos(const Vec2 &in)", asMETHODPR(R, setPos, (const Vec2&), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& setCenter(double, double)", asMETHODPR(R, setCenter, (double, double), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& setCenter(const Vec2 &in)", asMETHODPR(R, setCenter, (const Vec2&), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& setSize(double, double)", asMETHODPR(R, setSize, (double, double), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& setSize(const Vec2 &in)", asMETHODPR(R, setSize, (const Vec2&), R&), asCALL_THISCALL);
    // movedBy is const and returns a new RoundRect; moveBy works on the object and returns a
    // reference, so a script can chain it.
    engine->RegisterObjectMethod(t, "RoundRect movedBy(double, double) const", asMETHODPR(R, movedBy, (double, double) const, R), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect movedBy(const Vec2 &in) const", asMETHODPR(R, movedBy, (const Vec2&) const, R), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& moveBy(double, double)", asMETHODPR(R, moveBy, (double, double), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect& moveBy(const Vec2 &in)", asMETHODPR(R, moveBy, (const Vec2&), R&), asCALL_THISCALL);
    // All four forms are const and return a new RoundRect by value.
    engine->RegisterObjectMethod(t, "RoundRect stretched(double) const", asMETHODPR(R, stretched, (double) const, R), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect stretched(double, double) const", asMETHODPR(R, stretched, (double, double) const, R), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect stretched(const Vec2& in) const", asMETHODPR(R, stretched, (const Vec2&) const, R), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RoundRect stretched(double, double, double, double) const", asMETHODPR(R, stretched, (double, double, double, double) const, R), asCALL_THISCALL);
    // asMETHOD takes no signature, so it fits members with a single overload; a second center in
    // C++ would make this line ambiguous and call for asMETHODPR.
    engine->RegisterObjectMethod(t, "Vec2 center() const", asMETHOD(R, center), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double area() const", asMETHOD(R, area), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double perimeter() const", asMETHOD(R, perimeter), asCALL_THISCALL);

    // With OBJLAST the wrapper gets the shape first and the rounded rectangle last, the reverse of
    // the order in the template arguments.
    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION(RoundRectIntersects<Point>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Vec2& in) const", asFUNCTION(RoundRectIntersects<Vec2>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION(RoundRectIntersects<Line>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Rect& in) const", asFUNCTION(RoundRectIntersects<Rect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RectF& in) const", asFUNCTION(RoundRectIntersects<RectF>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION(RoundRectIntersects<Circle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Triangle& in) const", asFUNCTION(RoundRectIntersects<Triangle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Quad& in) const", asFUNCTION(RoundRectIntersects<Quad>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RoundRect& in) const", asFUNCTION(RoundRectIntersects<RoundRect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Polygon& in) const", asFUNCTION(RoundRectIntersects<Polygon>), asCALL_CDECL_OBJLAST);

    RegisterMouseTests<R>(engine, t);

    engine->RegisterObjectMethod(t, "const RoundRect& draw(const ColorF& in = Palette::White) const", asMETHOD(R, draw), asCALL_THISCALL);
    // Callable with no argument, a thickness, or a thickness and a colour. A number in second
    // place selects the form below, with inner and outer thickness.
    engine->RegisterObjectMethod(t, "const RoundRect& drawFrame(double thickness = 1.0, const ColorF& in = Palette::White) const", asMETHODPR(R, drawFrame, (double, const ColorF&) const, const R&), asCALL_THISCALL);
    // The second number has no default, so drawFrame(2.0) fits just the form above.
    engine->RegisterObjectMethod(t, "const RoundRect& drawFrame(double innerThickness, double outerThickness, const ColorF& in = Palette::White) const", asMETHODPR(R, drawFrame, (double, double, const ColorF&) const, const R&), asCALL_THISCALL);
    // blurRadius has no default, so a script gives at least offset and blur; the script engine
    // fills in the rest, and the native method receives all four arguments.
    engine->RegisterObjectMethod(t, "const RoundRect& drawShadow(const Vec2& in offset, double blurRadius, double spread = 0.0, const ColorF& in color = ColorF(0.0, 0.5)) const", asMETHOD(R, drawShadow), asCALL_THISCALL);
    // opCall makes roundRect(texture) valid in a script. TexturedWith also serves the plain
    // rectangles, but with R it has to return a TexturedRoundRect, not a TexturedQuad, to match
    // the declaration.
    engine->RegisterObjectMethod(t, "TexturedRoundRect opCall(const Texture& in) const", asFUNCTION((TexturedWith<R, Texture>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "TexturedRoundRect opCall(const TextureRegion& in) const", asFUNCTION((TexturedWith<R, TextureRegion>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Polygon asPolygon() const", asMETHOD(R, asPolygon), asCALL_THISCALL);
}

} // namespace hvn::detail
