#include "framework/math/shape_mouse.hpp"

#include "framework/math/circle.hpp"
#include "framework/math/rect.hpp"

namespace hvn {

// FIXME: mouseOver goes through the shared intersection tests (hvn::Intersect) once they exist;
// until then each shape tests the cursor point itself, with the same half-open rule.

bool Rect::mouseOver() const { return RectF{*this}.mouseOver(); }

bool RectF::mouseOver() const {
    const Vec2 p = Cursor::PosF();
    return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h;
}

bool Circle::mouseOver() const { return (Cursor::PosF() - center()).lengthSq() <= r * r; }

HVN_DEFINE_SHAPE_MOUSE_BUTTONS(Rect)
HVN_DEFINE_SHAPE_MOUSE_BUTTONS(RectF)
HVN_DEFINE_SHAPE_MOUSE_BUTTONS(Circle)

} // namespace hvn
