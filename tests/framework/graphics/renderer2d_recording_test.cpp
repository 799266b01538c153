/*
 * Checks a 2D renderer that draws nothing and stores each call as a kind, a flat list of floats
 * and a list of indices. One table pairs a call with the record it must leave in pending(), which
 * pins the order in which arguments are flattened. The second test follows records across frames:
 * flush() moves them from pending() to lastFlushed(), replacing the frame held there, and raises
 * the count.
 */
#include "framework/graphics/renderer2d_recording.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace hvn {
namespace renderer2d_recording_test {

using Floats = std::vector<float>;

const Float4 Red{1, 0, 0, 1};
const Float4 Blue{0, 0, 1, 0.5f};
// Eight different coordinates, so that a swapped or skipped one changes the record. The triangle
// rows expect the first three corners, the quad row all four.
const Float2 Corners[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
const Float4 Colors[4] = {Red, Blue, Red, Blue};

TEST(RecordingRenderer2D, RecordsEachOperationWithItsArguments) {
    struct Case {
        const char* name;
        std::function<void(IHalvernRenderer2D&)> draw;
        DrawCall expected;
    };
    // Arguments are flattened in call order, a colour taking four floats. A colour given once is
    // recorded once, not repeated per corner.
    const Case cases[] = {
        {"triangle, three colours", [](IHalvernRenderer2D& r) { r.addTriangle(Corners, Colors); },
         {DrawKind::Triangle, {1, 2, 3, 4, 5, 6, 1, 0, 0, 1, 0, 0, 1, 0.5f, 1, 0, 0, 1}, {}}},
        {"triangle, one colour", [](IHalvernRenderer2D& r) { r.addTriangle(Corners, Blue); },
         {DrawKind::Triangle, {1, 2, 3, 4, 5, 6, 0, 0, 1, 0.5f}, {}}},
        {"rect, one colour", [](IHalvernRenderer2D& r) { r.addRect(FloatRect{10, 20, 30, 40}, Red); },
         {DrawKind::Rect, {10, 20, 30, 40, 1, 0, 0, 1}, {}}},
        {"rect frame", [](IHalvernRenderer2D& r) { r.addRectFrame(FloatRect{0, 0, 8, 8}, 2, Red, Blue); },
         {DrawKind::RectFrame, {0, 0, 8, 8, 2, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"circle arc, one colour", [](IHalvernRenderer2D& r) { r.addCircleArc({5, 5}, 10, 0.5f, 1.5f, 3, Red); },
         {DrawKind::CircleArc, {5, 5, 10, 0.5f, 1.5f, 3, 1, 0, 0, 1}, {}}},
        {"ellipse frame", [](IHalvernRenderer2D& r) { r.addEllipseFrame({1, 1}, 4, 2, 1, Red, Blue); },
         {DrawKind::EllipseFrame, {1, 1, 4, 2, 1, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"quad", [](IHalvernRenderer2D& r) { r.addQuad(Corners, Red); },
         {DrawKind::Quad, {1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 0, 1}, {}}},
        {"round rect", [](IHalvernRenderer2D& r) { r.addRoundRect(FloatRect{0, 0, 10, 5}, 10, 5, 20, Red); },
         {DrawKind::RoundRect, {0, 0, 10, 5, 10, 5, 20, 1, 0, 0, 1}, {}}},
        {"polygon with offset",
         [](IHalvernRenderer2D& r) {
             // Expected floats: point count 3, six coordinates, 1 for an offset being present, the
             // offset 9, 9 and the colour. Without an offset the flag is 0 and no offset values
             // follow, as the next row shows.
             r.addPolygon(Array<Float2>{{0, 0}, {1, 0}, {0, 1}}, Array<uint16>{0, 1, 2}, Float2{9, 9}, Red);
         },
         {DrawKind::Polygon, {3, 0, 0, 1, 0, 0, 1, 1, 9, 9, 1, 0, 0, 1}, {0, 1, 2}}},
        {"polygon without offset",
         [](IHalvernRenderer2D& r) { r.addPolygon(Array<Float2>{{2, 3}}, Array<uint16>{}, none, Blue); },
         {DrawKind::Polygon, {1, 2, 3, 0, 0, 0, 1, 0.5f}, {}}},
        {"polygon transformed",
         [](IHalvernRenderer2D& r) {
             // The offset is a required argument here, so it is recorded without a presence flag.
             r.addPolygonTransformed(Array<Float2>{{1, 1}}, Array<uint16>{0, 0, 0}, 0.5f, 0.25f, {4, 4}, Red);
         },
         {DrawKind::PolygonTransformed, {1, 1, 1, 0.5f, 0.25f, 4, 4, 1, 0, 0, 1}, {0, 0, 0}}},
        {"line", [](IHalvernRenderer2D& r) { r.addLine(LineStyle::RoundDot.offset(0.5), {1, 2}, {3, 4}, 2, Colors); },
         {DrawKind::Line, {0.5f, 1, 1, 1, 0, 1, 2, 3, 4, 2, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"line string",
         [](IHalvernRenderer2D& r) {
             // The style takes the first five floats, then come the count 2, the points, the
             // offset flag with 7, 8, the thickness 3, and each bool as 1 or 0 in its place.
             const Vec2 points[2] = {{1.5, 2}, {3, 4}};
             r.addLineString(LineStyle(), points, 2, Float2{7, 8}, 3, true, Red, false);
         },
         {DrawKind::LineString, {0, 1, 0, 0, 1, 2, 1.5f, 2, 3, 4, 1, 7, 8, 3, 1, 1, 0, 0, 1, 0}, {}}},
        {"polygon frame", [](IHalvernRenderer2D& r) { r.addPolygonFrame(Corners, 2, 1.5f, Red); },
         {DrawKind::PolygonFrame, {2, 1, 2, 3, 4, 1.5f, 1, 0, 0, 1}, {}}},
    };
    for (const Case& c : cases) {
        // A new renderer for each row keeps earlier records out of pending(); the size check must
        // stop the test before index 0 is read from an empty list.
        RecordingRenderer2D renderer;
        c.draw(renderer);
        ASSERT_EQ(renderer.pending().size(), 1u) << c.name;
        EXPECT_EQ(renderer.pending()[0], c.expected) << c.name;
    }
}

TEST(RecordingRenderer2D, FlushKeepsOneFrame) {
    RecordingRenderer2D renderer;
    renderer.addCircle({0, 0}, 1, Red, Red);
    renderer.addCircle({0, 0}, 2, Red, Red);
    renderer.flush();
    EXPECT_TRUE(renderer.pending().empty());
    ASSERT_EQ(renderer.lastFlushed().size(), 2u);
    // The centre takes args 0 and 1, so args[2] is the radius: 2 identifies the second circle and
    // shows that order is kept.
    EXPECT_EQ(renderer.lastFlushed()[1].args[2], 2.0f);

    renderer.addCircleFrame({0, 0}, 1, 1, Red, Red);
    renderer.flush();
    ASSERT_EQ(renderer.lastFlushed().size(), 1u);
    EXPECT_EQ(renderer.lastFlushed()[0].kind, DrawKind::CircleFrame);
    // A flush with nothing pending still counts and still replaces the last frame, here with an
    // empty one.
    renderer.flush();
    EXPECT_TRUE(renderer.lastFlushed().empty());
    EXPECT_EQ(renderer.flushCount(), 3u);
}

} // namespace renderer2d_recording_test
} // namespace hvn
