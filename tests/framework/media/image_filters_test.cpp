// Image colour filters, box blur and flood fill: pinned values, and the blur, the flood fill and
// the grey conversion checked against OpenCV called directly on random pictures; the memory a
// blur of any kernel takes.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "framework/media/box_blur.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_gray_mat.hpp"
#include "tests/support/largest_allocation.hpp"

namespace hvn {
namespace image_filters_test {

Image RandomImage(int32 w, int32 h, uint32 seed, int32 levels = 256) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(0, levels - 1);
    const int32 step = 255 / std::max(levels - 1, 1);
    Image image(static_cast<std::size_t>(w), static_cast<std::size_t>(h));
    for (Color& c : image) {
        c = Color(value(rng) * step, value(rng) * step, value(rng) * step, value(rng) * step);
    }
    return image;
}

cv::Mat CopyAsMat(const Image& image, int type) {
    return cv::Mat(image.height(), image.width(), type, const_cast<Color*>(image.data()), image.stride()).clone();
}

TEST(ImageFilters, ColourFiltersPinnedValues) {
    const struct {
        const char* name;
        Color before;
        void (*filter)(Image&);
        Color after;
    } cases[] = {
        {"grayscale truncates a dark grey", {1, 1, 1, 7}, [](Image& i) { i.grayscale(); }, {0, 0, 0, 7}},
        {"grayscale keeps (3, 3, 3)", {3, 3, 3, 255}, [](Image& i) { i.grayscale(); }, {3, 3, 3, 255}},
        {"grayscale keeps white", {255, 255, 255, 9}, [](Image& i) { i.grayscale(); }, {255, 255, 255, 9}},
        {"grayscale of pure red", {255, 0, 0, 1}, [](Image& i) { i.grayscale(); }, {76, 76, 76, 1}},
        {"negate keeps alpha", {10, 200, 255, 33}, [](Image& i) { i.negate(); }, {245, 55, 0, 33}},
        {"sepia 255 of black", {0, 0, 0, 80}, [](Image& i) { i.sepia(255); }, {243, 69, 0, 80}},
        {"sepia 1000 is sepia 255", {0, 0, 0, 80}, [](Image& i) { i.sepia(1000); }, {243, 69, 0, 80}},
        {"sepia -5 is the luma grey", {100, 50, 200, 4}, [](Image& i) { i.sepia(-5); }, {82, 82, 82, 4}},
        {"sepia of white clips", {255, 255, 255, 0}, [](Image& i) { i.sepia(100); }, {255, 255, 144, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(2, 1, c.before);
        c.filter(image);
        EXPECT_EQ(image[Point(0, 0)], c.after);
        EXPECT_EQ(image[Point(1, 0)], c.after);
    }
}

TEST(ImageFilters, NegateTwiceRestoresAndGrayscaleMatchesTheGreyMatrix) {
    const Image original = RandomImage(13, 7, 5);
    Image image = original;
    image.negate().negate();
    EXPECT_EQ(image.asArray(), original.asArray());

    cv::Mat grey;
    ImageToGrayMat(original, grey);
    image.grayscale();
    for (int32 y = 0; y < image.height(); ++y) {
        for (int32 x = 0; x < image.width(); ++x) {
            const Color& p = image[Point(x, y)];
            ASSERT_EQ(p.r, grey.at<uint8>(y, x));
            ASSERT_EQ(p.g, p.r);
            ASSERT_EQ(p.b, p.r);
            ASSERT_EQ(p.a, original[Point(x, y)].a);
        }
    }
}

// Kernels OpenCV's box filter holds within its bounds, and larger ones, which an own pass of the
// same sums takes (own): the same pixels, a kernel many times the image's size included.
TEST(ImageFilters, BlurEqualsOpenCVBoxFilterWithReflect101) {
    const struct {
        int32 w, h, horizontal, vertical;
        bool own;
    } cases[] = {
        {17, 9, 1, 1, false},       {17, 9, 3, 0, false},      {5, 11, 0, 2, false},      {4, 3, 6, 5, false},
        {1, 1, 2, 2, false},        {31, 2, 2, 7, false},      {64, 64, 100, 100, false},
        // Past 2^23 kernel pixels (OpenCV sums in double then), sides many times the image's.
        {3, 2, 1500, 1500, true},   {1, 1, 3000, 3000, true},  {5, 1, 4000, 2000, true},  {1, 4, 2000, 4000, true},
        {7, 5, 1500, 1600, true},   {2, 2, 3000, 1400, true},
        // Within 2^23 pixels, but OpenCV would hold 1,204 rows of sums as wide as the image.
        {1024, 3, 1, 600, true},
    };
    uint32 seed = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " blur(" << c.horizontal << ", " << c.vertical << ")");
        EXPECT_EQ(detail::BoxBlurNeedsOwnPass(c.w, 2 * c.horizontal + 1, 2 * c.vertical + 1), c.own);
        Image image = RandomImage(c.w, c.h, ++seed);
        cv::Mat expected;
        cv::blur(CopyAsMat(image, CV_8UC4), expected, cv::Size(2 * c.horizontal + 1, 2 * c.vertical + 1),
                 cv::Point(-1, -1), cv::BORDER_REFLECT_101);
        image.blur(c.horizontal, c.vertical);
        ASSERT_EQ(image.width(), c.w);
        ASSERT_EQ(image.height(), c.h);
        EXPECT_EQ(cv::norm(CopyAsMat(image, CV_8UC4), expected, cv::NORM_INF), 0.0);
    }
}

// How often each pixel of a line of n is in the window of 2 r + 1 around `at`, found by walking
// the window one pixel at a time and turning at the ends without repeating the edge pixel.
std::vector<int64> WalkedWeights(int32 n, int64 r, int32 at) {
    std::vector<int64> weights(static_cast<std::size_t>(n), 0);
    int64 position = at, direction = -1;
    const auto step = [&] {
        if (n == 1) return;
        if (position + direction < 0 || position + direction >= n) direction = -direction;
        position += direction;
    };
    for (int64 i = 0; i < r; ++i) step();
    direction = -direction;
    for (int64 i = 0; i <= 2 * r; ++i) {
        if (i > 0) step();
        ++weights[static_cast<std::size_t>(position)];
    }
    return weights;
}

// The box blur by its definition: each channel the mean of the window's pixels, exact in integers,
// rounded to nearest (a kernel of odd sides has no ties).
Image MirroredWindowMeans(const Image& image, int32 horizontal, int32 vertical) {
    const int64 pixels = (2 * int64(horizontal) + 1) * (2 * int64(vertical) + 1);
    Image means(static_cast<std::size_t>(image.width()), static_cast<std::size_t>(image.height()));
    for (int32 y = 0; y < image.height(); ++y) {
        const std::vector<int64> down = WalkedWeights(image.height(), vertical, y);
        for (int32 x = 0; x < image.width(); ++x) {
            const std::vector<int64> across = WalkedWeights(image.width(), horizontal, x);
            int64 sums[4] = {};
            for (int32 j = 0; j < image.height(); ++j) {
                for (int32 i = 0; i < image.width(); ++i) {
                    const Color& p = image[Point(i, j)];
                    const int64 weight = down[j] * across[i];
                    sums[0] += weight * p.r;
                    sums[1] += weight * p.g;
                    sums[2] += weight * p.b;
                    sums[3] += weight * p.a;
                }
            }
            const auto mean = [pixels](int64 sum) { return uint32((2 * sum + pixels) / (2 * pixels)); };
            means[Point(x, y)] = Color(mean(sums[0]), mean(sums[1]), mean(sums[2]), mean(sums[3]));
        }
    }
    return means;
}

// A capture's blur word reaches 32,767: a kernel of 65,535 x 65,535 pixels, for which OpenCV's box
// filter held 65,538 rows of sums as wide as the image (2.35 GiB at a 4096 x 2304 screen), and
// whose int product of the sides overflows, so that its pixels were not the blur's either. A
// kernel wide or high alone past what OpenCV holds within its bound likewise. The blur takes a few
// rows' worth of memory and gives the mirrored window's means.
TEST(ImageFilters, BlurOfTheLargestKernelsIsTheMirroredMeanInBoundedMemory) {
    const struct {
        int32 w, h, horizontal, vertical;
    } cases[] = {
        {5, 3, 32767, 32767}, {1, 1, 32767, 32767}, {2, 7, 32767, 32767},
        {9, 1, 32767, 32767}, {1, 6, 32767, 32767}, {64, 1, 262144, 0},
        {3, 1, 0, 262144},
    };
    uint32 seed = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " blur(" << c.horizontal << ", " << c.vertical << ")");
        Image image = RandomImage(c.w, c.h, ++seed);
        const Image expected = MirroredWindowMeans(image, c.horizontal, c.vertical);
        std::size_t largest = 0;
        {
            const test::LargestAllocation allocation;
            image.blur(c.horizontal, c.vertical);
            largest = allocation.bytes();
        }
        EXPECT_LT(largest, std::size_t{64} << 10);
        EXPECT_EQ(image.asArray(), expected.asArray());
    }
    // Radii past any kernel side an int holds: the mean of one colour is that colour.
    Image uniform(4, 3, Color(10, 200, 30, 255));
    const Image before = uniform;
    uniform.blur(std::numeric_limits<int32>::max(), std::numeric_limits<int32>::max() - 1);
    EXPECT_EQ(uniform.asArray(), before.asArray());
}

