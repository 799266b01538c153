// Triangulation, transforms and buffers of random polygons against shapely's results, read from
// data/polygon_shapely.txt (made by make_polygon_fixture.py; its header says how).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"
#include "tests/support/test_data_dir.hpp"

namespace hvn {
namespace polygon_shapely_test {

// One buffer line of the fixture. The word in kind selects the method under test: "mitre" runs
// calculateBuffer, and a different word runs calculateRoundBuffer.
struct BufferCase {
    std::string kind;
    double distance = 0;
    // Absent when shapely's result is not one polygon.
    Optional<double> area;
};

// The order of params depends on the tag: rotate holds the angle and then the centre, scale the x
// and y factors, transform the sine, the cosine and then the offset.
struct TransformCase {
    std::vector<double> params;
    Array<Vec2> ring;
};

struct PolygonCase {
    std::string name;
    Array<Vec2> outer;
    Array<Array<Vec2>> holes;
    double area = 0;
    Array<Vec2> inside;
    Array<Vec2> outside;
    std::map<std::string, TransformCase> transforms;
    std::vector<BufferCase> buffers;
};

// Kept apart from PolygonCase because a line is buffered straight from its points, open or closed.
struct LineCase {
    bool closed = false;
    double distance = 0;
    LineString points;
    Optional<double> area;
};

// Expects the count first and then that many x y pairs, so "2 0 0 4 3" yields (0, 0) and (4, 3). A
// count that cannot be read leaves n at 0 and gives an empty array.
Array<Vec2> ReadPoints(std::istream& in) {
    std::size_t n = 0;
    in >> n;
    Array<Vec2> points(n);
    for (Vec2& p : points) in >> p.x >> p.y;
    return points;
}

// Turns the word "empty" into none. Otherwise the word must start with a number, since std::stod
// throws on text it cannot convert.
Optional<double> ReadArea(std::istream& in) {
    std::string word;
    in >> word;
    if (word == "empty") return none;
    return std::stod(word);
}

struct Fixture {
    std::vector<PolygonCase> polygons;
    std::vector<LineCase> lines;
};

// Parses the file once, on the first call, and hands the same constant object to each test. The
// expectation on the file is therefore reported in whichever test calls first.
const Fixture& Load() {
    static const Fixture fixture = [] {
        Fixture f;
        std::ifstream file(hvn::test::DataPath("polygon_shapely.txt"));
        EXPECT_TRUE(file.good());
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            // Starts a new record that the detail lines below it fill through back(). A polygon
            // line must come before its details, because back() on an empty vector is undefined.
            if (tag == "polygon") {
                f.polygons.emplace_back();
                in >> f.polygons.back().name;
                continue;
            }
            if (tag == "line") {
                LineCase c;
                std::string kind;
                in >> kind >> c.distance;
                c.closed = kind == "closed";
                // The points must be read before the area: both take their words from the same
                // stream, in the order of the line.
                c.points = LineString(ReadPoints(in));
                c.area = ReadArea(in);
                f.lines.push_back(c);
                continue;
            }
            // Blank and # lines are skipped before back() is reached, so a header may stand above
            // the first polygon.
            if (tag.empty() || tag[0] == '#') continue;
            PolygonCase& p = f.polygons.back();
            if (tag == "outer") p.outer = ReadPoints(in);
            if (tag == "hole") p.holes.push_back(ReadPoints(in));
            if (tag == "area") in >> p.area;
            if (tag == "inside") p.inside = ReadPoints(in);
            if (tag == "outside") p.outside = ReadPoints(in);
            if (tag == "rotate" || tag == "scale" || tag == "transform") {
                TransformCase t;
                // These counts must match the file's layout. One value too few, and the next
                // parameter would be read as the point count of the ring.
                t.params.resize(tag == "rotate" ? 3 : tag == "scale" ? 2 : 4);
                for (double& v : t.params) in >> v;
                t.ring = ReadPoints(in);
                p.transforms[tag] = t;
            }
            if (tag == "buffer") {
                BufferCase b;
                in >> b.kind >> b.distance;
                b.area = ReadArea(in);
                p.buffers.push_back(b);
            }
        }
        return f;
    }();
    return fixture;
}

// Even-odd crossing test over every ring: an oracle of its own, not the polygon's triangles.
bool InsideRings(const Vec2& p, const Array<Vec2>& outer, const Array<Array<Vec2>>& holes) {
    bool inside = false;
    auto cross = [&](const Array<Vec2>& ring) {
        // j starts at the last vertex, so the closing edge is tested too. For an empty ring size()
        // - 1 wraps around, but the loop body does not run.
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Vec2& a = ring[i];
            const Vec2& b = ring[j];
            // The strict comparison on both ends counts a vertex level with p once, and it skips
            // horizontal edges, which keeps the division away from zero. For p = (5, 5) in a 10 x
            // 10 square only the edge at x = 10 flips the flag.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
    };
    // Outer ring and holes flip the same flag: a point inside a hole is flipped twice and ends up
    // outside. Winding plays no part.
    cross(outer);
    for (const auto& hole : holes) cross(hole);
    return inside;
}

// Twice the signed area of the triangle: (0, 0), (10, 0), (10, 10) gives 100, for an area of 50.
// The sign follows the winding.
double Cross(const Vec2& a, const Vec2& b, const Vec2& c) { return (b - a).cross(c - a); }

TEST(PolygonShapely, FixtureIsThere) {
    // The other tests loop over the fixture and would pass on an empty one; these minimums make a
    // missing or cut-off file fail.
    EXPECT_GE(Load().polygons.size(), 40u);
    EXPECT_GE(Load().lines.size(), 20u);
}

TEST(PolygonShapely, TriangulationCoversExactlyTheArea) {
    for (const PolygonCase& c : Load().polygons) {
        SCOPED_TRACE(c.name);
        const Polygon polygon(c.outer, c.holes);
        ASSERT_FALSE(polygon.isEmpty());
        EXPECT_EQ(polygon.num_holes(), c.holes.size());
        // The rings in double, in the order of the vertex buffer.
        Array<Vec2> rings = c.outer;
        // The triangle indices count through the outer ring and then the holes in turn, so this
        // list must be joined in that same order.
        for (const auto& hole : c.holes) rings.insert(rings.end(), hole.begin(), hole.end());
        ASSERT_EQ(polygon.vertices().size(), rings.size());
        double sum = 0;
        const Array<uint16>& idx = polygon.indices();
        ASSERT_EQ(idx.size() % 3, 0u);
        for (std::size_t i = 0; i < idx.size(); i += 3) {
            const Vec2& a = rings.at(idx[i]);
            const Vec2& b = rings.at(idx[i + 1]);
            const Vec2& d = rings.at(idx[i + 2]);
            const double area = std::abs(Cross(a, b, d)) / 2;
            sum += area;
            // Slivers still count towards the sum but skip the centroid test, because rounding
            // could put their centroid on either side of an edge.
            if (area > 1e-9 * c.area) {
                const Vec2 centroid = (a + b + d) / 3.0;
                EXPECT_TRUE(InsideRings(centroid, c.outer, c.holes)) << "triangle " << i / 3 << " lies outside";
            }
        }
        // Areas are added as magnitudes, so an overlap makes the sum too large and a gap makes it
        // too small. Together with the centroid test this shows the triangles fill the shape and
        // nothing else.
        EXPECT_NEAR(sum, c.area, 1e-9 * c.area);
        EXPECT_NEAR(polygon.area(), c.area, 1e-5 * c.area);
        for (const Vec2& p : c.inside) EXPECT_TRUE(polygon.intersects(p)) << p.x << ", " << p.y;
        for (const Vec2& p : c.outside) EXPECT_FALSE(polygon.intersects(p)) << p.x << ", " << p.y;
    }
}

// Compares vertex by vertex, so the start vertex and direction must match as well. The ASSERT
// leaves only this helper, and the calling test goes on.
void ExpectRing(const Array<Vec2>& actual, const Array<Vec2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Relative to the distance from the origin, but not below 1e-9: a vertex 1000 away may be
        // off by 1e-6.
        const double tolerance = 1e-9 * std::max(1.0, expected[i].length());
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << i;
    }
}

