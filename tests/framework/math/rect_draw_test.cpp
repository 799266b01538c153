// Rectangle drawing, checked through the calls a recording 2D renderer receives.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "framework/core/engine/engine.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/corner_radii_outline.hpp"
#include "tests/framework/math/recording_engine.hpp"

namespace hvn {
namespace rect_draw_test {

using RectDraw = RecordingEngine;

// The colours differ in each channel pattern and use fractions that float holds exactly, so
// swapped corners show up and the records can be compared without a tolerance.
const ColorF Red(1, 0, 0, 1);
const ColorF Blue(0, 0, 1, 0.5);
const ColorF Green(0, 1, 0, 0.25);
const ColorF Grey(0.5, 0.5, 0.5, 0.75);

TEST_F(RectDraw, EachMemberRecordsOnePrimitive) {
    // Max + Max is 4294967294, which float rounds to 4294967296; Max alone rounds to 2147483648.
    // Those are the edges expected in the last case.
    constexpr int32 Max = std::numeric_limits<int32>::max();
    const struct {
        const char* name;
        // Held as a function so that the drawing happens inside the loop, after the records are
        // cleared, and not while the table is built.
        std::function<void()> draw;
        // The arguments are the left, top, right and bottom edges, not a size: Rect(10, 20, 30,
        // 40) gives 10, 20, 40, 60. A frame records its inner edge and its total thickness: 2
        // inside and 3 outside on a 10 x 10 square give 2, 2, 8, 8 and 5.
        DrawCall expected;
    } cases[] = {
        {"default colour is white", [] { Rect(10, 20, 30, 40).draw(); },
         {DrawKind::Rect, {10, 20, 40, 60, 1, 1, 1, 1}, {}}},
        {"colour reaches the renderer unclamped", [] { RectF(0.5, 1.5, 2, 3).draw(ColorF(2, -1, 0.5, 1)); },
         {DrawKind::Rect, {0.5f, 1.5f, 2.5f, 4.5f, 2, -1, 0.5f, 1}, {}}},
        {"palette colour", [] { Rect(0, 0, 1, 1).draw(Palette::Lime); },
         {DrawKind::Rect, {0, 0, 1, 1, 0, 1, 0, 1}, {}}},
        {"corner colours tl, tr, br, bl", [] { Rect(1, 2, 3, 4).draw({Red, Blue, Green, Grey}); },
         {DrawKind::Rect, {1, 2, 4, 6, 1, 0, 0, 1, 0, 0, 1, 0.5f, 0, 1, 0, 0.25f, 0.5f, 0.5f, 0.5f, 0.75f}, {}}},
        {"RectF corner colours", [] { RectF(0, 0, 2, 2).draw({Grey, Green, Blue, Red}); },
         {DrawKind::Rect, {0, 0, 2, 2, 0.5f, 0.5f, 0.5f, 0.75f, 0, 1, 0, 0.25f, 0, 0, 1, 0.5f, 1, 0, 0, 1}, {}}},
        {"default frame: thickness 1 centred on the edge", [] { Rect(0, 0, 10, 10).drawFrame(); },
         {DrawKind::RectFrame, {0.5f, 0.5f, 9.5f, 9.5f, 1, 1, 1, 1, 1}, {}}},
        {"frame thickness split in halves", [] { RectF(0, 0, 10, 10).drawFrame(4, Red); },
         {DrawKind::RectFrame, {2, 2, 8, 8, 4, 1, 0, 0, 1}, {}}},
        {"inner and outer thickness", [] { Rect(0, 0, 10, 10).drawFrame(2, 3, Red); },
         {DrawKind::RectFrame, {2, 2, 8, 8, 5, 1, 0, 0, 1}, {}}},
        {"RectF inner and outer thickness", [] { RectF(1, 1, 10, 6).drawFrame(0, 2.5); },
         {DrawKind::RectFrame, {1, 1, 11, 7, 2.5f, 1, 1, 1, 1}, {}}},
        {"two colours, one thickness", [] { Rect(0, 0, 10, 10).drawFrame(4, Red, Blue); },
         {DrawKind::RectFrame, {2, 2, 8, 8, 4, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"two colours, inner and outer", [] { Rect(0, 0, 10, 10).drawFrame(1, 2, Blue, Red); },
         {DrawKind::RectFrame, {1, 1, 9, 9, 3, 0, 0, 1, 0.5f, 1, 0, 0, 1}, {}}},
        // x + w beyond int32 must not wrap around to a negative edge.
        {"edges of a huge Rect", [] { Rect(Max, Max, Max, Max).draw(Red); },
         {DrawKind::Rect, {2147483648.0f, 2147483648.0f, 4294967296.0f, 4294967296.0f, 1, 0, 0, 1}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the records of earlier cases would add up, and the count of one below would
        // fail from the second case on.
        renderer().clearRecords();
        c.draw();
        ASSERT_EQ(renderer().pending().size(), 1u);
        EXPECT_EQ(renderer().pending()[0], c.expected);
    }
}

TEST_F(RectDraw, MembersReturnTheRectangleItself) {
    const Rect r(1, 2, 3, 4);
    const RectF f(1, 2, 3, 4);
    // Addresses are compared, not values: an equal copy would fail. Returning the object itself
    // lets calls be chained without copying.
    EXPECT_EQ(&r.draw(), &r);
    EXPECT_EQ(&r.draw({Red, Red, Red, Red}), &r);
    EXPECT_EQ(&r.drawFrame(), &r);
    EXPECT_EQ(&r.drawFrame(1, 2, Red), &r);
    EXPECT_EQ(&r.drawFrame(1, Red, Blue), &r);
    EXPECT_EQ(&r.drawFrame(1, 2, Red, Blue), &r);
    EXPECT_EQ(&f.draw(), &f);
    EXPECT_EQ(&f.draw({Red, Red, Red, Red}), &f);
    EXPECT_EQ(&f.drawFrame(), &f);
    EXPECT_EQ(&f.drawFrame(1, 2, Red), &f);
    // Ten draws above, each leaving exactly one record, so returning the reference does not
    // replace the drawing.
    EXPECT_EQ(renderer().pending().size(), 10u);
}

TEST_F(RectDraw, RoundedOutlineFollowsTheRenderersScale) {
    // Radius 10: 8 points per corner at scale 1, CornerQuality(100) = 26 at scale 10.
    const RectF rect(0, 0, 100, 100);
    // No scale is passed, so it is taken from the renderer, which is still at 1 here.
    EXPECT_EQ(detail::CornerRadiiOutline(rect, 10, 10, 10, 10).size(), 4u * 8u);
    renderer().setMaxScaling(10);
    const Array<Vec2> scaled = detail::CornerRadiiOutline(rect, 10, 10, 10, 10);
    EXPECT_EQ(scaled.size(), 4u * 26u);
    // Passing the scale of 10 explicitly must give the identical ring, which shows that the
    // renderer's scale is the only thing the short form adds.
    EXPECT_EQ(scaled, detail::CornerRadiiOutline(rect, 10, 10, 10, 10, 10));
}

// Rounding with four radii only builds a polygon: without an engine (a tool, a loader thread, a
// test) it works at scale 1 instead of reaching for a renderer.
TEST(RectRounded, FourRadiiNeedNoEngine) {
    // A precondition of the test: with an engine still alive, the call below could read its
    // renderer and the test would prove nothing. That is also why it does not use the
    // RecordingEngine fixture.
    ASSERT_EQ(HalvernEngine::instance, nullptr);
    const Polygon fromRect = Rect(0, 0, 100, 100).rounded(10, 10, 10, 10);
    // The explicit 1.0 keeps the expected outline from looking up a renderer as well.
    EXPECT_EQ(fromRect.outer(), detail::CornerRadiiOutline(RectF(0, 0, 100, 100), 10, 10, 10, 10, 1.0));
    EXPECT_EQ(fromRect.outer().size(), 4u * 8u);
}

} // namespace rect_draw_test
} // namespace hvn
