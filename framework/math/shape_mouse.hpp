#pragma once
// The mouse tests every shape shares: the cursor over the shape, and a button's state of this
// frame with the cursor over it. The key state is asked first, the geometry only when it holds.
#include "framework/core/api/cursor.hpp"
#include "framework/core/api/key_constants.hpp"
#include "framework/core/values/shape_mouse_members.hpp"

namespace hvn::detail {

template <class Shape>
bool MouseKeyOver(const Shape& shape, bool (Key::*state)() const, const Key& key) {
    return (key.*state)() && shape.mouseOver();
}

} // namespace hvn::detail

// Defines the members for a shape whose mouseOver is defined on its own.
#define HVN_DEFINE_SHAPE_MOUSE_BUTTONS(Shape)                                                                    \
    bool Shape::leftClicked() const { return detail::MouseKeyOver(*this, &Key::down, MouseL); }                  \
    bool Shape::leftPressed() const { return detail::MouseKeyOver(*this, &Key::pressed, MouseL); }               \
    bool Shape::leftReleased() const { return detail::MouseKeyOver(*this, &Key::up, MouseL); }                   \
    bool Shape::rightClicked() const { return detail::MouseKeyOver(*this, &Key::down, MouseR); }                 \
    bool Shape::rightPressed() const { return detail::MouseKeyOver(*this, &Key::pressed, MouseR); }              \
    bool Shape::rightReleased() const { return detail::MouseKeyOver(*this, &Key::up, MouseR); }
