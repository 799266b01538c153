// The script types Float2 and Vec2: one plan over hvn::Vector2D in single and double precision.
// Float2's intersection tests widen it to a Vec2 exactly.
#include <angelscript.h>

#include "framework/core/values/vector2d.hpp"
#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_declaration.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Treats the vector as a point and tests it in double precision for either type. The vector is the
// object and therefore the last parameter, although it goes first into Intersect.
template <class V, class Shape>
bool VectorIntersects(const Shape& shape, const V* self) {
    // Reached when Float2 is tested against Float2. Both sides are widened, so two equal float
    // vectors remain equal in the comparison.
    if constexpr (std::is_same_v<Shape, Float2>) {
        return Intersect(Vec2(*self), Vec2(shape));
    } else {
        return Intersect(Vec2(*self), shape);
    }
}

// Registers everything but the final conversion, which names the other vector type.
template <class V, class Other>
void RegisterVector2D(asIScriptEngine* engine, const char* t, const char* scalar, const char* other) {
    using T = decltype(V::x);
    // Fills the declaration templates below: $T stands for the type name and $S for its scalar.
    // For Float2, "$T opMul($S) const" reads "Float2 opMul(float) const". One text thus serves
    // both precisions, as long as T and the scalar name agree.
    DeclarationPattern d(t, scalar);
    // Scripts reach x and y directly in memory through their offsets, so the declared scalar must
    // have the same size as the member.
    engine->RegisterObjectProperty(t, d("$S x"), asOFFSET(V, x));
    engine->RegisterObjectProperty(t, d("$S y"), asOFFSET(V, y));

    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f(const $T& in)"), asFUNCTION((Construct<V, const V&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f($S x, $S y)"), asFUNCTION((Construct<V, T, T>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Point& in)", asFUNCTION((Construct<V, const Point&>)), asCALL_CDECL_OBJLAST);
    // For Float2 this reads "void f(const Vec2& in)". The text is kept in a named string so that
    // its characters outlive the expression that builds them.
    const std::string fromOther = std::string("void f(const ") + other + "& in)";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, fromOther.c_str(), asFUNCTION((Construct<V, const Other&>)), asCALL_CDECL_OBJLAST);
    // Allows Vec2 v = {1, 2}. The pattern in braces demands exactly two scalars, and the engine
    // hands over a buffer holding them: 8 bytes for Float2, 16 for Vec2. The count in the template
    // must match the pattern.
    engine->RegisterObjectBehaviour(t, asBEHAVE_LIST_CONSTRUCT, d("void f(const $S& in) {$S, $S}"), asFUNCTION((ConstructFromList<V, T, 2>)), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(t, d("$S elem(uint64) const"), asMETHOD(V, elem), asCALL_THISCALL);
    // The binary operators take the object first, so the left operand of a - b stays on the left.
    // Subtraction and division depend on this order.
    engine->RegisterObjectMethod(t, d("$T opNeg() const"), asFUNCTION(OpNeg<V>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, d("$T opAdd(const $T& in) const"), asFUNCTION((OpAdd<V, V, V>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, d("$T opSub(const $T& in) const"), asFUNCTION((OpSub<V, V, V>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, d("$T opMul($S) const"), asFUNCTION((OpMul<V, V, T>)), asCALL_CDECL_OBJFIRST);
    // Multiplying two vectors yields a vector here; the scalar product is the separate method dot.
    engine->RegisterObjectMethod(t, d("$T opMul(const $T& in) const"), asFUNCTION((OpMul<V, V, V>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, d("$T opDiv($S) const"), asFUNCTION((OpDiv<V, V, T>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, d("$T opDiv(const $T& in) const"), asFUNCTION((OpDiv<V, V, V>)), asCALL_CDECL_OBJFIRST);
    // The compound forms use helpers that expect the object last, unlike the operators above. The
    // calling convention must follow the helper's parameter order, or the operand and the target
    // change places.
    engine->RegisterObjectMethod(t, d("$T& opAddAssign(const $T& in)"), asFUNCTION(AddAssign<V>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opSubAssign(const $T& in)"), asFUNCTION(SubAssign<V>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opMulAssign($S)"), asFUNCTION((MulAssign<V, T>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opMulAssign(const $T& in)"), asFUNCTION((MulAssign<V, V>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opDivAssign($S)"), asFUNCTION((DivAssign<V, T>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opDivAssign(const $T& in)"), asFUNCTION((DivAssign<V, V>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("bool opEquals(const $T& in) const"), asFUNCTION(OpEquals<V>), asCALL_CDECL_OBJFIRST);

    // T is taken from the member x, so the spelled-out signatures match the float members of
    // Float2 and the double members of Vec2 exactly.
    engine->RegisterObjectMethod(t, d("$T& set($S, $S)"), asMETHODPR(V, set, (T, T), V&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& set(const $T& in)"), asMETHODPR(V, set, (const V&), V&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T movedBy($S, $S) const"), asMETHODPR(V, movedBy, (T, T) const, V), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T movedBy(const $T& in) const"), asMETHODPR(V, movedBy, (const V&) const, V), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& moveBy($S, $S)"), asMETHODPR(V, moveBy, (T, T), V&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& moveBy(const $T& in)"), asMETHODPR(V, moveBy, (const V&), V&), asCALL_THISCALL);
    // The rectangle is a RectF for both precisions, so its type is written out instead of coming
    // from a placeholder.
    engine->RegisterObjectMethod(t, d("$T clamped(const RectF& in) const"), asMETHOD(V, clamped), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& clamp(const RectF& in)"), asMETHOD(V, clamp), asCALL_THISCALL);

    // These declarations hold no placeholder and are passed to the engine as they stand.
    engine->RegisterObjectMethod(t, "bool isZero() const", asMETHOD(V, isZero), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool hasNaN() const", asMETHOD(V, hasNaN), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S dot(const $T& in) const"), asMETHOD(V, dot), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S cross(const $T& in) const"), asMETHOD(V, cross), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S length() const"), asMETHOD(V, length), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S lengthSq() const"), asMETHOD(V, lengthSq), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S lengthInv() const"), asMETHOD(V, lengthInv), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& setLength($S)"), asMETHOD(V, setLength), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T clampLength($S)"), asMETHOD(V, clampLength), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S distanceFrom($S x, $S y) const"), asMETHODPR(V, distanceFrom, (T, T) const, T), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S distanceFrom(const $T& in) const"), asMETHODPR(V, distanceFrom, (const V&) const, T), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S distanceFromSq($S x, $S y) const"), asMETHODPR(V, distanceFromSq, (T, T) const, T), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S distanceFromSq(const $T& in) const"), asMETHODPR(V, distanceFromSq, (const V&) const, T), asCALL_THISCALL);
    // As with movedBy and moveBy, the const form returns a new vector, while normalize changes the
    // object and returns a reference to it. rotated and rotate are split in the same way.
    engine->RegisterObjectMethod(t, d("$T normalized() const"), asMETHOD(V, normalized), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& normalize()"), asMETHOD(V, normalize), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T rotated($S) const"), asMETHOD(V, rotated), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& rotate($S)"), asMETHOD(V, rotate), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S getAngle(const $T& in) const"), asMETHOD(V, getAngle), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T projection(const $T& in) const"), asMETHOD(V, projection), asCALL_THISCALL);
    // The factor is a double for Float2 as well, so it is written out; $S would declare a float
    // there and pass the wrong type to the C++ method.
    engine->RegisterObjectMethod(t, d("$T lerp(const $T& in, double) const"), asMETHOD(V, lerp), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Point asPoint() const", asMETHOD(V, asPoint), asCALL_THISCALL);

    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION((VectorIntersects<V, Point>)), asCALL_CDECL_OBJLAST);
    // Only the vector's own type is listed. The other precision has no overload of its own here.
    engine->RegisterObjectMethod(t, d("bool intersects(const $T& in) const"), asFUNCTION((VectorIntersects<V, V>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION((VectorIntersects<V, Line>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Rect& in) const", asFUNCTION((VectorIntersects<V, Rect>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RectF& in) const", asFUNCTION((VectorIntersects<V, RectF>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION((VectorIntersects<V, Circle>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Ellipse& in) const", asFUNCTION((VectorIntersects<V, Ellipse>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Triangle& in) const", asFUNCTION((VectorIntersects<V, Triangle>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Quad& in) const", asFUNCTION((VectorIntersects<V, Quad>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RoundRect& in) const", asFUNCTION((VectorIntersects<V, RoundRect>)), asCALL_CDECL_OBJLAST);
    // Every test runs through VectorIntersects, so a further shape needs just a line like these
    // and an Intersect overload that takes a Vec2 first.
    engine->RegisterObjectMethod(t, "bool intersects(const Polygon& in) const", asFUNCTION((VectorIntersects<V, Polygon>)), asCALL_CDECL_OBJLAST);

    // These four return new vectors by value, so assigning to a component of the result does not
    // reach the original.
    engine->RegisterObjectMethod(t, d("$T xx() const"), asMETHOD(V, xx), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T xy() const"), asMETHOD(V, xy), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T yx() const"), asMETHOD(V, yx), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T yy() const"), asMETHOD(V, yy), asCALL_THISCALL);

    // The static functions go into a namespace named after the type, which lets a script write
    // Vec2::Zero(). The type itself stays in the global namespace.
    engine->SetDefaultNamespace(t);
    engine->RegisterGlobalFunction(d("$T Zero()"), asFUNCTION(V::Zero), asCALL_CDECL);
    engine->RegisterGlobalFunction(d("$T One()"), asFUNCTION(V::One), asCALL_CDECL);
    engine->RegisterGlobalFunction(d("$T All($S)"), asFUNCTION(V::All), asCALL_CDECL);
    engine->RegisterGlobalFunction(d("$T UnitX()"), asFUNCTION(V::UnitX), asCALL_CDECL);
    engine->RegisterGlobalFunction(d("$T UnitY()"), asFUNCTION(V::UnitY), asCALL_CDECL);
    // The default exists only in the script text: Left() is compiled as Left(1), and the C++
    // function always gets a length.
    engine->RegisterGlobalFunction(d("$T Left($S length = 1)"), asFUNCTION(V::Left), asCALL_CDECL);
    engine->RegisterGlobalFunction(d("$T Right($S length = 1)"), asFUNCTION(V::Right), asCALL_CDECL);
    engine->RegisterGlobalFunction(d("$T Up($S length = 1)"), asFUNCTION(V::Up), asCALL_CDECL);
    engine->RegisterGlobalFunction(d("$T Down($S length = 1)"), asFUNCTION(V::Down), asCALL_CDECL);
    // Has to come before the registrations that follow, which look up both vector types by their
    // global names.
    engine->SetDefaultNamespace("");

    // Serves 2 * v. A number has no methods, so the script compiler turns to the right operand's
    // opMul_r. The vector is then the second operand, which is why the object goes last and the
    // helper takes the scalar first.
    engine->RegisterObjectMethod(t, d("$T opMul_r($S) const"), asFUNCTION((OpMulR<V, T, V>)), asCALL_CDECL_OBJLAST);
    // For Float2 the text is "Vec2 opImplConv() const", which lets a script pass a Float2 where a
    // Vec2 is wanted. Both types get such a conversion; from Vec2 to Float2 each component is
    // rounded to float, so 0.1 loses digits.
    const std::string conversion = std::string(other) + " opImplConv() const";
    engine->RegisterObjectMethod(t, conversion.c_str(), asFUNCTION((OpConvert<Other, V>)), asCALL_CDECL_OBJLAST);
}

} // namespace

// The template arguments and the three names describe the same pair of types and have to agree. A
// "double" here would make the engine pass 8-byte numbers to functions that expect floats.
void RegisterFloat2(asIScriptEngine* engine) { RegisterVector2D<Float2, Vec2>(engine, "Float2", "float", "Vec2"); }

// The same plan with the roles exchanged. Each of the two registrations names the other type, so
// both types have to be declared before either one runs.
void RegisterVec2(asIScriptEngine* engine) { RegisterVector2D<Vec2, Float2>(engine, "Vec2", "double", "Float2"); }

} // namespace hvn::detail
