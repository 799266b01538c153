/*
 * Forwards window calls to the engine's main window, which must exist by then, since MainWindow
 * dereferences it unchecked. Size and style queries read the window's state at each call, so
 * nothing is cached here. Centering also uses the monitor functions and ends in SetPos, like a
 * move made by the application.
 */
#include "framework/core/api/window.hpp"

#include "framework/core/api/monitor.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"

namespace hvn {

namespace {

IHalvernWindow& MainWindow() {
    return *HalvernEngine::instance->getWindow();
}

} // namespace

// Zero and negative values fail too: the test is made on the values taken as unsigned.
bool detail::SizeInRange(int32 width, int32 height) noexcept {
    // Subtracting 1 lets one comparison test both ends: 8192 becomes 8191 and passes, 8193 becomes
    // 8192 and fails, and 0 wraps to 4294967295 and fails.
    const auto inRange = [](int32 v) { return static_cast<uint32>(v) - 1u < 8192u; };
    return inRange(width) && inRange(height);
}

void Window::SetTitle(const String& title) { MainWindow().setTitle(title); }
const String& Window::GetTitle() { return MainWindow().getTitle(); }
void Window::SetStyle(WindowStyle style) { MainWindow().setStyle(style); }
WindowStyle Window::GetStyle() { return MainWindow().getState().style; }
WindowState Window::GetState() { return MainWindow().getState(); }
Point Window::ClientSize() { return MainWindow().getState().clientSize; }
int32 Window::ClientWidth() { return ClientSize().x; }
int32 Window::ClientHeight() { return ClientSize().y; }

Point Window::ClientCenter() {
    // One read serves both halves, so x and y come from the same size.
    const Point size = ClientSize();
    return {size.x / 2, size.y / 2};
}

void Window::SetPos(const Point& pos) { MainWindow().setPos(pos); }
void Window::SetPos(int32 x, int32 y) { SetPos(Point{x, y}); }

void Window::Centering() {
    const Array<Monitor> monitors = System::EnumerateMonitors();
    // The fallback to monitor 0 below needs at least one entry.
    if (monitors.empty()) return;
    const size_t index = System::GetCurrentMonitorIndex();
    // The list and the index come from separate calls, so the index is checked against this list
    // before use.
    const hvn::Rect work = monitors[index < monitors.size() ? index : 0].workArea;
    const hvn::Rect bounds = MainWindow().getWindowBounds();
    // Half the spare width goes on the left: a work area at 1920, 1920 wide, with an 800 wide
    // window gives 1920 + 560 = 2480.
    const int32 x = work.x + (work.w - bounds.w) / 2;
    const int32 y = work.y + (work.h - bounds.h) / 2;
    // A window taller than its work area gets a negative offset: 1200 in 1040 starting at 0 gives
    // -80, raised to 0 so the top edge stays on screen.
    SetPos(x, y < 0 ? 0 : y);
}

bool Window::Resize(const Point& size, WindowResizeOption option, bool centering) {
    // A bad size throws before the window is touched; a false result comes from the window's own
    // resize.
    if (!detail::SizeInRange(size.x, size.y)) throw Error(U"Window::Resize(): width and height must be in the range [1, 8192]");
    return MainWindow().resize(size, option, centering);
}

bool Window::Resize(int32 width, int32 height, WindowResizeOption option, bool centering) {
    return Resize(Point{width, height}, option, centering);
}

void Window::Maximize() { MainWindow().maximize(); }
void Window::Restore() { MainWindow().restore(); }
void Window::Minimize() { MainWindow().minimize(); }

bool Window::SetFullscreen(bool fullscreen, const Optional<Point>& size, WindowResizeOption option) {
    return MainWindow().setFullscreen(fullscreen, size, option);
}

HWND Window::GetNativeHandle() { return MainWindow().getHandle(); }

} // namespace hvn
