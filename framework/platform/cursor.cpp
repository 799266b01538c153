#include "framework/platform/cursor.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "framework/core/api/cursor.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/platform/client_to_scene.hpp"
#include "framework/platform/mouse.hpp"
#include "sys/win/cursor.hpp"

namespace hvn {

// The client position comes from the window procedure's moves (the pointer's screen position is
// not known to every window system), and the screen position from it. Scene positions pass the
// renderer's letterbox fit, then the inverse of the local and camera transforms.

namespace {

namespace win = sys::win;

// The system shape of each style, by CursorStyle; Hidden shows none.
constexpr std::array<std::optional<win::SystemCursor>, 8> SystemShapes{
    win::SystemCursor::Arrow, win::SystemCursor::IBeam,  win::SystemCursor::Cross,  win::SystemCursor::Hand,
    win::SystemCursor::No,    win::SystemCursor::SizeNS, win::SystemCursor::SizeWE, std::nullopt};

constexpr uint64 HistoryMillisec = 1000;

Point Truncated(const Vec2& v) { return Point{static_cast<int32>(v.x), static_cast<int32>(v.y)}; }

const IHalvernWindow* Window() {
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine ? engine->getWindow() : nullptr;
}

// The framework mouse's tracked finger, in screen pixels.
Optional<Point> TouchPos() {
    const HalvernEngine* engine = HalvernEngine::instance;
    const auto* mouse = engine ? dynamic_cast<const CMouse*>(engine->getMouse()) : nullptr;
    if (!mouse) return none;
    return mouse->getPrimaryTouchPos();
}

} // namespace

void CCursor::init() {
    detail::LogInitStarted(U"CCursor");
    if (const IHalvernWindow* window = Window()) m_window = window->getHandle();
    applyStyle(CursorStyle::Arrow);
    detail::LogInitialized(U"CCursor");
}

void CCursor::update() {
    applyClip();

    Point client = m_clientRaw.current;
    const uint64 now = nowMillisec();
    {
        std::lock_guard lock{m_mutex};
        if (m_moves.empty()) {
            m_history.push_back({client, now});
        } else {
            client = m_moves.back().pos;
            m_history.insert(m_history.end(), m_moves.begin(), m_moves.end());
            m_moves.clear();
        }
    }
    win::POINT screen = win::ClientToScreen(m_window, win::POINT{client.x, client.y});
    // A finger on the screen takes the mouse's place.
    if (const Optional<Point> touch = TouchPos()) {
        screen = win::POINT{touch->x, touch->y};
        const win::POINT touched = win::ScreenToClient(m_window, screen);
        client = Point{touched.x, touched.y};
    }
    m_screen.advance(Point{screen.x, screen.y});
    m_clientRaw.advance(client);
    setTransformed(m_transformedF.current, toScene(client));
    updateStyle();
    updateHistory();
}

void CCursor::updateHistory() {
    // The history is touched on this thread only; the moves come in under the mutex.
    const uint64 now = nowMillisec();
    std::erase_if(m_history, [now](const TimedCursorPos<Point>& p) { return now - p.time >= HistoryMillisec; });
    m_transformedHistory.clear();
    m_transformedHistory.reserve(m_history.size());
    for (const TimedCursorPos<Point>& p : m_history) m_transformedHistory.push_back({Truncated(toScene(p.pos)), p.time});
}

void CCursor::applyClip() {
    if (!m_clipToWindow) {
        if (win::GetClipCursor()) win::ClipCursor(m_window, nullptr);
        return;
    }
    const IHalvernWindow* window = Window();
    const Point size = window ? window->getState().clientSize : Point{0, 0};
    const win::POINT origin = win::ClientToScreen(m_window, win::POINT{0, 0});
    // The last pixel of each side, or the origin for an empty side.
    const win::RECT rect{origin.x, origin.y, origin.x + (size.x > 0 ? size.x - 1 : 0),
                         origin.y + (size.y > 0 ? size.y - 1 : 0)};
    // The window system keeps the confinement; telling it again each frame would cost a wait for
    // the process thread.
    const std::optional<win::RECT> clipped = win::GetClipCursor();
    if (clipped && clipped->left == rect.left && clipped->top == rect.top && clipped->right == rect.right &&
        clipped->bottom == rect.bottom) {
        return;
    }
    win::ClipCursor(m_window, &rect);
}

void CCursor::clipToWindow(bool clip) {
    if (clip == m_clipToWindow) return;
    m_clipToWindow = clip;
    applyClip();
}

void CCursor::setPos(const Point& clientPos) {
    const win::POINT screen = win::ClientToScreen(m_window, win::POINT{clientPos.x, clientPos.y});
    win::SetCursorPos(screen.x, screen.y);
    m_screen.advance(Point{screen.x, screen.y});
    m_clientRaw.advance(clientPos);
    setTransformed(m_transformedF.current, toScene(clientPos));
}

void CCursor::updateStyle() {
    if (m_styleRefresh.exchange(false)) m_appliedStyle = CursorStyle::Arrow;
    if (!Cursor::OnClientRect()) {
        m_appliedStyle = CursorStyle::Arrow;
        return;
    }
    if (m_requestedStyle != m_appliedStyle) applyStyle(m_requestedStyle);
    m_requestedStyle = m_defaultStyle;
}

void CCursor::applyStyle(CursorStyle style) {
    m_appliedStyle = style;
    win::SetCursor(SystemShapes[static_cast<size_t>(style)]);
}

void CCursor::applyStyleImmediately(int32 style) {
    if (style < 0 || style > static_cast<int32>(CursorStyle::Hidden)) return;
    applyStyle(static_cast<CursorStyle>(style));
}

void CCursor::onMouseMove(int32 x, int32 y) {
    const uint64 now = nowMillisec();
    std::lock_guard lock{m_mutex};
    m_moves.push_back({Point{x, y}, now});
}

Vec2 CCursor::toScene(const Point& client) const {
    const Vec2 fitted = detail::FitClientToScene(Vec2(client.x, client.y));
    const Float2 p = m_inverse.transform(Float2(static_cast<float>(fitted.x), static_cast<float>(fitted.y)));
    return Vec2{p.x, p.y};
}

void CCursor::setTransform(Mat3x2& stored, const Mat3x2& matrix) {
    if (stored == matrix) return;
    stored = matrix;
    m_inverse = (m_local * m_camera).inversed();
    retransform();
}

void CCursor::retransform() { setTransformed(toScene(m_clientRaw.previous), toScene(m_clientRaw.current)); }

void CCursor::setTransformed(const Vec2& previous, const Vec2& current) {
    m_transformedF = CursorState<Vec2>{previous, current, current - previous};
    // The integer delta is the truncated double delta, not the difference of truncations.
    m_transformed = CursorState<Point>{Truncated(previous), Truncated(current), Truncated(m_transformedF.delta)};
}

} // namespace hvn
