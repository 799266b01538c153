#pragma once
// FunctionRef<R(Args...)>: a non-owning reference to a callable, two pointers, copied by value.
// Cheaper than std::function on the per-shape paths: no allocation, one indirect call. The
// callable must outlive the reference (pass a lambda straight into the call that uses it).
#include <memory>
#include <type_traits>
#include <utility>

namespace hvn {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
    FunctionRef(F&& f) noexcept  // NOLINT: implicit on purpose, like a function pointer
        : m_object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          m_call([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return m_call(m_object, std::forward<Args>(args)...); }

private:
    void* m_object;
    R (*m_call)(void*, Args...);
};

} // namespace hvn
