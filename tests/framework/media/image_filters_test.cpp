// Image colour filters, box blur and flood fill: pinned values, and the blur, the flood fill and
// the grey conversion checked against OpenCV called directly on random pictures.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "framework/media/image.hpp"
#include "framework/media/image_gray_mat.hpp"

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

TEST(ImageFilters, BlurEqualsOpenCVBoxFilterWithReflect101) {
    const struct {
        int32 w, h, horizontal, vertical;
    } cases[] = {{17, 9, 1, 1}, {17, 9, 3, 0}, {5, 11, 0, 2}, {4, 3, 6, 5}, {1, 1, 2, 2}, {31, 2, 2, 7}};
    uint32 seed = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " blur(" << c.horizontal << ", " << c.vertical << ")");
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
