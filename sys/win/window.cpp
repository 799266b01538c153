#include "sys/win/window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "sys/win/display_loss.hpp"
#include "sys/win/driver_threads.hpp"
#include "sys/win/gl_driver.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/process_thread.hpp"
#include "sys/win/sdl_window.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win {

struct NativeWindow {
    SDL_Window* sdl = nullptr;
    uint32_t id = 0;
    unsigned long xid = 0; // the X window, 0 outside X11
    uint32_t style = 0;
    // What the last WM_MOVE / WM_SIZE told the procedure.
    bool reported = false;
    RECT reportedRect;
    int32_t reportedWidth = 0;
    int32_t reportedHeight = 0;
    uint64_t reportedSizeKind = SIZE_RESTORED;
    // What any thread may read without waiting (GetWindowSnapshot).
    std::mutex snapshotMutex;
    WindowSnapshot snapshot;
};

namespace {

// Process thread only, but for the foreground window, which any thread reads.
struct Registry {
    std::vector<NativeWindow*> windows;
    bool videoStarted = false;
    // SDL's connection to the X server, once a window told it; null outside X11.
    _XDisplay* xDisplay = nullptr;
    FrameMetrics frame;
    bool frameLearnt = false;
    std::atomic<NativeWindow*> foreground{nullptr};
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

thread_local std::string t_lastError;

// With no Wayland display it could reach (no XDG_RUNTIME_DIR to find the socket in, no absolute
// WAYLAND_DISPLAY), SDL's probe of its Wayland driver fails, and libwayland prints "error:
// XDG_RUNTIME_DIR is invalid or not set" on stderr first. The probe then goes without that driver,
// through the others in SDL's own order, so the driver chosen is the same. Offscreen and dummy
// are left out as well: SDL takes them only when named alone, never in its probe.
void LeaveUnreachableWaylandOutOfTheProbe() {
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (chosen && *chosen) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if ((runtime && runtime[0] == '/') || (display && display[0] == '/')) return;
    std::string probed;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || std::strcmp(name, "wayland") == 0 || std::strcmp(name, "offscreen") == 0 ||
            std::strcmp(name, "dummy") == 0 || std::strcmp(name, "evdev") == 0) {
            continue;
        }
        if (!probed.empty()) probed += ',';
        probed += name;
    }
    if (!probed.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, probed.c_str());
}

// The display the environment names: X's DISPLAY, else WAYLAND_DISPLAY; empty when neither is set.
std::string NamedDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* name = std::getenv(variable); name && *name) return name;
    }
    return {};
}

// Whether the environment asks for no window: SDL_VIDEODRIVER offscreen or dummy.
bool NoWindowAsked() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen && (std::strcmp(chosen, "offscreen") == 0 || std::strcmp(chosen, "dummy") == 0);
}

bool HasFrame(uint32_t style) {
    return (style & WS_POPUP) == 0 && (style & WS_CAPTION) == WS_CAPTION;
}

} // namespace

bool detail::VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !DisplayLost(); }

bool detail::StartVideo() {
    Registry& registry = GetRegistry();
    if (registry.videoStarted) return true;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SIGTERM and SIGINT belong to the process thread (a WM_ENDSESSION), not to SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Compositions longer than SDL's short event buffer arrive whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    LeaveUnreachableWaylandOutOfTheProbe();
    // Before the video's start loads the GL driver.
    BoundRasteriserThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        const std::string display = NamedDisplay();
        // A display named and not reached (a stale forwarded DISPLAY, a container's) is said: a
        // window nobody sees would play on with nothing to end it.
        if (!display.empty() && !NoWindowAsked()) {
            t_lastError = "cannot open the display " + display + ": no display server answers there or it refused us (" +
                          SDL_GetError() + ")";
            return false;
        }
        if (chosen && *chosen) {
            t_lastError = SDL_GetError();
            return false;
        }
        // No display named: a window of the offscreen driver still renders (the player is then
        // headless and ends by itself).
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            t_lastError = SDL_GetError();
            return false;
        }
    }
    // SDL's probe may end at a driver that shows nothing (an empty SDL_VIDEODRIVER tries them
    // all): with a display named, that is the display not reached.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !NoWindowAsked() &&
        !NamedDisplay().empty()) {
        t_lastError = "cannot open the display " + NamedDisplay() + ": no display server answers there or it refused us";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    registry.videoStarted = true;
    // SDL put its own X error handler, whose end is Xlib's: the process's exit.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0) InstallXErrorHandlers();
    ApplyInputMethodState(); // SDL starts text input with its video
    // GL drivers are not made to be unloaded and loaded again: the GL library, once loaded, is
    // kept (this load is never undone) and its drivers clean up at process exit.
    static bool s_glPinned = false;
    if (!s_glPinned) {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable(); // what the kept load allocates is kept on purpose
#endif
        s_glPinned = SDL_GL_LoadLibrary(nullptr) == 0;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!s_glPinned && driver != nullptr && std::strcmp(driver, "dummy") == 0) {
            // The dummy driver has no GL, so no window could be made; the offscreen driver shows
            // nothing either, and renders. (The environment's choice needs the override.)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                t_lastError = SDL_GetError();
                registry.videoStarted = false;
            } else {
                s_glPinned = SDL_GL_LoadLibrary(nullptr) == 0;
            }
        }
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        if (!registry.videoStarted) return false;
    }
    return true;
}

