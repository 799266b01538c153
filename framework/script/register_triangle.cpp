// The script type Triangle: three corners, the equilateral constructors, corner and side access,
// moving, turning and stretching, the shape-pair tests with the triangle first, mouse tests and
// drawing.
#include <angelscript.h>

#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_exception.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Names one instance of the shared test for a given shape. It leaves a single template argument at
// the place of use, so asFUNCTION(TriangleIntersects<Point>) needs no extra parentheses to protect
// a comma.
template <class Shape>
constexpr auto TriangleIntersects = &IntersectsWith<Triangle, Shape>;

// The framework leaves the index untested; a script's bad index stops the script instead of
// landing on a wrong corner.
Vec2* TriangleCorner(uint32 i, Triangle* self) {
    // The index is unsigned, so one comparison covers both ends: a script's -1 arrives as
    // 4294967295 and is refused just like 3.
    if (i > 2) {
        SetScriptException("Triangle::p() index out of range");
        // The script declaration promises a reference, and null is the only thing left to return
        // for a corner that does not exist. It is returned only once the exception has been set.
        return nullptr;
    }
    // The address points into the script's own triangle, so writing through p(1) moves that
    // corner.
    return &self->p(i);
}

// Applies the same index rule as TriangleCorner but returns the side by value, so changing the
// returned Line leaves the triangle as it was.
Line Side(uint32 i, const Triangle* self) {
    if (i > 2) {
        SetScriptException("Triangle::side() index out of range");
        // A value has to be returned even after the exception; the empty Line only fills that
        // place.
        return {};
    }
    return self->side(i);
}

// Returns the triangle itself as a reference, so that a script can chain further calls onto set.
Triangle& SetTriangleCoordinates(double x0, double y0, double x1, double y1, double x2, double y2, Triangle* self) {
    return *self = Triangle(x0, y0, x1, y1, x2, y2);
}

// The new triangle is complete before it is assigned. The arguments may therefore be corners of
// the same triangle: t.set(t.p1, t.p0, t.p2) swaps the first two corners, whereas writing corner
// by corner could read a p0 that was already overwritten.
Triangle& SetTriangleCorners(const Vec2& p0, const Vec2& p1, const Vec2& p2, Triangle* self) {
    return *self = Triangle(p0, p1, p2);
}

} // namespace

