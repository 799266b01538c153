/*
 * Describes pieces of a texture as plain values and draws them. TextureRegion is the usual start:
 * its const methods return new values, so calls chain, as in
 * region.mirrored().scaled(2).drawAt(pos), and the object they start from stays as it was.
 * Rotation leaves that chain, because its result is a TexturedQuad, which can only be drawn.
 * Circles and rounded rectangles follow the same pattern of a shape, a Texture and a uvRect. The
 * draw methods hand back a shape, so a caller can go on working with it.
 */
#pragma once
// A texture with texture coordinates and a drawn size (TextureRegion), and textured quads,
// circles and rounded rectangles. Texture coordinates (0, 0, 1, 1) are the whole texture; left >
// right mirrors, top > bottom flips.
#include "framework/core/values/float_rect.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/media/texture.hpp"

namespace hvn {

// Declared ahead because the rotated methods return it by value. A declaration may use the
// incomplete type, but a call needs the definition below.
struct TexturedQuad;

struct TextureRegion {
    Texture texture;
    // Fractions of the texture, not pixels: left 0.25 and right 0.75 on a texture 200 pixels wide
    // select 100 pixels. Independent of size, so the same part can be drawn at another size.
    FloatRect uvRect{};
    Float2 size{};

    TextureRegion() = default;
    // The whole texture at its size.
    TextureRegion(const Texture& texture_);
    TextureRegion(const Texture& texture_, const FloatRect& uv, const Float2& size_);
    // l, t, r, b are all floats, so the compiler can't catch a wrong order: swapping l and r
    // mirrors the picture. w and h are narrowed to the floats of size.
    TextureRegion(const Texture& texture_, float l, float t, float r, float b, double w, double h);

    RectF region(double x, double y) const;
    RectF region(const Vec2& pos = Vec2(0, 0)) const;
    RectF regionAt(double x, double y) const;
    RectF regionAt(const Vec2& pos) const;

    RectF draw(const ColorF& color = ColorF(1.0)) const;
    RectF draw(double x, double y, const ColorF& color = ColorF(1.0)) const;
    RectF draw(const Vec2& pos, const ColorF& color = ColorF(1.0)) const;
    RectF draw(double x, double y, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const;
    RectF draw(const Vec2& pos, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const;
    RectF drawAt(double x, double y, const ColorF& color = ColorF(1.0)) const;
    RectF drawAt(const Vec2& pos, const ColorF& color = ColorF(1.0)) const;
    RectF drawAt(double x, double y, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const;
    RectF drawAt(const Vec2& pos, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const;
    // The clipped draws take one colour only; there is no overload with four.
    RectF drawClipped(double x, double y, const RectF& clip, const ColorF& color = ColorF(1.0)) const;
    RectF drawClipped(const Vec2& pos, const RectF& clip, const ColorF& color = ColorF(1.0)) const;
    RectF drawAtClipped(double x, double y, const RectF& clip, const ColorF& color = ColorF(1.0)) const;
    RectF drawAtClipped(const Vec2& pos, const RectF& clip, const ColorF& color = ColorF(1.0)) const;

    TextureRegion mirrored() const;
    TextureRegion mirrored(bool doMirror) const;
    TextureRegion flipped() const;
    TextureRegion flipped(bool doFlip) const;
    TextureRegion scaled(double s) const;
    TextureRegion scaled(double sx, double sy) const;
    TextureRegion scaled(const Vec2& s) const;
    // A square of side s.
    TextureRegion resized(double s) const;
    TextureRegion resized(double w, double h) const;
    TextureRegion resized(const Vec2& s) const;
    // scaleUp defaults to true, so a caller that must not enlarge a small region has to pass
    // false.
    TextureRegion fitted(double w, double h, bool scaleUp = true) const;
    TextureRegion fitted(const Vec2& s, bool scaleUp = true) const;
    // Mirror, scale, resize or fit before this call: TexturedQuad has none of those methods, nor
    // clipped or four-colour draws.
    TexturedQuad rotated(double angle) const;
    TexturedQuad rotatedAt(double x, double y, double angle) const;
    TexturedQuad rotatedAt(const Vec2& pos, double angle) const;
};

struct TexturedQuad {
    Quad quad;
    Texture texture;
    FloatRect uvRect{};
    // The reference point for drawAt, kept apart from the corners. With center (50, 25),
    // drawAt(200, 100) shifts the quad by (150, 75).
    Float2 center{};

    TexturedQuad() = default;
    TexturedQuad(const Texture& texture_, const FloatRect& uv, const Quad& quad_, const Float2& center_);
    TexturedQuad(const Texture& texture_, float l, float t, float r, float b, const Quad& quad_, const Float2& center_);

    // Returns a reference where the positioned overloads return a value; copy the result if the
    // TexturedQuad is a temporary.
    const Quad& draw(const ColorF& color = ColorF(1.0)) const;
    Quad draw(double x, double y, const ColorF& color = ColorF(1.0)) const;
    Quad draw(const Vec2& pos, const ColorF& color = ColorF(1.0)) const;
    // center is put at (x, y).
    Quad drawAt(double x, double y, const ColorF& color = ColorF(1.0)) const;
    Quad drawAt(const Vec2& pos, const ColorF& color = ColorF(1.0)) const;
};

struct TexturedCircle {
    Circle circle;
    Texture texture;
    FloatRect uvRect{};

    TexturedCircle() = default;
    TexturedCircle(const Texture& texture_, const FloatRect& uv, const Circle& circle_);
    TexturedCircle(const Texture& texture_, float l, float t, float r, float b, const Circle& circle_);

    const Circle& draw(const ColorF& color = ColorF(1.0)) const;
    Circle draw(double x, double y, const ColorF& color = ColorF(1.0)) const;
    Circle draw(const Vec2& pos, const ColorF& color = ColorF(1.0)) const;
};

struct TexturedRoundRect {
    RoundRect rect;
    Texture texture;
    FloatRect uvRect{};

    TexturedRoundRect() = default;
    TexturedRoundRect(const Texture& texture_, const FloatRect& uv, const RoundRect& rect_);
    TexturedRoundRect(const Texture& texture_, float l, float t, float r, float b, const RoundRect& rect_);

    // A fan of the rounded outline, drawn as one mesh.
    const RoundRect& draw(const ColorF& color = ColorF(1.0)) const;
    RoundRect drawAt(double x, double y, const ColorF& color = ColorF(1.0)) const;
    RoundRect drawAt(const Vec2& pos, const ColorF& color = ColorF(1.0)) const;
};

// The fan mesh of a textured rounded rectangle for a given largest transform scale.
struct Mesh2D;
// Takes no texture, only its coordinates, so the texture has to be supplied when the mesh is
// drawn. Mesh2D is only declared here; callers need its full definition.
Mesh2D BuildTexturedRoundRectMesh(const RoundRect& rect, const FloatRect& uv, const Float4& color, float maxScaling);

} // namespace hvn
