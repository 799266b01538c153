#pragma once
// Optional values of the public API; reading an empty one throws BadOptionalAccess.
#include <optional>
#include <utility>

#include "framework/core/base/error.hpp"

namespace hvn {

struct None_t {
    constexpr explicit None_t(int) {}
    friend constexpr bool operator==(None_t, None_t) { return true; }
};
inline constexpr None_t none{0};

template <class T>
class Optional : public std::optional<T> {
public:
    using std::optional<T>::optional;
    using std::optional<T>::operator=;
    constexpr Optional() noexcept = default;
    constexpr Optional(None_t) noexcept {}
    Optional& operator=(None_t) noexcept {
        this->reset();
        return *this;
    }

    constexpr T& value() & {
        if (!this->has_value()) throw BadOptionalAccess();
        return **this;
    }
    constexpr const T& value() const& {
        if (!this->has_value()) throw BadOptionalAccess();
        return **this;
    }
    constexpr T&& value() && {
        if (!this->has_value()) throw BadOptionalAccess();
        return std::move(**this);
    }
};

} // namespace hvn