void detail::StopVideoWhenUnused() {
    Registry& registry = GetRegistry();
    // A lost display is left as it is: closing it would call into Xlib on a dead connection (and
    // on SDL's second one, which would then find the server gone).
    if (registry.videoStarted && registry.windows.empty() && !DisplayLost()) {
        ForgetCursors(); // SDL frees them with the video subsystem
        ForgetDisplay(std::exchange(registry.xDisplay, nullptr));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        registry.videoStarted = false;
    }
}

namespace {

// Top, left, bottom, right frame widths the window manager added; zero without one.
void GetBorders(const NativeWindow& window, int& top, int& left, int& bottom, int& right) {
    top = left = bottom = right = 0;
    if (SDL_GetWindowBordersSize(window.sdl, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
}

// The window manager's frame around the first framed window it has framed. Learnt once, and only
// when asked for, never as events arrive: the window manager frames a window some time after a
// style change, and an outer size made with AdjustWindowRect must give back the same client size
// in SetWindowPos.
void LearnFrameMetrics() {
    Registry& registry = GetRegistry();
    if (registry.frameLearnt) return;
    for (const NativeWindow* window : registry.windows) {
        if (!HasFrame(window->style)) continue;
        int top, left, bottom, right;
        GetBorders(*window, top, left, bottom, right);
        if (top == 0 && left == 0 && bottom == 0 && right == 0) continue;
        registry.frame = FrameMetrics{left, bottom, std::max(0, top - bottom)};
        registry.frameLearnt = true;
        return;
    }
}

// The outer rectangle of a window of the style around the client rectangle, and back.
RECT WithFrame(const RECT& client, uint32_t style, const FrameMetrics& frame) {
    if (!HasFrame(style)) return client;
    return RECT{client.left - frame.frameX, client.top - frame.frameY - frame.captionHeight, client.right + frame.frameX,
                client.bottom + frame.frameY};
}

RECT WithoutFrame(const RECT& outer, uint32_t style, const FrameMetrics& frame) {
    if (!HasFrame(style)) return outer;
    return RECT{outer.left + frame.frameX, outer.top + frame.frameY + frame.captionHeight, outer.right - frame.frameX,
                outer.bottom - frame.frameY};
}

void ApplyStyle(NativeWindow& window, uint32_t style) {
    window.style = style;
    SDL_SetWindowBordered(window.sdl, HasFrame(style) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window.sdl, (style & WS_THICKFRAME) && !(style & WS_POPUP) ? SDL_TRUE : SDL_FALSE);
}

void GetOuterRect(const NativeWindow& window, RECT& rect) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window.sdl, &x, &y);
    SDL_GetWindowSize(window.sdl, &w, &h);
    int top, left, bottom, right;
    GetBorders(window, top, left, bottom, right);
    // Placed where the window manager put the frame; sized as AdjustWindowRect sizes it, so that
    // SetWindowPos with this rectangle keeps the client size.
    const RECT outer = WithFrame(RECT{0, 0, w, h}, window.style, GetRegistry().frame);
    rect = RECT{x - left, y - top, x - left + outer.right - outer.left, y - top + outer.bottom - outer.top};
}

// Runs fn on the process thread with the window; nothing for a null window, or once the display
// is lost (the window system is not called again). Whether fn ran.
template <class Fn>
bool WithWindow(HWND window, Fn&& fn) {
    if (!window) return false;
    bool ran = false;
    RunOnProcessThread([&] {
        if (DisplayLost()) return;
        fn(*window);
        ran = true;
    });
    return ran;
}

// The X window and SDL's connection, watched for their loss.
void WatchX11Window(NativeWindow& window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window.sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    window.xid = info.info.x11.window;
    detail::WatchWindow(window.xid);
    GetRegistry().xDisplay = info.info.x11.display;
    detail::WatchDisplay(info.info.x11.display);
}

} // namespace

