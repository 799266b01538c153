/*
 * Describes how a texture or part of it is to be drawn, and passes that description to the 2D
 * renderer. A TextureRegion pairs a texture with a UV rectangle and a drawing size; mirroring,
 * scaling and fitting return a new region with other UVs or another size and leave the pixels
 * alone. Rotation and the shapes' call operators carry the texture and UVs over into a quad,
 * circle or rounded rectangle. Nothing is submitted until a draw method runs, and that method
 * returns the geometry it used.
 */
#include "framework/media/texture_region.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/math/mesh2d.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {
namespace {

constexpr FloatRect kFullUV{0, 0, 1, 1};

Float2 SizeOf(const Texture& texture) {
    const Point s = texture.size();
    return Float2(float(s.x), float(s.y));
}

// The size (w0, h0) fitted into (w, h), keeping its aspect ratio.
Float2 Fit(double w0, double h0, double w, double h, bool scaleUp) {
    // Without scaleUp the box is first cut down to the source size, so the result cannot grow: 100
    // x 50 in a 400 x 400 box stays 100 x 50 instead of becoming 400 x 200.
    if (!scaleUp) {
        w = std::min(w, w0);
        h = std::min(h, h0);
    }
    // The smaller of the two ratios decides the scale, so the other side ends up within the box.
    if (h / h0 > w / w0) return Float2(float(w), float(w / w0 * h0));
    return Float2(float(h / h0 * w0), float(h));
}

// The rectangle (0, 0)-(w, h) turned by angle about the pivot.
TexturedQuad Rotated(const Texture& texture, const FloatRect& uv, double w, double h, double px, double py, double angle) {
    // With y pointing down, a positive angle turns clockwise. The corners keep the order top-left,
    // top-right, bottom-right, bottom-left that ties them to the UVs, and the pivot is stored as
    // the quad's centre, so drawAt puts the pivot on the given position.
    const double s = std::sin(angle), c = std::cos(angle);
    const auto turn = [&](double x, double y) { return Vec2(px + (x - px) * c - (y - py) * s, py + (x - px) * s + (y - py) * c); };
    return TexturedQuad(texture, uv, Quad(turn(0, 0), turn(w, 0), turn(w, h), turn(0, h)), Float2(float(px), float(py)));
}

// The renderer takes edges rather than a size, so the far edges are summed in double before
// narrowing to float; the caller gets back the unrounded rectangle.
RectF DrawRegion(const Texture& texture, const FloatRect& uv, double x, double y, double w, double h, const ColorF& color) {
    detail::Renderer2D().addTextureRegion(texture, FloatRect{float(x), float(y), float(x + w), float(y + h)}, uv, color.toFloat4());
    return RectF(x, y, w, h);
}

RectF DrawRegion(const Texture& texture, const FloatRect& uv, double x, double y, double w, double h, const ColorF& c0,
                 const ColorF& c1, const ColorF& c2, const ColorF& c3) {
    const Float4 colors[4] = {c0.toFloat4(), c1.toFloat4(), c2.toFloat4(), c3.toFloat4()};
    detail::Renderer2D().addTextureRegion(texture, FloatRect{float(x), float(y), float(x + w), float(y + h)}, uv, colors);
    return RectF(x, y, w, h);
}

} // namespace

// Texture members that make regions -------------------------------------------------------------

TextureRegion Texture::operator()(double x, double y, double w, double h) const {
    // Pixels become UVs by dividing by the texture size: (50, 25, 100, 50) on a 200 x 100 texture
    // gives UVs 0.25, 0.25 to 0.75, 0.75 and a drawing size of 100 x 50. The rectangle is not
    // clamped, so one reaching past the texture gives UVs outside 0 to 1.
    const Point s = size();
    const double tw = s.x, th = s.y;
    return TextureRegion(*this, FloatRect{float(x / tw), float(y / th), float((x + w) / tw), float((y + h) / th)}, Float2(float(w), float(h)));
}
TextureRegion Texture::operator()(const Vec2& pos, double w, double h) const { return (*this)(pos.x, pos.y, w, h); }
TextureRegion Texture::operator()(double x, double y, const Vec2& s) const { return (*this)(x, y, s.x, s.y); }
TextureRegion Texture::operator()(const Vec2& pos, const Vec2& s) const { return (*this)(pos.x, pos.y, s.x, s.y); }
TextureRegion Texture::operator()(const RectF& rect) const { return (*this)(rect.x, rect.y, rect.w, rect.h); }
TextureRegion Texture::operator()(double x, double y, double s) const { return (*this)(x, y, s, s); }

