// The script type Point. Arithmetic with a float or Float2 gives a Float2, with a double or Vec2 a
// Vec2; integer arithmetic wraps and a zero divisor gives 0 (the framework's operators).
#include <angelscript.h>

#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Takes the object as its first parameter, so it has to be registered with asCALL_CDECL_OBJFIRST;
// the helpers below that end in a Point* self need asCALL_CDECL_OBJLAST.
Point Negate(const Point& self) { return -self; }

// The engine hands over a pointer to the values of a script list such as {3, 4}: list[0] is 3 and
// becomes x, list[1] is 4 and becomes y. Two fixed int32 entries carry no count in front, so
// direct indexing works. The memory at self is still raw, hence placement new instead of an
// assignment.
void ConstructList(const int32* list, Point* self) { new (self) Point(list[0], list[1]); }

// Changes the script's own object and returns a reference to it, so the result of the expression
// is that same Point and not a copy. It serves both opAddAssign and moveBy(const Point& in), so a
// change here alters both.
Point& PointAddAssign(const Point& other, Point* self) { return *self += other; }
Point& PointSubAssign(const Point& other, Point* self) { return *self -= other; }
// The scalar is an int32 because the result has to fit back into the integer fields of the same
// object.
Point& PointMulAssign(int32 s, Point* self) { return *self *= s; }
Point& PointDivAssign(int32 s, Point* self) { return *self /= s; }

// The framework takes these Points by value; scripts pass them by reference.
Point& SetPoint(const Point& other, Point* self) { return self->set(other); }
// The self pointer is const because the script method is declared const; a helper that wrote
// through self would break that promise without the engine noticing.
double DistanceFromPoint(const Point& other, const Point* self) { return self->distanceFrom(other); }
double DistanceFromSqPoint(const Point& other, const Point* self) { return self->distanceFromSq(other); }

// Calling through a wrapper lets C++ choose the overload or conversion that accepts a Float2.
// Binding with asMETHODPR would need a member with exactly that parameter type.
double DistanceFromF(const Float2& v, const Point* self) { return self->distanceFrom(v); }
double DistanceFromSqF(const Float2& v, const Point* self) { return self->distanceFromSq(v); }

// A hit means strictly closer than one unit. Comparing the square works without a root because 1
// squared is 1. For the point (2, 3), the position (2.6, 3.6) gives 0.36 + 0.36 = 0.72 and hits,
// while (3, 3) gives exactly 1 and misses.
bool IntersectsVec2(const Vec2& v, const Point* self) { return self->distanceFromSq(v) < 1.0; }
// Half-open: the right and bottom edges are outside. Compared in 64 bits so x + w cannot overflow.
bool IntersectsRect(const Rect& r, const Point* self) {
    // The cast sits on r.x before the addition, so the sum itself is made in 64 bits; casting the
    // finished sum would be too late. With r.x = 2147483000 and r.w = 1000 the edge is 2147484000,
    // beyond the int32 range. For x = 10 and w = 5 the columns 10 to 14 hit and 15 misses. A zero
    // or negative width or height can never hit, since no value is both at least r.x and below r.x
    // + w.
    return r.x <= self->x && static_cast<int64>(self->x) < static_cast<int64>(r.x) + r.w && r.y <= self->y &&
           static_cast<int64>(self->y) < static_cast<int64>(r.y) + r.h;
}
// The same half-open rule as for Rect, in floating point. For a rectangle at (0.5, 0) of size 2 by
// 1, the right edge is 2.5, so the points (1, 0) and (2, 0) hit while (0, 0), (3, 0) and (1, 1)
// miss. A NaN in the rectangle makes one of the comparisons false, so the answer is then no hit.
bool IntersectsRectF(const RectF& r, const Point* self) {
    // A double holds every int32 exactly, so this conversion does not move the point.
    const double x = self->x;
    const double y = self->y;
    return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
}

} // namespace

