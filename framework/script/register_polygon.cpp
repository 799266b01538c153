// The script type Polygon: an owning value with its triangulation, built empty, as a copy, from a
// Shape2D or from a list of points; its rings and triangles, transforms, measures, derived
// polygons, the shape-pair tests with the polygon first, mouse tests and drawing.
#include <angelscript.h>

#include <new>

#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/shape2d.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_array.hpp"
#include "framework/script/script_exception.hpp"
#include "framework/script/script_operators.hpp"
#include "framework/script/script_point_list.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Fixes Polygon as the first shape and leaves one template argument open. PolygonIntersects<Line>
// contains no comma, so it passes through the asFUNCTION macro without extra parentheses.
template <class Shape>
constexpr auto PolygonIntersects = &IntersectsWith<Polygon, Shape>;


// Listed points as the outer ring in the listed order, no validity check; fewer than three give
// the empty polygon.
void ConstructPolygon(const void* list, Polygon* self) {
    // A repeat pattern puts the number of elements in front of them in the engine's buffer, so the
    // list cannot be indexed from its start as a fixed pair of values could. PointsFromList turns
    // it into an array with a known size.
    const Array<Vec2> points = PointsFromList(list);
    // The array is local and ends with this function, so the pointer from data() is good only
    // during the constructor call. Placement new is needed because self is memory without an
    // object in it yet.
    new (self) Polygon(points.data(), points.size(), {}, false);
}

// Backs the conversion to bool, so a script can write if (polygon) to ask whether there is
// anything in it.
bool PolygonNotEmpty(const Polygon* self) { return !self->isEmpty(); }

// A new script array holding a copy of the outer ring; the caller owns the one reference.
CScriptArray* Outer(const Polygon* self) {
    // The engine is reached through the script that is running. Without an active context there is
    // no engine to take the array type from, so the caller gets a null handle.
    asIScriptContext* context = asGetActiveContext();
    if (!context) return nullptr;
    // The name has to match the type in the declaration of outer() in RegisterPolygon, since the
    // script will treat the returned object as exactly that type.
    asITypeInfo* type = context->GetEngine()->GetTypeInfoByDecl("Array<Vec2>");
    const Array<Vec2>& ring = self->outer();
    // Created at its full size, so each At(i) in the loop below refers to an element that already
    // exists and can be assigned to. A ring without points gives an empty array, not a null
    // handle.
    CScriptArray* array = CScriptArray::Create(type, static_cast<asUINT>(ring.size()));
    if (!array) return nullptr;
    // At returns an untyped pointer. The cast holds because the array stores Vec2 values in place;
    // with an array of handles it would point at a handle instead. Since the values are copied, a
    // script may change the array without touching the polygon.
    for (asUINT i = 0; i < ring.size(); ++i) *static_cast<Vec2*>(array->At(i)) = ring[i];
    return array;
}

// The framework leaves the index untested; past the triangle list the script stops instead.
Triangle TriangleAt(uint32 i, const Polygon* self) {
    // The index is unsigned, so one comparison covers both ends: a script's -1 arrives as
    // 4294967295 and is refused. With three triangles, 0 to 2 pass and 3 fails; with none, each
    // index fails.
    if (i >= self->num_triangles()) {
        // Setting the exception does not leave this C++ function, so the return below is needed to
        // keep the bad index from reaching triangle(). The empty triangle only satisfies the
        // signature.
        SetScriptException("Polygon::triangle() index out of range");
        return {};
    }
    return self->triangle(i);
}

} // namespace

