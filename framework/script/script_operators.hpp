#pragma once
// Operator binding functions shared by the value-type registrars: each applies the framework's
// own operator, with the object first (register as asCALL_CDECL_OBJFIRST) or, for the
// scalar-on-the-left forms and conversions, last (asCALL_CDECL_OBJLAST).
#include <new>
#include <type_traits>

namespace hvn::detail {

// Scalars arrive by value, objects by reference, as their declarations say.
template <class T>
using ScriptArg = std::conditional_t<std::is_arithmetic_v<T>, T, const T&>;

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

// Constructors: build a T from the arguments in the memory the engine passes last.
template <class T, class... Args>
void Construct(Args... args, T* self) { new (self) T(args...); }

} // namespace hvn::detail