// Each entry ties a script declaration to a C++ function, and the calling convention must match
// that function's parameter order: OBJFIRST when the object comes first, OBJLAST when it comes
// last, THISCALL for a real member. The engine cannot check this, and a wrong one would hand an
// argument over as the object. The types named in the declarations must be known to the engine
// before this runs, because it resolves the strings on registration.
void RegisterPoint(asIScriptEngine* engine) {
    const char* t = "Point";
    // Scripts read and write the field straight through its offset, with no C++ code in between.
    // The declared type therefore has to stay the same as the type of the C++ field.
    engine->RegisterObjectProperty(t, "int32 x", asOFFSET(Point, x));
    engine->RegisterObjectProperty(t, "int32 y", asOFFSET(Point, y));

    // The doubled parentheses keep the comma between the template arguments from being taken as a
    // separator of macro arguments. The arguments after Point repeat the script's parameter list.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Point& in)", asFUNCTION((Construct<Point, const Point&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(int32 x, int32 y)", asFUNCTION((Construct<Point, int32, int32>)), asCALL_CDECL_OBJLAST);
    // The pattern in braces makes the script compiler demand exactly two int32 values.
    // ConstructList relies on that and checks no length, so the pattern and its indexing have to
    // change together.
    engine->RegisterObjectBehaviour(t, asBEHAVE_LIST_CONSTRUCT, "void f(const int32& in) {int32, int32}", asFUNCTION(ConstructList), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(t, "Point opNeg() const", asFUNCTION(Negate), asCALL_CDECL_OBJFIRST);
    // The template arguments are the result, the left operand and the right operand, in that
    // order.
    engine->RegisterObjectMethod(t, "Point opAdd(const Point& in) const", asFUNCTION((OpAdd<Point, Point, Point>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Point opSub(const Point& in) const", asFUNCTION((OpSub<Point, Point, Point>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Float2 opAdd(const Float2& in) const", asFUNCTION((OpAdd<Float2, Point, Float2>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Float2 opSub(const Float2& in) const", asFUNCTION((OpSub<Float2, Point, Float2>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Vec2 opAdd(const Vec2& in) const", asFUNCTION((OpAdd<Vec2, Point, Vec2>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Vec2 opSub(const Vec2& in) const", asFUNCTION((OpSub<Vec2, Point, Vec2>)), asCALL_CDECL_OBJFIRST);
    // The scalar type selects the overload and with it the result type. (3, 4) * 2 stays a Point,
    // (6, 8), while (3, 4) * 0.5 with a double gives the Vec2 (1.5, 2), which integer fields could
    // not hold.
    engine->RegisterObjectMethod(t, "Point opMul(int32) const", asFUNCTION((OpMul<Point, Point, int32>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Float2 opMul(float) const", asFUNCTION((OpMul<Float2, Point, float>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Vec2 opMul(double) const", asFUNCTION((OpMul<Vec2, Point, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Point opMul(const Point& in) const", asFUNCTION((OpMul<Point, Point, Point>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Float2 opMul(const Float2& in) const", asFUNCTION((OpMul<Float2, Point, Float2>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Vec2 opMul(const Vec2& in) const", asFUNCTION((OpMul<Vec2, Point, Vec2>)), asCALL_CDECL_OBJFIRST);
    // With an int32 divisor the result is again a Point, so a fraction cannot survive. Dividing an
    // x of 7 by the double 2.0 gives 3.5 in a Vec2.
    engine->RegisterObjectMethod(t, "Point opDiv(int32) const", asFUNCTION((OpDiv<Point, Point, int32>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Float2 opDiv(float) const", asFUNCTION((OpDiv<Float2, Point, float>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Vec2 opDiv(double) const", asFUNCTION((OpDiv<Vec2, Point, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Point opDiv(const Point& in) const", asFUNCTION((OpDiv<Point, Point, Point>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Float2 opDiv(const Float2& in) const", asFUNCTION((OpDiv<Float2, Point, Float2>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Vec2 opDiv(const Vec2& in) const", asFUNCTION((OpDiv<Vec2, Point, Vec2>)), asCALL_CDECL_OBJFIRST);
    // The compound forms exist only for Point and int32 operands, because they store into the
    // object's own integer fields and cannot switch to a wider result type as opAdd and opMul do.
    engine->RegisterObjectMethod(t, "Point& opAddAssign(const Point& in)", asFUNCTION(PointAddAssign), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Point& opSubAssign(const Point& in)", asFUNCTION(PointSubAssign), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Point& opMulAssign(int32)", asFUNCTION(PointMulAssign), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Point& opDivAssign(int32)", asFUNCTION(PointDivAssign), asCALL_CDECL_OBJLAST);
    // AngelScript also uses opEquals for the != operator and negates the answer, so one entry
    // covers both.
    engine->RegisterObjectMethod(t, "bool opEquals(const Point& in) const", asFUNCTION(OpEquals<Point>), asCALL_CDECL_OBJFIRST);

    // set is overloaded, so asMETHODPR names the exact parameters and return type to pick one. The
    // Point overload goes through SetPoint instead.
    engine->RegisterObjectMethod(t, "Point& set(int32, int32)", asMETHODPR(Point, set, (int32, int32), Point&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Point& set(const Point& in)", asFUNCTION(SetPoint), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Point movedBy(int32, int32) const", asMETHODPR(Point, movedBy, (int32, int32) const, Point), asCALL_THISCALL);
    // Bound to the same function as opAdd, so p.movedBy(q) and p + q cannot drift apart. The
    // object stays unchanged, and the Float2 and Vec2 forms below return their own wider type.
    engine->RegisterObjectMethod(t, "Point movedBy(const Point& in) const", asFUNCTION((OpAdd<Point, Point, Point>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Float2 movedBy(const Float2& in) const", asFUNCTION((OpAdd<Float2, Point, Float2>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Vec2 movedBy(const Vec2& in) const", asFUNCTION((OpAdd<Vec2, Point, Vec2>)), asCALL_CDECL_OBJFIRST);
    // The moveBy forms change the object in place, unlike movedBy, and therefore take integer
    // offsets only.
    engine->RegisterObjectMethod(t, "Point& moveBy(int32, int32)", asMETHODPR(Point, moveBy, (int32, int32), Point&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Point& moveBy(const Point& in)", asFUNCTION(PointAddAssign), asCALL_CDECL_OBJLAST);

    // Plain asMETHOD works only while the name has a single overload; adding a second one in C++
    // makes the address ambiguous and calls for asMETHODPR.
    engine->RegisterObjectMethod(t, "bool isZero() const", asMETHOD(Point, isZero), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double distanceFrom(double, double) const", asMETHODPR(Point, distanceFrom, (double, double) const, double), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double distanceFrom(const Point& in) const", asFUNCTION(DistanceFromPoint), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "double distanceFrom(const Float2 &in) const", asFUNCTION(DistanceFromF), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "double distanceFrom(const Vec2& in) const", asMETHODPR(Point, distanceFrom, (const Vec2&) const, double), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double distanceFromSq(double, double) const", asMETHODPR(Point, distanceFromSq, (double, double) const, double), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double distanceFromSq(const Point& in) const", asFUNCTION(DistanceFromSqPoint), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "double distanceFromSq(const Float2 &in) const", asFUNCTION(DistanceFromSqF), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "double distanceFromSq(const Vec2& in) const", asMETHODPR(Point, distanceFromSq, (const Vec2&) const, double), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double length() const", asMETHOD(Point, length), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double lengthSq() const", asMETHOD(Point, lengthSq), asCALL_THISCALL);
    // The result takes the type of the target and not Point, so positions between two whole
    // coordinates keep their fraction.
    engine->RegisterObjectMethod(t, "Float2 lerp(const Float2 &in, double) const", asMETHODPR(Point, lerp, (const Float2&, double) const, Float2), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 lerp(const Vec2& in, double) const", asMETHODPR(Point, lerp, (const Vec2&, double) const, Vec2), asCALL_THISCALL);

    // For two Points, touching means being equal, so this reuses the function behind opEquals. The
    // Vec2 form below is looser: (2, 3) touches the Vec2 (2.5, 3), whose squared distance is 0.25.
    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION(OpEquals<Point>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "bool intersects(const Vec2& in) const", asFUNCTION(IntersectsVec2), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Rect& in) const", asFUNCTION(IntersectsRect), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RectF& in) const", asFUNCTION(IntersectsRectF), asCALL_CDECL_OBJLAST);
    // From here on the shapes share one template that takes the object's type first and the other
    // shape second, with the object passed as the last parameter. Rect and RectF have their own
    // functions above.
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION((IntersectsWith<Point, Line>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION((IntersectsWith<Point, Circle>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Ellipse& in) const", asFUNCTION((IntersectsWith<Point, Ellipse>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Triangle& in) const", asFUNCTION((IntersectsWith<Point, Triangle>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Quad& in) const", asFUNCTION((IntersectsWith<Point, Quad>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RoundRect& in) const", asFUNCTION((IntersectsWith<Point, RoundRect>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Polygon& in) const", asFUNCTION((IntersectsWith<Point, Polygon>)), asCALL_CDECL_OBJLAST);

    // The mouse tests are listed one by one here, while Polygon and Quad get theirs from
    // RegisterMouseTests, so a test added to that helper does not reach Point by itself.
    engine->RegisterObjectMethod(t, "bool leftClicked() const", asMETHOD(Point, leftClicked), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool leftPressed() const", asMETHOD(Point, leftPressed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool leftReleased() const", asMETHOD(Point, leftReleased), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool rightClicked() const", asMETHOD(Point, rightClicked), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool rightPressed() const", asMETHOD(Point, rightPressed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool rightReleased() const", asMETHOD(Point, rightReleased), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool mouseOver() const", asMETHOD(Point, mouseOver), asCALL_THISCALL);

    engine->RegisterObjectMethod(t, "Point xx() const", asMETHOD(Point, xx), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Point xy() const", asMETHOD(Point, xy), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Point yx() const", asMETHOD(Point, yx), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Point yy() const", asMETHOD(Point, yy), asCALL_THISCALL);

    // The functions registered until the next SetDefaultNamespace call are reached as
    // Point::Zero() and so on. The setting belongs to the engine and not to this function, so it
    // must be changed again before other registrations follow. No object is involved, hence plain
    // asCALL_CDECL.
    engine->SetDefaultNamespace("Point");
    engine->RegisterGlobalFunction("Point Zero()", asFUNCTION(Point::Zero), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point One()", asFUNCTION(Point::One), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point All(int32)", asFUNCTION(Point::All), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point UnitX()", asFUNCTION(Point::UnitX), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point UnitY()", asFUNCTION(Point::UnitY), asCALL_CDECL);
    // The default value has to stand in the declaration string, because a C++ default argument is
    // not visible through a function pointer. Point::Left() in a script thus passes 1.
    engine->RegisterGlobalFunction("Point Left(int32 length = 1)", asFUNCTION(Point::Left), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point Right(int32 length = 1)", asFUNCTION(Point::Right), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point Up(int32 length = 1)", asFUNCTION(Point::Up), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point Down(int32 length = 1)", asFUNCTION(Point::Down), asCALL_CDECL);
    engine->SetDefaultNamespace("");

    // The reversed form is used when the Point stands on the right, as in 2 * p. The script engine
    // still treats the Point as the object, while the C++ function takes the scalar first, so the
    // object comes last here.
    engine->RegisterObjectMethod(t, "Point opMul_r(int32) const", asFUNCTION((OpMulR<Point, int32, Point>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Float2 opMul_r(float) const", asFUNCTION((OpMulR<Float2, float, Point>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Vec2 opMul_r(double) const", asFUNCTION((OpMulR<Vec2, double, Point>)), asCALL_CDECL_OBJLAST);
    // With these a script can hand a Point to a parameter of type Float2 or Vec2 without a cast.
    // The way back is not offered here.
    engine->RegisterObjectMethod(t, "Float2 opImplConv() const", asFUNCTION((OpConvert<Float2, Point>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Vec2 opImplConv() const", asFUNCTION((OpConvert<Vec2, Point>)), asCALL_CDECL_OBJLAST);
}

} // namespace hvn::detail
