/*
 * Builds common two-dimensional shapes as float vertices plus 16-bit triangle indices, and draws
 * them filled or as a frame. The builders return an empty shape for counts or sizes they reject.
 * Filling passes both vertices and indices to the renderer, while a frame passes the vertices
 * alone, so each builder must list its vertices in order around the outline, whatever order its
 * triangles use. Shapes with a variable vertex count test it against the 16-bit limit before they
 * reserve or fill anything.
 */
#include "framework/math/shape2d.hpp"

#include <cmath>
#include <numbers>

#include "framework/math/ear_clipping.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {
namespace {

constexpr double Pi = std::numbers::pi;

// Whether `count` vertices fit 16-bit indices.
bool Addressable(uint64 count) noexcept { return count <= detail::MaxTriangulatedVertices; }

// The casts drop high bits silently, so callers with a variable vertex count must have passed
// Addressable first.
void AddTriangle(Array<uint16>& indices, uint32 a, uint32 b, uint32 c) {
    indices.push_back(static_cast<uint16>(a));
    indices.push_back(static_cast<uint16>(b));
    indices.push_back(static_cast<uint16>(c));
}

// Offsets computed in float with single-precision sine and cosine, added to the centre in float.
template <std::size_t N>
Array<Float2> RotatedInFloat(const Vec2& center, double angle, const float (&offsets)[N][2]) {
    // With y pointing down, a positive angle turns the offsets clockwise on screen.
    const float a = static_cast<float>(angle);
    const float s = std::sin(a);
    const float c = std::cos(a);
    const Float2 origin(center);
    Array<Float2> out;
    out.reserve(N);
    for (const auto& o : offsets) out.emplace_back(origin.x + (o[0] * c - o[1] * s), origin.y + (o[0] * s + o[1] * c));
    return out;
}

} // namespace

Shape2D Shape2D::Ngon(uint32 n, double r, const Vec2& center, double angle) {
    Shape2D shape;
    // Rejecting n <= 2 also keeps the unsigned n - 2 below from wrapping.
    if (n <= 2 || !Addressable(n)) return shape;
    const Float2 origin(center);
    shape.vertices.reserve(n);
    for (uint32 i = 0; i < n; ++i) {
        const double t = i * (2 * Pi / n) + angle;
        // At angle 0 the first vertex is straight above the centre, and the rest follow clockwise.
        shape.vertices.push_back(origin + Float2(Vec2(std::sin(t) * r, -std::cos(t) * r)));
    }
    shape.indices.reserve(3 * (n - 2));
    // A fan from vertex 0 covers the polygon because it is convex; n = 6 gives 4 triangles and 12
    // indices.
    for (uint32 j = 2; j < n; ++j) AddTriangle(shape.indices, 0, j - 1, j);
    return shape;
}

Shape2D Shape2D::Pentagon(double r, const Vec2& center, double angle) { return Ngon(5, r, center, angle); }
Shape2D Shape2D::Hexagon(double r, const Vec2& center, double angle) { return Ngon(6, r, center, angle); }

Shape2D Shape2D::NStar(uint32 n, double rOuter, double rInner, const Vec2& center, double angle) {
    Shape2D shape;
    // The product is taken in 64 bits, since 2 * n in 32 bits could wrap to a small number and
    // pass the test.
    if (n <= 1 || !Addressable(uint64{2} * n)) return shape;
    const uint32 count = 2 * n;
    const Float2 origin(center);
    shape.vertices.reserve(count);
    for (uint32 i = 0; i < count; ++i) {
        const double t = i * (Pi / n) + angle;
        // Even vertices are the outer tips and odd ones the inner notches.
        const double ri = (i % 2 == 0) ? rOuter : rInner;
        shape.vertices.push_back(origin + Float2(Vec2(std::sin(t) * ri, -std::cos(t) * ri)));
    }
    shape.indices.reserve(6 * n - 6);
    // One triangle per spike: a notch, the next tip and the next notch, with the modulo closing
    // the last spike.
    for (uint32 i = 0; i < n; ++i) AddTriangle(shape.indices, 2 * i + 1, (2 * i + 2) % count, (2 * i + 3) % count);
    // Fans the inner polygon from notch 1. For n = 5 this adds (1, 3, 5), (1, 5, 7) and (1, 7, 9);
    // for n = 2 it adds nothing. Writing j + 3 <= n avoids an unsigned n - 3.
    for (uint32 j = 0; j + 3 <= n; ++j) AddTriangle(shape.indices, 1, 2 * j + 3, 2 * j + 5);
    return shape;
}

Shape2D Shape2D::Star(double r, const Vec2& center, double angle) {
    return NStar(5, r, r * 0.38196601125010515, center, angle);
}