namespace detail {

HWND AnyWindow() {
    const auto& windows = GetRegistry().windows;
    return windows.empty() ? nullptr : *windows.begin();
}

void NoteFocus(HWND window, bool gained) {
    std::atomic<NativeWindow*>& foreground = GetRegistry().foreground;
    if (gained) {
        foreground.store(window);
    } else {
        NativeWindow* expected = window;
        foreground.compare_exchange_strong(expected, nullptr);
    }
}

HWND FindWindowById(uint32_t id) {
    for (NativeWindow* window : GetRegistry().windows) {
        if (window->id == id) return window;
    }
    return nullptr;
}

void SendStateMessages(HWND window) {
    if (!window) return;
    RECT rect;
    GetOuterRect(*window, rect);
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    const uint32_t flags = SDL_GetWindowFlags(window->sdl);
    const uint64_t kind = (flags & SDL_WINDOW_MINIMIZED) ? SIZE_MINIMIZED
                          : (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED
                                                           : SIZE_RESTORED;
    // A minimized window reports a zero client size, as on Win32.
    if (kind == SIZE_MINIMIZED) w = h = 0;
    const bool moved = !window->reported || rect.left != window->reportedRect.left || rect.top != window->reportedRect.top;
    const bool sized = !window->reported || w != window->reportedWidth || h != window->reportedHeight ||
                       kind != window->reportedSizeKind || rect.right - rect.left != window->reportedRect.right - window->reportedRect.left ||
                       rect.bottom - rect.top != window->reportedRect.bottom - window->reportedRect.top;
    window->reported = true;
    window->reportedRect = rect;
    window->reportedWidth = w;
    window->reportedHeight = h;
    window->reportedSizeKind = kind;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    {
        std::lock_guard lock(window->snapshotMutex);
        window->snapshot = WindowSnapshot{rect, w, h, kind == SIZE_MINIMIZED, POINT{x, y}};
    }
    if (moved) SendToProcedure(Message{window, WM_MOVE, 0, MakeLParam(x, y)});
    if (sized) SendToProcedure(Message{window, WM_SIZE, kind, MakeLParam(w, h)});
}

} // namespace detail

FrameMetrics GetFrameMetrics() {
    FrameMetrics metrics;
    RunOnProcessThread([&] {
        LearnFrameMetrics();
        metrics = GetRegistry().frame;
    });
    return metrics;
}

void AdjustWindowRect(RECT& rect, uint32_t style) {
    if (!HasFrame(style)) return;
    rect = WithFrame(rect, style, GetFrameMetrics());
}

HWND CreateWindow(std::string_view titleUtf8, uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height) {
    HWND created = nullptr;
    const std::string title(titleUtf8);
    RunOnProcessThread([&] {
        if (DisplayLost()) {
            t_lastError = "the display is lost";
            return;
        }
        if (!detail::StartVideo()) return;
        // Attributes that pick the window's visual must be set before it exists.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);

        // The outer rectangle was asked for: take the frame off again.
        const RECT client = WithoutFrame(RECT{x, y, x + width, y + height}, style, GetRegistry().frame);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (!HasFrame(style)) flags |= SDL_WINDOW_BORDERLESS;
        if ((style & WS_THICKFRAME) && !(style & WS_POPUP)) flags |= SDL_WINDOW_RESIZABLE;
        SDL_Window* sdl = SDL_CreateWindow(title.c_str(), client.left, client.top, std::max(1, client.right - client.left),
                                           std::max(1, client.bottom - client.top), flags);
        if (!sdl) {
            t_lastError = SDL_GetError();
            detail::StopVideoWhenUnused();
            return;
        }
        KeepGLLibrariesLoaded(); // loaded for the window's GL config: kept past its end and the video's
        auto* window = new NativeWindow;
        window->sdl = sdl;
        window->id = SDL_GetWindowID(sdl);
        window->style = style;
        WatchX11Window(*window);
        if (GetRegistry().windows.empty()) {
            // What keys and the input method left before it (no window of ours saw its end) is not its.
            ResetKeyboardState();
            detail::ForgetComposition();
        }
        GetRegistry().windows.push_back(window);
        created = window;
        if (style & WS_VISIBLE) SDL_ShowWindow(sdl);
        detail::SendStateMessages(window);
    });
    return created;
}

std::string GetLastErrorText() {
    return t_lastError;
}

void DestroyWindow(HWND window) {
    if (!window) return;
    RunOnProcessThread([&] {
        NativeWindow& w = *window;
        detail::SendToProcedure(Message{&w, WM_DESTROY, 0, 0});
        detail::NoteFocus(&w, false);
        auto& windows = GetRegistry().windows;
        windows.erase(std::remove(windows.begin(), windows.end(), &w), windows.end());
        detail::ForgetWindow(w.xid);
        // Without the display the SDL window stays, with the video it belongs to (see above).
        if (!DisplayLost()) SDL_DestroyWindow(w.sdl);
        delete &w;
        detail::StopVideoWhenUnused();
    });
}

void SetWindowText(HWND window, std::string_view titleUtf8) {
    const std::string title(titleUtf8);
    WithWindow(window, [&](NativeWindow& w) { SDL_SetWindowTitle(w.sdl, title.c_str()); });
}

void SetWindowStyle(HWND window, uint32_t style) {
    WithWindow(window, [&](NativeWindow& w) {
        ApplyStyle(w, style);
        detail::SendStateMessages(&w);
    });
}

uint32_t GetWindowStyle(HWND window) {
    uint32_t style = 0;
    WithWindow(window, [&](NativeWindow& w) { style = w.style; });
    return style;
}

void SetMinimumClientSize(HWND window, int32_t width, int32_t height) {
    WithWindow(window, [&](NativeWindow& w) { SDL_SetWindowMinimumSize(w.sdl, std::max(1, width), std::max(1, height)); });
}

bool GetWindowRect(HWND window, RECT& rect) {
    return WithWindow(window, [&](NativeWindow& w) {
        LearnFrameMetrics();
        GetOuterRect(w, rect);
    });
}

bool GetWindowSnapshot(HWND window, WindowSnapshot& snapshot) {
    if (!window) return false;
    std::lock_guard lock(window->snapshotMutex);
    snapshot = window->snapshot;
    return true;
}

bool GetClientRect(HWND window, RECT& rect) {
    return WithWindow(window, [&](NativeWindow& w) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w.sdl, &width, &height);
        if (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_MINIMIZED) width = height = 0;
        rect = RECT{0, 0, width, height};
    });
}

