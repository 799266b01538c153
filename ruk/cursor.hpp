#pragma once
// ruk::CURSOR: the toolkit's software mouse cursor and its library of small vector shapes. The
// same polygons serve as cursor shapes (arrow, drag, resize arrows) and as the glyphs of
// buttons, check boxes, lists and tabs.
#include <memory>
#include <vector>

#include "framework/core/values/vector2d.hpp"
#include "framework/math/polygon.hpp"
#include "ruk/object.hpp"

namespace ruk {

class CURSOR : public OBJECT {
public:
    static constexpr hvn::int32 ShapeCount = 20;

    // Becomes the global instance. The user's cursor size is a registry value, which this
    // platform does not have, so BaseSize keeps its default of 32.
    CURSOR();
    ~CURSOR() override;

    static CURSOR* Instance() noexcept { return s_instance; }

    // Draws the current shape at the desktop's cursor position, scaled to BaseSize.
    void Draw() const;
    // Draws `shape` at `position` in design units; grey when not enabled.
    void DrawGlyph(const hvn::Vec2& position, hvn::int32 shape, bool enabled) const;

    // Entry 0 is null (no shape).
    std::vector<std::unique_ptr<hvn::Polygon>> Shapes;
    hvn::int32 Shape = 1;
    hvn::int32 BaseSize = 32;
    hvn::int32 ShowCount = 1;

private:
    // Draws one shape by the shape's drawing rule; `outline` is the outline thickness and `ink`
    // the dark colour.
    void DrawShape(const hvn::Vec2& at, hvn::int32 shape, double outline, const hvn::ColorF& ink,
                   const hvn::ColorF& fill) const;

    static CURSOR* s_instance;
};

} // namespace ruk
