#pragma once
// RecordingRenderer2D: a 2D renderer that draws nothing and records every primitive it is given,
// so drawing code can be tested without a GPU.
//
// Each add operation appends one DrawCall: its kind and its arguments flattened into floats in
// parameter order (a Float2 as x, y; a Float4 colour as r, g, b, a; a rectangle's edges as left,
// top, right, bottom; bools and counts as 0/1 and their value); index arrays go to `indices`.
// flush() moves the pending calls to lastFlushed(), as the real renderer drains its command
// buffer, so a running program keeps only one frame's calls.
#include <initializer_list>
#include <vector>

#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/core/types.hpp"

namespace hvn {

enum class DrawKind : int32 {
    Line,
    Triangle,
    Rect,
    RectFrame,
    Circle,
    CircleFrame,
    CirclePie,
    CircleArc,
    Ellipse,
    EllipseFrame,
    Quad,
    RoundRect,
    LineString,
    Polygon,
    PolygonTransformed,
    PolygonFrame,
    Sprite,
};

struct DrawCall {
    DrawKind kind;
    std::vector<float> args;
    std::vector<uint16> indices;

    friend bool operator==(const DrawCall&, const DrawCall&) = default;
};

class RecordingRenderer2D : public IHalvernRenderer2D {
public:
    void init() override {}
    void flush() override;

    // Calls recorded since the last flush.
    const std::vector<DrawCall>& pending() const noexcept { return m_pending; }
    // Calls taken by the last flush.
    const std::vector<DrawCall>& lastFlushed() const noexcept { return m_lastFlushed; }
    uint64 flushCount() const noexcept { return m_flushCount; }
    void clearRecords();

    // Appends one call; the add operations use it, and tests may too.
    void record(DrawKind kind, std::initializer_list<float> args, std::vector<uint16> indices = {});

private:
    std::vector<DrawCall> m_pending;
    std::vector<DrawCall> m_lastFlushed;
    uint64 m_flushCount = 0;
};

} // namespace hvn
