// Painting rectangles and their frames into images: clipping, blending and the frame bands.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "framework/core/values/rect.hpp"
#include "framework/media/image.hpp"

namespace hvn {
namespace rect_paint_test {

// Runs the fill and frame members of Rect and RectF on images a few pixels wide. The table tests
// build a fresh Image for each case, draw on it, and compare the result with an expected picture,
// either as text through Mask or pixel by pixel. Two kinds of drawing are told apart: the
// overwrite forms store the colour with its alpha, while the paint forms blend by the colour's
// alpha and leave the pixel's alpha as it was. The tests share only constants, so their order does
// not matter.
constexpr int32 Max = std::numeric_limits<int32>::max();
constexpr int32 Min = std::numeric_limits<int32>::min();
const Color Background(0, 0, 0, 0);
const Color Ink(200, 100, 50, 255);

// The image as rows of '#' (pixel equal to `ink`) and '.' (still the background); any other
// pixel shows as '?'.
std::vector<std::string> Mask(const Image& image, const Color& ink) {
    std::vector<std::string> rows;
    for (int32 y = 0; y < image.height(); ++y) {
        std::string row;
        for (int32 x = 0; x < image.width(); ++x) {
            const Color& p = image[Point(x, y)];
            // Comparison and ?: bind tighter than +=, so one character is appended per pixel.
            // Alpha counts in both comparisons: a pixel with the ink's R, G and B but another
            // alpha shows as '?'.
            row += p == ink ? '#' : p == Background ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(RectPaint, OverwriteClipsToTheImage) {
    // Each picture is the rectangle cut to the 4 x 3 image. {-2, -1, 4, 3} spans columns -2 to 1
    // and rows -1 to 1, which leaves columns 0 and 1 of rows 0 and 1. For {Min, Min, Max, Max} the
    // end is Min + Max = -1, still before column 0.
    const struct {
        const char* name;
        Rect rect;
        std::vector<std::string> expected;
    } cases[] = {
        {"inside", {1, 1, 2, 1}, {"....", ".##.", "...."}},
        {"over the top-left corner", {-2, -1, 4, 3}, {"##..", "##..", "...."}},
        {"over the bottom-right corner", {3, 2, 5, 5}, {"....", "....", "...#"}},
        {"covering everything", {-10, -10, 100, 100}, {"####", "####", "####"}},
        {"right of the image", {4, 0, 2, 3}, {"....", "....", "...."}},
        {"below the image", {0, 3, 4, 2}, {"....", "....", "...."}},
        {"left of the image", {-3, 0, 3, 3}, {"....", "....", "...."}},
        {"zero width", {1, 0, 0, 3}, {"....", "....", "...."}},
        {"negative size", {3, 2, -2, -2}, {"....", "....", "...."}},
        // x + w beyond int32: still reaches the right edge, never wraps to nothing or further.
        {"width to the int32 limit", {2, 1, Max, Max}, {"....", "..##", "..##"}},
        {"far left, ending before the image", {Min, Min, Max, Max}, {"....", "....", "...."}},
        {"far right", {Max, Max, Max, Max}, {"....", "....", "...."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(4, 3, Background);
        c.rect.overwrite(image, Ink);
        EXPECT_EQ(Mask(image, Ink), c.expected);
    }
}

TEST(RectPaint, RectFTruncatesBeforePainting) {
    Image image(4, 3, Background);
    // Position and size are truncated separately and toward zero. Flooring -0.9 would give y = -1
    // and fill only row 0, and truncating the right edge 0.9 + 2.9 = 3.8 would fill three columns
    // instead of two.
    RectF(0.9, -0.9, 2.9, 2.9).overwrite(image, Ink);  // Rect(0, 0, 2, 2)
    EXPECT_EQ(Mask(image, Ink), (std::vector<std::string>{"##..", "##..", "...."}));
}

TEST(RectPaint, EmptyImageIsLeftAlone) {
    Image image;
    Rect(0, 0, 5, 5).overwrite(image, Ink).paint(image, Ink).overwriteFrame(image, 1, 1, Ink);
    EXPECT_TRUE(image.isEmpty());
}

TEST(RectPaint, PaintBlendsColourAndKeepsPixelAlpha) {
    // A channel becomes (pixel * (255 - a) + colour * a) / 255, rounded down. In the half alpha
    // case green is (50 * 127 + 100 * 128) / 255 = 75 and blue is 255 * 127 / 255 = 127.
    const struct {
        const char* name;
        Color pixel;
        Color color;
        Color expected;
    } cases[] = {
        {"opaque colour replaces r, g, b only", {10, 20, 30, 128}, {200, 100, 50, 255}, {200, 100, 50, 128}},
        {"half alpha, integer division", {0, 50, 255, 77}, {200, 100, 0, 128}, {100, 75, 127, 77}},
        {"zero alpha changes nothing", {1, 2, 3, 4}, {200, 100, 50, 0}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(3, 2, c.pixel);
        // The width runs past the right edge, so only (1, 0) and (2, 0) are painted; (0, 0) and
        // (1, 1) are neighbours just outside the rectangle.
        Rect(1, 0, 5, 1).paint(image, c.color);
        EXPECT_EQ(image[Point(1, 0)], c.expected);
        EXPECT_EQ(image[Point(2, 0)], c.expected);
        EXPECT_EQ(image[Point(0, 0)], c.pixel);
        EXPECT_EQ(image[Point(1, 1)], c.pixel);
    }
}

TEST(RectPaint, FramesCoverInnerAndOuterBands) {
    // The band is the rectangle grown by outer minus the rectangle shrunk by inner. In the first
    // case columns and rows 1 to 6 are covered except 3 and 4 in the middle. An inner thickness of
    // at least half the size leaves no hole, and a rectangle without area draws nothing even when
    // outer is positive.
    const struct {
        const char* name;
        Rect rect;
        int32 inner;
        int32 outer;
        std::vector<std::string> expected;
    } cases[] = {
        {"one in, one out",
         {2, 2, 4, 4},
         1,
         1,
         {"........", ".######.", ".######.", ".##..##.", ".##..##.", ".######.", ".######.", "........"}},
        {"inside only", {1, 1, 4, 3}, 1, 0, {"......", ".####.", ".#..#.", ".####.", "......", "......"}},
        {"outside only", {2, 2, 2, 1}, 0, 1, {"......", ".####.", ".#..#.", ".####.", "......", "......"}},
        {"clipped at the image edges", {0, 0, 4, 3}, 1, 2, {"####", "#..#", "####"}},
        {"zero width draws nothing", {2, 2, 0, 4}, 1, 3, {"....", "....", "...."}},
        {"zero height draws nothing", {0, 1, 4, 0}, 2, 2, {"....", "....", "...."}},
        {"huge thicknesses stay inside the image", {1, 1, 2, 2}, Max, Max, {"####", "####", "####"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture sets the image size, so its rows must all have the same length.
        const int32 w = static_cast<int32>(c.expected[0].size());
        const int32 h = static_cast<int32>(c.expected.size());
        Image image(w, h, Background);
        c.rect.overwriteFrame(image, c.inner, c.outer, Ink);
        EXPECT_EQ(Mask(image, Ink), c.expected);

        Image painted(w, h, Background);
        c.rect.paintFrame(painted, c.inner, c.outer, Ink);
        EXPECT_EQ(Mask(painted, Color(Ink, 0)), c.expected) << "paint keeps the background's alpha";
    }
}

TEST(RectPaint, PaintFrameBlendsEachPixelOnce) {
    // Bands that overlapped would blend the shared pixels twice and come out darker.
    Image image(6, 6, Color(0, 0, 0, 255));
    const Color half(255, 255, 255, 128);
    Rect(1, 1, 4, 4).paintFrame(image, 1, 1, half);
    // 255 * 128 / 255 = 128 after one blend; a second one would give (128 * 127 + 255 * 128) / 255
    // = 191.
    const Color once(128, 128, 128, 255);
    const std::vector<std::string> expected = {"######", "######", "##..##", "##..##", "######", "######"};
    for (int32 y = 0; y < 6; ++y) {
        for (int32 x = 0; x < 6; ++x) {
            const bool framed = expected[y][x] == '#';
            EXPECT_EQ(image[Point(x, y)], framed ? once : Color(0, 0, 0, 255)) << x << ", " << y;
        }
    }
}

TEST(RectPaint, MembersReturnTheRectangleItself) {
    Image image(2, 2, Background);
    const Rect r(0, 0, 1, 1);
    const RectF f(0, 0, 1, 1);
    // Addresses are compared, not values: an equal copy would fail. The RectF calls must likewise
    // return the RectF itself and not a truncated Rect, so that chained calls keep the fractions.
    EXPECT_EQ(&r.overwrite(image, Ink), &r);
    EXPECT_EQ(&r.paint(image, Ink), &r);
    EXPECT_EQ(&r.overwriteFrame(image, 1, 0, Ink), &r);
    EXPECT_EQ(&r.paintFrame(image, 1, 0, Ink), &r);
    EXPECT_EQ(&f.overwrite(image, Ink), &f);
    EXPECT_EQ(&f.paint(image, Ink), &f);
    EXPECT_EQ(&f.overwriteFrame(image, 1, 0, Ink), &f);
    EXPECT_EQ(&f.paintFrame(image, 1, 0, Ink), &f);
}

} // namespace rect_paint_test
} // namespace hvn
