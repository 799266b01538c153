// Outlines traced from images: the threshold masks, holes, the largest-polygon choice and the
// centred forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "framework/math/polygon.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_mask.hpp"

namespace hvn {
namespace image_to_polygon_test {

// '#' opaque (alpha 255), '.' transparent.
Image Picture(const std::vector<std::string>& rows) {
    // The first row sets the width, so the list needs at least one row and no later row may be
    // longer. Pixels begin transparent, and the loop only has to set the '#' cells.
    Image image(rows[0].size(), rows.size(), Color(0, 0, 0, 0));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] == '#') image[Point(static_cast<int32>(x), static_cast<int32>(y))] = Color(255, 255, 255, 255);
        }
    }
    return image;
}

// Sorting by x, then y makes the comparison independent of where the ring starts and which way it
// runs.
std::vector<std::pair<double, double>> SortedVertices(const Array<Vec2>& ring) {
    std::vector<std::pair<double, double>> out;
    for (const Vec2& v : ring) out.emplace_back(v.x, v.y);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ImageToPolygon, OnePixelIsAHalfUnitSquare) {
    const Image image(1, 1, Color(0, 0, 0, 255));
    // Tracing works on a mask twice the image's size, so one pixel is 2 x 2 cells. The outline
    // joins cells 0 and 1, and halved back to pixels that gives 0 and 0.5.
    const Polygon polygon = image.alphaToPolygon();
    ASSERT_FALSE(polygon.isEmpty());
    EXPECT_EQ(SortedVertices(polygon.outer()),
              (std::vector<std::pair<double, double>>{{0, 0}, {0, 0.5}, {0.5, 0}, {0.5, 0.5}}));
    EXPECT_DOUBLE_EQ(polygon.area(), 0.25);
    // Centring moves the outline by half the image's size: with a 1 x 1 image, 0 becomes -0.5 and
    // 0.5 becomes 0.
    EXPECT_EQ(SortedVertices(image.alphaToPolygonCentered().outer()),
              (std::vector<std::pair<double, double>>{{-0.5, -0.5}, {-0.5, 0}, {0, -0.5}, {0, 0}}));
}

TEST(ImageToPolygon, NothingAboveTheThresholdGivesAnEmptyPolygon) {
    const struct {
        const char* name;
        Image image;
        uint32 threshold;
    } cases[] = {
        {"transparent", Image(4, 4, Color(255, 255, 255, 0)), 160},
        {"threshold 255", Image(4, 4, Color(255, 255, 255, 255)), 255},
        {"threshold above 255", Image(4, 4, Color(255, 255, 255, 255)), 1000},
        {"alpha equal to the threshold", Image(4, 4, Color(255, 255, 255, 160)), 160},
        {"empty image", Image(), 0},
    };
    // Alpha must be strictly greater than the threshold, so 255 shuts out even opaque pixels and
    // an alpha of 160 fails against 160.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.image.alphaToPolygon(c.threshold).isEmpty());
        EXPECT_TRUE(c.image.alphaToPolygons(c.threshold, false).empty());
    }
    // One step above the threshold passes, which shows that the 4 x 4 cases above are empty
    // because of the comparison and not because of the picture's shape.
    EXPECT_FALSE(Image(4, 4, Color(255, 255, 255, 161)).alphaToPolygon(160).isEmpty());
}

TEST(ImageToPolygon, RingKeepsItsHoleOnlyWhenAllowed) {
    const Image ring = Picture({
        "#######",
        "#######",
        "##...##",
        "##...##",
        "##...##",
        "#######",
        "#######",
    });
    const Polygon withHole = ring.alphaToPolygon(160, true);
    ASSERT_EQ(withHole.num_holes(), 1u);
    const Polygon solid = ring.alphaToPolygon(160, false);
    EXPECT_EQ(solid.num_holes(), 0u);
    // The outline runs through the outermost mask cells: a 7-pixel side becomes 6.5.
    EXPECT_DOUBLE_EQ(solid.area(), 6.5 * 6.5);
    EXPECT_LT(withHole.area(), solid.area() - 5);
}

