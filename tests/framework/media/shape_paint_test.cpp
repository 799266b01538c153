// Shapes drawn into images: which pixels they cover, how paint blends and keeps alpha, and the
// OpenCV-drawn overwrite forms against OpenCV called directly.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "framework/math/circle.hpp"
#include "framework/math/ellipse.hpp"
#include "framework/math/line.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/triangle.hpp"
#include "framework/media/image.hpp"

namespace hvn {
namespace shape_paint_test {

// Draws shapes on small images and checks the pixels they touch. Coverage is compared with text
// pictures, distance formulas or counts; blending is compared with worked values; and the
// overwrite forms of lines and polygonal shapes must match OpenCV drawing on a copy of the same
// picture. Because paint leaves a pixel's alpha alone, ink painted on the transparent background
// keeps alpha 0, so the helpers compare R, G and B only. Images are created inside the tests, and
// random ones come from fixed seeds, which keeps runs repeatable.
const Color Background(0, 0, 0, 0);
const Color Ink(200, 100, 50, 255);

// '#' where R, G and B are the ink's (paint keeps the pixel's alpha), '.' for the background.
std::vector<std::string> Mask(const Image& image, const Color& ink = Ink) {
    std::vector<std::string> rows;
    for (int32 y = 0; y < image.height(); ++y) {
        std::string row;
        for (int32 x = 0; x < image.width(); ++x) {
            const Color& p = image[Point(x, y)];
            // The background test comes first and includes alpha. Painted ink has alpha 0 too, but
            // its R, G and B differ from black, so it falls through to the second comparison,
            // where both alphas are forced to 255.
            row += p == Background ? '.' : Color(p, 255) == Color(ink, 255) ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

int32 Count(const Image& image, const Color& ink = Ink) {
    int32 n = 0;
    // The comparison adds 1 or 0. Ink written by overwrite and ink blended by paint both count,
    // since alpha is levelled first; partly blended pixels do not.
    for (const Color& c : image) n += Color(c, 255) == Color(ink, 255);
    return n;
}

Image RandomImage(int32 w, int32 h, uint32 seed) {
    std::mt19937 rng(seed);
    Image image(static_cast<std::size_t>(w), static_cast<std::size_t>(h));
    // C++ leaves open the order in which the four arguments draw from rng, so channel values may
    // differ between compilers. The tests therefore compare with a copy of the picture, not with
    // literal values.
    for (Color& c : image) c = Color(rng() & 255, rng() & 255, rng() & 255, rng() & 255);
    return image;
}

TEST(ShapePaint, CircleOverwriteCoversTheDiscOfRadiusPlusHalf) {
    Image image(10, 10, Background);
    Circle(5, 5, 2).overwrite(image, Ink, false);
    // Squared distances up to 6.25 = 2.5^2 are 0, 1, 2, 4 and 5, which occur 1 + 4 + 4 + 4 + 8 =
    // 21 times.
    EXPECT_EQ(Count(image), 21);
    for (int32 y = 0; y < 10; ++y) {
        for (int32 x = 0; x < 10; ++x) {
            EXPECT_EQ(image[Point(x, y)] == Ink, (5 - x) * (5 - x) + (5 - y) * (5 - y) <= 6.25) << x << ", " << y;
        }
    }
    // The column range ends before trunc(cx + r + 1), though (4, 2) lies within r + 0.5.
    Image clipped(6, 5, Background);
    // trunc(2 + 1.6 + 1) = 4 is the exclusive end, so column 3 is the last one drawn, while (4, 2)
    // is 2 away from the centre and 2 <= 2.1.
    Circle(2, 2, 1.6).overwrite(clipped, Ink, false);
    EXPECT_EQ(clipped[Point(4, 2)], Background);
    EXPECT_EQ(clipped[Point(3, 2)], Ink);
}

TEST(ShapePaint, CircleAntialiasedRimBlendsAllChannels) {
    Image image(10, 10, Background);
    // Antialiasing is the default when the last argument is left out. The weight is e * 255
    // rounded down and limited to full cover: (5, 5) has e = 1.79 and gets the whole colour, while
    // (8, 5) has a negative e and stays untouched. Unlike paint, this blends alpha as well.
    Circle(5, 5, 2).overwrite(image, Color(255, 255, 255, 255));
    EXPECT_EQ(image[Point(5, 5)], Color(255, 255, 255, 255));
    // e = 2.5 - |(6, 6) - (4.5, 4.5)| = 0.3787: weight 96.
    EXPECT_EQ(image[Point(6, 6)], Color(96, 96, 96, 96));
    EXPECT_EQ(image[Point(8, 5)], Background);
}

TEST(ShapePaint, CircleFramesCoverTheBandBetweenTheRadii) {
    Image image(21, 21, Background);
    // The limits are 5 - 1 + 0.5 = 4.5 and 5 + 1 + 0.5 = 6.5, squared 20.25 and 42.25. So (14, 14)
    // with d^2 = 32 is covered, and (10, 14) with 16 and (15, 15) with 50 are not.
    Circle(10, 10, 5).overwriteFrame(image, 1, 1, Ink, false);
    // Covered where 4.5^2 <= d^2 <= 6.5^2.
    for (const auto& [pos, covered] : {std::pair{Point(10, 10), false}, {Point(10, 14), false}, {Point(10, 15), true},
                                       {Point(10, 16), true}, {Point(10, 17), false}, {Point(14, 14), true},
                                       {Point(15, 15), false}}) {
        EXPECT_EQ(image[pos] == Ink, covered) << pos.x << ", " << pos.y;
    }
}

TEST(ShapePaint, PaintWithZeroAlphaChangesNothing) {
    const Image original = RandomImage(12, 12, 3);
    // The colour is strong on purpose: if its R or B leaked into a pixel despite alpha 0, the
    // comparison of whole images would show it.
    const Color clear(255, 0, 255, 0);
    const struct {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and one table
        // can hold different shapes.
        void (*op)(Image&, const Color&);
    } cases[] = {
        {"circle", [](Image& i, const Color& c) { Circle(6, 6, 4).paint(i, c, false); }},
        {"circle antialiased", [](Image& i, const Color& c) { Circle(6, 6, 4).paint(i, c); }},
        {"circle frame", [](Image& i, const Color& c) { Circle(6, 6, 4).paintFrame(i, 1, 2, c); }},
        {"ellipse", [](Image& i, const Color& c) { Ellipse(6, 6, 4, 2).paint(i, c); }},
        {"line", [](Image& i, const Color& c) { Line(0, 0, 11, 7).paint(i, 3, c); }},
        {"quad", [](Image& i, const Color& c) { Quad(Vec2(1, 1), Vec2(9, 2), Vec2(8, 9), Vec2(2, 8)).paint(i, c); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = original;
        c.op(image, clear);
        EXPECT_EQ(image.asArray(), original.asArray());
    }
}

TEST(ShapePaint, PaintBlendsEachCoveredPixelOnceAndKeepsAlpha) {
    Image image(6, 6, Color(0, 0, 0, 255));
    Point(3, 3).paint(image, Color(255, 0, 0, 128));
    EXPECT_EQ(image[Point(3, 3)], Color(128, 0, 0, 255));
    // These two points lie one column left and one column right of the 6-pixel-wide image, where
    // there is no pixel to touch.
    Point(-1, 3).paint(image, Color(255, 0, 0, 128));
    Point(6, 0).overwrite(image, Ink);

    // A closed string whose caps and segments overlap: blended once, so every covered pixel has
    // the same value.
    Image canvas(16, 16, Color(0, 0, 0, 77));
    LineString{Vec2(3, 3), Vec2(12, 4), Vec2(8, 12)}.paintClosed(canvas, 3, Color(255, 255, 255, 100));
    int32 covered = 0;
    for (const Color& c : canvas) {
        EXPECT_EQ(c.a, 77);
        if (c.r != 0) {
            // 255 * 100 / 255 = 100 after one blend. Where two segments or caps meet, a second
            // blend would give (100 * 155 + 255 * 100) / 255 = 160.
            EXPECT_EQ(c, Color(100, 100, 100, 77));
            ++covered;
        }
    }
    // Without a minimum the loop would also accept a canvas on which nothing was drawn.
    EXPECT_GT(covered, 30);
}

TEST(ShapePaint, CoverageTables) {
    // Corner pixels belong to the shape: the quad from (1, 1) to (4, 4) fills 4 x 4 pixels, not 3
    // x 3. Fractional ends are truncated, so (3.9, 1.9) becomes (3, 1). One point makes no open
    // line, but closed it leaves a dot of the given thickness, and an ellipse with b 0 shrinks to
    // the row from 5 - 3 to 5 + 3.
    const struct {
        const char* name;
        int32 w, h;
        void (*op)(Image&);
        std::vector<std::string> expected;
    } cases[] = {
        {"line", 5, 2, [](Image& i) { Line(0, 0, 3, 1).paint(i, Ink); }, {"##...", "..##."}},
        {"line with fractional ends", 5, 2, [](Image& i) { Line(0.9, 0.9, 3.9, 1.9).paint(i, Ink); }, {"##...", "..##."}},
        {"line of thickness 0", 5, 2, [](Image& i) { Line(0, 0, 3, 1).paint(i, 0, Ink); }, {".....", "....."}},
        {"single open point", 5, 5, [](Image& i) { LineString{Vec2(2, 2)}.paint(i, 5, Ink); },
         {".....", ".....", ".....", ".....", "....."}},
        {"single closed point", 7, 7, [](Image& i) { LineString{Vec2(3, 3)}.paintClosed(i, 5, Ink); },
         {"...#...", ".#####.", ".#####.", "#######", ".#####.", ".#####.", "...#..."}},
        {"ellipse with b 0", 11, 3, [](Image& i) { Ellipse(5, 1, 3, 0).overwrite(i, Ink); },
         {"...........", "..#######..", "..........."}},
        {"quad", 6, 6, [](Image& i) { Quad(Vec2(1, 1), Vec2(4, 1), Vec2(4, 4), Vec2(1, 4)).paint(i, Ink); },
         {"......", ".####.", ".####.", ".####.", ".####.", "......"}},
        {"quad frame", 6, 6, [](Image& i) { Quad(Vec2(1, 1), Vec2(4, 1), Vec2(4, 4), Vec2(1, 4)).paintFrame(i, 1, Ink); },
         {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}},
        {"triangle frame", 5, 5, [](Image& i) { Triangle(0, 0, 4, 0, 0, 4).paintFrame(i, 1, Ink); },
         {"#####", "#..#.", "#.#..", "##...", "#...."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // w and h must agree with the expected picture, because Mask returns one string per image
        // row.
        Image image(static_cast<std::size_t>(c.w), static_cast<std::size_t>(c.h), Background);
        c.op(image);
        EXPECT_EQ(Mask(image), c.expected);
    }
}

TEST(ShapePaint, PolygonHolesStayUnfilled) {
    // The hole's corners run in the opposite direction to the outer ring's.
    const Polygon polygon({Vec2(0, 0), Vec2(9, 0), Vec2(9, 9), Vec2(0, 9)}, {{Vec2(3, 3), Vec2(3, 6), Vec2(6, 6), Vec2(6, 3)}});
    // An empty polygon would meet the checks for unfilled pixels without drawing anything, so the
    // test stops here.
    ASSERT_FALSE(polygon.isEmpty());
    Image painted(10, 10, Background), written(10, 10, Background);
    polygon.paint(painted, Ink);
    polygon.overwrite(written, Ink, false);
    for (const Image* image : {&painted, &written}) {
        EXPECT_EQ((*image)[Point(4, 4)], Background);
        EXPECT_EQ((*image)[Point(5, 5)], Background);
        EXPECT_EQ(Color((*image)[Point(1, 1)], 255), Ink);
        EXPECT_EQ(Color((*image)[Point(8, 8)], 255), Ink);
    }
    EXPECT_EQ(painted[Point(1, 1)].a, 0);
    // The offset forms move every ring.
    Image moved(14, 14, Background);
    // The offset acts as (2, 3). The outer corner lands on (2, 3) with (1, 3) just outside, and
    // the hole pixel (4, 4) moves to (6, 7). Rounding 2.7 up to 3 would leave (2, 3) empty.
    polygon.paint(moved, 2.7, 3.2, Ink);
    EXPECT_EQ(Color(moved[Point(2, 3)], 255), Ink);
    EXPECT_EQ(moved[Point(6, 7)], Background);
    EXPECT_EQ(moved[Point(1, 3)], Background);
}

TEST(ShapePaint, RoundRectPaintsItsPolygon) {
    const RoundRect rr(2, 3, 12, 9, 3);
    Image direct(16, 16, Background), viaPolygon(16, 16, Background);
    rr.paint(direct, Ink);
    rr.asPolygon().paint(viaPolygon, Ink);
    EXPECT_EQ(direct.asArray(), viaPolygon.asArray());
    // Two blank images would be equal as well. The full rectangle has 12 * 9 = 108 pixels and the
    // rounded corners take away only a few, so more than 80 must remain.
    EXPECT_GT(Count(direct), 80);
    Image frame(16, 16, Background);
    rr.paintFrame(frame, 1, 1, Ink);
    EXPECT_EQ(frame[Point(8, 7)], Background);
    EXPECT_EQ(Color(frame[Point(8, 3)], 255), Ink);
}

// overwrite goes to OpenCV with the corners truncated and the colour in R, G, B, A order.
TEST(ShapePaint, OverwriteEqualsOpenCVDrawing) {
    // Four different channel values make a swapped channel order visible, and the alpha of 77
    // shows that overwrite stores alpha instead of blending by it.
    const Color color(10, 120, 230, 77);
    const cv::Scalar scalar(10, 120, 230, 77);
    // Each shape is paired with the OpenCV call it must equal. The corners are chosen so that
    // rounding would give other pixels: 2.9 has to become 2 and 18.99 has to become 18.
    const struct {
        const char* name;
        void (*shape)(Image&, const Color&, bool);
        void (*reference)(cv::Mat&, const cv::Scalar&, int);
    } cases[] = {
        {"line", [](Image& i, const Color& c, bool aa) { Line(2.9, 3.7, 27.2, 18.99).overwrite(i, 3, c, aa); },
         [](cv::Mat& m, const cv::Scalar& s, int t) { cv::line(m, {2, 3}, {27, 18}, s, 3, t); }},
        {"line string", [](Image& i, const Color& c, bool aa) {
             LineString{Vec2(1.5, 1.5), Vec2(20.7, 4.2), Vec2(12.1, 19.9)}.overwriteClosed(i, 2, c, aa); },
         [](cv::Mat& m, const cv::Scalar& s, int t) {
             const std::vector<std::vector<cv::Point>> p = {{{1, 1}, {20, 4}, {12, 19}}};
             cv::polylines(m, p, true, s, 2, t); }},
        {"triangle", [](Image& i, const Color& c, bool aa) { Triangle(3.3, 2.2, 28.8, 9.9, 9.1, 19.5).overwrite(i, c, aa); },
         [](cv::Mat& m, const cv::Scalar& s, int t) {
             const cv::Point p[3] = {{3, 2}, {28, 9}, {9, 19}};
             cv::fillConvexPoly(m, p, 3, s, t); }},
        {"quad", [](Image& i, const Color& c, bool aa) {
             Quad(Vec2(4, 1), Vec2(25.5, 3), Vec2(29.9, 17), Vec2(1, 15.5)).overwrite(i, c, aa); },
         [](cv::Mat& m, const cv::Scalar& s, int t) {
             const cv::Point p[4] = {{4, 1}, {25, 3}, {29, 17}, {1, 15}};
             cv::fillConvexPoly(m, p, 4, s, t); }},
        {"polygon with a hole", [](Image& i, const Color& c, bool aa) {
             // The offset of 0.5 turns corner 1 into 1.5 and 30 into 30.5; truncation brings them
             // back, so the reference uses the corners unshifted.
             Polygon({Vec2(1, 1), Vec2(30, 2), Vec2(28, 19), Vec2(2, 18)}, {{Vec2(8, 6), Vec2(8, 12), Vec2(20, 12), Vec2(20, 6)}})
                 .overwrite(i, 0.5, 0.5, c, aa); },
         [](cv::Mat& m, const cv::Scalar& s, int t) {
             const std::vector<std::vector<cv::Point>> p = {{{1, 1}, {30, 2}, {28, 19}, {2, 18}}, {{8, 6}, {8, 12}, {20, 12}, {20, 6}}};
             cv::fillPoly(m, p, s, t); }},
    };
    for (const auto& c : cases) {
        for (const bool aa : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (aa ? " antialiased" : ""));
            Image image = RandomImage(32, 21, 9);
            // The inner Mat only wraps the image's memory. clone gives the reference its own
            // pixels and has to run before the shape is drawn, so that both drawings start from
            // the same noise.
            cv::Mat expected = cv::Mat(image.height(), image.width(), CV_8UC4, image.data(), image.stride()).clone();
            c.reference(expected, scalar, aa ? cv::LINE_AA : cv::LINE_8);
            c.shape(image, color, aa);
            const cv::Mat actual(image.height(), image.width(), CV_8UC4, image.data(), image.stride());
            // NORM_INF is the largest difference in any channel of any pixel, so 0 demands
            // identical images, including the pixels outside the shape.
            EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0.0);
        }
    }
}

TEST(ShapePaint, EmptyImagesAndShapesAreIgnored) {
    Image empty;
    // The calls can be chained because each returns the shape, and none may give the empty image
    // pixels.
    Circle(1, 1, 5).paint(empty, Ink).overwrite(empty, Ink).paintFrame(empty, 1, 1, Ink).overwriteFrame(empty, 1, 1, Ink);
    Line(0, 0, 5, 5).paint(empty, Ink).overwrite(empty, Ink);
    Polygon().paint(empty, Ink);
    EXPECT_TRUE(empty.isEmpty());
    Image image(4, 4, Background);
    Polygon().paint(image, Ink).overwrite(image, Ink);
    LineString().paint(image, Ink).overwriteClosed(image, Ink);
    Line(0, 0, 3, 3).overwrite(image, 0, Ink);
    Circle(100, 100, 3).paint(image, Ink);
    // Converting NaN to an integer is undefined in C++, so a circle with such a centre must end up
    // drawing nothing instead of reaching pixel positions.
    Circle(std::nan(""), 2, 3).overwrite(image, Ink).paint(image, Ink);
    EXPECT_EQ(Count(image), 0);
}

} // namespace shape_paint_test
} // namespace hvn
