// The script type Line: a segment from begin to end, its measures, the shape-pair tests with the
// segment first, the crossing point as Optional<Vec2>, and drawing.
#include <angelscript.h>

#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"
#include "framework/script/script_optional_value.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Fixes Line as the first shape and leaves one template argument. asFUNCTION is a macro, and the
// comma in IntersectsWith<Line, Shape> would split its argument in two; LineIntersects<Circle> has
// no comma.
template <class Shape>
constexpr auto LineIntersects = &IntersectsWith<Line, Shape>;

// The optional is built in the engine's return memory (it cannot be copied), with the type of
// the engine that runs the call.
void IntersectsAt(asIScriptGeneric* generic) {
    // Under the generic convention nothing arrives as a C++ parameter: the line the method was
    // called on and the argument are both fetched from the call object.
    const auto* self = static_cast<const Line*>(generic->GetObject());
    const auto* other = static_cast<const Line*>(generic->GetArgObject(0));
    // The type name must be the return type declared for intersectsAt in RegisterLine, since the
    // result is built as that type.
    ReturnOptional(generic, "Optional<Vec2>", self->intersectsAt(*other));
}

} // namespace

// Declarations are parsed on registration, so Line itself and the types named in the signatures,
// such as Vec2, RectF, the other shapes, ColorF, LineStyle and Optional<Vec2>, must already be
// known to the engine.
void RegisterLine(asIScriptEngine* engine) {
    const char* t = "Line";
    // Scripts read and write begin and end straight in the object's memory at these offsets, with
    // no accessor in between. The declared script type must therefore have the layout of the C++
    // member.
    engine->RegisterObjectProperty(t, "Vec2 begin", asOFFSET(Line, begin));
    engine->RegisterObjectProperty(t, "Vec2 end", asOFFSET(Line, end));

    // The inner parentheses keep the commas of the template list from being read as separate macro
    // arguments. The types after Line repeat the script parameters in order, and a difference
    // between the two would not be noticed by the compiler, because the declaration is just a
    // string.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Line& in)", asFUNCTION((Construct<Line, const Line&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x0, double y0, double x1, double y1)", asFUNCTION((Construct<Line, double, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, double x1, double y1)", asFUNCTION((Construct<Line, const Vec2&, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x0, double y0, const Vec2& in)", asFUNCTION((Construct<Line, double, double, const Vec2&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, const Vec2& in)", asFUNCTION((Construct<Line, const Vec2&, const Vec2&>)), asCALL_CDECL_OBJLAST);

    // The object is passed first here, unlike in the other free functions of this type, so the
    // convention is asCALL_CDECL_OBJFIRST.
    engine->RegisterObjectMethod(t, "bool opEquals(const Line& in) const", asFUNCTION(OpEquals<Line>), asCALL_CDECL_OBJFIRST);
    // The unary plus turns the captureless lambda into a plain function pointer, which asFUNCTION
    // needs. Returning *self lets scripts chain calls: set(0, 0, 3, 4) gives a line from (0, 0) to
    // (3, 4) and then the line itself.
    engine->RegisterObjectMethod(t, "Line& set(double, double, double, double)", asFUNCTION((+[](double x0, double y0, double x1, double y1, Line* self) -> Line& { return *self = Line(x0, y0, x1, y1); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Line& set(const Vec2& in, double, double)", asFUNCTION((+[](const Vec2& begin, double x1, double y1, Line* self) -> Line& { return *self = Line(begin, x1, y1); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Line& set(double, double, const Vec2& in)", asFUNCTION((+[](double x0, double y0, const Vec2& end, Line* self) -> Line& { return *self = Line(x0, y0, end); })), asCALL_CDECL_OBJLAST);
    // The new Line is complete before it is assigned, so the arguments may be the line's own
    // points. On a line from (0, 0) to (3, 4), set(line.end, line.begin) gives (3, 4) to (0, 0)
    // without one point overwriting the other too early.
    engine->RegisterObjectMethod(t, "Line& set(const Vec2& in, const Vec2& in)", asFUNCTION((+[](const Vec2& begin, const Vec2& end, Line* self) -> Line& { return *self = Line(begin, end); })), asCALL_CDECL_OBJLAST);
    // asMETHODPR names the parameter list and the return type because set is overloaded in C++ and
    // its bare name would not select one member.
    engine->RegisterObjectMethod(t, "Line& set(const Line& in)", asMETHODPR(Line, set, (const Line&), Line&), asCALL_THISCALL);
    // The movedBy forms are const and return a new Line, while the moveBy forms below change the
    // line and return a reference to it. The const in the C++ signature must be repeated here, or
    // the member is not found.
    engine->RegisterObjectMethod(t, "Line movedBy(double, double) const", asMETHODPR(Line, movedBy, (double, double) const, Line), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line movedBy(const Vec2& in) const", asMETHODPR(Line, movedBy, (const Vec2&) const, Line), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line& moveBy(double, double)", asMETHODPR(Line, moveBy, (double, double), Line&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line& moveBy(const Vec2& in)", asMETHODPR(Line, moveBy, (const Vec2&), Line&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line stretched(double) const", asMETHODPR(Line, stretched, (double) const, Line), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line stretched(double, double) const", asMETHODPR(Line, stretched, (double, double) const, Line), asCALL_THISCALL);
    // asMETHOD takes the bare member name, which works while the method has a single overload.
    // Adding a second one to Line makes the name ambiguous, and this line then needs asMETHODPR.
    engine->RegisterObjectMethod(t, "Vec2 vector() const", asMETHOD(Line, vector), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line reversed() const", asMETHOD(Line, reversed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line& reverse()", asMETHOD(Line, reverse), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double length() const", asMETHOD(Line, length), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double lengthSq() const", asMETHOD(Line, lengthSq), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 center() const", asMETHOD(Line, center), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 closest(const Vec2& in) const", asMETHOD(Line, closest), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF boundingRect() const", asMETHOD(Line, boundingRect), asCALL_THISCALL);

    // Each shape needs its own registration, because a script overload is chosen by its declared
    // parameter type. The shape in the string and the template argument must agree, since the call
    // passes just an address that the C++ side reads as that shape.
    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION(LineIntersects<Point>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Vec2& in) const", asFUNCTION(LineIntersects<Vec2>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION(LineIntersects<Line>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Rect& in) const", asFUNCTION(LineIntersects<Rect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RectF& in) const", asFUNCTION(LineIntersects<RectF>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION(LineIntersects<Circle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Ellipse& in) const", asFUNCTION(LineIntersects<Ellipse>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Triangle& in) const", asFUNCTION(LineIntersects<Triangle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Quad& in) const", asFUNCTION(LineIntersects<Quad>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RoundRect& in) const", asFUNCTION(LineIntersects<RoundRect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Polygon& in) const", asFUNCTION(LineIntersects<Polygon>), asCALL_CDECL_OBJLAST);
    // IntersectsAt receives the call object instead of native arguments, so asCALL_GENERIC is
    // required with it.
    engine->RegisterObjectMethod(t, "Optional<Vec2> intersectsAt(const Line& in) const", asFUNCTION(IntersectsAt), asCALL_GENERIC);

    // A member pointer carries no C++ default arguments, so the default is written in the script
    // declaration. Scripts that leave out the colour need Palette::White to be visible when they
    // are compiled.
    engine->RegisterObjectMethod(t, "const Line& draw(const ColorF& in = Palette::White) const", asMETHODPR(Line, draw, (const ColorF&) const, const Line&), asCALL_THISCALL);
    // Both colours are required: with a default for the second, draw(c) would match this form and
    // the one above equally well.
    engine->RegisterObjectMethod(t, "const Line& draw(const ColorF& in, const ColorF& in) const", asMETHODPR(Line, draw, (const ColorF&, const ColorF&) const, const Line&), asCALL_THISCALL);
    // A leading number selects the forms with a thickness, so draw(2.0) is this overload with the
    // default colour.
    engine->RegisterObjectMethod(t, "const Line& draw(double, const ColorF& in = Palette::White) const", asMETHODPR(Line, draw, (double, const ColorF&) const, const Line&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Line& draw(double, const ColorF& in, const ColorF& in) const", asMETHODPR(Line, draw, (double, const ColorF&, const ColorF&) const, const Line&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Line& draw(const LineStyle& in, double, const ColorF& in = Palette::White) const", asMETHODPR(Line, draw, (const LineStyle&, double, const ColorF&) const, const Line&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Line& draw(const LineStyle& in, double, const ColorF& in, const ColorF& in) const", asMETHODPR(Line, draw, (const LineStyle&, double, const ColorF&, const ColorF&) const, const Line&), asCALL_THISCALL);
    // All three parameters have defaults, so drawArrow() passes a width of 1.0, a head size of 5
    // by 5 and Palette::White.
    engine->RegisterObjectMethod(t, "const Line& drawArrow(double width = 1.0, const Vec2& in headSize = Vec2(5.0, 5.0), const ColorF& in = Palette::White) const", asMETHOD(Line, drawArrow), asCALL_THISCALL);
}

} // namespace hvn::detail