TEST(ImageToPolygon, LargestBlobWinsAndTheGreyFormsReadRed) {
    const Image blobs = Picture({
        "##.....",
        "##..###",
        "....###",
        "....###",
    });
    const Polygon largest = blobs.alphaToPolygon();
    EXPECT_EQ(blobs.alphaToPolygons().size(), 2u);
    const RectF box = largest.boundingRect();
    EXPECT_GE(box.x, 4.0);
    // The right blob is 3 x 3 pixels from column 4, so it measures 6.25 against 1.5 * 1.5 = 2.25
    // for the 2 x 2 one.
    EXPECT_DOUBLE_EQ(largest.area(), 2.5 * 2.5);

    // Red decides for the grey forms, alpha does not.
    Image grey(3, 2, Color(0, 255, 255, 255));
    grey[Point(2, 1)] = Color(200, 0, 0, 0);
    const Polygon bright = grey.grayscaleToPolygon(100);
    ASSERT_FALSE(bright.isEmpty());
    EXPECT_GE(bright.boundingRect().x, 2.0);
    EXPECT_EQ(SortedVertices(grey.grayscaleToPolygonCentered(100).outer()),
              SortedVertices(bright.movedBy(-1.5, -1.0).outer()));
}

TEST(ImageToPolygon, EqualAreasKeepTheFirstPolygon) {
    MultiPolygon polygons;
    polygons.push_back(Polygon({Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}));
    polygons.push_back(Polygon({Vec2(5, 0), Vec2(6, 0), Vec2(6, 1), Vec2(5, 1)}));
    EXPECT_EQ(detail::SelectLargestPolygon(polygons).outer(), polygons[0].outer());
    polygons.push_back(Polygon({Vec2(9, 0), Vec2(11, 0), Vec2(11, 2), Vec2(9, 2)}));
    EXPECT_EQ(detail::SelectLargestPolygon(polygons).outer(), polygons[2].outer());
    EXPECT_TRUE(detail::SelectLargestPolygon({}).isEmpty());
}

TEST(ImageToPolygon, ThresholdMasksAreTwiceTheSize) {
    // In each pixel just one of red and alpha exceeds 128 and the other equals it, so the two
    // masks come out mirrored and a mix-up of channels shows.
    Image image(2, 1);
    image[Point(0, 0)] = Color(129, 0, 0, 128);
    image[Point(1, 0)] = Color(128, 0, 0, 129);
    // A wider row step than the columns need.
    cv::Mat storage(2, 8, CV_8UC1, cv::Scalar(7));
    // The view is 4 columns of an 8-byte row. Code that took rows as packed would write its second
    // row into columns 4 to 7 of the first, where the 7 checked below must survive.
    cv::Mat alpha = storage.colRange(0, 4);
    detail::ThresholdAlpha2x(image, 128, alpha);
    const cv::Mat expectedAlpha = (cv::Mat_<uint8>(2, 4) << 0, 0, 255, 255, 0, 0, 255, 255);
    EXPECT_EQ(cv::norm(alpha, expectedAlpha, cv::NORM_INF), 0.0);
    EXPECT_EQ(storage.at<uint8>(0, 4), 7);
    cv::Mat red(2, 4, CV_8UC1);
    detail::ThresholdRed2x(image, 128, red);
    const cv::Mat expectedRed = (cv::Mat_<uint8>(2, 4) << 255, 255, 0, 0, 255, 255, 0, 0);
    EXPECT_EQ(cv::norm(red, expectedRed, cv::NORM_INF), 0.0);
    cv::Mat untouched(2, 2, CV_8UC1, cv::Scalar(9));
    detail::ThresholdAlpha2x(Image(), 0, untouched);
    EXPECT_EQ(cv::countNonZero(untouched != 9), 0);
}

} // namespace image_to_polygon_test
} // namespace hvn
