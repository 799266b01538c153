/*
 * Builds the triangle meshes of soft shadows for rectangles, circles and rounded rectangles, and
 * draws them. Each drawShadow rejects a negative blur, has a mesh builder turn the shape into
 * coloured vertices with texture coordinates, and passes the mesh to Draw, which pairs it with the
 * renderer's box-shadow texture. The blur band straddles the edge of the shape grown by spread,
 * half outside and half inside, until the builder has to limit it for a small shape. The builders
 * depend only on their arguments, so the renderer is reached just from the drawing side.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/math/corner_quality.hpp"
#include "framework/math/shadow_mesh.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn::detail {
namespace {

constexpr Float2 Full{0.5f, 0.5f};
constexpr Float2 Edge{0.5f, 0.0f};

// Indices are narrowed to 16 bits without a check, so a mesh must keep its vertex numbers at or
// below 65535.
void AddShadowTriangle(Array<uint16>& indices, uint32 a, uint32 b, uint32 c) {
    indices.push_back(static_cast<uint16>(a));
    indices.push_back(static_cast<uint16>(b));
    indices.push_back(static_cast<uint16>(c));
}

void Draw(const Mesh2D& mesh) { mesh.draw(Renderer2D().getBoxShadowTexture()); }

} // namespace

Mesh2D RectShadowMesh(const RectF& rect, const Vec2& offset, double blurRadius, double spread, const ColorF& color) {
    // The growth on each side. With blurRadius 10 and spread 2 it is 7, so a width of 100 becomes
    // 114.
    const double g = blurRadius * 0.5 + spread;
    const double x0 = rect.x + offset.x - g;
    const double y0 = rect.y + offset.y - g;
    const double w = rect.w + 2 * g;
    const double h = rect.h + 2 * g;
    // The border strips are one blurRadius wide, but at most half the grown size, so opposite
    // strips meet in the middle instead of crossing. A blur of 0 gives them no width and leaves a
    // hard-edged box.
    const double c = std::min({w * 0.5, h * 0.5, blurRadius});
    const double xs[4] = {x0, x0 + c, x0 + w - c, x0 + w};
    const double ys[4] = {y0, y0 + c, y0 + h - c, y0 + h};
    // The two middle entries are equal, so the centre cell samples a single texel position and
    // stays evenly full.
    constexpr float uv[4] = {0.0f, 0.5f, 0.5f, 1.0f};
    const Float4 colour = color.toFloat4();
    Mesh2D mesh;
    mesh.vertices.reserve(16);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            mesh.vertices.push_back({Float2(Vec2(xs[col], ys[row])), Float2(uv[col], uv[row]), colour});
        }
    }
    mesh.indices.reserve(54);
    for (uint32 row = 0; row < 3; ++row) {
        for (uint32 col = 0; col < 3; ++col) {
            // b is the cell's top-left vertex in the 4 by 4 grid; b + 4 lies directly below it.
            const uint32 b = 4 * row + col;
            AddShadowTriangle(mesh.indices, b, b + 1, b + 4);
            AddShadowTriangle(mesh.indices, b + 4, b + 1, b + 5);
        }
    }
    return mesh;
}

Mesh2D CircleShadowMesh(const Circle& circle, const Vec2& offset, double blurRadius, double spread,
                        const ColorF& color) {
    const float R = static_cast<float>(circle.r + spread);
    float blur = static_cast<float>(blurRadius);
    // Limiting the blur brings the inner ring down to the centre and no further: R = 10 with blur
    // 30 becomes blur 20, giving inner 0 and outer 20. For a negative R such as -5, hb becomes -5
    // and the absolute value below makes both radii 0, so nothing is covered.
    if (blur * 0.5f > R) blur = 2 * R;
    const float hb = blur * 0.5f;
    const float outer = hb + std::abs(R);
    const float inner = R - hb;
    const Float2 centre(static_cast<float>(circle.x + offset.x), static_cast<float>(circle.y + offset.y));
    // At most 255 points per ring; NaN takes the most.
    const float count = outer * 0.225f + 18;
    const uint32 n = count < 255 ? static_cast<uint32>(count) : 255;
    const Float4 colour = color.toFloat4();

    Mesh2D mesh;
    // Vertices 0 to n - 1 are the outer ring, n to 2n - 1 the inner ring, and 2n the centre. They
    // are written by index, hence resize and not reserve.
    mesh.vertices.resize(2 * n + 1);
    for (uint32 i = 0; i < n; ++i) {
        const float theta = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / static_cast<float>(n);
        const Float2 dir(std::cos(theta), -std::sin(theta));
        mesh.vertices[i] = {centre + dir * outer, Edge, colour};
        mesh.vertices[n + i] = {centre + dir * inner, Full, colour};
    }
    mesh.vertices[2 * n] = {centre, Full, colour};
    mesh.indices.reserve(9 * n);
    for (uint32 i = 0; i < n; ++i) {
        // The modulo joins the last point back to the first, closing the ring.
        const uint32 next = (i + 1) % n;
        AddShadowTriangle(mesh.indices, i, next, n + i);
        AddShadowTriangle(mesh.indices, n + i, next, n + next);
    }
    for (uint32 i = 0; i < n; ++i) AddShadowTriangle(mesh.indices, n + i, 2 * n, n + (i + 1) % n);
    return mesh;
}

Mesh2D RoundRectShadowMesh(const RoundRect& rr, const Vec2& offset, double blurRadius, double spread,
                           const ColorF& color, double scale) {
    const double m = std::min(rr.w * 0.5, rr.h * 0.5);
    // Keeps the corner centres from crossing. For w = 100, h = 60, r = 10 and spread 0, a blur of
    // 80 is cut to 60, which puts the top and bottom centres on the same line.
    if (blurRadius * 0.5 > spread + m) blurRadius = 2 * (spread + m);
    const double hb = blurRadius * 0.5;
    // left, top, right and bottom are the lines of the corner centres, not the shadow's edges.
    // While r fits in half of each side, the centres sit max(hb, r) - spread inside the shape and
    // outerRadius reaches hb + spread beyond it. With r = 4, blur 20 and spread 0, they sit 10
    // inside, k is 6 and outerRadius is 20, so the shadow ends 10 outside.
    const double g = spread - std::max(hb, rr.r);
    const double k = std::max(hb - rr.r, 0.0);
    const double left = rr.x + offset.x - g;
    const double top = rr.y + offset.y - g;
    const double right = left + rr.w + 2 * g;
    const double bottom = top + rr.h + 2 * g;
    const double radius = std::min({rr.w * 0.5, rr.h * 0.5, rr.r});
    const double innerRadius = std::max(radius - hb, 0.0);
    const double outerRadius = hb + radius + k;
    const uint32 n = static_cast<uint32>(CornerQuality(scale * outerRadius));

    Array<Vec2> arc(n);
    for (uint32 i = 0; i < n; ++i) {
        // Dividing by n - 1 puts points on both ends of the quarter, which requires n to be at
        // least 2. The arc has unit radius so that both rings can scale it.
        const double theta = i * (std::numbers::pi / 2) / (n - 1);
        arc[i] = {std::sin(theta), -std::cos(theta)};
    }
    const Vec2 centres[4] = {{right, top}, {right, bottom}, {left, bottom}, {left, top}};
    const Float4 colour = color.toFloat4();
    Mesh2D mesh;
    mesh.vertices.reserve(8 * n + 4);
    for (const Vec2& c : centres) mesh.vertices.push_back({Float2(c), Full, colour});
    // Walks the four corners clockwise from the top right, reversing the arc for every second
    // corner so that the points stay in order. Both rings use the same walk, so an outer point is
    // always 4n vertices after its inner partner.
    auto ring = [&](double rho, const Float2& uv) {
        for (uint32 i = 0; i < n; ++i) mesh.vertices.push_back({Float2(centres[0] + arc[i] * rho), uv, colour});
        for (uint32 j = n; j-- > 0;) {
            mesh.vertices.push_back({Float2(centres[1] + Vec2(arc[j].x, -arc[j].y) * rho), uv, colour});
        }
        for (uint32 i = 0; i < n; ++i) mesh.vertices.push_back({Float2(centres[2] - arc[i] * rho), uv, colour});
        for (uint32 j = n; j-- > 0;) {
            mesh.vertices.push_back({Float2(centres[3] + Vec2(-arc[j].x, arc[j].y) * rho), uv, colour});
        }
    };
    ring(innerRadius, Full);
    ring(outerRadius, Edge);

    mesh.indices.reserve(36 * n + 18);
    AddShadowTriangle(mesh.indices, 3, 0, 2);
    AddShadowTriangle(mesh.indices, 2, 0, 1);
    for (uint32 l = 0; l < 4; ++l) {
        for (uint32 q = 0; q + 1 < n; ++q) AddShadowTriangle(mesh.indices, l, 4 + l * n + q, 5 + l * n + q);
        // The first inner-ring point of the next corner, wrapping to vertex 4 after the last
        // corner. The two triangles below use it to fill the side strip between neighbouring
        // corner centres.
        const uint32 f = 4 + ((l + 1) * n) % (4 * n);
        AddShadowTriangle(mesh.indices, l, 4 + l * n + n - 1, f);
        AddShadowTriangle(mesh.indices, l, f, (l + 1) % 4);
    }
    for (uint32 t = 0; t < 4 * n; ++t) {
        const uint32 v = 4 + t;
        const uint32 next = 4 + (t + 1) % (4 * n);
        AddShadowTriangle(mesh.indices, v + 4 * n, next + 4 * n, v);
        AddShadowTriangle(mesh.indices, v, next + 4 * n, next);
    }
    return mesh;
}

} // namespace hvn::detail

namespace hvn {

const RectF& RectF::drawShadow(const Vec2& offset, double blurRadius, double spread, const ColorF& color) const {
    // A blur of 0 still draws, as a shadow with a hard edge.
    if (!(blurRadius < 0)) detail::Draw(detail::RectShadowMesh(*this, offset, blurRadius, spread, color));
    return *this;
}

const Rect& Rect::drawShadow(const Vec2& offset, double blurRadius, double spread, const ColorF& color) const {
    RectF(*this).drawShadow(offset, blurRadius, spread, color);
    return *this;
}

const Circle& Circle::drawShadow(const Vec2& offset, double blurRadius, double spread, const ColorF& color) const {
    if (!(blurRadius < 0)) detail::Draw(detail::CircleShadowMesh(*this, offset, blurRadius, spread, color));
    return *this;
}

const RoundRect& RoundRect::drawShadow(const Vec2& offset, double blurRadius, double spread,
                                       const ColorF& color) const {
    if (!(blurRadius < 0)) {
        // The corner point count depends on the size on screen, so the current maximum scale is
        // read at draw time.
        detail::Draw(detail::RoundRectShadowMesh(*this, offset, blurRadius, spread, color,
                                                 detail::Renderer2D().getMaxScaling()));
    }
    return *this;
}

} // namespace hvn
