#pragma once
// FloatRect: a rectangle given by its edges in single precision, the form in which shapes and
// texture-coordinate rectangles reach the 2D renderer.

namespace hvn {

struct FloatRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    friend constexpr bool operator==(const FloatRect&, const FloatRect&) noexcept = default;
};

} // namespace hvn