// All four arguments are fractions of the texture, and the drawing size is the number of pixels
// they cover: w = 0.5 on a 200 pixel wide texture draws 100 wide.
TextureRegion Texture::uv(double u, double v, double w, double h) const {
    const Point s = size();
    return TextureRegion(*this, FloatRect{float(u), float(v), float(u + w), float(v + h)}, Float2(float(s.x * w), float(s.y * h)));
}
TextureRegion Texture::uv(const RectF& rect) const { return uv(rect.x, rect.y, rect.w, rect.h); }

// Exchanging the left and right UVs makes sampling run backwards across an unchanged target
// rectangle; flipped() does the same with top and bottom.
TextureRegion Texture::mirrored() const { return TextureRegion(*this, FloatRect{1, 0, 0, 1}, SizeOf(*this)); }
TextureRegion Texture::mirrored(bool doMirror) const { return doMirror ? mirrored() : TextureRegion(*this); }
TextureRegion Texture::flipped() const { return TextureRegion(*this, FloatRect{0, 1, 1, 0}, SizeOf(*this)); }
TextureRegion Texture::flipped(bool doFlip) const { return doFlip ? flipped() : TextureRegion(*this); }

TextureRegion Texture::scaled(double s) const { return scaled(s, s); }
TextureRegion Texture::scaled(double sx, double sy) const {
    const Point s = size();
    return TextureRegion(*this, kFullUV, Float2(float(s.x * sx), float(s.y * sy)));
}
TextureRegion Texture::scaled(const Vec2& s) const { return scaled(s.x, s.y); }

TextureRegion Texture::resized(double size_) const {
    const Point s = size();
    // One factor serves both sides, which keeps the aspect ratio: 400 x 200 resized to 100 gives k
    // = 0.25 and 100 x 50.
    const double k = size_ / std::max(s.x, s.y);
    return TextureRegion(*this, kFullUV, Float2(float(s.x * k), float(s.y * k)));
}
TextureRegion Texture::resized(double w, double h) const { return TextureRegion(*this, kFullUV, Float2(float(w), float(h))); }
TextureRegion Texture::resized(const Vec2& s) const { return resized(s.x, s.y); }

// UVs and size grow together, so the texels keep their scale: 64 x 64 repeated (3, 2) covers 192 x
// 128 with UVs up to 3 and 2. UVs beyond 1 tile only under a repeating sampler state, which is not
// set here.
TextureRegion Texture::repeated(double nx, double ny) const {
    const Point s = size();
    return TextureRegion(*this, FloatRect{0, 0, float(nx), float(ny)}, Float2(float(s.x * nx), float(s.y * ny)));
}
TextureRegion Texture::repeated(const Vec2& n) const { return repeated(n.x, n.y); }

// The reverse of repeated(): the area is given and the number of copies follows from it, so a
// width of 160 over a 64 pixel texture shows 2.5 copies. It too depends on a repeating sampler.
TextureRegion Texture::mapped(double w, double h) const {
    const Point s = size();
    return TextureRegion(*this, FloatRect{0, 0, float(w / s.x), float(h / s.y)}, Float2(float(w), float(h)));
}
TextureRegion Texture::mapped(const Vec2& s) const { return mapped(s.x, s.y); }

TextureRegion Texture::fitted(double w, double h, bool scaleUp) const {
    const Point s = size();
    return TextureRegion(*this, kFullUV, Fit(s.x, s.y, w, h, scaleUp));
}
TextureRegion Texture::fitted(const Vec2& s, bool scaleUp) const { return fitted(s.x, s.y, scaleUp); }

