#pragma once
#include "framework/core/base/types.hpp"

namespace hvn {

enum class CursorStyle : int32 {
    Arrow = 0,
    IBeam = 1,
    Cross = 2,
    Hand = 3,
    NotAllowed = 4,
    ResizeUpDown = 5,
    ResizeLeftRight = 6,
    Hidden = 7,
    Default = Arrow,
};

// A cursor position in one coordinate form: last frame's, this frame's and the movement.
template <class T>
struct CursorState {
    T previous{};
    T current{};
    T delta{};

    void advance(const T& position) {
        previous = current;
        current = position;
        delta = current - previous;
    }
};

// A cursor position with the time it was taken at, in milliseconds.
template <class T>
struct TimedCursorPos {
    T pos{};
    uint64 time = 0;
};

} // namespace hvn
