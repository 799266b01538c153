#pragma once
#include <atomic>
#include <mutex>

#include "framework/core/base/types.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/cursor.hpp"
#include "framework/core/interfaces/window.hpp"
#include "framework/core/time/time.hpp"
#include "framework/platform/input_clock.hpp"

namespace hvn {

// The cursor position in screen pixels, in client pixels and in the coordinates of the current
// 2D transforms, the positions of the last second, clipping to the window and the cursor style
// of the frame.
class CCursor final : public IHalvernCursor {
public:
    explicit CCursor(detail::MicrosecClock clock = &Time::GetMicrosec) : m_clock(clock) {}

    void init() override;
    void update() override;
    void applyStyleImmediately(int32 style) override;

    void onMouseMove(int32 x, int32 y) override;
    void resetAppliedStyle() override { m_styleRefresh.store(true); }

    const CursorState<Point>& getScreenState() const override { return m_screen; }
    const CursorState<Point>& getClientRawState() const override { return m_clientRaw; }
    const CursorState<Vec2>& getClientTransformedStateF() const override { return m_transformedF; }
    const CursorState<Point>& getClientTransformedState() const override { return m_transformed; }
    const Array<TimedCursorPos<Point>>& getTransformedHistory() const override { return m_transformedHistory; }

    void setPos(const Point& clientPos) override;
    void clipToWindow(bool clip) override;

    void setLocalTransform(const Mat3x2& matrix) override { setTransform(m_local, matrix); }
    void setCameraTransform(const Mat3x2& matrix) override { setTransform(m_camera, matrix); }
    const Mat3x2& getLocalTransform() const override { return m_local; }
    const Mat3x2& getCameraTransform() const override { return m_camera; }

    void requestStyle(CursorStyle style) override { m_requestedStyle = style; }
    void setDefaultStyle(CursorStyle style) override { m_defaultStyle = style; }
    CursorStyle getRequestedStyle() const override { return m_requestedStyle; }
    CursorStyle getDefaultStyle() const override { return m_defaultStyle; }

    // The style last given to the system.
    CursorStyle getAppliedStyle() const { return m_appliedStyle; }

private:
    uint64 nowMillisec() const { return m_clock() / 1000; }
    void setTransform(Mat3x2& stored, const Mat3x2& matrix);
    // The transformed states from the raw previous and current positions.
    void retransform();
    void setTransformed(const Vec2& previous, const Vec2& current);
    Vec2 toScene(const Point& client) const;
    void applyClip();
    void updateStyle();
    void applyStyle(CursorStyle style);
    // Drops the positions older than a second and maps the rest.
    void updateHistory();

    detail::SubsystemLog m_log{U"CCursor"};
    detail::MicrosecClock m_clock;
    HWND m_window = nullptr;
    std::mutex m_mutex;
    // Client positions from the window procedure since the last update, with their times.
    Array<TimedCursorPos<Point>> m_moves;
    Array<TimedCursorPos<Point>> m_history;
    Array<TimedCursorPos<Point>> m_transformedHistory;
    CursorState<Point> m_screen;
    CursorState<Point> m_clientRaw;
    CursorState<Vec2> m_transformedF;
    CursorState<Point> m_transformed;
    Mat3x2 m_local = Mat3x2::Identity();
    Mat3x2 m_camera = Mat3x2::Identity();
    Mat3x2 m_inverse = Mat3x2::Identity();
    std::atomic<bool> m_styleRefresh{false};
    bool m_clipToWindow = false;
    CursorStyle m_appliedStyle = CursorStyle::Arrow;
    CursorStyle m_defaultStyle = CursorStyle::Arrow;
    CursorStyle m_requestedStyle = CursorStyle::Arrow;
};

} // namespace hvn
