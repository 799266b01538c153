#pragma once
// Operator binding functions shared by the value-type registrars: each applies the framework's
// own operator, with the object first (register as asCALL_CDECL_OBJFIRST) or, for the
// scalar-on-the-left forms and conversions, last (asCALL_CDECL_OBJLAST).
#include <angelscript.h>

#include <cstddef>
#include <new>
#include <utility>
#include <type_traits>

namespace hvn::detail {

// Scalars arrive by value, objects by reference, as their declarations say.
template <class T>
using ScriptArg = std::conditional_t<std::is_arithmetic_v<T>, T, const T&>;

template <class T>
T OpNeg(const T& self) { return -self; }
template <class R, class A, class B>
R OpAdd(const A& self, ScriptArg<B> other) { return self + other; }
template <class R, class A, class B>
R OpSub(const A& self, ScriptArg<B> other) { return self - other; }
template <class R, class A, class B>
R OpMul(const A& self, ScriptArg<B> other) { return self * other; }
template <class R, class A, class B>
R OpDiv(const A& self, ScriptArg<B> other) { return self / other; }
template <class R, class S, class A>
R OpMulR(S scalar, const A& self) { return scalar * self; }
template <class T>
bool OpEquals(const T& self, const T& other) { return self == other; }
template <class R, class A>
R OpConvert(const A& self) { return R(self); }

// A shape's call operator with a Texture or a TextureRegion: the textured shape (a texture
// passes as its whole region).
template <class Shape, class Source>
auto TexturedWith(const Source& source, const Shape* self) { return (*self)(source); }

// Constructors: build a T from the arguments in the memory the engine passes last.
template <class T, class... Args>
void Construct(Args... args, T* self) { new (self) T(args...); }
template <class T>
void Destruct(T* self) { self->~T(); }
// The same from an initialisation list of N values of V.
template <class T, class V, std::size_t N>
void ConstructFromList(const V* list, T* self) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { new (self) T(list[I]...); }(std::make_index_sequence<N>{});
}

// Compound assignments of the vector types.
template <class V>
V& AddAssign(const V& other, V* self) { return *self += other; }
template <class V>
V& SubAssign(const V& other, V* self) { return *self -= other; }
template <class V, class B>
V& MulAssign(ScriptArg<B> other, V* self) { return *self *= other; }
template <class V, class B>
V& DivAssign(ScriptArg<B> other, V* self) { return *self /= other; }

// Copying setter: `set(const T& in)` for types whose own set takes its argument by value.
template <class T>
T& SetFrom(const T& other, T* self) { return *self = other; }

// The shape-pair tests with the object first (register as asCALL_CDECL_OBJLAST); the caller
// includes framework/math/intersect.hpp.
template <class A, class B>
bool IntersectsWith(const B& other, const A* self) { return Intersect(*self, other); }
template <class A, class B>
bool ContainsShape(const B& other, const A* self) { return Contains(*self, other); }

// The seven mouse tests every shape has, in their registration order.
template <class Shape, class Engine>
void RegisterMouseTests(Engine* engine, const char* type) {
    using namespace AngelScript;
    engine->RegisterObjectMethod(type, "bool leftClicked() const", asMETHOD(Shape, leftClicked), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "bool leftPressed() const", asMETHOD(Shape, leftPressed), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "bool leftReleased() const", asMETHOD(Shape, leftReleased), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "bool rightClicked() const", asMETHOD(Shape, rightClicked), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "bool rightPressed() const", asMETHOD(Shape, rightPressed), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "bool rightReleased() const", asMETHOD(Shape, rightReleased), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "bool mouseOver() const", asMETHOD(Shape, mouseOver), asCALL_THISCALL);
}

} // namespace hvn::detail