TEST(ImageFilters, BlurOfOneColumnMirrorsWithoutRepeatingTheEdge) {
    Image image(3, 1);
    image[Point(0, 0)] = Color(0, 0, 0, 0);
    image[Point(1, 0)] = Color(30, 60, 90, 120);
    image[Point(2, 0)] = Color(90, 0, 0, 255);
    image.blur(1, 0);
    // Left edge: (p1 + p0 + p1) / 3; right edge: (p1 + p2 + p1) / 3.
    EXPECT_EQ(image[Point(0, 0)], Color(20, 40, 60, 80));
    EXPECT_EQ(image[Point(1, 0)], Color(40, 20, 30, 125));
    EXPECT_EQ(image[Point(2, 0)], Color(50, 40, 60, 165));
}

TEST(ImageFilters, BlurAndFloodFillIgnoreWhatTheyCannotDo) {
    const Image original = RandomImage(6, 4, 3);
    const struct {
        const char* name;
        void (*op)(Image&);
    } cases[] = {
        {"blur(0, 0)", [](Image& i) { i.blur(0, 0); }},
        {"blur(-1, 3)", [](Image& i) { i.blur(-1, 3); }},
        {"blur(3, -1)", [](Image& i) { i.blur(3, -1); }},
        {"blur(0)", [](Image& i) { i.blur(0); }},
        {"fill left of the image", [](Image& i) { i.floodFill(Point(-1, 0), Color(1, 2, 3)); }},
        {"fill above the image", [](Image& i) { i.floodFill(Point(0, -1), Color(1, 2, 3)); }},
        {"fill right of the image", [](Image& i) { i.floodFill(Point(6, 0), Color(1, 2, 3)); }},
        {"fill below the image", [](Image& i) { i.floodFill(Point(0, 4), Color(1, 2, 3)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = original;
        c.op(image);
        EXPECT_EQ(image.asArray(), original.asArray());
    }
    Image empty;
    empty.blur(2).floodFill(Point(0, 0), Color(1, 2, 3)).grayscale().negate().sepia(10);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(ImageFilters, FloodFillFollowsConnectivityAndKeepsAlpha) {
    // A diagonal gap: the seed's region touches the lower-right one only at a corner.
    const std::vector<std::string> rows = {
        "aab",
        "aab",
        "bba",
    };
    const Color a(10, 20, 30, 40), b(200, 200, 200, 255), ink(1, 2, 3, 99);
    const auto build = [&] {
        Image image(3, 3);
        for (int32 y = 0; y < 3; ++y) {
            for (int32 x = 0; x < 3; ++x) image[Point(x, y)] = rows[y][x] == 'a' ? a : b;
        }
        return image;
    };
    Image four = build();
    four.floodFill(Point(0, 0), ink, FloodFillConnectivity::Value4);
    EXPECT_EQ(four[Point(1, 1)], Color(1, 2, 3, 40));
    EXPECT_EQ(four[Point(2, 2)], a);
    EXPECT_EQ(four[Point(2, 0)], b);

    Image eight = build();
    eight.floodFill(Point(0, 0), ink, FloodFillConnectivity::Value8);
    EXPECT_EQ(eight[Point(2, 2)], Color(1, 2, 3, 40));
    EXPECT_EQ(eight[Point(2, 1)], b);

    // A uniform image: every pixel's colour changes, every alpha stays.
    Image uniform = RandomImage(5, 4, 8);
    for (Color& c : uniform) c = Color(7, 7, 7, c.a);
    const Image before = uniform;
    uniform.floodFill(Point(3, 2), Color(100, 110, 120, 0));
    for (std::size_t i = 0; i < before.asArray().size(); ++i) {
        EXPECT_EQ(uniform.asArray()[i], Color(100, 110, 120, before.asArray()[i].a));
    }
}

TEST(ImageFilters, FloodFillEqualsOpenCVOnRandomPictures) {
    const struct {
        FloodFillConnectivity connectivity;
        int32 lower, upper;
    } cases[] = {{FloodFillConnectivity::Value4, 0, 0},
                 {FloodFillConnectivity::Value8, 0, 0},
                 {FloodFillConnectivity::Value4, 60, 30},
                 {FloodFillConnectivity::Value8, 20, 90}};
    uint32 seed = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.connectivity) << " " << c.lower << " " << c.upper);
        // Few levels, so that regions of equal colour exist.
        Image image = RandomImage(24, 18, ++seed, 3);
        cv::Mat bgra = CopyAsMat(image, CV_8UC4);
        cv::Mat bgr;
        cv::cvtColor(bgra, bgr, cv::COLOR_RGBA2BGR);
        cv::floodFill(bgr, cv::Point(11, 7), cv::Scalar(5, 6, 7), nullptr, cv::Scalar::all(c.lower),
                      cv::Scalar::all(c.upper), static_cast<int>(c.connectivity) | cv::FLOODFILL_FIXED_RANGE);
        const Image before = image;
        image.floodFill(Point(11, 7), Color(7, 6, 5, 200), c.connectivity, c.lower, c.upper);
        for (int32 y = 0; y < image.height(); ++y) {
            for (int32 x = 0; x < image.width(); ++x) {
                const cv::Vec3b e = bgr.at<cv::Vec3b>(y, x);
                ASSERT_EQ(image[Point(x, y)], Color(e[2], e[1], e[0], before[Point(x, y)].a)) << x << ", " << y;
            }
        }
    }
}

TEST(ImageFilters, FloodFillLetsOpenCVRejectNegativeDifferences) {
    Image image(4, 4, Color(1, 1, 1));
    EXPECT_THROW(image.floodFill(Point(1, 1), Color(9, 9, 9), FloodFillConnectivity::Value4, -1, 0), cv::Exception);
    EXPECT_THROW(image.floodFill(Point(1, 1), Color(9, 9, 9), FloodFillConnectivity::Value4, 0, -1), cv::Exception);
}

TEST(ImageFilters, GreyMatrixOfAnEmptyImageIsLeftAlone) {
    cv::Mat grey(2, 3, CV_8UC1, cv::Scalar(77));
    ImageToGrayMat(Image(), grey);
    EXPECT_EQ(grey.rows, 2);
    EXPECT_EQ(cv::countNonZero(grey != 77), 0);
}

} // namespace image_filters_test
} // namespace hvn
