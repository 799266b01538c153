// The distance fields in the atlas against a brute-force distance to the glyph outline
// (flattened from FreeType's own decomposition), at every pixel whose nearest outline point lies
// away from the outline's end points, where the channels' median is the true distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "framework/font/msdf.hpp"
#include "tests/framework/font/sdf_font_fixture.hpp"

namespace hvn {
namespace sdf_distance_test {

// Collects the outline that FT_Outline_Decompose reports through the four static callbacks, which
// all reach the same object through the user pointer. Move must come first in each contour, since
// the other callbacks append to rings.back(). Curves become chains of short straight edges, so
// BruteForce needs to handle nothing but line segments.
struct Flattened {
    std::vector<std::vector<Vec2>> rings;  // shape units
    std::vector<Vec2> endPoints;           // of the outline's own segments
    // FreeType passes a segment's control points and end but not its start, so the last end point
    // is kept here as the start of the next one.
    Vec2 current;

    // The glyph is loaded unscaled, so v holds font units, and 64 of them make one shape unit: 160
    // becomes 2.5. Dividing by a double keeps the fraction.
    static Vec2 P(const FT_Vector* v) { return Vec2(v->x / 64.0, v->y / 64.0); }
    static Flattened& Of(void* user) { return *static_cast<Flattened*>(user); }
    // Ends a segment of either kind, line or curve: the point joins the ring, is remembered as a
    // segment end, and becomes the start of the next segment.
    void to(Vec2 end) {
        rings.back().push_back(end);
        endPoints.push_back(end);
        current = end;
    }
    // Opens a ring holding its start point. The zero returned here and by the other callbacks
    // tells FreeType to go on; another value would stop the decomposition with that error.
    static int Move(const FT_Vector* to, void* user) {
        Flattened& f = Of(user);
        f.rings.emplace_back(1, P(to));
        f.endPoints.push_back(P(to));
        f.current = P(to);
        return 0;
    }
    static int Line(const FT_Vector* to, void* user) {
        Of(user).to(P(to));
        return 0;
    }
    static int Conic(const FT_Vector* c, const FT_Vector* to, void* user) {
        Flattened& f = Of(user);
        const Vec2 a = f.current, b = P(c), e = P(to);
        // The start point is already in the ring and to() adds the end, so the loop supplies the
        // 127 points between. They stay out of endPoints, otherwise the pixels along a curve would
        // be skipped as if they lay near a corner.
        for (int i = 1; i < 128; ++i) {
            const double t = i / 128.0;
            f.rings.back().push_back(a * ((1 - t) * (1 - t)) + b * (2 * t * (1 - t)) + e * (t * t));
        }
        f.to(e);
        return 0;
    }
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        Flattened& f = Of(user);
        const Vec2 a = f.current, b = P(c1), c = P(c2), e = P(to);
        for (int i = 1; i < 128; ++i) {
            // Bernstein weights of the cubic: at t = 0.5 the four points count 1/8, 3/8, 3/8 and
            // 1/8.
            const double t = i / 128.0, u = 1 - t;
            f.rings.back().push_back(a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + e * (t * t * t));
        }
        f.to(e);
        return 0;
    }
};

// The result of BruteForce in shape units, with the outline point that gave the distance so that
// the caller can tell whether it lies near a segment end.
struct Nearest {
    double distance;  // positive inside
    Vec2 point;
};

// Measures p against each edge of each ring and keeps the closest point, while counting how many
// edges a ray from p towards +x crosses. The count decides the sign, so a hole inside a glyph
// comes out as outside. The modulo joins a ring's last point to its first.
Nearest BruteForce(const Flattened& outline, Vec2 p) {
    double best = 1e300;
    Vec2 bestPoint;
    int32 crossings = 0;
    for (const auto& ring : outline.rings)
        for (size_t i = 0; i < ring.size(); ++i) {
            const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
            const Vec2 ab = b - a;
            // The clamp keeps the foot of the perpendicular on the edge. A ring whose last point
            // repeats its first has an edge of zero length, where the division would give NaN; t =
            // 0 then takes the point itself.
            const double t = ab.lengthSq() == 0 ? 0 : std::clamp((p - a).dot(ab) / ab.lengthSq(), 0.0, 1.0);
            const Vec2 q = a + ab * t;
            if ((p - q).length() < best) {
                best = (p - q).length();
                bestPoint = q;
            }
            // Counting an end as above only when its y is strictly greater makes a vertex shared
            // by two rising edges count once, and rules out horizontal edges before the division
            // by b.y - a.y. For a square from (0,0) to (4,4) and p = (1,1), the edge at x = 4
            // counts and the one at x = 0 does not: one crossing, inside.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * ab.x) ++crossings;
        }
    return {crossings % 2 ? best : -best, bestPoint};
}

class SDFDistance : public test::SDFFontEngine {};

TEST_F(SDFDistance, MedianMatchesTheOutlineDistanceWithinAnEighthPixel) {
    const uint32 id = regular(32);
    ASSERT_NE(id, 0u);
    const SDFFontData& font = sdf().data(id);
    const double s = font.shapeScale();
    const double range = 2.0 * s;  // pixels from value 0 to value 1

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, detail::EngineFontPath(int32(Typeface::Regular)).narrow().c_str(), 0, &face), 0);

    int32 compared = 0;
    for (const char32_t ch : {U'H', U'e', U'8'}) {
        ASSERT_TRUE(sdf().preload(id, String(1, ch)));
        const SDFGlyphInfo& record = *font.findGlyph(ch);
        // FT_LOAD_NO_SCALE leaves the outline in font units and unhinted, which is what the
        // division by 64 in P and in translate expects.
        ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP), 0);
        FT_Outline_Funcs funcs{&Flattened::Move, &Flattened::Line, &Flattened::Conic, &Flattened::Cubic, 0, 0};
        Flattened outline;
        ASSERT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &outline), 0);
        FT_BBox cbox;
        FT_Outline_Get_CBox(&face->glyph->outline, &cbox);
        // Puts the lower left corner of the glyph's box at (1.5, 1.5), the margin around the
        // outline in shape units. With xMin = 128 the box starts at 2, so the shift is -0.5.
        const Vec2 translate(1.5 - cbox.xMin / 64.0, 1.5 - cbox.yMin / 64.0);

        const int32 x0 = int32(record.bitmapRect.x), y0 = int32(record.bitmapRect.y);
        const int32 w = int32(record.bitmapRect.w), h = int32(record.bitmapRect.h);
        bool sawInside = false;
        for (int32 row = 0; row < h; ++row)
            for (int32 column = 0; column < w; ++column) {
                const Color c = font.atlas()[y0 + row][x0 + column];
                // Takes the middle of the 8-bit step: 127 gives 0.498 and 128 gives 0.502, equally
                // far from the outline's 0.5.
                const double value = (msdf::Median(c.r, c.g, c.b) + 0.5) / 256.0;
                const double decoded = (value - 0.5) * range;
                // Maps the pixel's centre back to outline coordinates. Image rows run downwards
                // and the outline's y upwards, so row 0 of a 10-row bitmap lies at 9.5 / s before
                // the shift is undone.
                const Vec2 p(((column + 0.5) / s) - translate.x, ((h - 1 - row + 0.5) / s) - translate.y);
                const Nearest truth = BruteForce(outline, p);
                const double truthPixels = truth.distance * s;
                // Values saturate at half the range on either side. With s = 3 the range is 6
                // pixels, and distances up to 2.75 are compared.
                if (std::fabs(truthPixels) > range / 2 - 0.25) continue;  // clamped in 8 bits
                double fromEnd = 1e300;
                for (const Vec2& e : outline.endPoints) fromEnd = std::min(fromEnd, (e - truth.point).length() * s);
                // Distances from segment ends are converted to pixels first, so the skipped zone
                // is one pixel wide whatever the scale.
                if (fromEnd < 1.0) continue;
                sawInside |= truth.distance > 0;
                ++compared;
                EXPECT_NEAR(decoded, truthPixels, 0.125) << char(ch) << " at " << column << ',' << row;
            }
        // The filters above could drop the whole interior of a glyph; this makes sure that
        // positive distances were compared too.
        EXPECT_TRUE(sawInside) << char(ch);
    }
    // Keeps the test from passing because nearly every pixel was skipped.
    EXPECT_GT(compared, 100);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Curves reach their extremes between their control points, not at them.
