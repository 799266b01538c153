/*
 * Creates the application's window and controls its style, size, position and full-screen state
 * through the sys::win calls. m_state is shared with the window procedure's thread, so it is read
 * and written under m_mutex, mostly as short copies that are used after unlocking. Size changes
 * and full-screen toggles reported by that thread are only noted as requests; update carries them
 * out on the thread that owns the graphics. Entering full screen saves the window's rectangle, and
 * leaving it puts the window back there. init must run first, since the other operations act on
 * the window it makes.
 */
#include "framework/platform/window.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "framework/core/api/logger.hpp"
#include "framework/core/api/monitor.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/win/display.hpp"
#include "sys/win/process_thread.hpp"

namespace hvn {

namespace win = sys::win;

namespace {

// Style bits with the caption, frame, system-menu and minimise/maximise bits removed.
constexpr uint32 BorderlessMask = 0xFF30FFFF;
// Updates after a full-screen change that re-read the display refresh rate.
constexpr int32 RefreshRateFrames = 3;

String PointText(const Point& p) {
    return FormatPlaceholders(U"({}, {})", p.x, p.y);
}

String RectText(const Rect& r) {
    return FormatPlaceholders(U"({}, {}, {}, {})", r.x, r.y, r.w, r.h);
}

Point OuterSize(const win::RECT& rect) {
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Top-left of an outer size centred on the primary monitor's work area, never negative; none
// without a primary monitor.
Optional<Point> CenteredOnPrimary(const Point& outer) {
    for (const Monitor& monitor : System::EnumerateMonitors()) {
        if (!monitor.isPrimary) continue;
        const Rect& work = monitor.workArea;
        // For a work area of 1920x1040 at (0, 0) and an outer size of 816x639 this gives (552,
        // 200). A window 1200 high would start at -80, which becomes 0 so that its title bar stays
        // reachable.
        return Point{std::max(0, work.x + (work.w - outer.x) / 2), std::max(0, work.y + (work.h - outer.y) / 2)};
    }
    return none;
}

// The scene changes size with the window only under these options.
bool SceneFollows(WindowResizeOption option, ScaleMode mode) {
    return option == WindowResizeOption::ResizeSceneSize ||
           (option == WindowResizeOption::UseDefaultScaleMode && mode == ScaleMode::ResizeFill);
}

// Callable only while the engine instance and its graphics exist; neither pointer is checked.
IHalvernGraphics& Graphics() {
    return *HalvernEngine::instance->getGraphics();
}

// The high-DPI setting: false at every start, nothing sets it.
constexpr bool HighDPIAware = false;

// SDL scales nothing on its own under X11; the call only keeps the trace of the original.
void SetHighDPIAwareness(bool aware) {
    Logger.write(LogKind::Trace, FormatPlaceholders(U"SetHighDPIAwareness(aware = {})", aware));
}

} // namespace

// An unknown style is treated as Sizable.
uint32 CWindow::StyleBits(WindowStyle style) {
    switch (style) {
    case WindowStyle::Fixed: return win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX;
    case WindowStyle::Sizable: return win::WS_OVERLAPPEDWINDOW;
    case WindowStyle::Frameless: return win::WS_POPUP | win::WS_VISIBLE | win::WS_MINIMIZEBOX;
    default: return win::WS_OVERLAPPEDWINDOW;
    }
}

uint32 CWindow::currentStyleBits() const {
    std::lock_guard lock(m_mutex);
    return StyleBits(m_state.style);
}

CWindow::~CWindow() {
    if (m_window) {
        win::DestroyWindow(m_window);
        m_window = nullptr;
    }
    win::SetWindowProcedure(nullptr);
    // The desktop's own mode is restored only if this object changed it and full screen was not
    // left before destruction.
    if (m_displayChanged) {
        win::ChangeDisplaySettings(nullptr, nullptr, 0);
        m_displayChanged = false;
    }
}

void CWindow::init() {
    detail::LogInitStarted(U"CWindow");
    SetHighDPIAwareness(HighDPIAware);
    // Installed before the window is made, so that messages sent during its creation already have
    // a handler.
    win::SetWindowProcedure(&MainWindowProcedure);
    createWindow();
    detail::LogInitialized(U"CWindow");
}

void CWindow::createWindow() {
    Logger.write(LogKind::Trace, U"CWindow::createWindow()");
    const win::FrameMetrics frame = win::GetFrameMetrics();
    Point clientSize;
    uint32 style;
    {
        std::lock_guard lock(m_mutex);
        m_state.frameSize = Point{frame.frameX, frame.frameY};
        m_state.titleBarHeight = frame.captionHeight;
        clientSize = m_state.clientSize;
        style = StyleBits(m_state.style);
        Logger.write(LogKind::Trace, FormatPlaceholders(U"CWindow::m_state.frameSize: {}, CWindow::m_state.titleBarHeight: {}",
                                                        PointText(m_state.frameSize), m_state.titleBarHeight));
    }
    win::RECT rect{0, 0, clientSize.x, clientSize.y};
    win::AdjustWindowRect(rect, win::WS_OVERLAPPEDWINDOW);
    const Point outer = OuterSize(rect);
    // Without a primary monitor the window starts at the desktop's origin.
    const Point pos = CenteredOnPrimary(outer).value_or(Point{0, 0});
    {
        std::lock_guard lock(m_mutex);
        m_state.bounds = Rect{pos, outer};
    }
    // No lock is held here: a message handled during creation may lead to
    // requestBackBufferResizing, which takes m_mutex.
    m_window = win::CreateWindow(m_actualTitle.toUTF8(), style, pos.x, pos.y, outer.x, outer.y);
    // Failure ends init with an exception. m_window stays null, which the destructor checks before
    // destroying it.
    if (!m_window) {
        const std::string reason = win::GetLastErrorText();
        Logger.write(LogKind::Error, FormatPlaceholders(U"CreateWindowExW(): {}", Unicode::FromUTF8(reason)));
        throw EngineError(reason.empty() ? String(U"the window could not be made")
                                         : U"the window could not be made: " + Unicode::FromUTF8(reason));
    }
    // The stand-in for the minimum tracking size the window procedure gives on Win32.
    win::SetMinimumClientSize(m_window, m_state.minimumSize.x, m_state.minimumSize.y);
}

void CWindow::show(bool visible) {
    if (visible) {
        win::ShowWindow(m_window, win::SW_SHOW);
        win::SetForegroundWindow(m_window);
    } else {
        win::ShowWindow(m_window, win::SW_HIDE);
    }
}

void CWindow::update() {
    bool resizePending;
    Point request;
    bool toggle;
    bool fullscreen;
    ScaleMode mode;
    {
        std::lock_guard lock(m_mutex);
        // The requests are taken and cleared in one locked step, then carried out unlocked because
        // setFullscreen takes the mutex itself. Several size reports between two updates collapse
        // into the last: after 800x600 and then 1024x768, only 1024x768 is applied.
        resizePending = std::exchange(m_backBufferResizingPending, false);
        request = m_backBufferResizingRequest;
        toggle = std::exchange(m_toggleFullscreenRequest, false);
        fullscreen = m_state.fullscreen;
        mode = m_scaleMode;
    }
    // The window procedure cannot read the back-buffer size (another thread owns it), so a
    // request equal to it is dropped here instead.
    if (resizePending && request != Graphics().getBackBufferSize()) {
        // AspectFit keeps the scene's size and fits it to the new buffer; in the other modes the
        // scene takes the window's new size.
        const Point scene = (mode == ScaleMode::AspectFit) ? Graphics().getSceneSize() : request;
        Graphics().resizeBuffers(request, scene);
    }
    if (toggle) {
        Logger.write(LogKind::Trace, U"CWindow::doToggleFullscreen()");
        setFullscreen(!fullscreen, none, WindowResizeOption::KeepSceneSize);
    }
    bool refresh = false;
    {
        std::lock_guard lock(m_mutex);
        // setFullscreen sets the counter to 3. After a toggle handled above, this same update
        // makes the first re-read and the next two make the others, which covers a display that
        // changes its mode with some delay.
        if (m_refreshRateCountdown > 0) {
            --m_refreshRateCountdown;
            refresh = true;
        }
    }
    if (refresh) Graphics().updateRefreshRate();
}

void CWindow::setTitle(const String& title) {
    if (title == m_title) return;
    m_title = title;
    m_actualTitle = title;
    win::SetWindowText(m_window, m_actualTitle.toUTF8());
}

// Only records where the window is; it does not move it.
void CWindow::updateWindowBounds(const Rect& rect) {
    Logger.write(LogKind::Trace, FormatPlaceholders(U"CWindow::updateWindowBounds(rect = {})", RectText(rect)));
    std::lock_guard lock(m_mutex);
    m_state.bounds = rect;
}

// Returns a copy, so callers can work with a consistent set of values without holding the lock.
WindowState CWindow::getState() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

void CWindow::setScaleMode(ScaleMode mode) {
    std::lock_guard lock(m_mutex);
    m_scaleMode = mode;
}

ScaleMode CWindow::getScaleMode() const {
    std::lock_guard lock(m_mutex);
    return m_scaleMode;
}

// The last client size reported while the window was not minimized, so it does not drop to zero on
// minimizing.
Point CWindow::getFrameBufferSize() const {
    std::lock_guard lock(m_mutex);
    return m_state.clientSize;
}

Rect CWindow::getWindowBounds() const {
    std::lock_guard lock(m_mutex);
    return m_state.bounds;
}

void CWindow::setStyle(WindowStyle style) {
    bool fullscreen;
    WindowStyle old;
    Rect bounds;
    Point client;
    {
        std::lock_guard lock(m_mutex);
        fullscreen = m_state.fullscreen;
        old = m_state.style;
        // In full screen even an unchanged style goes on, because setting a style there also means
        // returning to a window.
        if (!fullscreen && old == style) return;
        // Stored before full screen is left: setFullscreen reads the style from m_state when it
        // restores the window.
        m_state.style = style;
        bounds = m_state.bounds;
        client = m_state.clientSize;
    }
    if (fullscreen) {
        // Leaving full screen brings the window back in the new style.
        setFullscreen(false, none, WindowResizeOption::KeepSceneSize);
        return;
    }
    const uint32 bits = StyleBits(style);
    win::SetWindowStyle(m_window, bits);
    win::RECT rect{0, 0, client.x, client.y};
    win::AdjustWindowRect(rect, bits);
    const Point outer = OuterSize(rect);
    uint32 flags = win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOREDRAW | win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED;
    // Between Fixed and Sizable the outer size is kept. To or from Frameless the frame appears or
    // disappears, so the outer size computed from the client size is applied to keep the client
    // area unchanged. The position stays in either case because of SWP_NOMOVE.
    if (old != WindowStyle::Frameless && style != WindowStyle::Frameless) flags |= win::SWP_NOSIZE;
    win::SetWindowPos(m_window, win::ZOrder::NoTopMost, bounds.x, bounds.y, outer.x, outer.y, flags);
    win::ShowWindow(m_window, win::SW_SHOWNORMAL);
}

// Ignored in full screen, where the window must go on covering the display. The zero size and the
// TopMost argument have no effect, because SWP_NOSIZE and SWP_NOZORDER are set.
void CWindow::setPos(const Point& pos) {
    if (getState().fullscreen) return;
    win::SetWindowPos(m_window, win::ZOrder::TopMost, pos.x, pos.y, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOOWNERZORDER | win::SWP_DEFERERASE);
}

bool CWindow::resize(const Point& size, WindowResizeOption option, bool centering) {
    // Done before the early return, so the scene takes the size even when the back buffer already
    // has it and the window needs no change.
    if (SceneFollows(option, getScaleMode())) Graphics().setSceneSize(size);
    if (size == Graphics().getBackBufferSize()) return true;
    return resizeClient(size, centering);
}

bool CWindow::resizeClient(const Point& requested, bool centering) {
    Logger.write(LogKind::Trace, FormatPlaceholders(U"CWindow::resizeClient(size = {})", PointText(requested)));
    const WindowState state = getState();
    // Each side is raised to the minimum separately: with a minimum of 640x480, a request for
    // 320x600 becomes 640x600.
    const Point size{std::max(requested.x, state.minimumSize.x), std::max(requested.y, state.minimumSize.y)};
    const uint32 bits = StyleBits(state.style);
    win::SetWindowStyle(m_window, bits);

    const double s = Graphics().getDPIScaling();
    win::RECT rect{0, 0, size.x, size.y};
    // At a scaling other than 1 the client size is converted before the frame is added. At 1.25,
    // 800x600 becomes 638x477: 798.5 / 1.25 is 638.8 and 597 / 1.25 is 477.6, both truncated.
    if (s != 1.0) {
        rect.right = static_cast<int32>(std::trunc((size.x - 1.5) / s));
        rect.bottom = static_cast<int32>(std::trunc((size.y - 3.0) / s));
    }
    win::AdjustWindowRect(rect, bits);
    const Point outer = OuterSize(rect);

    Rect bounds = state.bounds;
    if (centering) {
        // Without a primary monitor the window keeps its last recorded position and only its size
        // changes.
        if (const Optional<Point> pos = CenteredOnPrimary(outer)) {
            bounds = Rect{*pos, outer};
            std::lock_guard lock(m_mutex);
            m_state.bounds = bounds;
        }
    }
    win::SetWindowPos(m_window, win::ZOrder::NoTopMost, bounds.x, bounds.y, outer.x, outer.y,
                      win::SWP_FRAMECHANGED | win::SWP_NOACTIVATE);
    win::ShowWindow(m_window, win::SW_SHOWNORMAL);
    return true;
}

// Here and in the next two methods m_state is not touched; its minimized and maximized flags
// change when requestBackBufferResizing receives the new state.
void CWindow::maximize() {
    win::ShowWindow(m_window, win::SW_SHOWMAXIMIZED);
}

void CWindow::restore() {
    win::ShowWindow(m_window, win::SW_RESTORE);
}

void CWindow::minimize() {
    win::ShowWindow(m_window, win::SW_MINIMIZE);
}

// Starts from the current mode and replaces only the size, so the mode's other settings are tested
// as they are now. CDS_TEST asks whether the change would work without making it; negative results
// are failures.
bool CWindow::testDisplayMode(const Point& size) {
    win::DisplayMode mode;
    if (!win::GetCurrentDisplayMode(mode)) return false;
    mode.width = size.x;
    mode.height = size.y;
    return win::ChangeDisplaySettings(nullptr, &mode, win::CDS_TEST) >= 0;
}

bool CWindow::changeDisplayResolution(const Point& size) {
    win::DisplayMode mode;
    if (!win::GetCurrentDisplayMode(mode)) return false;
    mode.width = size.x;
    mode.height = size.y;
    if (win::ChangeDisplaySettings(m_window, &mode, 0) < 0) return false;
    // Set only after a successful change; it tells setFullscreen and the destructor that the
    // desktop's mode has to be restored.
    m_displayChanged = true;
    return true;
}

// Returns the size of the area covered, which setFullscreen gives to the scene when no display
// size was asked for. Must be called only from the windowed state: a second call in full screen
// would save the full-screen rectangle as the one to return to.
Point CWindow::enterBorderlessFullscreen() {
    win::RECT saved;
    // Read before the style changes, while the window still has its normal outer rectangle.
    win::GetWindowRect(m_window, saved);
    const uint32 bits = currentStyleBits();
    {
        std::lock_guard lock(m_mutex);
        m_savedWindowRect = Rect{saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top};
    }
    win::SetWindowStyle(m_window, bits & BorderlessMask);

    Rect display;
    // A rectangle from the graphics takes precedence over the monitor that holds the window.
    if (const Optional<Rect> rect = Graphics().getFullscreenRect()) {
        display = *rect;
    } else {
        // The display that holds the window; the primary one when that is unknown.
        const Array<Monitor> monitors = System::EnumerateMonitors();
        const size_t index = System::GetCurrentMonitorIndex();
        win::DisplayMode mode;
        if (index < monitors.size()) {
            display = monitors[index].displayRect;
        } else if (win::GetCurrentDisplayMode(mode)) {
            display = Rect{mode.x, mode.y, mode.width, mode.height};
        }
    }
    win::SetWindowPos(m_window, win::ZOrder::TopMost, display.x, display.y, display.w, display.h,
                      win::SWP_FRAMECHANGED | win::SWP_NOACTIVATE);
    // Not maximised: a window manager would shrink a maximised window to the work area.
    win::ShowWindow(m_window, win::SW_SHOW);
    return display.size();
}

// Returns false only when the requested display size is refused, and then neither the window nor
// m_state has changed. displaySize matters only when entering full screen or already in it;
// without one the desktop's current resolution is kept.
bool CWindow::setFullscreen(bool fullscreen, const Optional<Point>& displaySize, WindowResizeOption option) {
    Logger.write(LogKind::Trace, FormatPlaceholders(U"CWindow::setFullscreen({})", fullscreen));
    const WindowState state = getState();
    const bool follows = SceneFollows(option, getScaleMode());
    const auto setScene = [&](const Point& size) {
        if (follows) Graphics().setSceneSize(size);
    };
    // Takes m_mutex, so it must not be called with the lock held. Each call restarts the
    // refresh-rate countdown that update works off.
    const auto markChanged = [&](bool nowFullscreen) {
        std::lock_guard lock(m_mutex);
        m_state.fullscreen = nowFullscreen;
        m_refreshRateCountdown = RefreshRateFrames;
    };

    // Asking for the present state changes nothing but the scene, except that a display size given
    // in full screen still switches the resolution.
    if (state.fullscreen == fullscreen && !(fullscreen && displaySize)) {
        setScene(state.clientSize);
        return true;
    }
    if (fullscreen) {
        if (displaySize) {
            if (!testDisplayMode(*displaySize) || !changeDisplayResolution(*displaySize)) return false;
            // Already in full screen, only the display mode changes. The window is not laid out
            // again, so the rectangle saved on entry survives.
            if (state.fullscreen) {
                markChanged(true);
                setScene(*displaySize);
                return true;
            }
            // Let the display settle in its new mode before the window is laid over it.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        const Point covered = enterBorderlessFullscreen();
        markChanged(true);
        setScene(displaySize ? *displaySize : covered);
        return true;
    }

    // The outer rectangle that enterBorderlessFullscreen saved.
    Rect saved;
    {
        std::lock_guard lock(m_mutex);
        saved = m_savedWindowRect;
    }
    if (m_displayChanged) {
        // Out of the exclusive mode first, so the window can be placed on the desktop again.
        win::ChangeDisplaySettings(m_window, nullptr, 0);
        m_displayChanged = false;
    }
    // The normal style bits come back before the window is placed, so the saved outer rectangle is
    // applied to a window that has its frame again.
    win::SetWindowStyle(m_window, StyleBits(state.style));
    win::SetWindowPos(m_window, win::ZOrder::NoTopMost, saved.x, saved.y, saved.w, saved.h,
                      win::SWP_FRAMECHANGED | win::SWP_NOACTIVATE);
    win::ShowWindow(m_window, win::SW_SHOWNORMAL);
    markChanged(false);
    setScene(saved.size());
    return true;
}

void CWindow::requestBackBufferResizing(const Point& clientSize, bool minimized, bool maximized) {
    Logger.write(LogKind::Trace, U"CWindow::requestBackBufferResizing()");
    std::lock_guard lock(m_mutex);
    // A minimized window reports a zero size: keep the last one and request nothing.
    if (!minimized) {
        // Decides only about the trace. The request is stored even for an unchanged client size,
        // since the back buffer may still differ from it.
        if (clientSize != m_state.clientSize) {
            Logger.write(LogKind::Trace, FormatPlaceholders(U"CWindow::m_backBufferResizingRequest = {}", PointText(clientSize)));
        }
        // Compared with the back-buffer size by update, on the thread that owns it.
        m_backBufferResizingRequest = clientSize;
        m_backBufferResizingPending = true;
        m_state.clientSize = clientSize;
    }
    // Updated for a minimized window too; only the size is held back.
    m_state.minimized = minimized;
    m_state.maximized = maximized;
}

void CWindow::requestToggleFullscreen() {
    Logger.write(LogKind::Trace, U"CWindow::requestToggleFullscreen()");
    std::lock_guard lock(m_mutex);
    // A flag, not a count: two requests before the next update cause a single toggle. The switch
    // itself is left to update because setFullscreen uses the graphics.
    m_toggleFullscreenRequest = true;
}

} // namespace hvn
