// Filled shapes, frames, polygons, meshes and textured shapes.
#include <algorithm>
#include <cmath>

#include "framework/graphics/vertex2d_builder_detail.hpp"

namespace hvn::Vertex2DBuilder {

using namespace detail;

namespace {

// Turns filled and outlined shapes, polygons, meshes and particles into indexed triangles. A
// builder first settles its vertex and index counts, for round shapes with a quality function that
// maps an on-screen radius to a point count, then asks Reserve for room and returns 0 if no
// vertices come back. Otherwise it writes exactly the reserved amounts, adds baseIndex to each
// index and returns the index count. Full circles and ellipse rings take their points through
// UnitCircle from a table built once here; arcs and pies get their directions from ArcAngles. The
// y axis points down, hence the negated sines.
std::array<Float2, CircleTableSize> MakeCircleTable() {
    std::array<Float2, CircleTableSize> table{};
    // Each n owns a block of n consecutive points starting at CircleTableOffset(n), so the loop
    // bounds and that offset function have to agree.
    for (uint16 n = CircleTableMinPoints; n <= CircleTableMaxPoints; ++n) {
        const float step = TwoPi / n;
        Float2* block = table.data() + CircleTableOffset(n);
        for (uint16 i = 0; i < n; ++i) {
            const float angle = i * step;
            // The minus makes the points run counterclockwise on screen: n = 4 gives right, top,
            // left, bottom.
            block[i] = {std::cos(angle), -std::sin(angle)};
        }
    }
    return table;
}

// (int) of x limited to [lo, hi]; NaN gives lo. The limit comes before the cast, so huge values
// cannot overflow it.
uint16 CountOf(float x, uint16 lo, uint16 hi) {
    // Written as a negated comparison because NaN fails every comparison and so lands here instead
    // of reaching the cast.
    if (!(x >= lo)) return lo;
    if (x >= hi) return hi;
    // The cast truncates, so 40.5 becomes 40.
    return static_cast<uint16>(x);
}

// Point i of a full circle of n points, from the table when it has n.
struct UnitCircle {
    // Only the upper bound is tested before the table is used, so n must not be below
    // CircleTableMinPoints. The quality functions that feed this type return at least 6.
    explicit UnitCircle(uint16 n) : n(n), step(TwoPi / n) {
        if (n <= CircleTableMaxPoints) table = CircleTable.data() + CircleTableOffset(n);
    }
    Float2 operator[](uint16 i) const {
        // The table holds the results of the same formula as the fallback below, so a shape does
        // not change form when its count passes the end of the table.
        if (table) return table[i];
        const float angle = i * step;
        return {std::cos(angle), -std::sin(angle)};
    }
    uint16 n;
    float step;
    // Stays null when n exceeds the table; operator[] then computes the point.
    const Float2* table = nullptr;
};

// Clamps an arc angle to one turn; false for 0 (and NaN): nothing to draw.
bool ClampArcAngle(float& angle) {
    // The NaN test has to come before the clamp, since std::clamp would hand NaN straight through.
    if (angle == 0 || std::isnan(angle)) return false;
    // The sign survives, so a negative angle sweeps the other way from the start.
    angle = std::clamp(angle, -TwoPi, TwoPi);
    return true;
}

// Direction theta of arc point i of n (the points run from start + angle back to start).
struct ArcAngles {
    // Spreads n points evenly over the sweep, both ends included, so n must be at least 2. Angles
    // count clockwise from the top: with n = 5, start 0 and a quarter turn, base is 0, point 0 has
    // theta 0 (right) and point 4 has theta pi/2 (top).
    ArcAngles(uint16 n, float startAngle, float angle)
        : step(TwoPi / static_cast<float>(n - 1)), ratio(angle / TwoPi), base(HalfPi - (angle + startAngle)) {}
    float operator()(uint16 i) const { return i * step * ratio + base; }
    float step, ratio, base;
};

// A fan (centre 0, points 1..n): triangles (i + 1, 0, i + 2) for i = 0..n-2, closed with (n, 0, 1).
uint16* WriteFan(uint16* out, uint16 n, uint16 base, bool closed) {
    // Gives n - 1 triangles, or 3n - 3 indices; the closing triangle adds 3 more. Callers must
    // reserve the matching number.
    for (uint32 i = 0; i + 1 < n; ++i) {
        *out++ = static_cast<uint16>(base + i + 1);
        *out++ = base;
        *out++ = static_cast<uint16>(base + i + 2);
    }
    // Joins the last rim point to the first. A pie leaves this out, because the extra triangle
    // would span its open side.
    if (closed) {
        *out++ = static_cast<uint16>(base + n);
        *out++ = base;
        *out++ = static_cast<uint16>(base + 1);
    }
    return out;
}

// Centre and n points on an ellipse of semi-axes (a, b) (a circle when they agree).
uint16 BuildFilledEllipse(BufferCreatorFunc& bufferCreator, const Float2& center, float a, float b, uint16 n,
                          const Float4& innerColor, const Float4& outerColor) {
    // One vertex for the centre plus n on the rim, and one triangle per rim point. At the largest
    // quality of 255 that is 256 vertices and 765 indices, well inside 16 bits.
    const Vertex2DReservation room = Reserve(bufferCreator, n + 1u, 3u * n);
    if (!room.vertices) return 0;
    Vertex2D* v = Put(room.vertices, center, innerColor);
    const UnitCircle unit(n);
    for (uint16 i = 0; i < n; ++i) {
        const Float2 u = unit[i];
        v = Put(v, {center.x + a * u.x, center.y + b * u.y}, outerColor);
    }
    WriteFan(room.indices, n, room.baseIndex, true);
    return static_cast<uint16>(3 * n);
}

// A closed ring: vertex 2i on the outer ellipse, 2i + 1 on the inner one.
uint16 BuildRing(BufferCreatorFunc& bufferCreator, const Float2& center, const Float2& inner, const Float2& outer,
                 uint16 n, const Float4& innerColor, const Float4& outerColor) {
    // The ring shares its first pair with the last quad instead of repeating it, so 2n vertices
    // are enough.
    const Vertex2DReservation room = Reserve(bufferCreator, 2u * n, 6u * n);
    if (!room.vertices) return 0;
    Vertex2D* v = room.vertices;
    const UnitCircle unit(n);
    for (uint16 i = 0; i < n; ++i) {
        const Float2 u = unit[i];
        v = Put(v, {center.x + outer.x * u.x, center.y + outer.y * u.y}, outerColor);
        v = Put(v, {center.x + inner.x * u.x, center.y + inner.y * u.y}, innerColor);
    }
    uint16* out = room.indices;
    // Taking the indices modulo 2n closes the ring: for n = 6 the last quad is 10, 11, 0, 0, 11,
    // 1.
    for (uint32 i = 0; i < n; ++i) out = WriteStripQuad(out, i, room.baseIndex, 2u * n);
    return static_cast<uint16>(6 * n);
}

// Four vertices in quad order (top-left, top-right, bottom-left, bottom-right) with the quad
// pattern; tex when given.
uint16 BuildFour(BufferCreatorFunc& bufferCreator, const Float2 (&pos)[4], const Float4 (&colors)[4],
                 const FloatRect* uv) {
    const Vertex2DReservation room = Reserve(bufferCreator, 4, 6);
    if (!room.vertices) return 0;
    for (int i = 0; i < 4; ++i) {
        room.vertices[i].pos = pos[i];
        room.vertices[i].color = colors[i];
    }
    // Without uv the tex fields keep whatever the reserved memory held, as they do with the Put
    // overload that takes no tex.
    if (uv) {
        room.vertices[0].tex = {uv->left, uv->top};
        room.vertices[1].tex = {uv->right, uv->top};
        room.vertices[2].tex = {uv->left, uv->bottom};
        room.vertices[3].tex = {uv->right, uv->bottom};
    }
    WriteQuad(room.indices, 0, room.baseIndex);
    return 6;
}

uint16 BuildRectColors(BufferCreatorFunc& bufferCreator, const FloatRect& r, const Float4 (&c)[4], const FloatRect* uv) {
    const Float2 pos[4] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
    // Callers list colours around the outline (top-left, top-right, bottom-right, bottom-left),
    // while BuildFour wants rows, so the last two change places.
    const Float4 colors[4] = {c[0], c[1], c[3], c[2]};
    return BuildFour(bufferCreator, pos, colors, uv);
}

uint16 BuildQuadColors(BufferCreatorFunc& bufferCreator, const Float2 (&p)[4], const Float4 (&c)[4], const FloatRect* uv) {
    // The points also come in outline order. After the swap the quad pattern yields triangles p0
    // p1 p3 and p3 p1 p2, which meet along the p1-p3 diagonal; without it the triangles would
    // overlap and leave part of the quad empty.
    const Float2 pos[4] = {p[0], p[1], p[3], p[2]};
    const Float4 colors[4] = {c[0], c[1], c[3], c[2]};
    return BuildFour(bufferCreator, pos, colors, uv);
}

template <size_t N>
void Fill(Float4 (&out)[N], const Float4& color) {
    for (Float4& c : out) c = color;
}

// Copies vertices (transformed) and indices plus the base index.
template <class Place>
uint16 BuildTriangles(BufferCreatorFunc& bufferCreator, size_t vertexCount, const uint16* indices, size_t indexCount,
                      Place place) {
    // A vertex or index count above 0xFFFF is refused here, so the 16-bit return value cannot be
    // cut short.
    const Vertex2DReservation room = Reserve(bufferCreator, vertexCount, indexCount);
    if (!room.vertices) return 0;
    for (size_t i = 0; i < vertexCount; ++i) place(room.vertices[i], i);
    // Source indices count from the first copied vertex; baseIndex moves them to where that vertex
    // sits in the shared buffer.
    for (size_t i = 0; i < indexCount; ++i) room.indices[i] = static_cast<uint16>(indices[i] + room.baseIndex);
    return static_cast<uint16>(indexCount);
}

} // namespace

// Filled during static initialization. A circle built earlier, from another static initializer,
// could read zeros instead of points.
const std::array<Float2, CircleTableSize> CircleTable = MakeCircleTable();

// v is the radius times the scale. Small circles get an even count, since the truncation happens
// before the doubling: 2.7 gives int(5.7) * 2 = 10. Larger ones gain a point per 2.2 units until
// the cap of 255.
uint16 CalculateCircleQuality(float v) noexcept {
    if (!(v > 0)) return 6;
    if (v <= 5) return static_cast<uint16>(static_cast<int32>(v + 3) * 2);
    return CountOf((v - 5) / 2.2f + 18, 6, 255);
}

// Here v is the outer radius times the scale. Values above 1 get at least 8 points, 5.5 gives 11,
// and both formulas meet at 16 when v is 8.
uint16 CalculateCircleFrameQuality(float v) noexcept {
    if (!(v > 1)) return 6;
    if (v <= 8) return static_cast<uint16>(std::max(8, static_cast<int32>(2.0 * v)));
    return CountOf((v - 8) / 2.2f + 16, 6, 255);
}

// Picks a count as for a large sweep, then reduces it for sweeps below half a turn. With v = 40
// the base is 27; a quarter turn has ratio 0.5, and 13.5 truncates to 13.
uint16 CalculateCircleArcQuality(float v, float angle) noexcept {
    uint16 base;
    if (!(v > 1)) base = 4;
    else if (v <= 6) base = 7;
    else if (v <= 8) base = 11;
    else base = CountOf(0.225f * v + 18, 4, 255);
    const float ratio = std::min(1.0f, (std::fabs(angle) / TwoPi) * 2);
    // The floor of 3 keeps n - 1 positive, which ArcAngles divides by.
    return CountOf(base * ratio, 3, 255);
}

// Grows slowly from 18 points: v = 100 gives 40. The lower limit only matters for NaN or strongly
// negative input.
uint16 CalculateEllipseQuality(float v) noexcept { return CountOf(0.225f * v + 18, 6, 255); }

uint16 CalculateTexturedCircleQuality(float v) noexcept { return CountOf(v * 0.225f + 18, 6, 255); }

// Counts the points of one quarter corner, both ends included. BuildRoundRect divides by this
// count minus 1 and stores the points in a 64-element array, so the range 3 to 64 must hold if
// these steps are retuned.
uint16 CalculateRoundRectQuality(float e) noexcept {
    if (!(e > 1)) return 3;
    if (e <= 6) return 5;
    if (e <= 12) return 8;
    return CountOf(0.2f * e + 6, 8, 64);
}

uint16 BuildTriangle(BufferCreatorFunc bufferCreator, const Float2 (&points)[3], const Float4 (&colors)[3]) {
    const Vertex2DReservation room = Reserve(bufferCreator, 3, 3);
    if (!room.vertices) return 0;
    for (uint16 i = 0; i < 3; ++i) {
        Put(room.vertices + i, points[i], colors[i]);
        room.indices[i] = static_cast<uint16>(room.baseIndex + i);
    }
    return 3;
}

uint16 BuildTriangle(BufferCreatorFunc bufferCreator, const Float2 (&points)[3], const Float4& color) {
    Float4 colors[3];
    Fill(colors, color);
    return BuildTriangle(bufferCreator, points, colors);
}

uint16 BuildRect(BufferCreatorFunc bufferCreator, const FloatRect& rect, const Float4 (&colors)[4]) {
    return BuildRectColors(bufferCreator, rect, colors, nullptr);
}

uint16 BuildRect(BufferCreatorFunc bufferCreator, const FloatRect& rect, const Float4& color) {
    Float4 colors[4];
    Fill(colors, color);
    return BuildRectColors(bufferCreator, rect, colors, nullptr);
}

// The rectangle is the inner edge and the frame grows outwards by t: an inner span of 10 to 20
// with t = 2 has an outer span of 8 to 22.
uint16 BuildRectFrame(BufferCreatorFunc bufferCreator, const FloatRect& r, float t, const Float4& innerColor,
                      const Float4& outerColor) {
    const Vertex2DReservation room = Reserve(bufferCreator, 8, 24);
    if (!room.vertices) return 0;
    // Outer and inner corners alternate, so an even index is outer and an odd one inner. The
    // corner order is top-left, bottom-left, top-right, bottom-right.
    const Float2 pos[8] = {{r.left - t, r.top - t},    {r.left, r.top},    {r.left - t, r.bottom + t},
                           {r.left, r.bottom},         {r.right + t, r.top - t}, {r.right, r.top},
                           {r.right + t, r.bottom + t}, {r.right, r.bottom}};
    for (int i = 0; i < 8; ++i) Put(room.vertices + i, pos[i], (i % 2) ? innerColor : outerColor);
    // Two triangles per side, in the order left, top, right, bottom. The table depends on the
    // vertex order above.
    static constexpr uint16 indices[24] = {0, 1, 2, 3, 2, 1, 0, 4, 1, 5, 1, 4, 5, 4, 7, 6, 7, 4, 3, 7, 2, 6, 2, 7};
    for (int i = 0; i < 24; ++i) room.indices[i] = static_cast<uint16>(indices[i] + room.baseIndex);
    return 24;
}

// Points and colours go around the outline, not in rows.
uint16 BuildQuad(BufferCreatorFunc bufferCreator, const Float2 (&points)[4], const Float4 (&colors)[4]) {
    return BuildQuadColors(bufferCreator, points, colors, nullptr);
}

uint16 BuildQuad(BufferCreatorFunc bufferCreator, const Float2 (&points)[4], const Float4& color) {
    Float4 colors[4];
    Fill(colors, color);
    return BuildQuadColors(bufferCreator, points, colors, nullptr);
}

uint16 BuildCircle(BufferCreatorFunc bufferCreator, const Float2& center, float r, const Float4& innerColor,
                   const Float4& outerColor, float scale) {
    // The absolute value gives a negative radius the same count as its positive twin; the rim
    // points are then merely mirrored through the centre.
    const uint16 n = CalculateCircleQuality(std::fabs(r) * scale);
    return BuildFilledEllipse(bufferCreator, center, r, r, n, innerColor, outerColor);
}

uint16 BuildCircleFrame(BufferCreatorFunc bufferCreator, const Float2& center, float rInner, float thickness,
                        const Float4& innerColor, const Float4& outerColor, float scale) {
    // thickness is added outside rInner, and the count follows the outer edge, where the segments
    // are longest for a positive thickness.
    const float rOuter = rInner + thickness;
    const uint16 n = CalculateCircleFrameQuality(rOuter * scale);
    return BuildRing(bufferCreator, center, {rInner, rInner}, {rOuter, rOuter}, n, innerColor, outerColor);
}

uint16 BuildCircleArc(BufferCreatorFunc bufferCreator, const Float2& center, float rInner, float startAngle, float angle,
                      float thickness, const Float4& innerColor, const Float4& outerColor, float scale) {
    // Must run before the count and the directions are worked out, because it changes angle in
    // place.
    if (!ClampArcAngle(angle)) return 0;
    const float rOuter = rInner + thickness;
    const uint16 n = CalculateCircleArcQuality(rOuter * scale, angle);
    // An open strip of n pairs has n - 1 quads: n = 13 needs 26 vertices and 72 indices.
    const Vertex2DReservation room = Reserve(bufferCreator, 2u * n, 6u * n - 6);
    if (!room.vertices) return 0;
    const ArcAngles theta(n, startAngle, angle);
    Vertex2D* v = room.vertices;
    for (uint16 i = 0; i < n; ++i) {
        const float t = theta(i);
        const float c = std::cos(t);
        const float s = std::sin(t);
        v = Put(v, {center.x + rOuter * c, center.y - rOuter * s}, outerColor);
        v = Put(v, {center.x + rInner * c, center.y - rInner * s}, innerColor);
    }
    uint16* out = room.indices;
    // No ring is passed, so the ends stay apart. For a full turn the first and last pairs lie at
    // the same place, which closes the band without shared vertices.
    for (uint32 j = 0; j + 1 < n; ++j) out = WriteStripQuad(out, j, room.baseIndex);
    return static_cast<uint16>(6 * n - 6);
}

uint16 BuildCircleArc(BufferCreatorFunc bufferCreator, const Float2& center, float rInner, float startAngle, float angle,
                      float thickness, const Float4& color, float scale) {
    return BuildCircleArc(bufferCreator, center, rInner, startAngle, angle, thickness, color, color, scale);
}

uint16 BuildCirclePie(BufferCreatorFunc bufferCreator, const Float2& center, float r, float startAngle, float angle,
                      const Float4& innerColor, const Float4& outerColor, float scale) {
    if (!ClampArcAngle(angle)) return 0;
    const uint16 n = CalculateCircleArcQuality(r * scale, angle);
    // The n rim points bound n - 1 triangles around the centre, matching the open fan written
    // below.
    const Vertex2DReservation room = Reserve(bufferCreator, n + 1u, 3u * n - 3);
    if (!room.vertices) return 0;
    const ArcAngles theta(n, startAngle, angle);
    Vertex2D* v = Put(room.vertices, center, innerColor);
    for (uint16 i = 0; i < n; ++i) {
        const float t = theta(i);
        v = Put(v, {center.x + r * std::cos(t), center.y - r * std::sin(t)}, outerColor);
    }
    WriteFan(room.indices, n, room.baseIndex, false);
    return static_cast<uint16>(3 * n - 3);
}

uint16 BuildEllipse(BufferCreatorFunc bufferCreator, const Float2& center, float a, float b, const Float4& innerColor,
                    const Float4& outerColor, float scale) {
    // The longer semi-axis decides, so a flat ellipse is still smooth along its long side.
    const uint16 n = CalculateEllipseQuality(std::max(std::fabs(a), std::fabs(b)) * scale);
    return BuildFilledEllipse(bufferCreator, center, a, b, n, innerColor, outerColor);
}

uint16 BuildEllipseFrame(BufferCreatorFunc bufferCreator, const Float2& center, float aInner, float bInner,
                         float thickness, const Float4& innerColor, const Float4& outerColor, float scale) {
    // Both semi-axes grow by thickness, so the band has exactly that width on the axes; elsewhere
    // it can differ unless the two are equal.
    const Float2 outer{aInner + thickness, bInner + thickness};
    const uint16 n = CalculateCircleFrameQuality(std::max(std::fabs(outer.x), std::fabs(outer.y)) * scale);
    return BuildRing(bufferCreator, center, {aInner, bInner}, outer, n, innerColor, outerColor);
}

uint16 BuildRoundRect(BufferCreatorFunc bufferCreator, const FloatRect& rect, float width, float height, float r,
                      const Float4& color, float scale) {
    // Limits the radius to half of the shorter side so that corners cannot overlap. width and
    // height arrive separately from rect and must match it, because the tests for missing sides
    // below use them while the positions use rect. A radius of 0 or less yields a plain rectangle
    // with coinciding corner points.
    const float d = std::min({width / 2, height / 2, std::max(r, 0.0f)});
    const uint16 L = CalculateRoundRectQuality(d * scale);
    // Offsets of a quarter circle from (0, -d) to (d, 0); at most 64, so they stay on the stack.
    std::array<Float2, 64> q;
    for (uint16 i = 0; i < L; ++i) {
        const float g = i * HalfPi / static_cast<float>(L - 1);
        q[i] = {d * std::sin(g), -d * std::cos(g)};
    }
    // Exact comparison works because d is a copy of this very value when the height was the limit.
    const bool noVerticalSides = (height / 2 == d);
    const bool noHorizontalSides = (width / 2 == d);
    // When a side has no length, the neighbouring corners meet in one point, and each of the two
    // such sides drops a duplicate. A 40 by 20 rectangle with radius 10 at scale 1 has L = 8 and
    // no vertical sides: 32 - 2 = 30 vertices and 84 indices.
    const uint32 c = 4u * L - (noVerticalSides ? 2 : 0) - (noHorizontalSides ? 2 : 0);
    const Vertex2DReservation room = Reserve(bufferCreator, c, 3 * c - 6);
    if (!room.vertices) return 0;

    // These are the centre lines of the corner circles, not the rectangle's edges.
    const float right = rect.right - d, left = rect.left + d, top = rect.top + d, bottom = rect.bottom - d;
    const int lastV = noVerticalSides ? L - 1 : L;     // points of corners 1 and 3
    const int firstH = noHorizontalSides ? 1 : 0;      // corners 2 and 4 run down to this
    Vertex2D* v = room.vertices;
    // The outline runs clockwise from the top edge: top-right, bottom-right, bottom-left,
    // top-left. Corners 2 and 4 walk q backwards so that each corner starts on the side where the
    // previous one ended.
    for (int i = 0; i < lastV; ++i) v = Put(v, {right + q[i].x, top + q[i].y}, color);
    for (int i = L - 1; i >= firstH; --i) v = Put(v, {right + q[i].x, bottom - q[i].y}, color);
    for (int i = 0; i < lastV; ++i) v = Put(v, {left - q[i].x, bottom - q[i].y}, color);
    for (int i = L - 1; i >= firstH; --i) v = Put(v, {left - q[i].x, top + q[i].y}, color);

    uint16* out = room.indices;
    // A fan from vertex 0 fills the shape because the outline is convex, so no centre vertex is
    // needed.
    for (uint32 m = 0; m + 2 < c; ++m) {
        *out++ = room.baseIndex;
        *out++ = static_cast<uint16>(room.baseIndex + m + 1);
        *out++ = static_cast<uint16>(room.baseIndex + m + 2);
    }
    return static_cast<uint16>(3 * c - 6);
}

// The caller supplies the triangulation; the outline is not checked or split here, and the indices
// are used as they come.
uint16 BuildPolygon(BufferCreatorFunc bufferCreator, const Array<Float2>& vertices, const Array<uint16>& indices,
                    const Optional<Float2>& offset, const Float4& color) {
    if (vertices.empty() || indices.empty()) return 0;
    const Float2 shift = offset ? *offset : Float2{0, 0};
    return BuildTriangles(bufferCreator, vertices.size(), indices.data(), indices.size(), [&](Vertex2D& v, size_t i) {
        Put(&v, offset ? Float2{vertices[i].x + shift.x, vertices[i].y + shift.y} : vertices[i], color);
    });
}

// Rotates by sine s and cosine c, then translates. With s = 1, c = 0 and translation (10, 5), the
// point (2, 0) lands on (10, 7). The pair is not normalised, so a common factor in both also
// scales the polygon.
uint16 BuildPolygonTransformed(BufferCreatorFunc bufferCreator, const Array<Float2>& vertices,
                               const Array<uint16>& indices, float s, float c, const Float2& translation,
                               const Float4& color) {
    if (vertices.empty() || indices.empty()) return 0;
    return BuildTriangles(bufferCreator, vertices.size(), indices.data(), indices.size(), [&](Vertex2D& v, size_t i) {
        const Float2 p = vertices[i];
        Put(&v, {p.x * c - p.y * s + translation.x, p.y * c + p.x * s + translation.y}, color);
    });
}

uint16 BuildMesh2D(BufferCreatorFunc bufferCreator, const Mesh2D& mesh, uint32 startIndex, uint16 indexCount) {
    // The startIndex test also protects the subtraction below, which is unsigned and would wrap.
    if (mesh.vertices.empty() || mesh.indices.empty() || startIndex >= mesh.indices.size()) return 0;
    size_t count = std::min<size_t>(indexCount, mesh.indices.size() - startIndex);
    // Drops an incomplete last triangle: from 12 indices, start 4 and a count of 10 leave 8, cut
    // to 6.
    count -= count % 3;
    if (count < 3) return 0;
    // The full vertex array is copied even for a part of the indices, since those may refer to any
    // vertex in it.
    return BuildTriangles(bufferCreator, mesh.vertices.size(), mesh.indices.data() + startIndex, count,
                          [&](Vertex2D& v, size_t i) { v = mesh.vertices[i]; });
}

uint16 BuildIndexedVertices(BufferCreatorFunc bufferCreator, const Vertex2D* vertices, size_t vertexCount,
                            const uint16* indices, size_t indexCount) {
    if (!vertices || !indices || vertexCount == 0) return 0;
    // Only whole triangles are kept; fewer than three indices draw nothing.
    indexCount -= indexCount % 3;
    if (indexCount < 3) return 0;
    return BuildTriangles(bufferCreator, vertexCount, indices, indexCount,
                          [&](Vertex2D& v, size_t i) { v = vertices[i]; });
}

uint16 BuildTextureRegion(BufferCreatorFunc bufferCreator, const FloatRect& rect, const FloatRect& uv,
                          const Float4 (&colors)[4]) {
    return BuildRectColors(bufferCreator, rect, colors, &uv);
}

// The uv corners follow the outline: points 0 to 3 get left-top, right-top, right-bottom and
// left-bottom.
uint16 BuildTexturedQuad(BufferCreatorFunc bufferCreator, const Float2 (&points)[4], const FloatRect& uv,
                         const Float4& color) {
    Float4 colors[4];
    Fill(colors, color);
    return BuildQuadColors(bufferCreator, points, colors, &uv);
}

uint16 BuildTexturedCircle(BufferCreatorFunc bufferCreator, const Circle& circle, const FloatRect& uv,
                           const Float4& color, float scale) {
    const Float2 center{static_cast<float>(circle.x), static_cast<float>(circle.y)};
    const float r = static_cast<float>(circle.r);
    const uint16 n = CalculateTexturedCircleQuality(std::fabs(r) * scale);
    const Vertex2DReservation room = Reserve(bufferCreator, n + 1u, 3u * n);
    if (!room.vertices) return 0;
    // The rim samples the ellipse inscribed in uv, so the corners of the region are not shown.
    const Float2 uvCenter{(uv.left + uv.right) / 2, (uv.top + uv.bottom) / 2};
    const float hu = (uv.right - uv.left) / 2;
    const float hv = (uv.bottom - uv.top) / 2;
    const float step = TwoPi / n;
    Vertex2D* v = Put(room.vertices, center, uvCenter, color);
    for (uint16 i = 0; i < n; ++i) {
        const float phi = i * step;
        const float c = std::cos(phi);
        const float s = std::sin(phi);
        // Position and texture use the same angle, which keeps the image upright: a quarter turn
        // gives the top of the circle and v = uv.top.
        v = Put(v, {center.x + r * c, center.y - r * s}, {uvCenter.x + hu * c, uvCenter.y - hv * s}, color);
    }
    uint16* out = room.indices;
    // The same triangles as a closed WriteFan; the modulo brings the last one back to rim vertex
    // 1.
    for (uint32 i = 0; i < n; ++i) {
        *out++ = static_cast<uint16>(room.baseIndex + i + 1);
        *out++ = room.baseIndex;
        *out++ = static_cast<uint16>(room.baseIndex + (i + 1) % n + 1);
    }
    return static_cast<uint16>(3 * n);
}

uint16 BuildTexturedParticles(BufferCreatorFunc bufferCreator, const Array<Particle2D>& particles,
                              ParticleSizeFunc sizeFunction, ParticleColorFunc colorFunction) {
    if (particles.empty()) return 0;
    // The batch is all or nothing: 10922 particles need 65532 indices and fit, while one more
    // exceeds 16 bits and nothing is drawn.
    const Vertex2DReservation room = Reserve(bufferCreator, 4 * particles.size(), 6 * particles.size());
    if (!room.vertices) return 0;
    Vertex2D* v = room.vertices;
    uint16* out = room.indices;
    for (uint32 p = 0; p < particles.size(); ++p) {
        const Particle2D& particle = particles[p];
        const float size = sizeFunction(particle.sizeParameter, particle.a, particle.b);
        const Float4 color = colorFunction(particle.colorParameters, particle.a, particle.b);
        // size is the full edge length, so these are the rotated half edges. At rotation 0 and
        // size 2, hs is 0 and hc is 1, which puts the corners one unit from the centre on each
        // axis.
        const float hs = std::sin(particle.rotation) * size / 2;
        const float hc = std::cos(particle.rotation) * size / 2;
        const float x = particle.pos.x;
        const float y = particle.pos.y;
        // Corners go in row order for WriteQuad, each with its corner of the whole texture.
        // Positive rotation turns clockwise on screen: at a quarter turn this first corner moves
        // to the upper right.
        v = Put(v, {x + hs - hc, y - hs - hc}, {0, 0}, color);
        v = Put(v, {x + hs + hc, y + hs - hc}, {1, 0}, color);
        v = Put(v, {x - hc - hs, y + hc - hs}, {0, 1}, color);
        v = Put(v, {x + hc - hs, y + hs + hc}, {1, 1}, color);
        out = WriteQuad(out, 4 * p, room.baseIndex);
    }
    return static_cast<uint16>(6 * particles.size());
}

} // namespace hvn::Vertex2DBuilder