// Members are bound directly with THISCALL wherever their signature fits, and helpers from above
// or from the shared templates go in with the object last. The types in the declarations, among
// them Shape2D, Triangle and Array<Vec2>, have to be registered before this runs. No field is
// exposed, so scripts reach the rings and triangles through methods only.
void RegisterPolygon(asIScriptEngine* engine) {
    using P = Polygon;
    const char* t = "Polygon";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION((Construct<P>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Polygon& in)", asFUNCTION((Construct<P, const P&>)), asCALL_CDECL_OBJLAST);
    // The polygon owns storage, so the engine must run the C++ destructor when a script value
    // ends; without this entry that storage would never be released.
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<Polygon>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Shape2D& in)", asFUNCTION((Construct<P, const Shape2D&>)), asCALL_CDECL_OBJLAST);
    // The repeat pattern accepts any number of points, including none, and ConstructPolygon deals
    // with the short lists.
    engine->RegisterObjectBehaviour(t, asBEHAVE_LIST_CONSTRUCT, "void f(const Vec2& in) {repeat Vec2}", asFUNCTION(ConstructPolygon), asCALL_CDECL_OBJLAST);

    // Assignment has to run the C++ operator. A plain copy of the bytes would leave two polygons
    // holding the same storage, which both would later release.
    engine->RegisterObjectMethod(t, "Polygon& opAssign(const Polygon& in)", asMETHODPR(P, operator=, (const P&), P&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool opImplConv() const", asFUNCTION(PolygonNotEmpty), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool isEmpty() const", asMETHOD(P, isEmpty), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool hasHoles() const", asMETHOD(P, hasHoles), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint32 num_holes() const", asMETHOD(P, num_holes), asCALL_THISCALL);
    // The handle is declared without the + that would make the engine add a reference. Outer
    // already returns the array with one reference for the caller, and a second would keep it
    // alive forever.
    engine->RegisterObjectMethod(t, "Array<Vec2>@ outer() const", asFUNCTION(Outer), asCALL_CDECL_OBJLAST);
    // Returns a reference and not a copy, so a script that needs the old bounds after a moveBy
    // should store them in a variable of its own first.
    engine->RegisterObjectMethod(t, "const RectF& boundingRect() const", asMETHOD(P, boundingRect), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint32 num_triangles() const", asMETHOD(P, num_triangles), asCALL_THISCALL);
    // Bound through TriangleAt and not to the member, since only the wrapper tests the index.
    engine->RegisterObjectMethod(t, "Triangle triangle(uint32) const", asFUNCTION(TriangleAt), asCALL_CDECL_OBJLAST);

    // The transforms come in pairs. The const form, such as movedBy, returns a new polygon and
    // leaves this one alone; the other, such as moveBy, changes this one and returns a reference
    // to it so that calls can be chained.
    engine->RegisterObjectMethod(t, "Polygon movedBy(double, double) const", asMETHODPR(P, movedBy, (double, double) const, P), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon movedBy(const Vec2& in) const", asMETHODPR(P, movedBy, (const Vec2&) const, P), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon& moveBy(double, double)", asMETHODPR(P, moveBy, (double, double), P&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon& moveBy(const Vec2 &in)", asMETHODPR(P, moveBy, (const Vec2&), P&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon rotated(double) const", asMETHOD(P, rotated), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon rotatedAt(double, double, double) const", asMETHODPR(P, rotatedAt, (double, double, double) const, P), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon rotatedAt(const Vec2& in, double) const", asMETHODPR(P, rotatedAt, (const Vec2&, double) const, P), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon& rotate(double)", asMETHOD(P, rotate), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon& rotateAt(double, double, double)", asMETHODPR(P, rotateAt, (double, double, double), P&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon& rotateAt(const Vec2& in, double)", asMETHODPR(P, rotateAt, (const Vec2&, double), P&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon transformed(double s, double c, const Vec2& in) const", asMETHOD(P, transformed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon& transform(double s, double c, const Vec2& in)", asMETHOD(P, transform), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon scaled(double s) const", asMETHODPR(P, scaled, (double) const, P), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon scaled(const Vec2& s) const", asMETHODPR(P, scaled, (const Vec2&) const, P), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon& scale(double s)", asMETHODPR(P, scale, (double), P&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon& scale(const Vec2& s)", asMETHODPR(P, scale, (const Vec2&), P&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double area() const", asMETHOD(P, area), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double perimeter() const", asMETHOD(P, perimeter), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 centroid() const", asMETHOD(P, centroid), asCALL_THISCALL);
    // These derived polygons are new values returned from const methods, so the source keeps its
    // shape and a script has to store the result to see any effect.
    engine->RegisterObjectMethod(t, "Polygon calculateConvexHull() const", asMETHOD(P, calculateConvexHull), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon calculateBuffer(double) const", asMETHOD(P, calculateBuffer), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon calculateRoundBuffer(double) const", asMETHOD(P, calculateRoundBuffer), asCALL_THISCALL);
    // The default lives in the script declaration, and simplified() passes 2.0 from there. A
    // changed default in the C++ header would not reach scripts.
    engine->RegisterObjectMethod(t, "Polygon simplified(double maxDistance = 2.0) const", asMETHOD(P, simplified), asCALL_THISCALL);
    // Not const, unlike the calls just above: it works on the polygon itself. It answers with a
    // bool instead of a Polygon&, so it cannot be chained.
    engine->RegisterObjectMethod(t, "bool append(const Polygon& in)", asMETHOD(P, append), asCALL_THISCALL);

    // The object is the last parameter of these functions although Polygon is the first template
    // argument; the two orders are independent.
    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION(PolygonIntersects<Point>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Vec2& in) const", asFUNCTION(PolygonIntersects<Vec2>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION(PolygonIntersects<Line>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Rect& in) const", asFUNCTION(PolygonIntersects<Rect>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RectF& in) const", asFUNCTION(PolygonIntersects<RectF>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION(PolygonIntersects<Circle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Triangle& in) const", asFUNCTION(PolygonIntersects<Triangle>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Quad& in) const", asFUNCTION(PolygonIntersects<Quad>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RoundRect& in) const", asFUNCTION(PolygonIntersects<RoundRect>), asCALL_CDECL_OBJLAST);
    // For two polygons the member template is bound directly, so this entry uses THISCALL where
    // its neighbours use OBJLAST.
    engine->RegisterObjectMethod(t, "bool intersects(const Polygon& in) const", asMETHODPR(P, intersects<Polygon>, (const P&) const, bool), asCALL_THISCALL);

    RegisterMouseTests<P>(engine, t);

    // The form without a position returns the polygon, so a script can chain draw().drawFrame().
    // The forms that take a position return nothing and end the chain. The default colour is
    // script text, so Palette::White has to be known to the engine when a script that omits the
    // colour is compiled.
    engine->RegisterObjectMethod(t, "const Polygon& draw(const ColorF& in color = Palette::White) const", asMETHODPR(P, draw, (const ColorF&) const, const P&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void draw(double x, double y, const ColorF& in color = Palette::White) const", asMETHODPR(P, draw, (double, double, const ColorF&) const, void), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void draw(const Vec2& in, const ColorF& in color = Palette::White) const", asMETHODPR(P, draw, (const Vec2&, const ColorF&) const, void), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Polygon& drawFrame(double thickness = 1.0, const ColorF& in color = Palette::White) const", asMETHODPR(P, drawFrame, (double, const ColorF&) const, const P&), asCALL_THISCALL);
    // The number of leading doubles decides between the overloads: drawFrame(2.0) sets a thickness
    // of 2, while drawFrame(10.0, 20.0) is a position with the default thickness of 1.
    // drawWireframe follows the same scheme.
    engine->RegisterObjectMethod(t, "void drawFrame(double x, double y, double thickness = 1.0, const ColorF& in color = Palette::White) const", asMETHODPR(P, drawFrame, (double, double, double, const ColorF&) const, void), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void drawFrame(const Vec2& in, double thickness = 1.0, const ColorF& in color = Palette::White) const", asMETHODPR(P, drawFrame, (const Vec2&, double, const ColorF&) const, void), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Polygon& drawWireframe(double thickness = 1.0, const ColorF& in color = Palette::White) const", asMETHODPR(P, drawWireframe, (double, const ColorF&) const, const P&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void drawWireframe(double x, double y, double thickness = 1.0, const ColorF& in color = Palette::White) const", asMETHODPR(P, drawWireframe, (double, double, double, const ColorF&) const, void), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void drawWireframe(const Vec2& in, double thickness = 1.0, const ColorF& in color = Palette::White) const", asMETHODPR(P, drawWireframe, (const Vec2&, double, const ColorF&) const, void), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void drawTransformed(double s, double c, const Vec2& in, const ColorF& in color = Palette::White) const", asMETHOD(P, drawTransformed), asCALL_THISCALL);
}

} // namespace hvn::detail
