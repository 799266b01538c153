/*
 * Converts FreeType outlines into shapes for the distance-field generator and turns finished
 * fields into 8-bit images. FreeType walks an outline through the sink's callbacks, which share
 * the growing shape and the current point: an edge starts at that point and moves it to its own
 * end. The caller's shape is replaced only after a complete walk, with the winding already
 * adjusted.
 */
#include "framework/font/msdf_outline.hpp"

#include FT_OUTLINE_H

namespace hvn::detail {
namespace {

// Outline decomposition into a distance-field shape, in shape units (font units / 64).
struct ShapeSink {
    msdf::Shape shape;
    Vec2 current;

    static Vec2 P(const FT_Vector* v) { return Vec2(double(v->x) / 64, double(v->y) / 64); }
    static ShapeSink& Of(void* user) { return *static_cast<ShapeSink*>(user); }
    msdf::Contour& contour() {
        // back() needs an element, so an edge arriving before any move still gets a contour.
        if (shape.contours.empty()) shape.contours.emplace_back();
        return shape.contours.back();
    }
    static int MoveTo(const FT_Vector* to, void* user) {
        ShapeSink& s = Of(user);
        s.shape.contours.emplace_back();
        s.current = P(to);
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        ShapeSink& s = Of(user);
        const Vec2 end = P(to);
        // A line back to the current point has no length and therefore no direction for corner
        // detection or distance signs.
        if (end != s.current) s.contour().edges.push_back(msdf::EdgeSegment::Linear(s.current, end));
        s.current = end;
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        ShapeSink& s = Of(user);
        s.contour().edges.push_back(msdf::EdgeSegment::Quadratic(s.current, P(control), P(to)));
        s.current = P(to);
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        ShapeSink& s = Of(user);
        s.contour().edges.push_back(msdf::EdgeSegment::Cubic(s.current, P(c1), P(c2), P(to)));
        s.current = P(to);
        return 0;
    }
};

// Clamped as a float: a distance can be infinite (or not a number), which no int holds.
uint8 ChannelByte(float value) {
    const float scaled = value * 256.0f;
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(scaled > 0.0f)) return 0;
    // The upper limit is tested before the cast, since converting an out-of-range float to an
    // integer is undefined. A value of 0.5 becomes 128.
    return scaled >= 255.0f ? uint8{255} : static_cast<uint8>(scaled);
}

} // namespace

bool DecomposeOutline(FT_Outline& outline, msdf::Shape& shape) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = &ShapeSink::MoveTo;
    funcs.line_to = &ShapeSink::LineTo;
    funcs.conic_to = &ShapeSink::ConicTo;
    funcs.cubic_to = &ShapeSink::CubicTo;
    ShapeSink sink;
    if (FT_Outline_Decompose(&outline, &funcs, &sink) != 0) return false;
    // The field's inside is on the right of the edges: PostScript-wound outlines are turned round.
    if (outline.n_contours > 0 && FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_POSTSCRIPT) {
        sink.shape.reverseContours();
    }
    shape = std::move(sink.shape);
    return true;
}

Image FieldImage(const msdf::Bitmap3& field) {
    const int32 W = field.width, H = field.height;
    Image image(size_t(W), size_t(H), Color(0, 0, 0, 255));
    for (int32 y = 0; y < H; ++y)
        for (int32 x = 0; x < W; ++x) {
            // Field row 0 is the bottom and image row 0 the top, so rows are read in reverse.
            const float* v = field(x, H - 1 - y);
            image[y][x] = Color(ChannelByte(v[0]), ChannelByte(v[1]), ChannelByte(v[2]), 255);
        }
    return image;
}

} // namespace hvn::detail
