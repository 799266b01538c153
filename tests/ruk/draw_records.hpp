#pragma once
// Reading the recording renderer's calls back as the shapes the widgets meant to draw.
#include <algorithm>
#include <vector>

#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/graphics/renderer2d_recording.hpp"

namespace ruk::test {

struct FilledShape {
    hvn::Rect rect;
    hvn::Color color;
    friend bool operator==(const FilledShape&, const FilledShape&) = default;
};

inline hvn::Color ToColor(const float* c) {
    const auto byte = [](float v) { return static_cast<hvn::uint8>(v * 255.0f + 0.5f); };
    return hvn::Color(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
}

// The rounded rectangles filled with one colour, in drawing order.
inline std::vector<FilledShape> RoundRectFills(const std::vector<hvn::DrawCall>& calls) {
    std::vector<FilledShape> out;
    for (const hvn::DrawCall& call : calls) {
        if (call.kind != hvn::DrawKind::RoundRect) continue;
        const float* a = call.args.data();  // left, top, right, bottom, w, h, r, colour
        out.push_back({hvn::Rect{static_cast<hvn::int32>(a[0]), static_cast<hvn::int32>(a[1]),
                                 static_cast<hvn::int32>(a[4]), static_cast<hvn::int32>(a[5])},
                       ToColor(a + 7)});
    }
    return out;
}

inline size_t CountKind(const std::vector<hvn::DrawCall>& calls, hvn::DrawKind kind) {
    size_t n = 0;
    for (const hvn::DrawCall& call : calls) n += call.kind == kind;
    return n;
}

} // namespace ruk::test

namespace ruk::test {

// The box covering every textured quad drawn (the glyphs of drawn text), left, top, right,
// bottom; all zero when nothing textured was drawn.
struct InkBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    float CentreX() const { return (left + right) / 2; }
    float CentreY() const { return (top + bottom) / 2; }
};

inline InkBox TextInk(const std::vector<hvn::DrawCall>& calls) {
    InkBox box;
    for (const hvn::DrawCall& call : calls) {
        if (call.kind != hvn::DrawKind::TextureRegion) continue;
        const float* r = call.args.data();
        if (!box.any) box = {r[0], r[1], r[2], r[3], true};
        box.left = std::min(box.left, r[0]);
        box.top = std::min(box.top, r[1]);
        box.right = std::max(box.right, r[2]);
        box.bottom = std::max(box.bottom, r[3]);
    }
    return box;
}

} // namespace ruk::test