void SetWindowPos(HWND window, ZOrder zOrder, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    WithWindow(window, [&](NativeWindow& w) {
        if (!(flags & SWP_NOZORDER) && zOrder != ZOrder::Unchanged) {
            SDL_SetWindowAlwaysOnTop(w.sdl, zOrder == ZOrder::TopMost ? SDL_TRUE : SDL_FALSE);
        }
        int top, left, bottom, right;
        GetBorders(w, top, left, bottom, right);
        if (!(flags & SWP_NOSIZE)) {
            // The frame AdjustWindowRect added, not the one the window manager shows now: after a
            // style change that one is still the old style's until the window manager catches up.
            const RECT client = WithoutFrame(RECT{0, 0, width, height}, w.style, GetRegistry().frame);
            SDL_SetWindowSize(w.sdl, std::max(1, client.right - client.left), std::max(1, client.bottom - client.top));
        }
        if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(w.sdl, x + left, y + top);
        detail::SendStateMessages(&w);
    });
}

void ShowWindow(HWND window, int command) {
    WithWindow(window, [&](NativeWindow& w) {
        switch (command) {
        case SW_HIDE: SDL_HideWindow(w.sdl); break;
        case SW_SHOWNORMAL:
            SDL_ShowWindow(w.sdl);
            if (SDL_GetWindowFlags(w.sdl) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(w.sdl);
            break;
        case SW_SHOWMAXIMIZED:
            SDL_ShowWindow(w.sdl);
            SDL_MaximizeWindow(w.sdl);
            break;
        case SW_MINIMIZE: SDL_MinimizeWindow(w.sdl); break;
        case SW_RESTORE: SDL_RestoreWindow(w.sdl); break;
        default: SDL_ShowWindow(w.sdl); break;
        }
        detail::SendStateMessages(&w);
    });
}

void SetForegroundWindow(HWND window) {
    WithWindow(window, [](NativeWindow& w) {
        SDL_RaiseWindow(w.sdl);
        detail::NoteFocus(&w, true);
    });
}

HWND GetForegroundWindow() {
    return GetRegistry().foreground.load();
}

bool IsWindowVisible(HWND window) {
    bool visible = false;
    WithWindow(window, [&](NativeWindow& w) { visible = (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_SHOWN) != 0; });
    return visible;
}

SDL_Window* GetSDLWindow(HWND window) {
    return window && !DisplayLost() ? window->sdl : nullptr;
}

} // namespace hvn::sys::win
