// The script type Quad: four corners in outline order, corner access, moving, turning and
// stretching, the shape-pair tests with the quad first, mouse tests and drawing.
#include <angelscript.h>

#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"
#include "framework/media/texture_region.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_exception.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Gives the shared test with the quad as first shape a name with a single template argument, which
// keeps the list in RegisterQuad short and free of commas inside the macro.
template <class Shape>
constexpr auto QuadIntersects = &IntersectsWith<Quad, Shape>;

// The framework maps every index above 3 to p3; a script's bad index stops the script instead.
Vec2* Corner(uint32 i, Quad* self) {
    // Only 0 to 3 pass. Because the index is unsigned, a negative number from a script arrives as
    // a very large one and is caught here too.
    if (i > 3) {
        SetScriptException("Quad::p() index out of range");
        // The null pointer goes back only together with the exception, which ends the script
        // before it could use the reference.
        return nullptr;
    }
    // Returns the address of the corner and not of a copy, so a script can assign through the
    // result, as in q.p(2) = v, and change the quad.
    return &self->p(i);
}

// The coordinates come in x, y pairs, corner by corner, with the object last to suit OBJLAST. All
// eight are doubles, so neither C++ nor the engine would notice two that were swapped.
Quad& SetCoordinates(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3, Quad* self) {
    return self->set(x0, y0, x1, y1, x2, y2, x3, y3);
}

// Here C++ settles how set takes its corners, by value or by reference; binding the member
// directly would require naming that exactly.
Quad& SetCorners(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, Quad* self) {
    return self->set(p0, p1, p2, p3);
}

} // namespace

