// The covered-pixel sets behind painting: thin and thick segments, caps, line strings, convex
// shapes, polygons with holes and clipping, drawn as masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/media/pixel_set.hpp"

namespace hvn::detail {
namespace pixel_set_test {

// '#' for a recorded pixel; also checks that the list is ascending, unique and inside.
std::vector<std::string> Mask(const Array<uint32>& indices, int32 w, int32 h) {
    EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
    // is_sorted accepts equal neighbours, so repeats need this second check.
    EXPECT_EQ(std::adjacent_find(indices.begin(), indices.end()), indices.end());
    std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (const uint32 i : indices) {
        EXPECT_LT(i, static_cast<uint32>(w * h));
        // Indices run row by row, y * w + x: with w = 16, index 165 is row 10, column 5. The guard
        // repeats the check above because EXPECT_LT doesn't stop the function.
        if (i < static_cast<uint32>(w * h)) rows[i / w][i % w] = '#';
    }
    return rows;
}

Array<uint32> Indices(std::initializer_list<Point> points, int32 w) {
    Array<uint32> out;
    // The points must lie inside the image; a negative x would land in the row above. Sorting lets
    // tests list them in any order, but repeats stay.
    for (const Point& p : points) out.push_back(static_cast<uint32>(p.y * w + p.x));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PixelSet, ThinSegments) {
    // At x = 1 the line is at y = 0.33 and at x = 2 at 0.67, so rounding to the nearest row steps
    // from 0 to 1 between them.
    EXPECT_EQ(LineIndices(Point(0, 0), Point(3, 1), 5, 3, 1), Indices({{0, 0}, {1, 0}, {2, 1}, {3, 1}}, 5));
    // Walked from the left end whichever end comes first.
    EXPECT_EQ(LineIndices(Point(3, 1), Point(0, 0), 5, 3, 1), Indices({{0, 0}, {1, 0}, {2, 1}, {3, 1}}, 5));
    // Both ends lie off the 4-pixel row, so only columns 0 to 3 remain.
    EXPECT_EQ(LineIndices(Point(-5, 2), Point(4, 2), 4, 3, 1), Indices({{0, 2}, {1, 2}, {2, 2}, {3, 2}}, 4));
    EXPECT_EQ(Mask(LineIndices(Point(1, -3), Point(1, 9), 3, 4, 0), 3, 4), (std::vector<std::string>{".#.", ".#.", ".#.", ".#."}));
    EXPECT_TRUE(LineIndices(Point(-5, -1), Point(9, -1), 4, 3, 1).empty());
}

TEST(PixelSet, ThickSegmentHasRoundCaps) {
    // Thickness 3 fills two rows on each side of y = 10, and the caps reach two columns past the
    // ends, to x = 1 and x = 14.
    const std::vector<std::string> three = {
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "...##########...",
        "..############..",
        ".##############.",
        "..############..",
        "...##########...",
        "................",
    };
    EXPECT_EQ(Mask(LineIndices(Point(3, 10), Point(12, 10), 16, 14, 3), 16, 14), three);
    // Thickness 2 covers rows 9 to 11, one on each side of the line, so three rows and not two.
    const auto two = Mask(LineIndices(Point(3, 10), Point(12, 10), 16, 14, 2), 16, 14);
    for (int32 y = 0; y < 14; ++y) {
        EXPECT_EQ(two[y].find('#') != std::string::npos, y >= 9 && y <= 11) << "row " << y;
    }
}

TEST(PixelSet, LineStrings) {
    // A closed single point is its cap: the disc of radius 3.
    const std::vector<std::string> disc = {
        "...........",
        "...........",
        ".....#.....",
        "...#####...",
        "...#####...",
        "..#######..",
        "...#####...",
        "...#####...",
        ".....#.....",
        "...........",
    };
    EXPECT_EQ(Mask(LineStringIndices({Point(5, 5)}, true, 11, 10, 5), 11, 10), disc);
    // An open string of one point has no segment and, unlike the closed one, draws no cap.
    EXPECT_TRUE(LineStringIndices({Point(5, 5)}, false, 11, 10, 5).empty());
    EXPECT_TRUE(LineStringIndices({}, true, 11, 10, 5).empty());
    // Thin, closed: the triangle's outline.
    EXPECT_EQ(Mask(LineStringIndices({Point(0, 0), Point(4, 0), Point(0, 4)}, true, 5, 5, 1), 5, 5),
              (std::vector<std::string>{"#####", "#..#.", "#.#..", "##...", "#...."}));
}

TEST(PixelSet, ConvexShapes) {
    // Corners are inclusive: 1 to 4 paints four columns, not three.
    EXPECT_EQ(Mask(QuadIndices({Point(1, 1), Point(4, 1), Point(4, 4), Point(1, 4)}, 6, 6), 6, 6),
              (std::vector<std::string>{"......", ".####.", ".####.", ".####.", ".####.", "......"}));
    // All corners on one row: only the outline.
    EXPECT_EQ(Mask(TriangleIndices({Point(0, 1), Point(3, 1), Point(5, 1)}, 6, 3), 6, 3),
              (std::vector<std::string>{"......", "######", "......"}));
    EXPECT_EQ(Mask(TriangleIndices({Point(0, 0), Point(4, 0), Point(0, 4)}, 5, 5), 5, 5),
              (std::vector<std::string>{"#####", "####.", "###..", "##...", "#...."}));
    EXPECT_TRUE(QuadIndices({Point(10, 0), Point(12, 0), Point(12, 3), Point(10, 3)}, 8, 4).empty());
}

TEST(PixelSet, PolygonWithHole) {
    // The hole's own outline counts as painted, so the ring from 2 to 5 leaves only columns and
    // rows 3 and 4 clear.
    const Array<Array<Point>> rings = {
        {Point(0, 0), Point(7, 0), Point(7, 7), Point(0, 7)},
        {Point(2, 2), Point(2, 5), Point(5, 5), Point(5, 2)},
    };
    EXPECT_EQ(Mask(PolygonIndices(rings, 8, 8), 8, 8), (std::vector<std::string>{
                                                            "########",
                                                            "########",
                                                            "########",
                                                            "###..###",
                                                            "###..###",
                                                            "########",
                                                            "########",
                                                            "########",
                                                        }));
}

TEST(PixelSet, PolygonsBesideTheImage) {
    EXPECT_TRUE(PolygonIndices({{Point(10, 0), Point(14, 0), Point(14, 5), Point(10, 5)}}, 8, 8).empty());
    // Every edge starts right of the image: only the outline pieces inside are recorded.
    const Array<uint32> pieces = PolygonIndices({{Point(10, 0), Point(12, 0), Point(-5, 10)}}, 8, 12);
    Array<uint32> outline;
    // The third edge, (10, 0) to (12, 0), lies wholly right of the 8 columns and adds nothing, so
    // two segments make up the expected list.
    for (const auto& [a, b] : {std::pair{Point(-5, 10), Point(10, 0)}, std::pair{Point(12, 0), Point(-5, 10)}}) {
        const Array<uint32> segment = LineIndices(a, b, 8, 12, 1);
        outline.insert(outline.end(), segment.begin(), segment.end());
    }
    // unique only drops neighbouring repeats, so the sort comes first. The two segments do
    // overlap: at x = 0 they are at y = 6.67 and 7.06, both pixel (0, 7).
    std::sort(outline.begin(), outline.end());
    outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
    // Two empty lists would also compare equal.
    EXPECT_FALSE(pieces.empty());
    EXPECT_EQ(pieces, outline);
}

} // namespace pixel_set_test
} // namespace hvn::detail
