// The script types Vec3 and Vec4: the same plan over three and four doubles. Out-of-range elem
// gives 0.0 and normalising a zero vector gives NaN, as the framework types do.
#include <angelscript.h>

#include "framework/core/values/vector3d.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_declaration.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Binds the operator set that both vector types share, so Vec3 and Vec4 cannot drift apart. `t`
// names the script type and must be the script name of V. `d` writes that name in place of $T: for
// Vec3, "$T opNeg() const" becomes "Vec3 opNeg() const". The engine reads only the text, and the
// compiler sees only the function pointer, so neither checks that the two agree.
template <class V>
void RegisterOperators(asIScriptEngine* engine, DeclarationPattern& d, const char* t) {
    // Takes no pattern because the text holds no $T. The parameter is declared uint64, so elem in
    // V has to take a 64-bit unsigned index.
    engine->RegisterObjectMethod(t, "double elem(uint64) const", asMETHOD(V, elem), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T opNeg() const"), asFUNCTION(OpNeg<V>), asCALL_CDECL_OBJFIRST);
    // The doubled parentheses keep the commas of the template argument list from being read as
    // separate macro arguments. OpNeg<V> has a single argument and does without.
    // asCALL_CDECL_OBJFIRST passes the script object as the first parameter, so in a - b the
    // object a arrives on the left. For opSub and opDiv the wrong convention would swap the
    // operands and still compile.
    engine->RegisterObjectMethod(t, d("$T opAdd(const $T& in) const"), asFUNCTION((OpAdd<V, V, V>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, d("$T opSub(const $T& in) const"), asFUNCTION((OpSub<V, V, V>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, d("$T opMul(double) const"), asFUNCTION((OpMul<V, V, double>)), asCALL_CDECL_OBJFIRST);
    // A second overload of opMul, told apart by its argument type: a double picks the line above,
    // a vector picks this one. opDiv and the two assigning forms below are paired in the same way.
    engine->RegisterObjectMethod(t, d("$T opMul(const $T& in) const"), asFUNCTION((OpMul<V, V, V>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, d("$T opDiv(double) const"), asFUNCTION((OpDiv<V, V, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, d("$T opDiv(const $T& in) const"), asFUNCTION((OpDiv<V, V, V>)), asCALL_CDECL_OBJFIRST);
    // The assigning operators use asCALL_CDECL_OBJLAST, the reverse of the plain ones: the
    // right-hand side comes first and the object to change comes last. They are declared without
    // const and return $T&, so a script cannot call them on a const vector and can chain the
    // result.
    engine->RegisterObjectMethod(t, d("$T& opAddAssign(const $T& in)"), asFUNCTION(AddAssign<V>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opSubAssign(const $T& in)"), asFUNCTION(SubAssign<V>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opMulAssign(double)"), asFUNCTION((MulAssign<V, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opMulAssign(const $T& in)"), asFUNCTION((MulAssign<V, V>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opDivAssign(double)"), asFUNCTION((DivAssign<V, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& opDivAssign(const $T& in)"), asFUNCTION((DivAssign<V, V>)), asCALL_CDECL_OBJLAST);
    // The engine derives both == and != from opEquals, so no separate method is needed for
    // inequality.
    engine->RegisterObjectMethod(t, d("bool opEquals(const $T& in) const"), asFUNCTION(OpEquals<V>), asCALL_CDECL_OBJFIRST);
}

// movedBy, moveBy, distanceFrom and distanceFromSq, each with one double per component or a
// vector: `components` is the declaration's parameter list of doubles.
template <class V, class... D>
void RegisterMoves(asIScriptEngine* engine, DeclarationPattern& d, const char* t, const std::string& components) {
    // D... expands to the component types, so for Vec3 the cast picks movedBy(double, double,
    // double). `components` must list the same number of doubles: the compiler checks D against V,
    // but the engine lays out the call from the string alone. A mismatch would make the call pass
    // the wrong arguments.
    engine->RegisterObjectMethod(t, d("$T movedBy(" + components + ") const"), asMETHODPR(V, movedBy, (D...) const, V), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T movedBy(const $T& in) const"), asMETHODPR(V, movedBy, (const V&) const, V), asCALL_THISCALL);
    // moveBy changes the object and returns a reference to it, while movedBy above is const and
    // returns a new vector. The return type in asMETHODPR (V& here, V there) has to match the
    // member exactly or the cast does not compile.
    engine->RegisterObjectMethod(t, d("$T& moveBy(" + components + ")"), asMETHODPR(V, moveBy, (D...), V&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& moveBy(const $T& in)"), asMETHODPR(V, moveBy, (const V&), V&), asCALL_THISCALL);
}

// Binds the length, distance, normalising and interpolation methods of V. As in RegisterMoves, D
// and `components` describe the same parameters twice, once for the compiler and once for the
// engine, and must be changed together.
template <class V, class... D>
void RegisterMeasures(asIScriptEngine* engine, DeclarationPattern& d, const char* t, const std::string& components) {
    // asMETHOD is enough where the member has one overload. The distance methods below have two
    // each, so they need asMETHODPR with the full parameter list to say which one is meant.
    engine->RegisterObjectMethod(t, "double length() const", asMETHOD(V, length), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double lengthSq() const", asMETHOD(V, lengthSq), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double lengthInv() const", asMETHOD(V, lengthInv), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& setLength(double)"), asMETHOD(V, setLength), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T clampLength(double)"), asMETHOD(V, clampLength), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("double distanceFrom(" + components + ") const"), asMETHODPR(V, distanceFrom, (D...) const, double), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("double distanceFrom(const $T& in) const"), asMETHODPR(V, distanceFrom, (const V&) const, double), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("double distanceFromSq(" + components + ") const"), asMETHODPR(V, distanceFromSq, (D...) const, double), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("double distanceFromSq(const $T& in) const"), asMETHODPR(V, distanceFromSq, (const V&) const, double), asCALL_THISCALL);
    // normalized returns a new vector and leaves the object alone; normalize changes the object in
    // place and returns it, so it is declared without const.
    engine->RegisterObjectMethod(t, d("$T normalized() const"), asMETHOD(V, normalized), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& normalize()"), asMETHOD(V, normalize), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T lerp(const $T& in, double) const"), asMETHOD(V, lerp), asCALL_THISCALL);
}

// A pointer to a const member of V that takes nothing and returns R. Since C++17 noexcept is part
// of the type, so a swizzle declared without it would not convert to this pointer and the tables
// below would not compile.
template <class V, class R>
using Swizzle = R (V::*)() const noexcept;

// One row of a swizzle table: the script declaration and the member it calls. Nothing compares the
// two, so a row whose text says xy but whose pointer is yx compiles and gives scripts the wrong
// method.
template <class V, class R>
struct NamedSwizzle {
    // The complete declaration, with return type and const, since it goes to the engine without
    // passing through a DeclarationPattern. Its return type must be the script name of R.
    const char* declaration;
    Swizzle<V, R> member;
};

// Registers each row of a table on the type `t`. Taking the array by reference lets the compiler
// deduce V, R and N, so a row can be added without changing a count. A table has a single R, which
// is why swizzles giving Vec2, Vec3 and Vec4 sit in separate tables.
template <class V, class R, std::size_t N>
void RegisterSwizzles(asIScriptEngine* engine, const char* t, const NamedSwizzle<V, R> (&swizzles)[N]) {
    for (const auto& swizzle : swizzles) {
        // asMETHOD needs the name of a member written in the source, but here the member is a
        // value read from the table. So the line calls the conversion behind that macro directly.
        // The size of a member pointer of V selects the specialisation that can store it.
        engine->RegisterObjectMethod(t, swizzle.declaration, asSMethodPtr<sizeof(void(V::*)())>::Convert(swizzle.member), asCALL_THISCALL);
    }
}

} // namespace

// Adds the members of Vec3 to a type whose name must already be declared, as must Vec2, which
// appears in the constructors, in set and in the swizzles. It does not declare the type itself.
void RegisterVec3(asIScriptEngine* engine) {
    const char* t = "Vec3";
    DeclarationPattern d(t, "double");
    // Scripts read and write the fields in place at these byte offsets, with no accessor call. The
    // declared type must therefore match the C++ field in size and kind.
    engine->RegisterObjectProperty(t, "double x", asOFFSET(Vec3, x));
    engine->RegisterObjectProperty(t, "double y", asOFFSET(Vec3, y));
    engine->RegisterObjectProperty(t, "double z", asOFFSET(Vec3, z));

    // The engine hands over raw memory for the new object as the last argument, hence OBJLAST. The
    // template arguments after Vec3 repeat the script parameters in the same order, so (Vec2,
    // double) and (double, Vec2) are two different constructors.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec3& in)", asFUNCTION((Construct<Vec3, const Vec3&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x, double y, double z)", asFUNCTION((Construct<Vec3, double, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, double)", asFUNCTION((Construct<Vec3, const Vec2&, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double, const Vec2& in)", asFUNCTION((Construct<Vec3, double, const Vec2&>)), asCALL_CDECL_OBJLAST);
    // Handles initialiser lists such as Vec3 v = {1, 2, 3}. The braces give the fixed pattern of
    // the list, so the engine passes a pointer to three consecutive doubles and no count. The 3 in
    // ConstructFromList must equal the number of entries in the pattern.
    engine->RegisterObjectBehaviour(t, asBEHAVE_LIST_CONSTRUCT, "void f(const double& in) {double, double, double}", asFUNCTION((ConstructFromList<Vec3, double, 3>)), asCALL_CDECL_OBJLAST);

    RegisterOperators<Vec3>(engine, d, t);
    // The four set overloads accept the same argument lists as the constructors above, apart from
    // the initialiser list. Each returns the object by reference, so calls can be chained.
    engine->RegisterObjectMethod(t, "Vec3& set(double, double, double)", asMETHODPR(Vec3, set, (double, double, double), Vec3&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec3& set(const Vec2& in, double)", asMETHODPR(Vec3, set, (const Vec2&, double), Vec3&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec3& set(double, const Vec2& in)", asMETHODPR(Vec3, set, (double, const Vec2&), Vec3&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec3& set(const Vec3& in)", asMETHODPR(Vec3, set, (const Vec3&), Vec3&), asCALL_THISCALL);
    RegisterMoves<Vec3, double, double, double>(engine, d, t, "double, double, double");
    engine->RegisterObjectMethod(t, "bool isZero() const", asMETHOD(Vec3, isZero), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool hasNaN() const", asMETHOD(Vec3, hasNaN), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double dot(const Vec3& in) const", asMETHOD(Vec3, dot), asCALL_THISCALL);
    // Registered here and not for Vec4, which is why it stands outside the shared templates.
    engine->RegisterObjectMethod(t, "Vec3 cross(const Vec3& in) const", asMETHOD(Vec3, cross), asCALL_THISCALL);
    // The parameter names in this string do not affect which C++ overload is bound; the types and
    // their number do. The matching call for Vec4 leaves the names out.
    RegisterMeasures<Vec3, double, double, double>(engine, d, t, "double x, double y, double z");

    // All nine ordered pairs of x, y and z, repeats included.
    constexpr NamedSwizzle<Vec3, Vec2> swizzles2[] = {
        {"Vec2 xx() const", &Vec3::xx}, {"Vec2 xy() const", &Vec3::xy}, {"Vec2 xz() const", &Vec3::xz},
        {"Vec2 yx() const", &Vec3::yx}, {"Vec2 yy() const", &Vec3::yy}, {"Vec2 yz() const", &Vec3::yz},
        {"Vec2 zx() const", &Vec3::zx}, {"Vec2 zy() const", &Vec3::zy}, {"Vec2 zz() const", &Vec3::zz},
    };
    // The three repeated forms and the six orderings of x, y and z. Mixed repeats such as xxy are
    // not offered to scripts.
    constexpr NamedSwizzle<Vec3, Vec3> swizzles3[] = {
        {"Vec3 xxx() const", &Vec3::xxx}, {"Vec3 yyy() const", &Vec3::yyy}, {"Vec3 zzz() const", &Vec3::zzz},
        {"Vec3 xyz() const", &Vec3::xyz}, {"Vec3 xzy() const", &Vec3::xzy}, {"Vec3 yxz() const", &Vec3::yxz},
        {"Vec3 yzx() const", &Vec3::yzx}, {"Vec3 zxy() const", &Vec3::zxy}, {"Vec3 zyx() const", &Vec3::zyx},
    };
    RegisterSwizzles(engine, t, swizzles2);
    RegisterSwizzles(engine, t, swizzles3);

    // Functions registered from here on live in a namespace named like the type, so scripts write
    // Vec3::Zero(). The setting belongs to the engine and lasts until it is changed.
    engine->SetDefaultNamespace(t);
    engine->RegisterGlobalFunction("Vec3 Zero()", asFUNCTION(Vec3::Zero), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 One()", asFUNCTION(Vec3::One), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 All(double)", asFUNCTION(Vec3::All), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 UnitX()", asFUNCTION(Vec3::UnitX), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 UnitY()", asFUNCTION(Vec3::UnitY), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 UnitZ()", asFUNCTION(Vec3::UnitZ), asCALL_CDECL);
    // The default has to stand in the script declaration, because a function pointer carries no
    // C++ default arguments. Vec3::Left() in a script therefore calls the C++ function with length
    // 1.
    engine->RegisterGlobalFunction("Vec3 Left(double length = 1)", asFUNCTION(Vec3::Left), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 Right(double length = 1)", asFUNCTION(Vec3::Right), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 Up(double length = 1)", asFUNCTION(Vec3::Up), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 Down(double length = 1)", asFUNCTION(Vec3::Down), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 Forward(double length = 1)", asFUNCTION(Vec3::Forward), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec3 Backward(double length = 1)", asFUNCTION(Vec3::Backward), asCALL_CDECL);
    // Back to the global namespace. Without this, global functions registered later would also end
    // up under Vec3.
    engine->SetDefaultNamespace("");

    // Covers the double on the left. For 2.0 * v the engine finds no method on the double and
    // tries v.opMul_r(2.0). With OBJLAST the C++ function receives 2.0 first and v second, the
    // order in which the expression is written.
    engine->RegisterObjectMethod(t, "Vec3 opMul_r(double) const", asFUNCTION((OpMulR<Vec3, double, Vec3>)), asCALL_CDECL_OBJLAST);
}

// Follows the steps of RegisterVec3 with a fourth component. Vec2 and Vec3 must both be declared
// beforehand, since they appear in constructors, set overloads and swizzle results.
void RegisterVec4(asIScriptEngine* engine) {
    const char* t = "Vec4";
    DeclarationPattern d(t, "double");
    engine->RegisterObjectProperty(t, "double x", asOFFSET(Vec4, x));
    engine->RegisterObjectProperty(t, "double y", asOFFSET(Vec4, y));
    engine->RegisterObjectProperty(t, "double z", asOFFSET(Vec4, z));
    engine->RegisterObjectProperty(t, "double w", asOFFSET(Vec4, w));

    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec4& in)", asFUNCTION((Construct<Vec4, const Vec4&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double x, double y, double z, double w)", asFUNCTION((Construct<Vec4, double, double, double, double>)), asCALL_CDECL_OBJLAST);
    // The mixed constructors fill four components from smaller parts in the order given: (double,
    // Vec2, double) supplies 1 + 2 + 1 values. Their script parameter lists all differ, so the
    // engine can tell the overloads apart.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double, double, const Vec2& in)", asFUNCTION((Construct<Vec4, double, double, const Vec2&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double, const Vec2& in, double)", asFUNCTION((Construct<Vec4, double, const Vec2&, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, double, double)", asFUNCTION((Construct<Vec4, const Vec2&, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, const Vec2& in)", asFUNCTION((Construct<Vec4, const Vec2&, const Vec2&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec3& in, double)", asFUNCTION((Construct<Vec4, const Vec3&, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double, const Vec3& in)", asFUNCTION((Construct<Vec4, double, const Vec3&>)), asCALL_CDECL_OBJLAST);
    // Four entries in the pattern and 4 in the template; the two have to change together.
    engine->RegisterObjectBehaviour(t, asBEHAVE_LIST_CONSTRUCT, "void f(const double& in) {double, double, double, double}", asFUNCTION((ConstructFromList<Vec4, double, 4>)), asCALL_CDECL_OBJLAST);

    RegisterOperators<Vec4>(engine, d, t);
    engine->RegisterObjectMethod(t, "Vec4& set(double, double, double, double)", asMETHODPR(Vec4, set, (double, double, double, double), Vec4&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec4& set(const Vec2& in, double, double)", asMETHODPR(Vec4, set, (const Vec2&, double, double), Vec4&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec4& set(double, const Vec2& in, double)", asMETHODPR(Vec4, set, (double, const Vec2&, double), Vec4&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec4& set(double, double, const Vec2& in)", asMETHODPR(Vec4, set, (double, double, const Vec2&), Vec4&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec4& set(const Vec3& in, double)", asMETHODPR(Vec4, set, (const Vec3&, double), Vec4&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec4& set(double, const Vec3& in)", asMETHODPR(Vec4, set, (double, const Vec3&), Vec4&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec4& set(const Vec4& in)", asMETHODPR(Vec4, set, (const Vec4&), Vec4&), asCALL_THISCALL);
    // Four doubles after Vec4 and four in the string. One missing from the string alone would
    // still compile.
    RegisterMoves<Vec4, double, double, double, double>(engine, d, t, "double, double, double, double");
    engine->RegisterObjectMethod(t, "bool isZero() const", asMETHOD(Vec4, isZero), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool hasNaN() const", asMETHOD(Vec4, hasNaN), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double dot(const Vec4& in) const", asMETHOD(Vec4, dot), asCALL_THISCALL);
    RegisterMeasures<Vec4, double, double, double, double>(engine, d, t, "double, double, double, double");

    // All sixteen ordered pairs of the four components.
    constexpr NamedSwizzle<Vec4, Vec2> swizzles2[] = {
        {"Vec2 xx() const", &Vec4::xx}, {"Vec2 xy() const", &Vec4::xy}, {"Vec2 xz() const", &Vec4::xz}, {"Vec2 xw() const", &Vec4::xw},
        {"Vec2 yx() const", &Vec4::yx}, {"Vec2 yy() const", &Vec4::yy}, {"Vec2 yz() const", &Vec4::yz}, {"Vec2 yw() const", &Vec4::yw},
        {"Vec2 zx() const", &Vec4::zx}, {"Vec2 zy() const", &Vec4::zy}, {"Vec2 zz() const", &Vec4::zz}, {"Vec2 zw() const", &Vec4::zw},
        {"Vec2 wx() const", &Vec4::wx}, {"Vec2 wy() const", &Vec4::wy}, {"Vec2 wz() const", &Vec4::wz}, {"Vec2 ww() const", &Vec4::ww},
    };
    // A selection, not the full set: the four repeated forms, then xyz and yzw with their
    // reversals zyx and wzy. A script asking for xyw finds no such method.
    constexpr NamedSwizzle<Vec4, Vec3> swizzles3[] = {
        {"Vec3 xxx() const", &Vec4::xxx}, {"Vec3 yyy() const", &Vec4::yyy}, {"Vec3 zzz() const", &Vec4::zzz},
        {"Vec3 www() const", &Vec4::www}, {"Vec3 xyz() const", &Vec4::xyz}, {"Vec3 zyx() const", &Vec4::zyx},
        {"Vec3 yzw() const", &Vec4::yzw}, {"Vec3 wzy() const", &Vec4::wzy},
    };
    // The four repeated forms, the four rotations of xyzw, and the reversal wzyx.
    constexpr NamedSwizzle<Vec4, Vec4> swizzles4[] = {
        {"Vec4 xxxx() const", &Vec4::xxxx}, {"Vec4 yyyy() const", &Vec4::yyyy}, {"Vec4 zzzz() const", &Vec4::zzzz},
        {"Vec4 wwww() const", &Vec4::wwww}, {"Vec4 xyzw() const", &Vec4::xyzw}, {"Vec4 wxyz() const", &Vec4::wxyz},
        {"Vec4 zwxy() const", &Vec4::zwxy}, {"Vec4 yzwx() const", &Vec4::yzwx}, {"Vec4 wzyx() const", &Vec4::wzyx},
    };
    RegisterSwizzles(engine, t, swizzles2);
    RegisterSwizzles(engine, t, swizzles3);
    RegisterSwizzles(engine, t, swizzles4);

    // Opens the Vec4 namespace for the constants and unit vectors below, and must be closed again
    // before the function ends.
    engine->SetDefaultNamespace(t);
    engine->RegisterGlobalFunction("Vec4 Zero()", asFUNCTION(Vec4::Zero), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec4 One()", asFUNCTION(Vec4::One), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec4 All(double)", asFUNCTION(Vec4::All), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec4 UnitX()", asFUNCTION(Vec4::UnitX), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec4 UnitY()", asFUNCTION(Vec4::UnitY), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec4 UnitZ()", asFUNCTION(Vec4::UnitZ), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec4 UnitW()", asFUNCTION(Vec4::UnitW), asCALL_CDECL);
    engine->SetDefaultNamespace("");

    // Lets a script write 2.0 * v as well as v * 2.0, in the same way as for Vec3.
    engine->RegisterObjectMethod(t, "Vec4 opMul_r(double) const", asFUNCTION((OpMulR<Vec4, double, Vec4>)), asCALL_CDECL_OBJLAST);
}

} // namespace hvn::detail
