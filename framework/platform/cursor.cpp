#include "framework/platform/cursor.hpp"

#include <cmath>

#include "framework/core/cursor.hpp"

namespace hvn {

// FIXME: the screen position, SetPos, ClipToWindow, the letterbox (screen) transform, DPI
// scaling, touch positions, the one-second history and showing the system cursor shape wait for
// cursor calls in sys/win and the 2D renderer.

void CCursor::update() {
    Point client = m_clientRaw.current;
    {
        std::lock_guard lock{m_mutex};
        if (m_moved) client = *std::exchange(m_moved, none);
    }
    m_clientRaw.advance(client);
    setTransformed(m_transformedF.current, toScene(client));
    updateStyle();
}

void CCursor::updateStyle() {
    if (m_styleRefresh.exchange(false)) m_appliedStyle = CursorStyle::Arrow;
    if (!Cursor::OnClientRect()) {
        m_appliedStyle = CursorStyle::Arrow;
        return;
    }
    if (m_requestedStyle != m_appliedStyle) m_appliedStyle = m_requestedStyle;
    m_requestedStyle = m_defaultStyle;
}

void CCursor::applyStyleImmediately(int32 style) {
    if (style < 0 || style > static_cast<int32>(CursorStyle::Hidden)) return;
    m_appliedStyle = static_cast<CursorStyle>(style);
}

void CCursor::onMouseMove(int32 x, int32 y) {
    std::lock_guard lock{m_mutex};
    m_moved = Point{x, y};
}

Vec2 CCursor::toScene(const Point& client) const {
    const Float2 p = m_inverse.transform(client);
    return Vec2{p.x, p.y};
}

void CCursor::setTransform(Mat3x2& stored, const Mat3x2& matrix) {
    if (stored == matrix) return;
    stored = matrix;
    m_inverse = (m_local * m_camera).inversed();
    retransform();
}

void CCursor::retransform() { setTransformed(toScene(m_clientRaw.previous), toScene(m_clientRaw.current)); }

namespace {

Point Truncated(const Vec2& v) { return Point{static_cast<int32>(v.x), static_cast<int32>(v.y)}; }

} // namespace

void CCursor::setTransformed(const Vec2& previous, const Vec2& current) {
    m_transformedF = CursorState<Vec2>{previous, current, current - previous};
    // The integer delta is the truncated double delta, not the difference of truncations.
    m_transformed = CursorState<Point>{Truncated(previous), Truncated(current), Truncated(m_transformedF.delta)};
}

} // namespace hvn