// The declarations also name Polygon, Texture, TextureRegion and TexturedQuad, so those types must
// be known to the engine before this runs, not just the simple shapes.
void RegisterQuad(asIScriptEngine* engine) {
    using Q = Quad;
    const char* t = "Quad";
    // The four corners are open to scripts as plain fields, so writing q.p0 runs no C++ code and
    // nothing checks the resulting outline.
    engine->RegisterObjectProperty(t, "Vec2 p0", asOFFSET(Q, p0));
    engine->RegisterObjectProperty(t, "Vec2 p1", asOFFSET(Q, p1));
    engine->RegisterObjectProperty(t, "Vec2 p2", asOFFSET(Q, p2));
    engine->RegisterObjectProperty(t, "Vec2 p3", asOFFSET(Q, p3));

    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Quad& in)", asFUNCTION((Construct<Q, const Q&>)), asCALL_CDECL_OBJLAST);
    // The eight doubles after Q must match the declaration in number and type. The values 0, 0,
    // 10, 0, 10, 5, 0, 5 describe a rectangle 10 wide and 5 high, one corner per pair, going round
    // the outline.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)", asFUNCTION((Construct<Q, double, double, double, double, double, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2 &in, const Vec2 &in, const Vec2 &in, const Vec2 &in)", asFUNCTION((Construct<Q, const Vec2&, const Vec2&, const Vec2&, const Vec2&>)), asCALL_CDECL_OBJLAST);

    // Both forms share one function, which takes a plain Quad* and returns a plain Vec2*. Only the
    // declaration strings keep a script from writing to a const quad, so the const on the second
    // result must stay.
    engine->RegisterObjectMethod(t, "Vec2& p(uint32)", asFUNCTION(Corner), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "const Vec2& p(uint32) const", asFUNCTION(Corner), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Quad& set(double, double, double, double, double, double, double, double)", asFUNCTION(SetCoordinates), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Quad& set(const Vec2& in, const Vec2& in, const Vec2& in, const Vec2& in)", asFUNCTION(SetCorners), asCALL_CDECL_OBJLAST);
    // Takes the whole quad by reference, just as the member does, so it needs no wrapper and uses
    // THISCALL, unlike the two set forms above.
    engine->RegisterObjectMethod(t, "Quad& set(const Quad& in)", asMETHODPR(Q, set, (const Q&), Q&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad movedBy(double, double) const", asMETHODPR(Q, movedBy, (double, double) const, Q), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad movedBy(const Vec2 &in) const", asMETHODPR(Q, movedBy, (const Vec2&) const, Q), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad& moveBy(double, double)", asMETHODPR(Q, moveBy, (double, double), Q&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad& moveBy(const Vec2 &in)", asMETHODPR(Q, moveBy, (const Vec2&), Q&), asCALL_THISCALL);
    // stretched and rotatedAt return a new quad and leave this one unchanged; no in-place partner
    // is registered here, so a script assigns the result back. In the second rotatedAt the Vec2
    // replaces the first two doubles.
    engine->RegisterObjectMethod(t, "Quad stretched(double) const", asMETHOD(Q, stretched), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad rotatedAt(double, double, double) const", asMETHODPR(Q, rotatedAt, (double, double, double) const, Q), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad rotatedAt(const Vec2& in, double) const", asMETHODPR(Q, rotatedAt, (const Vec2&, double) const, Q), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double area() const", asMETHOD(Q, area), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double perimeter() const", asMETHOD(Q, perimeter), asCALL_THISCALL);

    // All ten shapes use the same template, the quad against another quad included, so a change in
    // calling convention would have to be made for the whole list.
    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION(QuadIntersects<Point>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Vec2& in) const", asFUNCTION(QuadIntersects<Vec2>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION(QuadIntersects<Line>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Rect& in) const", asFUNCTION(QuadIntersects<Rect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RectF& in) const", asFUNCTION(QuadIntersects<RectF>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION(QuadIntersects<Circle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Triangle& in) const", asFUNCTION(QuadIntersects<Triangle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Quad& in) const", asFUNCTION(QuadIntersects<Quad>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RoundRect& in) const", asFUNCTION(QuadIntersects<RoundRect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Polygon& in) const", asFUNCTION(QuadIntersects<Polygon>), asCALL_CDECL_OBJLAST);

    // The shared helper adds its methods under the name in t, so the type must already exist in
    // the engine by that name.
    RegisterMouseTests<Q>(engine, t);

    engine->RegisterObjectMethod(t, "const Quad& draw(const ColorF& in = Palette::White) const", asMETHODPR(Q, draw, (const ColorF&) const, const Q&), asCALL_THISCALL);
    // None of the four colours has a default, so draw() and draw(color) can only mean the form
    // above.
    engine->RegisterObjectMethod(t, "const Quad& draw(const ColorF& in, const ColorF& in, const ColorF& in, const ColorF& in) const", asMETHODPR(Q, draw, (const ColorF&, const ColorF&, const ColorF&, const ColorF&) const, const Q&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Quad& drawFrame(double thickness = 1.0, const ColorF& in = Palette::White) const", asMETHODPR(Q, drawFrame, (double, const ColorF&) const, const Q&), asCALL_THISCALL);
    // The two leading doubles have no defaults, which keeps the overloads apart: drawFrame() and
    // drawFrame(2.0) take the form above, while drawFrame(1.0, 3.0) is an inner thickness of 1 and
    // an outer one of 3.
    engine->RegisterObjectMethod(t, "const Quad& drawFrame(double innerThickness, double outerThickness, const ColorF& in = Palette::White) const", asMETHODPR(Q, drawFrame, (double, double, const ColorF&) const, const Q&), asCALL_THISCALL);
    // opCall lets a script write quad(texture), which yields a separate TexturedQuad. The quad is
    // the object and the texture the argument, so the object comes last here too.
    engine->RegisterObjectMethod(t, "TexturedQuad opCall(const Texture& in) const", asFUNCTION((TexturedWith<Q, Texture>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "TexturedQuad opCall(const TextureRegion& in) const", asFUNCTION((TexturedWith<Q, TextureRegion>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Polygon asPolygon() const", asMETHOD(Q, asPolygon), asCALL_THISCALL);
}

} // namespace hvn::detail
