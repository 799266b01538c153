#pragma once
// Mouse cursor: engine holder slot 27.
#include "framework/core/api/cursor_style.hpp"
#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

class IHalvernCursor {
public:
    virtual ~IHalvernCursor() = default;
    virtual void init() = 0;
    // Per-frame update: positions, clipping and style. Also called once at the end of
    // CSystem::init.
    virtual void update() = 0;
    // Stores the style index and shows that cursor at once.
    virtual void applyStyleImmediately(int32 style) = 0;

    // From the window procedure (any thread): the cursor moved to a client position.
    virtual void onMouseMove(int32 x, int32 y) = 0;
    // From the window procedure: the shown cursor may have been changed by the system.
    virtual void resetAppliedStyle() = 0;

    // Screen pixels.
    virtual const CursorState<Point>& getScreenState() const = 0;
    virtual const CursorState<Point>& getClientRawState() const = 0;
    virtual const CursorState<Vec2>& getClientTransformedStateF() const = 0;
    virtual const CursorState<Point>& getClientTransformedState() const = 0;

    // The positions of the last second in the coordinates of the current transforms, oldest
    // first, each with its time in milliseconds (Time::GetMillisec).
    virtual const Array<TimedCursorPos<Point>>& getTransformedHistory() const = 0;

    // Moves the cursor to a client position; the records take it at once.
    virtual void setPos(const Point& clientPos) = 0;
    // Confines the cursor to the client area, or frees it.
    virtual void clipToWindow(bool clip) = 0;

    virtual void setLocalTransform(const Mat3x2& matrix) = 0;
    virtual void setCameraTransform(const Mat3x2& matrix) = 0;
    virtual const Mat3x2& getLocalTransform() const = 0;
    virtual const Mat3x2& getCameraTransform() const = 0;

    virtual void requestStyle(CursorStyle style) = 0;
    virtual void setDefaultStyle(CursorStyle style) = 0;
    virtual CursorStyle getRequestedStyle() const = 0;
    virtual CursorStyle getDefaultStyle() const = 0;
};

} // namespace hvn
