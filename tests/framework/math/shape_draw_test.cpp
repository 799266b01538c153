// Drawing members of the shapes, checked through the calls a recording 2D renderer receives.
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <vector>

#include "framework/math/ellipse.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect_outline.hpp"
#include "framework/math/triangle.hpp"
#include "tests/framework/math/recording_engine.hpp"

namespace hvn {
namespace shape_draw_test {

using ShapeDraw = RecordingEngine;

// The four test colours differ in alpha as well as in hue, so a swapped, repeated or dropped
// colour argument changes the record. All components are exact in binary, which lets the doubles
// here match the recorded floats without a tolerance.
const ColorF Red(1, 0, 0, 1);
const ColorF Blue(0, 0, 1, 0.5);
const ColorF Green(0, 1, 0, 0.25);
const ColorF Grey(0.5, 0.5, 0.5, 0.75);
const Float4 White4{1, 1, 1, 1};

// What a renderer records for one call made directly, to compare the shapes' calls against.
DrawCall Recorded(const std::function<void(IHalvernRenderer2D&)>& call) {
    // A separate renderer keeps the reference call out of the records under test. The result is
    // returned by value because the renderer ends with this function, and at() throws if the call
    // recorded nothing.
    RecordingRenderer2D renderer;
    call(renderer);
    return renderer.pending().at(0);
}

// Builds the expected record through the renderer's own entry point, so the tests need not spell
// out how a line string is laid out in floats. The count is cast to 16 bits, so callers must pass
// at most 65535 points.
DrawCall LineStringCall(const LineStyle& style, const std::vector<Vec2>& points, float thickness, bool inner,
                        const Float4& color, bool closed) {
    return Recorded([&](IHalvernRenderer2D& r) {
        r.addLineString(style, points.data(), static_cast<uint16>(points.size()), none, thickness, inner, color,
                        closed);
    });
}

// The draw is stored as a function because the whole table is built before the first case runs; it
// must not draw until the records have been cleared. Lambdas that capture by reference rely on the
// test's locals outliving the table.
struct Case {
    const char* name;
    std::function<void()> draw;
    DrawCall expected;
};

// Clears before each draw, so the count of 1 covers that case alone and pending()[0] is its own
// call. The ASSERT guards that access: if it fails, this function returns and skips the remaining
// cases, but the calling test carries on.
void ExpectOneCallEach(RecordingRenderer2D& renderer, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.clearRecords();
        c.draw();
        ASSERT_EQ(renderer.pending().size(), 1u);
        EXPECT_EQ(renderer.pending()[0], c.expected);
    }
}

// After the style floats come the two end points, the thickness and two colours of four floats
// each. A single colour is recorded twice, so a plain line looks like a gradient between equal
// colours.
TEST_F(ShapeDraw, Lines) {
    // Style floats: dotOffset, hasCap, isRound, isDotted, hasAlignedDot.
    ExpectOneCallEach(renderer(), {
        {"defaults", [] { Line(1, 2, 3, 4).draw(); },
         {DrawKind::Line, {0, 1, 0, 0, 0, 1, 2, 3, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}}},
        {"two colours", [] { Line(1, 2, 3, 4).draw(Red, Blue); },
         {DrawKind::Line, {0, 1, 0, 0, 0, 1, 2, 3, 4, 1, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"thickness", [] { Line(0, 0, 5, 0).draw(3, Green); },
         {DrawKind::Line, {0, 1, 0, 0, 0, 0, 0, 5, 0, 3, 0, 1, 0, 0.25f, 0, 1, 0, 0.25f}, {}}},
        {"red at begin, blue at end", [] { Line(0, 0, 5, 0).draw(2.0, Red, Blue); },
         {DrawKind::Line, {0, 1, 0, 0, 0, 0, 0, 5, 0, 2, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"style", [] { Line(0, 0, 1, 1).draw(LineStyle::RoundDot.offset(1.5), 4, Red); },
         {DrawKind::Line, {1.5f, 1, 1, 1, 0, 0, 0, 1, 1, 4, 1, 0, 0, 1, 1, 0, 0, 1}, {}}},
        {"style, two colours", [] { Line(0, 0, 1, 1).draw(LineStyle::NoCap, 2, Blue, Red); },
         {DrawKind::Line, {0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 0, 0, 1, 0.5f, 1, 0, 0, 1}, {}}},
    });
}

// Frames and arcs record an inner radius and a total thickness instead of the two widths passed
// in. With radius 10, widths 1 and 3 become inner radius 9 and thickness 4, and a single width of
// 2 is split evenly into radius 9 and thickness 2. One-colour pies and arcs record their colour
// once, whereas fills and frames repeat it.
TEST_F(ShapeDraw, CirclesAndEllipses) {
    // The recorded arguments are floats, so pi is narrowed in the same way before it is compared.
    const float pi = static_cast<float>(std::numbers::pi);
    ExpectOneCallEach(renderer(), {
        {"filled", [] { Circle(10, 20, 5).draw(); }, {DrawKind::Circle, {10, 20, 5, 1, 1, 1, 1, 1, 1, 1, 1}, {}}},
        {"centre to rim", [] { Circle(10, 20, 5).draw(Red, Blue); },
         {DrawKind::Circle, {10, 20, 5, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"frame centred on the rim", [] { Circle(0, 0, 10).drawFrame(2.0); },
         {DrawKind::CircleFrame, {0, 0, 9, 2, 1, 1, 1, 1, 1, 1, 1, 1}, {}}},
        {"frame, two colours", [] { Circle(0, 0, 10).drawFrame(2.0, Red, Blue); },
         {DrawKind::CircleFrame, {0, 0, 9, 2, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"frame inner and outer", [] { Circle(0, 0, 10).drawFrame(1, 3, Red); },
         {DrawKind::CircleFrame, {0, 0, 9, 4, 1, 0, 0, 1, 1, 0, 0, 1}, {}}},
        {"frame inner and outer, two colours", [] { Circle(0, 0, 10).drawFrame(3, 0, Red, Blue); },
         {DrawKind::CircleFrame, {0, 0, 7, 3, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"pie", [] { Circle(1, 2, 10).drawPie(0.5, 1.5, Red); },
         {DrawKind::CirclePie, {1, 2, 10, 0.5f, 1.5f, 1, 0, 0, 1}, {}}},
        {"pie, two colours", [] { Circle(1, 2, 10).drawPie(0.5, 1.5, Red, Blue); },
         {DrawKind::CirclePie, {1, 2, 10, 0.5f, 1.5f, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"arc inside the rim by default", [] { Circle(0, 0, 10).drawArc(0, std::numbers::pi, 1.0); },
         {DrawKind::CircleArc, {0, 0, 9, 0, pi, 1, 1, 1, 1, 1}, {}}},
        {"arc, two colours", [] { Circle(0, 0, 10).drawArc(0.25, 1, 2, 3, Red, Blue); },
         {DrawKind::CircleArc, {0, 0, 8, 0.25f, 1, 5, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"ellipse", [] { Ellipse(1, 2, 4, 3).draw(); },
         {DrawKind::Ellipse, {1, 2, 4, 3, 1, 1, 1, 1, 1, 1, 1, 1}, {}}},
        {"ellipse, two colours", [] { Ellipse(1, 2, 4, 3).draw(Red, Blue); },
         {DrawKind::Ellipse, {1, 2, 4, 3, 1, 0, 0, 1, 0, 0, 1, 0.5f}, {}}},
        {"ellipse frame", [] { Ellipse(1, 2, 4, 3).drawFrame(1, 2, Red); },
         {DrawKind::EllipseFrame, {1, 2, 3, 2, 3, 1, 0, 0, 1, 1, 0, 0, 1}, {}}},
    });
}

TEST_F(ShapeDraw, TrianglesAndQuads) {
    const Triangle tri(0, 0, 4, 0, 0, 4);
    const Quad square(0, 0, 10, 0, 10, 10, 0, 10);
    // A frame is one line along the middle of its band, so the outline moves by half of outer
    // minus inner: (0 - 2) / 2 = -1 for the inside frame and (3 - 0) / 2 = 1.5 for the outside
    // one. The line's thickness is the sum of the two widths.
    const Triangle shrunk = tri.stretched(-1);
    const Triangle grown = tri.stretched(1.5);
    // The inner flag is true in the cases whose outer width is 0, and false when the frame is
    // centred or lies outside. For the quad, an inside frame of 2 runs through (1, 1) to (9, 9)
    // and covers the band from 0 to 2.
    ExpectOneCallEach(renderer(), {
        {"triangle", [&] { tri.draw(Red); }, {DrawKind::Triangle, {0, 0, 4, 0, 0, 4, 1, 0, 0, 1}, {}}},
        {"triangle, corner colours", [&] { tri.draw(Red, Blue, Green); },
         {DrawKind::Triangle, {0, 0, 4, 0, 0, 4, 1, 0, 0, 1, 0, 0, 1, 0.5f, 0, 1, 0, 0.25f}, {}}},
        {"triangle frame", [&] { tri.drawFrame(); },
         LineStringCall(LineStyle::Default, {tri.p0, tri.p1, tri.p2}, 1, false, White4, true)},
        {"triangle frame inside", [&] { tri.drawFrame(2, 0, Red); },
         LineStringCall(LineStyle::Default, {shrunk.p0, shrunk.p1, shrunk.p2}, 2, true, Red.toFloat4(), true)},
        {"triangle frame outside", [&] { tri.drawFrame(0, 3, Red); },
         LineStringCall(LineStyle::Default, {grown.p0, grown.p1, grown.p2}, 3, false, Red.toFloat4(), true)},
        {"quad", [&] { square.draw(Blue); },
         {DrawKind::Quad, {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 1, 0.5f}, {}}},
        {"quad, corner colours", [&] { square.draw(Red, Blue, Green, Grey); },
         {DrawKind::Quad,
          {0, 0, 10, 0, 10, 10, 0, 10, 1, 0, 0, 1, 0, 0, 1, 0.5f, 0, 1, 0, 0.25f, 0.5f, 0.5f, 0.5f, 0.75f},
          {}}},
        {"quad frame", [&] { square.drawFrame(2, Red); },
         LineStringCall(LineStyle::Default, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, false, Red.toFloat4(), true)},
        {"quad frame inside", [&] { square.drawFrame(2.0, 0.0); },
         LineStringCall(LineStyle::Default, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}, 2, true, White4, true)},
        {"quad frame outside", [&] { square.drawFrame(0.0, 2.0); },
         LineStringCall(LineStyle::Default, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, 2, false, White4, true)},
    });
}

TEST_F(ShapeDraw, RoundRects) {
    const RoundRect rr(0, 0, 100, 50, 10);
    // Inner 2 and outer 4 put the middle of the band (4 - 2) / 2 = 1 outside the shape, which is
    // why this outline has offset 1. The scale of 1 has to match the fixture renderer's, or the
    // point lists would differ in length.
    const Array<Vec2> offset1 = detail::RoundRectOutline(rr, 1, 1);
    const Array<Vec2> offset0 = detail::RoundRectOutline(rr, 0, 1);
    // A fill records left, top, right and bottom, then width, height and radius. The radius of 80
    // goes through as stored although half the height is 25, unlike the frame outlines, which are
    // built from a limited radius.
    ExpectOneCallEach(renderer(), {
        {"filled with the stored radius", [] { RoundRect(10, 20, 100, 50, 80).draw(Red); },
         {DrawKind::RoundRect, {10, 20, 110, 70, 100, 50, 80, 1, 0, 0, 1}, {}}},
        {"frame centred on the outline", [&] { rr.drawFrame(3, Red); },
         LineStringCall(LineStyle::Default, offset0, 3, false, Red.toFloat4(), true)},
        {"frame inner 2, outer 4", [&] { rr.drawFrame(2.0, 4.0); },
         LineStringCall(LineStyle::Default, offset1, 6, false, White4, true)},
    });
    // The cases above leave their last call in the records, so they are cleared before the empty
    // check.
    renderer().clearRecords();
    RoundRect(0, 0, 0, 0, 5).drawFrame(1.0, 1.0);
    RoundRect(5, 5, 0, 0, 0).drawFrame();
    EXPECT_TRUE(renderer().pending().empty());
    // One side of zero is not enough to skip the frame; the two draws above record nothing because
    // both width and height are zero.
    RoundRect(0, 0, 0, 10, 5).drawFrame();
    EXPECT_EQ(renderer().pending().size(), 1u);
}

TEST_F(ShapeDraw, LineStrings) {
    const LineString ls{{0, 0}, {1, 2}, {3, 1}};
    // The spline draws are expected to equal drawing these precomputed points. The interpolation
    // counts, 4 and 3, must therefore match those passed in the table below.
    const LineString spline = ls.catmullRom(4);
    const LineString closedSpline = ls.catmullRomClosed(3);
    const LineStyle dotted = LineStyle::SquareDot.offset(2);
    // The style overloads must forward the style unchanged, including the dot offset of 2. The
    // closed draws differ from the open ones in the last argument while sending the same points.
    ExpectOneCallEach(renderer(), {
        {"open", [&] { ls.draw(); }, LineStringCall(LineStyle::Default, ls, 1, false, White4, false)},
        {"open, thickness", [&] { ls.draw(2.5, Red); },
         LineStringCall(LineStyle::Default, ls, 2.5f, false, Red.toFloat4(), false)},
        {"open, style", [&] { ls.draw(dotted, 2, Red); },
         LineStringCall(dotted, ls, 2, false, Red.toFloat4(), false)},
        {"closed", [&] { ls.drawClosed(Blue); }, LineStringCall(LineStyle::Default, ls, 1, false, Blue.toFloat4(), true)},
        {"closed, style", [&] { ls.drawClosed(LineStyle::RoundCap, 3, Red); },
         LineStringCall(LineStyle::RoundCap, ls, 3, false, Red.toFloat4(), true)},
        {"spline", [&] { ls.drawCatmullRom(2.0, Red, 4); },
         LineStringCall(LineStyle::Default, spline, 2, false, Red.toFloat4(), false)},
        {"closed spline", [&] { ls.drawCatmullRomClosed(LineStyle::NoCap, 1.5, Blue, 3); },
         LineStringCall(LineStyle::NoCap, closedSpline, 1.5f, false, Blue.toFloat4(), true)},
    });

    renderer().clearRecords();
    // A single point has no segment to draw, and neither a closed line nor a spline can make one
    // from it, so each of these calls is dropped before it reaches the renderer.
    const LineString one{{1, 1}};
    one.draw();
    one.drawClosed(2.0);
    one.drawCatmullRom();
    one.drawCatmullRomClosed(Red, 5);
    LineString().draw();
    EXPECT_TRUE(renderer().pending().empty());
}

TEST_F(ShapeDraw, LongLineStringsGoInPiecesThatShareTheirEnds) {
    LineString ls;
    // Each x equals its index, so a recorded x shows directly which point a piece starts at.
    // Values up to 70000 are exact in a float.
    for (int i = 0; i < 70000; ++i) ls << Vec2(i, i % 7);
    ls.drawClosed(2.0, Red);
    const auto& calls = renderer().pending();
    // A piece's point count has to fit in 16 bits, so 70000 points need two pieces. Closing the
    // line takes a third, because no single piece holds both the first and the last point.
    ASSERT_EQ(calls.size(), 3u);
    // args: 5 style floats, the point count, then the points.
    EXPECT_EQ(calls[0].args[5], 65535.0f);
    // The first piece covers indices 0 to 65534. The second repeats 65534 to avoid a gap and runs
    // to the end, which makes 4466 points.
    EXPECT_EQ(calls[1].args[5], 70000.0f - 65534.0f);
    EXPECT_EQ(calls[2].args[5], 2.0f);
    // The second piece starts on the first one's last point; the last joins the end to the start.
    EXPECT_EQ(calls[1].args[6], 65534.0f);
    // The closing piece is a plain two-point line from back to front.
    EXPECT_EQ(calls[2], LineStringCall(LineStyle::Default, {ls.back(), ls.front()}, 2, false, Red.toFloat4(), false));
    for (const DrawCall& call : calls) EXPECT_EQ(call.args.back(), 0.0f) << "pieces are drawn open";

    renderer().clearRecords();
    // 65535 points are exactly the largest count one piece can hold, so this is the boundary at
    // which the line must not yet be split.
    ls.resize(65535);
    ls.draw();
    ASSERT_EQ(renderer().pending().size(), 1u);
    EXPECT_EQ(renderer().pending()[0].args[5], 65535.0f);
}

// Addresses are compared, not values, because a returned copy would be equal but would be a
// different object. Returning the shape itself lets draws be chained on it.
TEST_F(ShapeDraw, MembersReturnTheShapeItself) {
    const Line line(0, 0, 1, 1);
    const Circle circle(1);
    const Ellipse ellipse(1, 2);
    const Triangle tri(6);
    const Quad quad(0, 0, 1, 0, 1, 1, 0, 1);
    const RoundRect rr(0, 0, 4, 4, 1);
    const LineString ls{{0, 0}, {1, 1}};
    EXPECT_EQ(&line.draw(LineStyle::RoundCap, 2), &line);
    EXPECT_EQ(&circle.drawArc(0, 1), &circle);
    EXPECT_EQ(&circle.drawPie(0, 1, Red, Blue), &circle);
    EXPECT_EQ(&ellipse.drawFrame(1, 1), &ellipse);
    EXPECT_EQ(&tri.drawFrame(1, 2), &tri);
    EXPECT_EQ(&quad.draw(Red, Red, Red, Red), &quad);
    EXPECT_EQ(&rr.drawFrame(), &rr);
    EXPECT_EQ(&ls.drawClosed(), &ls);
    // Each of the eight calls above must also have drawn once, so a member that returned early
    // with the right reference would be caught here.
    EXPECT_EQ(renderer().pending().size(), 8u);
}

} // namespace shape_draw_test
} // namespace hvn
