#include "framework/math/shape_mouse.hpp"

#include "framework/math/intersect.hpp"

namespace hvn {

// The cursor test goes through the shared intersection tests, so a shape's mouse-over follows
// the same edge rules as every other test against a point.
#define HVN_DEFINE_SHAPE_MOUSE(Shape)                                           \
    bool Shape::mouseOver() const { return Intersect(Cursor::PosF(), *this); } \
    HVN_DEFINE_SHAPE_MOUSE_BUTTONS(Shape)

HVN_DEFINE_SHAPE_MOUSE(Rect)
HVN_DEFINE_SHAPE_MOUSE(RectF)
HVN_DEFINE_SHAPE_MOUSE(Circle)
HVN_DEFINE_SHAPE_MOUSE(Ellipse)
HVN_DEFINE_SHAPE_MOUSE(Triangle)
HVN_DEFINE_SHAPE_MOUSE(Quad)
HVN_DEFINE_SHAPE_MOUSE(RoundRect)
HVN_DEFINE_SHAPE_MOUSE(Polygon)

// A point is under the cursor when the cursor is closer than one pixel to it.
bool Point::mouseOver() const { return Intersect(*this, Cursor::PosF()); }
HVN_DEFINE_SHAPE_MOUSE_BUTTONS(Point)

#undef HVN_DEFINE_SHAPE_MOUSE

} // namespace hvn