TexturedQuad Texture::rotated(double angle) const {
    const Point s = size();
    return Rotated(*this, kFullUV, s.x, s.y, s.x / 2.0, s.y / 2.0, angle);
}
// The pivot is measured from the texture's own top-left corner in pixels, not in screen
// coordinates.
TexturedQuad Texture::rotatedAt(double x, double y, double angle) const {
    const Point s = size();
    return Rotated(*this, kFullUV, s.x, s.y, x, y, angle);
}
TexturedQuad Texture::rotatedAt(const Vec2& pos, double angle) const { return rotatedAt(pos.x, pos.y, angle); }

// TextureRegion --------------------------------------------------------------------------------

TextureRegion::TextureRegion(const Texture& texture_) : texture(texture_), uvRect(kFullUV), size(SizeOf(texture_)) {}
// UVs and size are independent, so the same part of a texture can be given whatever drawing size
// is wanted.
TextureRegion::TextureRegion(const Texture& texture_, const FloatRect& uv, const Float2& size_) : texture(texture_), uvRect(uv), size(size_) {}
TextureRegion::TextureRegion(const Texture& texture_, float l, float t, float r, float b, double w, double h)
    : texture(texture_), uvRect{l, t, r, b}, size(float(w), float(h)) {}

RectF TextureRegion::region(double x, double y) const { return RectF(x, y, size.x, size.y); }
RectF TextureRegion::region(const Vec2& pos) const { return region(pos.x, pos.y); }
RectF TextureRegion::regionAt(double x, double y) const { return RectF(x - size.x / 2.0, y - size.y / 2.0, size.x, size.y); }
RectF TextureRegion::regionAt(const Vec2& pos) const { return regionAt(pos.x, pos.y); }