TEST(MsdfShapeBounds, CurvesAtTheirExtremes) {
    msdf::Shape shape;
    double l = 0, b = 0, r = 0, t = 0;
    // A shape without contours has no box, which bounds reports by returning false.
    EXPECT_FALSE(shape.bounds(l, b, r, t));
    shape.contours.emplace_back();
    auto& edges = shape.contours.back().edges;
    // Its height is 2 * 2t(1 - t), which is 1 at t = 0.5, half the control point's 2.
    edges.push_back(msdf::EdgeSegment::Quadratic(Vec2(0, 0), Vec2(1, 2), Vec2(2, 0)));
    // At t = 0.5 the two inner points weigh 3/8 each, so y is 0.75 * -3 = -2.25.
    edges.push_back(msdf::EdgeSegment::Cubic(Vec2(2, 0), Vec2(3, -3), Vec2(-1, -3), Vec2(0, 0)));
    ASSERT_TRUE(shape.bounds(l, b, r, t));
    EXPECT_DOUBLE_EQ(t, 1.0);    // the quadratic's peak at t = 0.5
    EXPECT_DOUBLE_EQ(b, -2.25);  // the cubic's trough at t = 0.5
    // The cubic swings out on both sides of its end points (sampled: -0.161895, 2.161895).
    EXPECT_NEAR(l, -0.161895, 1e-6);
    // The x derivative is zero where 10t² - 10t + 1 = 0, at about t = 0.1127 for this right
    // extreme and t = 0.8873 for the left one.
    EXPECT_NEAR(r, 2.161895, 1e-6);
}

} // namespace sdf_distance_test
} // namespace hvn