// r runs from the centre to the middle of an arm's end, so the arm's corners lie slightly farther
// out.
Shape2D Shape2D::Plus(double r, double width, const Vec2& center, double angle) {
    const float R = static_cast<float>(r);
    const float h = static_cast<float>(width * 0.5);
    const float offsets[12][2] = {{R, h},  {h, h},   {h, R},   {-h, R},   {-h, h},  {-R, h},
                                  {-R, -h}, {-h, -h}, {-h, -R}, {h, -R}, {h, -h}, {R, -h}};
    Shape2D shape;
    shape.vertices = RotatedInFloat(center, angle, offsets);
    // Three rectangles of two triangles: the full horizontal bar, then the upper and lower arms
    // without the centre. Since they don't overlap, a translucent colour is not blended twice.
    shape.indices = {6, 11, 5, 5, 11, 0, 8, 9, 7, 7, 9, 10, 4, 1, 3, 3, 1, 2};
    return shape;
}

Shape2D Shape2D::Cross(double r, double width, const Vec2& center, double angle) {
    // A plus turned by a further 45 degrees.
    return Plus(r, width, center, angle + 0.7853981633974483);
}

// w and h are the full diagonals; the two triangles share the horizontal one.
Shape2D Shape2D::Rhombus(double w, double h, const Vec2& center, double angle) {
    const float hw = static_cast<float>(w / 2);
    const float hh = static_cast<float>(h / 2);
    const float offsets[4][2] = {{0, -hh}, {hw, 0}, {0, hh}, {-hw, 0}};
    Shape2D shape;
    shape.vertices = RotatedInFloat(center, angle, offsets);
    shape.indices = {0, 1, 3, 2, 3, 1};
    return shape;
}

Shape2D Shape2D::Arrow(const Vec2& from, const Vec2& to, double width, const Vec2& headSize) {
    Shape2D shape;
    const Vec2 d = to - from;
    const double length = d.length();
    // The negated comparisons also reject NaN, and the later divisions by length and headSize.y
    // rely on this test.
    if (length == 0 || !(width > 0) || !(headSize.x > 0) || !(headSize.y > 0)) return shape;
    const double headLength = headSize.y <= length ? headSize.y : length;
    // A head longer than the arrow shrinks in both directions and keeps its proportions: with
    // length 50 and headSize (40, 100), k is 0.5 and the head becomes 20 by 50. The shaft width is
    // not scaled.
    const double k = headLength / headSize.y;

    const float inv = static_cast<float>(1 / length);
    const Float2 u(static_cast<float>(d.x) * inv, static_cast<float>(d.y) * inv);
    const Float2 normal(u.y, -u.x);
    const Float2 p = normal * static_cast<float>(width * 0.5);
    const float hw = static_cast<float>(headSize.x * k);
    const float hl = static_cast<float>(headSize.y * k);
    const Float2 e = u * hl;
    // q is added on top of the shaft's half width p, so headSize.x is the total overhang: width 10
    // with headSize.x 40 gives a head 50 wide at its base.
    const Float2 q = normal * (hw * 0.5f);
    const Float2 tip(to);
    shape.vertices = {
        Float2(from + Vec2(p)), tip + p - e, tip + p - e + q, tip, tip - p - e - q, tip - p - e, Float2(from - Vec2(p)),
    };
    shape.indices = {1, 5, 0, 0, 5, 6, 3, 4, 2};
    return shape;
}

Shape2D Shape2D::Arrow(const Line& line, double width, const Vec2& headSize) {
    return Arrow(line.begin, line.end, width, headSize);
}