TEST(PolygonShapely, TransformsMatchAffinity) {
    for (const PolygonCase& c : Load().polygons) {
        SCOPED_TRACE(c.name);
        // Built without the holes, since the fixture stores only the transformed outer ring; the
        // areas below are those of the outer ring too.
        const Polygon polygon(c.outer);
        const TransformCase& r = c.transforms.at("rotate");
        // The fixture has the angle first, while rotatedAt takes the centre first, hence the
        // changed order.
        ExpectRing(polygon.rotatedAt(r.params[1], r.params[2], r.params[0]).outer(), r.ring);
        const TransformCase& s = c.transforms.at("scale");
        const Polygon scaled = polygon.scaled(Vec2(s.params[0], s.params[1]));
        ExpectRing(scaled.outer(), s.ring);
        // The magnitude is needed because a negative factor mirrors the ring, while the area stays
        // positive.
        EXPECT_NEAR(scaled.area(), polygon.area() * std::abs(s.params[0] * s.params[1]), 1e-5 * scaled.area());
        const TransformCase& t = c.transforms.at("transform");
        const Polygon moved = polygon.transformed(t.params[0], t.params[1], Vec2(t.params[2], t.params[3]));
        ExpectRing(moved.outer(), t.ring);
        // Holds because the first two parameters are the sine and cosine of one angle: a rotation
        // plus an offset keeps the area.
        EXPECT_NEAR(moved.area(), polygon.area(), 1e-5 * polygon.area());
    }
}

TEST(PolygonShapely, BuffersMatchShapelysArea) {
    for (const PolygonCase& c : Load().polygons) {
        SCOPED_TRACE(c.name);
        const Polygon polygon(c.outer, c.holes);
        for (const BufferCase& b : c.buffers) {
            SCOPED_TRACE(b.kind + " " + std::to_string(b.distance));
            const Polygon buffered = b.kind == "mitre" ? polygon.calculateBuffer(b.distance)
                                                       : polygon.calculateRoundBuffer(b.distance);
            // A result in several pieces has no area in the fixture either, so the buffer must
            // then be empty and not return one of the pieces.
            if (!b.area) {
                EXPECT_TRUE(buffered.isEmpty());
                continue;
            }
            ASSERT_FALSE(buffered.isEmpty());
            // area() sums float cross products; round joins differ from GEOS in their point counts.
            const double tolerance = b.kind == "mitre" ? 1e-5 : 2e-3;
            EXPECT_NEAR(buffered.area(), *b.area, tolerance * *b.area);
        }
    }
}

TEST(PolygonShapely, LineBuffersMatchShapelysArea) {
    for (const LineCase& c : Load().lines) {
        SCOPED_TRACE(std::to_string(c.points.size()) + (c.closed ? " closed" : " open"));
        const Polygon band = c.closed ? c.points.calculateBufferClosed(c.distance) : c.points.calculateBuffer(c.distance);
        if (!c.area) {
            EXPECT_TRUE(band.isEmpty());
            continue;
        }
        ASSERT_FALSE(band.isEmpty());
        // Uses the wider tolerance of the round polygon buffers, as the area depends on how many
        // points approximate each arc.
        EXPECT_NEAR(band.area(), *c.area, 2e-3 * *c.area);
    }
}

} // namespace polygon_shapely_test
} // namespace hvn
