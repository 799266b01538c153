/*
 * Passes cursor calls on to the engine's cursor subsystem, which is looked up anew on each call,
 * so no subsystem pointer is kept here. Without a subsystem the getters fall back to a default
 * position, the arrow style or the identity matrix, and the setters do nothing. The position
 * getters differ only in which of four cursor states they read and which of its three fields they
 * return.
 */
#include "framework/core/api/cursor.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"

namespace hvn::Cursor {

namespace {

IHalvernCursor* Subsystem() {
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine ? engine->getCursor() : nullptr;
}

// T is named by the caller because it cannot be deduced from the lambda. It also gives the
// fallback, a value-initialised T, when there is no cursor to read.
template <class T, class Get>
T Read(Get get) {
    const IHalvernCursor* cursor = Subsystem();
    return cursor ? get(*cursor) : T{};
}

// The transform getters return references, so their fallback must be an object that outlives the
// call; a temporary would dangle.
const Mat3x2 Identity = Mat3x2::Identity();

} // namespace

Point PreviousPos() { return Read<Point>([](const auto& c) { return c.getClientTransformedState().previous; }); }
Point Pos() { return Read<Point>([](const auto& c) { return c.getClientTransformedState().current; }); }
Point Delta() { return Read<Point>([](const auto& c) { return c.getClientTransformedState().delta; }); }
Vec2 PreviousPosF() { return Read<Vec2>([](const auto& c) { return c.getClientTransformedStateF().previous; }); }
Vec2 PosF() { return Read<Vec2>([](const auto& c) { return c.getClientTransformedStateF().current; }); }
Vec2 DeltaF() { return Read<Vec2>([](const auto& c) { return c.getClientTransformedStateF().delta; }); }
Point PreviousPosRaw() { return Read<Point>([](const auto& c) { return c.getClientRawState().previous; }); }
Point PosRaw() { return Read<Point>([](const auto& c) { return c.getClientRawState().current; }); }
Point DeltaRaw() { return Read<Point>([](const auto& c) { return c.getClientRawState().delta; }); }
Point PreviousScreenPos() { return Read<Point>([](const auto& c) { return c.getScreenState().previous; }); }
Point ScreenPos() { return Read<Point>([](const auto& c) { return c.getScreenState().current; }); }
Point ScreenDelta() { return Read<Point>([](const auto& c) { return c.getScreenState().delta; }); }

void SetPos(const Point& clientPos) {
    if (IHalvernCursor* cursor = Subsystem()) cursor->setPos(clientPos);
}
void SetPos(int32 x, int32 y) { SetPos(Point{x, y}); }
void ClipToWindow(bool clip) {
    if (IHalvernCursor* cursor = Subsystem()) cursor->clipToWindow(clip);
}

// A half-open test on both axes: with a client size of 800 by 600, (799, 599) is inside and (800,
// 599) is not. An empty client area contains no point.
bool OnClientRect() {
    const HalvernEngine* engine = HalvernEngine::instance;
    const IHalvernWindow* window = engine ? engine->getWindow() : nullptr;
    if (!window) return false;
    // The raw position is in client pixels like clientSize; Pos() depends on the 2D transforms and
    // could not be compared with it.
    const Point pos = PosRaw();
    const Point size = window->getState().clientSize;
    return pos.x >= 0 && pos.y >= 0 && pos.x < size.x && pos.y < size.y;
}

void RequestStyle(CursorStyle style) {
    if (IHalvernCursor* cursor = Subsystem()) cursor->requestStyle(style);
}
void SetDefaultStyle(CursorStyle style) {
    if (IHalvernCursor* cursor = Subsystem()) cursor->setDefaultStyle(style);
}
CursorStyle GetDefaultStyle() {
    const IHalvernCursor* cursor = Subsystem();
    return cursor ? cursor->getDefaultStyle() : CursorStyle::Arrow;
}
CursorStyle GetRequestedStyle() {
    const IHalvernCursor* cursor = Subsystem();
    return cursor ? cursor->getRequestedStyle() : CursorStyle::Arrow;
}

void SetLocalTransform(const Mat3x2& matrix) {
    if (IHalvernCursor* cursor = Subsystem()) cursor->setLocalTransform(matrix);
}
const Mat3x2& GetLocalTransform() {
    const IHalvernCursor* cursor = Subsystem();
    return cursor ? cursor->getLocalTransform() : Identity;
}
void SetCameraTransform(const Mat3x2& matrix) {
    if (IHalvernCursor* cursor = Subsystem()) cursor->setCameraTransform(matrix);
}
const Mat3x2& GetCameraTransform() {
    const IHalvernCursor* cursor = Subsystem();
    return cursor ? cursor->getCameraTransform() : Identity;
}

} // namespace hvn::Cursor