Shape2D Shape2D::RectBalloon(const RectF& rect, const Vec2& target, double pointingRootRatio) {
    const Float2 c(static_cast<float>(rect.x + rect.w * 0.5), static_cast<float>(rect.y + rect.h * 0.5));
    const float W = static_cast<float>(rect.w);
    const float H = static_cast<float>(rect.h);
    const float ratio = static_cast<float>(pointingRootRatio);
    constexpr float TwoPi = 6.2831855f;
    constexpr float HalfPi = 1.5707964f;
    constexpr int32 s[2] = {1, -1};

    const float a0 = std::atan2(H, W);
    const float theta = static_cast<float>(std::atan2(target.y - c.y, target.x - c.x));
    // Brings the direction into one positive turn; with y down, quadrant 0 lies to the lower
    // right. phi is the angle within the quadrant.
    const float thetaP = std::fmod(theta + TwoPi, TwoPi);
    const float phi = std::fmod(thetaP + HalfPi, HalfPi);
    // A non-finite direction counts as quadrant 0 rather than an out-of-range conversion.
    const float qf = thetaP / HalfPi;
    const int32 q = (qf >= 0 && qf < 4) ? static_cast<int32>(qf) : 0;
    // Numbers eight sectors clockwise on screen, split at the axes and at the rectangle's
    // diagonals. Sector 0 is the lower half of the right side, 1 and 2 are the bottom, 3 and 4 the
    // left, 5 and 6 the top, and 7 the upper right side. Odd quadrants compare with HalfPi - a0
    // because the diagonal is mirrored there.
    const int32 e = 2 * q + ((q % 2 == 0) ? (phi > a0 ? 1 : 0) : (phi > HalfPi - a0 ? 1 : 0));

    const float xSign = static_cast<float>(s[((e + 2) / 4) % 2]);
    const int32 xWide = ((e + 3) / 2) % 2;
    const int32 horizontal = ((e + 1) / 2) % 2;
    const float ySign = static_cast<float>(s[(e / 4) % 2]);
    const float baseSign = static_cast<float>(s[(((e + 3) % 8) / 4) % 2]);
    // m is the middle of the half side facing the target, relative to the centre. For a 200 by 100
    // rectangle centred at (0, 0), target (50, 200) and ratio 0.5, the sector is 1, m is (50, 50)
    // and b is (-25, 0), so the pointer's root runs from (75, 50) to (25, 50).
    const Float2 m(xSign * W * 0.25f * static_cast<float>(xWide + 1), ySign * H * 0.25f * static_cast<float>(horizontal + 1));
    const Float2 b = horizontal == 1 ? Float2(W * 0.25f * ratio * baseSign, 0) : Float2(0, H * 0.25f * ratio * baseSign);

    Shape2D shape;
    shape.vertices.assign(7, c);
    // The side that carries the pointer: 0 right, 1 bottom, 2 left, 3 top. It is also the index of
    // the pointer's first vertex, since k corners come before it.
    const uint32 k = static_cast<uint32>(((e + 1) / 2) % 4);
    shape.vertices[k] = c + m - b;
    shape.vertices[k + 1] = Float2(target);
    shape.vertices[k + 2] = c + m + b;
    const Float2 corners[4] = {{W / 2, H / 2}, {-W / 2, H / 2}, {-W / 2, -H / 2}, {W / 2, -H / 2}};
    uint32 slots[4];
    slots[0] = (k == 0) ? 3 : 0;
    // Gives the corners the remaining slots, jumping over the pointer's three vertices. For k = 1
    // the slots are 0, 4, 5 and 6.
    for (uint32 i = 1; i < 4; ++i) slots[i] = slots[i - 1] + ((k == i) ? 4 : 1);
    for (uint32 i = 0; i < 4; ++i) shape.vertices[slots[i]] = c + corners[i];
    AddTriangle(shape.indices, k, k + 1, k + 2);
    AddTriangle(shape.indices, slots[0], slots[1], slots[2]);
    AddTriangle(shape.indices, slots[0], slots[2], slots[3]);
    return shape;
}

Shape2D Shape2D::Stairs(const Vec2& base, double w, double h, int32 steps, bool upStairs) {
    Shape2D shape;
    // A negative step count turns into a huge unsigned one, which the size test then rejects.
    const uint32 n = static_cast<uint32>(steps);
    if (n == 0 || !Addressable(uint64{2} * n + 2)) return shape;
    const Float2 v0(base);
    // base is the bottom corner under the highest step, and v1 is the foot of the stairs on the
    // opposite side. With base (0, 0), w = h = 30, 3 steps and upStairs, v1 is (-30, 0) and the
    // treads rise rightwards at y = -10, -20 and -30.
    const Float2 v1(Vec2(upStairs ? base.x - w : base.x + w, base.y));
    const float g = static_cast<float>(w / n) * (upStairs ? 1.0f : -1.0f);
    const float rise = static_cast<float>(h / n);
    shape.vertices.reserve(2 * n + 2);
    shape.vertices.push_back(v0);
    shape.vertices.push_back(v1);
    for (uint32 i = 0; i < n; ++i) {
        const float y = -rise * static_cast<float>(i + 1);
        shape.vertices.emplace_back(v1.x + g * static_cast<float>(i), v1.y + y);
        shape.vertices.emplace_back(v1.x + g * static_cast<float>(i + 1), v1.y + y);
    }
    shape.indices.reserve(6 * n);
    for (uint32 i = 0; i < n; ++i) {
        // All triangles share vertex 0, because the whole stepped outline can be reached from that
        // corner by straight lines inside the shape.
        AddTriangle(shape.indices, 0, 2 * i + 1, 2 * i + 2);
        AddTriangle(shape.indices, 0, 2 * i + 2, 2 * i + 3);
    }
    return shape;
}

const Shape2D& Shape2D::draw(const ColorF& color) const {
    detail::Renderer2D().addPolygon(vertices, indices, none, color.toFloat4());
    return *this;
}

const Shape2D& Shape2D::drawFrame(double thickness, const ColorF& color) const {
    // No indices are passed, so the frame follows the stored vertex order.
    detail::Renderer2D().addPolygonFrame(vertices.data(), vertices.size(), static_cast<float>(thickness),
                                         color.toFloat4());
    return *this;
}

Polygon Shape2D::asPolygon() const { return Polygon(*this); }

} // namespace hvn