// Runs after the type declarations, since the lines below name Line, Quad, Polygon and other types
// as parameters or results. The engine calls through the given pointers without checking them
// against the declaration text, so the two must be changed together.
void RegisterTriangle(asIScriptEngine* engine) {
    using T = Triangle;
    const char* t = "Triangle";
    // The corners are exposed by byte offset: a script reads and writes the C++ members directly,
    // and no setter runs in between.
    engine->RegisterObjectProperty(t, "Vec2 p0", asOFFSET(T, p0));
    engine->RegisterObjectProperty(t, "Vec2 p1", asOFFSET(T, p1));
    engine->RegisterObjectProperty(t, "Vec2 p2", asOFFSET(T, p2));

    // Each constructor goes through the shared Construct template, whose arguments after T repeat
    // the script parameter types in order.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Triangle& in)", asFUNCTION((Construct<T, const T&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double sides)", asFUNCTION((Construct<T, double>)), asCALL_CDECL_OBJLAST);
    // The number of plain numbers decides the meaning. Triangle(10, 0.5) has sides of 10 and an
    // angle of 0.5, not a position; a position needs three numbers, as in Triangle(40, 30, 10),
    // where 10 is the side.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double sides, double angle)", asFUNCTION((Construct<T, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x, double y, double sides)", asFUNCTION((Construct<T, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, double sides)", asFUNCTION((Construct<T, const Vec2&, double>)), asCALL_CDECL_OBJLAST);
    // Four numbers are a position, a side and an angle, while the six of the next form but one are
    // three corners. A call with five numbers matches no constructor.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x, double y, double sides, double angle)", asFUNCTION((Construct<T, double, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, double sides, double angle)", asFUNCTION((Construct<T, const Vec2&, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x0, double y0, double x1, double y1, double x2, double y2)", asFUNCTION((Construct<T, double, double, double, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, const Vec2& in, const Vec2& in)", asFUNCTION((Construct<T, const Vec2&, const Vec2&, const Vec2&>)), asCALL_CDECL_OBJLAST);

    // Both forms of p share one C++ function. The script compiler picks the const form for a
    // read-only triangle and then refuses writes through the result; the function itself takes a
    // non-const pointer and does not enforce this.
    engine->RegisterObjectMethod(t, "Vec2& p(uint32)", asFUNCTION(TriangleCorner), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "const Vec2& p(uint32) const", asFUNCTION(TriangleCorner), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Line side(uint32) const", asFUNCTION(Side), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Triangle& set(double, double, double, double, double, double)", asFUNCTION(SetTriangleCoordinates), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Triangle& set(const Vec2& in, const Vec2& in, const Vec2& in)", asFUNCTION(SetTriangleCorners), asCALL_CDECL_OBJLAST);
    // This set has a C++ member of its own, unlike the two above, which go through local
    // functions. asMETHODPR spells out parameters and return type to pick one overload of set.
    engine->RegisterObjectMethod(t, "Triangle& set(const Triangle& in)", asMETHODPR(T, set, (const T&), T&), asCALL_THISCALL);
    // The const methods return a changed copy, while moveBy and setCentroid change the triangle
    // and return a reference to it. The declarations keep the same split, so only the const ones
    // can be called on a read-only triangle.
    engine->RegisterObjectMethod(t, "Triangle movedBy(double, double) const", asMETHODPR(T, movedBy, (double, double) const, T), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Triangle movedBy(const Vec2 &in) const", asMETHODPR(T, movedBy, (const Vec2&) const, T), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Triangle& moveBy(double, double)", asMETHODPR(T, moveBy, (double, double), T&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Triangle& moveBy(const Vec2 &in)", asMETHODPR(T, moveBy, (const Vec2&), T&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Triangle& setCentroid(double, double)", asMETHODPR(T, setCentroid, (double, double), T&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Triangle& setCentroid(const Vec2 &in)", asMETHODPR(T, setCentroid, (const Vec2&), T&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 centroid() const", asMETHOD(T, centroid), asCALL_THISCALL);
    // Plain asMETHOD is enough where the name has a single overload; rotatedAt below has two and
    // needs its signature spelled out.
    engine->RegisterObjectMethod(t, "Triangle stretched(double) const", asMETHOD(T, stretched), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Triangle rotated(double) const", asMETHOD(T, rotated), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Triangle rotatedAt(double, double, double) const", asMETHODPR(T, rotatedAt, (double, double, double) const, T), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Triangle rotatedAt(const Vec2& in, double) const", asMETHODPR(T, rotatedAt, (const Vec2&, double) const, T), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double area() const", asMETHOD(T, area), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double perimeter() const", asMETHOD(T, perimeter), asCALL_THISCALL);

    // There is one line per shape, because each needs its own instance of the test. The triangle
    // is the object and comes last in the call, whatever its place in the shape pair.
    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION(TriangleIntersects<Point>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Vec2& in) const", asFUNCTION(TriangleIntersects<Vec2>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION(TriangleIntersects<Line>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Rect& in) const", asFUNCTION(TriangleIntersects<Rect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RectF& in) const", asFUNCTION(TriangleIntersects<RectF>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION(TriangleIntersects<Circle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Triangle& in) const", asFUNCTION(TriangleIntersects<Triangle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Quad& in) const", asFUNCTION(TriangleIntersects<Quad>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RoundRect& in) const", asFUNCTION(TriangleIntersects<RoundRect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Polygon& in) const", asFUNCTION(TriangleIntersects<Polygon>), asCALL_CDECL_OBJLAST);

    RegisterMouseTests<T>(engine, t);

    // Default arguments are part of the declaration text and are compiled at the script's call, so
    // Palette::White has to be a name that scripts can resolve. The C++ function receives a full
    // argument list each time.
    engine->RegisterObjectMethod(t, "const Triangle& draw(const ColorF& in = Palette::White) const", asMETHODPR(T, draw, (const ColorF&) const, const T&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Triangle& draw(const ColorF& in, const ColorF& in, const ColorF& in) const", asMETHODPR(T, draw, (const ColorF&, const ColorF&, const ColorF&) const, const T&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Triangle& drawFrame(double thickness = 1.0, const ColorF& in = Palette::White) const", asMETHODPR(T, drawFrame, (double, const ColorF&) const, const T&), asCALL_THISCALL);
    // Neither thickness has a default, which keeps the two forms apart: drawFrame() and
    // drawFrame(5) use the single thickness above, and drawFrame(2, 3) means 2 inside and 3
    // outside.
    engine->RegisterObjectMethod(t, "const Triangle& drawFrame(double innerThickness, double outerThickness, const ColorF& in = Palette::White) const", asMETHODPR(T, drawFrame, (double, double, const ColorF&) const, const T&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon asPolygon() const", asMETHOD(T, asPolygon), asCALL_THISCALL);
}

} // namespace hvn::detail