RectF TextureRegion::draw(const ColorF& color) const { return draw(0.0, 0.0, color); }
RectF TextureRegion::draw(double x, double y, const ColorF& color) const { return DrawRegion(texture, uvRect, x, y, size.x, size.y, color); }
RectF TextureRegion::draw(const Vec2& pos, const ColorF& color) const { return draw(pos.x, pos.y, color); }
RectF TextureRegion::draw(double x, double y, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const {
    return DrawRegion(texture, uvRect, x, y, size.x, size.y, c0, c1, c2, c3);
}
RectF TextureRegion::draw(const Vec2& pos, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const {
    return draw(pos.x, pos.y, c0, c1, c2, c3);
}
// The position is the centre, and half the size is not rounded: a 15 wide region at x = 100 starts
// at 92.5.
RectF TextureRegion::drawAt(double x, double y, const ColorF& color) const {
    return draw(x - size.x / 2.0f, y - size.y / 2.0f, color);
}
RectF TextureRegion::drawAt(const Vec2& pos, const ColorF& color) const { return drawAt(pos.x, pos.y, color); }
RectF TextureRegion::drawAt(double x, double y, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const {
    return draw(x - size.x / 2.0f, y - size.y / 2.0f, c0, c1, c2, c3);
}
RectF TextureRegion::drawAt(const Vec2& pos, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const {
    return drawAt(pos.x, pos.y, c0, c1, c2, c3);
}

RectF TextureRegion::drawClipped(double x, double y, const RectF& clip, const ColorF& color) const {
    const double w = size.x, h = size.y;
    // The target is the overlap of the region's rectangle and the clip.
    const double left = std::max(x, clip.x), top = std::max(y, clip.y);
    const double right = std::min(clip.x + clip.w, x + w), bottom = std::min(clip.y + clip.h, y + h);
    // A clip that merely touches an edge counts as outside; this returns before anything is
    // submitted.
    if (clip.x + clip.w <= left || clip.x >= right || clip.y + clip.h <= top || clip.y >= bottom) return RectF(left, top, 0, 0);
    const float l = uvRect.left, t = uvRect.top, r = uvRect.right, b = uvRect.bottom;
    // Each side's UV moves in proportion to what was cut off: a 100 wide region at x = 0 clipped
    // to 25 through 75 keeps U 0.25 to 0.75. The offsets are multiplied by the signed UV span, so
    // a mirrored region (1 to 0) correctly gets 0.75 to 0.25.
    const FloatRect uv{float((left - x) / w) * (r - l) + l, float((top - y) / h) * (b - t) + t, r - float((w + x - right) / w) * (r - l),
                       b - float((h + y - bottom) / h) * (b - t)};
    detail::Renderer2D().addTextureRegion(texture, FloatRect{float(left), float(top), float(right), float(bottom)}, uv, color.toFloat4());
    return RectF(left, top, right - left, bottom - top);
}
RectF TextureRegion::drawClipped(const Vec2& pos, const RectF& clip, const ColorF& color) const { return drawClipped(pos.x, pos.y, clip, color); }
RectF TextureRegion::drawAtClipped(double x, double y, const RectF& clip, const ColorF& color) const {
    return drawClipped(x - size.x / 2.0f, y - size.y / 2.0f, clip, color);
}
RectF TextureRegion::drawAtClipped(const Vec2& pos, const RectF& clip, const ColorF& color) const {
    return drawAtClipped(pos.x, pos.y, clip, color);
}

// Works on the region's current UVs, so a part is mirrored within itself and mirroring twice
// restores the original.
TextureRegion TextureRegion::mirrored() const {
    return TextureRegion(texture, FloatRect{uvRect.right, uvRect.top, uvRect.left, uvRect.bottom}, size);
}
TextureRegion TextureRegion::mirrored(bool doMirror) const { return doMirror ? mirrored() : *this; }
TextureRegion TextureRegion::flipped() const {
    return TextureRegion(texture, FloatRect{uvRect.left, uvRect.bottom, uvRect.right, uvRect.top}, size);
}
TextureRegion TextureRegion::flipped(bool doFlip) const { return doFlip ? flipped() : *this; }
TextureRegion TextureRegion::scaled(double s) const { return scaled(s, s); }
// Multiplies the current size, so calls accumulate: scaled(2).scaled(3) is six times as large,
// whereas resized() replaces the size.
TextureRegion TextureRegion::scaled(double sx, double sy) const {
    return TextureRegion(texture, uvRect, Float2(float(size.x * sx), float(size.y * sy)));
}
TextureRegion TextureRegion::scaled(const Vec2& s) const { return scaled(s.x, s.y); }
// Sets both sides to s, whereas Texture::resized(double) applies s to the longer side and keeps
// the ratio.
TextureRegion TextureRegion::resized(double s) const { return resized(s, s); }
TextureRegion TextureRegion::resized(double w, double h) const { return TextureRegion(texture, uvRect, Float2(float(w), float(h))); }
TextureRegion TextureRegion::resized(const Vec2& s) const { return resized(s.x, s.y); }
// With scaleUp false the limit is the region's current size, including earlier scaling, not the
// texture's pixel size.
TextureRegion TextureRegion::fitted(double w, double h, bool scaleUp) const {
    return TextureRegion(texture, uvRect, Fit(size.x, size.y, w, h, scaleUp));
}
TextureRegion TextureRegion::fitted(const Vec2& s, bool scaleUp) const { return fitted(s.x, s.y, scaleUp); }
TexturedQuad TextureRegion::rotated(double angle) const { return Rotated(texture, uvRect, size.x, size.y, size.x / 2.0, size.y / 2.0, angle); }
TexturedQuad TextureRegion::rotatedAt(double x, double y, double angle) const { return Rotated(texture, uvRect, size.x, size.y, x, y, angle); }
TexturedQuad TextureRegion::rotatedAt(const Vec2& pos, double angle) const { return rotatedAt(pos.x, pos.y, angle); }

// Textured shapes -------------------------------------------------------------------------------

TexturedQuad::TexturedQuad(const Texture& texture_, const FloatRect& uv, const Quad& quad_, const Float2& center_)
    : quad(quad_), texture(texture_), uvRect(uv), center(center_) {}
TexturedQuad::TexturedQuad(const Texture& texture_, float l, float t, float r, float b, const Quad& quad_, const Float2& center_)
    : TexturedQuad(texture_, FloatRect{l, t, r, b}, quad_, center_) {}

// Draws the quad where it stands. The returned reference is to this object's own member and lives
// only as long as the object.
const Quad& TexturedQuad::draw(const ColorF& color) const {
    const Float2 corners[4] = {Float2(quad.p0), Float2(quad.p1), Float2(quad.p2), Float2(quad.p3)};
    detail::Renderer2D().addTexturedQuad(texture, corners, uvRect, color.toFloat4());
    return quad;
}
// The arguments are an offset added to each corner, not a destination: a corner at (10, 10) drawn
// with (5, 0) lands on (15, 10).
Quad TexturedQuad::draw(double x, double y, const ColorF& color) const {
    const Vec2 d(x, y);
    TexturedQuad moved = *this;
    moved.quad = Quad(quad.p0 + d, quad.p1 + d, quad.p2 + d, quad.p3 + d);
    // The return type is a value, so the quad is copied out before the local it belongs to is
    // destroyed.
    return moved.draw(color);
}
Quad TexturedQuad::draw(const Vec2& pos, const ColorF& color) const { return draw(pos.x, pos.y, color); }
// Shifts the quad so that its stored centre lands on the position; after rotatedAt() that centre
// is the pivot, which need not be the middle.
Quad TexturedQuad::drawAt(double x, double y, const ColorF& color) const { return draw(x - center.x, y - center.y, color); }
Quad TexturedQuad::drawAt(const Vec2& pos, const ColorF& color) const { return drawAt(pos.x, pos.y, color); }

TexturedCircle::TexturedCircle(const Texture& texture_, const FloatRect& uv, const Circle& circle_)
    : circle(circle_), texture(texture_), uvRect(uv) {}
TexturedCircle::TexturedCircle(const Texture& texture_, float l, float t, float r, float b, const Circle& circle_)
    : TexturedCircle(texture_, FloatRect{l, t, r, b}, circle_) {}

const Circle& TexturedCircle::draw(const ColorF& color) const {
    detail::Renderer2D().addTexturedCircle(texture, circle, uvRect, color.toFloat4());
    return circle;
}
Circle TexturedCircle::draw(double x, double y, const ColorF& color) const {
    TexturedCircle moved = *this;
    // Unlike the quad's offset, the position replaces the circle's centre, and only the radius is
    // kept.
    moved.circle = Circle(x, y, circle.r);
    return moved.draw(color);
}
Circle TexturedCircle::draw(const Vec2& pos, const ColorF& color) const { return draw(pos.x, pos.y, color); }

TexturedRoundRect::TexturedRoundRect(const Texture& texture_, const FloatRect& uv, const RoundRect& rect_)
    : rect(rect_), texture(texture_), uvRect(uv) {}
TexturedRoundRect::TexturedRoundRect(const Texture& texture_, float l, float t, float r, float b, const RoundRect& rect_)
    : TexturedRoundRect(texture_, FloatRect{l, t, r, b}, rect_) {}

// Traces the outline clockwise from the top edge as four corner arcs, gives each point a UV from
// its place in the rectangle, and fills the shape with a triangle fan. The straight edges need no
// points of their own, since they join neighbouring arcs.
Mesh2D BuildTexturedRoundRectMesh(const RoundRect& rr, const FloatRect& uv, const Float4& color, float maxScaling) {
    // The radius is limited to half the shorter side so that opposite corners cannot overlap: 100
    // x 40 with a radius of 30 uses 20.
    const double rad = std::min({rr.w / 2, rr.h / 2, rr.r});
    const double s = rad * maxScaling;
    // Points per corner follow the scaled radius: 10 gives 8, 50 gives 16, and from 290 on the cap
    // of 64 holds. The minimum of 3 also keeps the n - 1 divisor below from being zero.
    const int32 n = s <= 1 ? 3 : s <= 6 ? 5 : s <= 12 ? 8 : int32(std::min(s * 0.2 + 6, 64.0));
    Array<Float2> quarter(static_cast<size_t>(n));
    for (int32 i = 0; i < n; ++i) {
        // The arc runs from straight up to straight right with both ends included; the other
        // corners reuse it with signs changed.
        const double angle = i * (std::numbers::pi / 2) / (n - 1);
        quarter[size_t(i)] = Float2(float(std::sin(angle) * rad), float(-std::cos(angle) * rad));
    }
    const float cl = float(rr.x + rad), ct = float(rr.y + rad), cr = float(rr.x + rr.w - rad), cb = float(rr.y + rr.h - rad);
    // At half the height or width two arcs meet in one point, which would otherwise be added
    // twice. The exact comparison works because rad was picked from these same expressions. A
    // circle with n = 8 thus gets 28 points instead of 32.
    const bool skipV = rad == rr.h / 2, skipH = rad == rr.w / 2;

    Array<Float2> outline;
    outline.reserve(size_t(4 * n));
    // Top-right, bottom-right, bottom-left, then top-left. Every second arc is walked backwards,
    // since changing one sign reverses its direction and the outline must stay continuous.
    for (int32 i = 0; i < n - (skipV ? 1 : 0); ++i) outline.emplace_back(cr + quarter[i].x, ct + quarter[i].y);
    for (int32 i = n - 1; i >= (skipH ? 1 : 0); --i) outline.emplace_back(cr + quarter[i].x, cb - quarter[i].y);
    for (int32 i = 0; i < n - (skipV ? 1 : 0); ++i) outline.emplace_back(cl - quarter[i].x, cb - quarter[i].y);
    for (int32 i = n - 1; i >= (skipH ? 1 : 0); --i) outline.emplace_back(cl - quarter[i].x, ct + quarter[i].y);

    Mesh2D mesh;
    // 16-bit indices: the outline has at most 4 x 64 points, well inside.
    mesh.vertices.reserve(outline.size());
    const float x = float(rr.x), y = float(rr.y), w = float(rr.w), h = float(rr.h);
    for (const Float2& p : outline) {
        mesh.vertices.push_back(Vertex2D{p, Float2((p.x - x) * (uv.right - uv.left) / w + uv.left, (p.y - y) * (uv.bottom - uv.top) / h + uv.top),
                                         color});
    }
    // A fan from point 0 suffices because the outline is convex; 28 points give 26 triangles.
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
        mesh.indices.push_back(0);
        mesh.indices.push_back(uint16(i));
        mesh.indices.push_back(uint16(i + 1));
    }
    return mesh;
}

const RoundRect& TexturedRoundRect::draw(const ColorF& color) const {
    // The mesh is rebuilt on each draw with the scaling the renderer reports then, so the corner
    // detail follows it.
    detail::Renderer2D().addTexturedMesh(texture, BuildTexturedRoundRectMesh(rect, uvRect, color.toFloat4(), detail::Renderer2D().getMaxScaling()));
    return rect;
}
RoundRect TexturedRoundRect::drawAt(double x, double y, const ColorF& color) const {
    TexturedRoundRect moved = *this;
    moved.rect = RoundRect(x - rect.w / 2, y - rect.h / 2, rect.w, rect.h, rect.r);
    return moved.draw(color);
}
RoundRect TexturedRoundRect::drawAt(const Vec2& pos, const ColorF& color) const { return drawAt(pos.x, pos.y, color); }

// The shapes' textured views -------------------------------------------------------------------

TexturedQuad Rect::operator()(const TextureRegion& region) const { return RectF(*this)(region); }

// The region's own size is ignored: its UVs stretch over the whole rectangle, whose middle becomes
// the centre for drawAt().
TexturedQuad RectF::operator()(const TextureRegion& region) const {
    return TexturedQuad(region.texture, region.uvRect, Quad(Vec2(x, y), Vec2(x + w, y), Vec2(x + w, y + h), Vec2(x, y + h)),
                        Float2(float(x + w / 2), float(y + h / 2)));
}

// The centre is the mean of the four corners, and drawAt() moves that point onto its position.
TexturedQuad Quad::operator()(const TextureRegion& region) const {
    return TexturedQuad(region.texture, region.uvRect, *this,
                        Float2(float((p0.x + p1.x + p2.x + p3.x) / 4), float((p0.y + p1.y + p2.y + p3.y) / 4)));
}

TexturedCircle Circle::operator()(const TextureRegion& region) const { return TexturedCircle(region.texture, region.uvRect, *this); }

// Only the texture and UVs are taken over; size and corner radius come from this shape.
TexturedRoundRect RoundRect::operator()(const TextureRegion& region) const {
    return TexturedRoundRect(region.texture, region.uvRect, *this);
}

} // namespace hvn
