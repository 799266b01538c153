/*
 * Works out how large the player's window or full-screen scene should be and rebuilds what depends
 * on that size. WantedMode gathers project, settings and monitor values from the shared shell
 * state, ZT_ComputeScreenMode turns them into a mode without touching any state, and Apply carries
 * that mode to the scene, the window, the desktop and the device's targets. Apply records the mode
 * in the shell's appliedMode, which ApplyChangedScreenMode compares against to skip needless work.
 * Apply dereferences the project and device unchecked, so WantedMode must have succeeded first.
 */
#include "shell/zt_screen_mode.hpp"

#include <algorithm>

#include "QD/qd_project.hpp"
#include "framework/core/api/monitor.hpp"
#include "framework/core/api/scene.hpp"
#include "framework/core/api/window.hpp"
#include "ruk/desktop.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_state.hpp"

ZT_SCREEN_MODE ZT_ComputeScreenMode(const ZT_SCREEN_MODE_INPUT& in) noexcept {
    // Game data and score.bin feed these: limited to what the scene takes before any product.
    const std::int32_t screenR = std::clamp(in.screenR, 0, ZT_MAX_SIZE_SCALE - 1);
    // A user ratio above 0 wins over the project's: sizeScale 3 makes 640 x 480 into 1920 x 1440,
    // while sizeScale 0 with screenR 1 gives ratio 2 and 1280 x 960.
    const std::int32_t ratio = in.sizeScale > 0 ? std::min(in.sizeScale, ZT_MAX_SIZE_SCALE) : screenR + 1;
    std::int32_t w = std::min(ratio * std::clamp(in.screenW, 1, ZT_MAX_WINDOW_SIDE), ZT_MAX_WINDOW_SIDE);
    std::int32_t h = std::min(ratio * std::clamp(in.screenH, 1, ZT_MAX_WINDOW_SIDE), ZT_MAX_WINDOW_SIDE);
    ZT_SCREEN_MODE mode;
    mode.fullScreen = in.fullScreen;
    if (in.handheld) {
        mode.fullScreen = false;
        if (w > 1280) {
            h = h * 1280 / w;
            w = 1280;
        }
        // Tests the height already reduced by the width step, so both limits hold: 1920 x 1440
        // becomes 1280 x 960 above, then 1066 x 800 here.
        if (h > 800) {
            w = w * 800 / h;
            h = 800;
        }
    } else {
        // A monitor side of 0 sets no limit. The other side is scaled first, since the factor
        // needs the old w.
        if (w > in.monitorW && in.monitorW > 0) {
            h = static_cast<std::int64_t>(static_cast<double>(in.monitorW) / static_cast<double>(w) * static_cast<double>(h));
            w = in.monitorW;
        }
        // On a 1920 x 1080 monitor, 1920 x 1440 passes the width test and becomes 1440 x 1080
        // here.
        if (h > in.monitorH && in.monitorH > 0) {
            w = static_cast<std::int64_t>(static_cast<double>(in.monitorH) / static_cast<double>(h) * static_cast<double>(w));
            h = in.monitorH;
        }
        // Takes the monitor's full size in place of the scaled one, so the scene no longer keeps
        // the project's proportions.
        if (mode.fullScreen && in.monitorRes && in.monitorW > 0 && in.monitorH > 0) {
            w = in.monitorW;
            h = in.monitorH;
        }
    }
    // The divisions above can round a very narrow side down to 0, as 1 * 800 / 8192 does; the
    // lower bound brings it back to 1.
    mode.width = std::clamp(w, 1, ZT_MAX_WINDOW_SIDE);
    mode.height = std::clamp(h, 1, ZT_MAX_WINDOW_SIDE);
    return mode;
}

namespace {

// The current monitor's display rectangle into the shell state; false without monitors.
bool ReadMonitor(ZT_SHELL_STATE& shell, hvn::Rect* workArea) {
    const hvn::Array<hvn::Monitor> monitors = hvn::System::EnumerateMonitors();
    const std::size_t index = hvn::System::GetCurrentMonitorIndex();
    // On failure the shell keeps the monitor size it had, and workArea is left unwritten.
    if (index >= monitors.size()) {
        return false;
    }
    shell.monitorWidth = monitors[index].displayRect.w;
    shell.monitorHeight = monitors[index].displayRect.h;
    if (workArea != nullptr) {
        *workArea = monitors[index].workArea;
    }
    return true;
}

} // namespace

void CenterWindow() {
    hvn::Rect work{};
    if (!ReadMonitor(ZT_Shell(), &work)) {
        return;
    }
    const hvn::Point client = hvn::Window::ClientSize();
    // The work area's origin is added because a monitor need not start at 0, 0. A client larger
    // than the area gets a negative offset and overhangs both sides equally.
    hvn::Window::SetPos(work.x + (work.w - client.x) / 2, work.y + (work.h - client.y) / 2);
}

void ZT_PlaceWindow(const ZT_SCREEN_MODE& mode, bool centre) {
    const bool covering = hvn::Window::GetState().fullscreen;
    if (mode.fullScreen) {
        // The borderless window is laid over the monitor itself: a maximised one stays where it
        // was without a window manager, and a window manager keeps it off its panels.
        if (!covering) {
            // KeepSceneSize leaves the scene at the size Apply has just given it, which AspectFit
            // then scales to the monitor.
            hvn::Window::SetFullscreen(true, hvn::none, hvn::WindowResizeOption::KeepSceneSize);
        }
        return;
    }
    if (covering) {
        hvn::Window::SetFullscreen(false, hvn::none, hvn::WindowResizeOption::KeepSceneSize);
    }
    hvn::Window::Resize(mode.width, mode.height, hvn::WindowResizeOption::ResizeSceneSize, false);
    hvn::Window::SetStyle(hvn::WindowStyle::Fixed);
    if (centre) {
        // Must follow the resize, as the position is computed from the current client size.
        CenterWindow();
    }
}

void ZT_SizeDesktop(ruk::DESKTOP& desktop, std::int32_t width, std::int32_t height) {
    desktop.SetBounds({0, 0, width, height});
    // Align makes the client area, which Realign lays the forms out in and which the forms that
    // clip to the desktop use as their scissor rectangle.
    desktop.Align(desktop.Rect);
    desktop.Realign();
}

namespace {

// The mode the settings and the project's screen size ask for now; none before the shell has
// its project and device.
bool WantedMode(ZT_SCREEN_MODE& mode) {
    ZT_SHELL_STATE& shell = ZT_Shell();
    if (shell.project == nullptr || shell.device == nullptr) {
        return false;
    }
    const QD_PROJECT& project = *shell.project;
    const ZT_SHELL_DEVICE& device = *shell.device;
    // The result is ignored: without a monitor, the sizes last stored in the shell are used.
    ReadMonitor(shell, nullptr);
    ZT_SCREEN_MODE_INPUT in;
    in.screenW = project.SCREENW;
    in.screenH = project.SCREENH;
    in.screenR = project.SCREENR;
    in.sizeScale = device.Settings.SizeScale;
    in.fullScreen = device.Settings.FullScreen != 0;
    in.monitorRes = project.MONITORRES;
    in.handheld = shell.handheld;
    in.monitorW = shell.monitorWidth;
    in.monitorH = shell.monitorHeight;
    mode = ZT_ComputeScreenMode(in);
    return true;
}

void Apply(const ZT_SCREEN_MODE& mode, bool centre) {
    ZT_SHELL_STATE& shell = ZT_Shell();
    QD_PROJECT& project = *shell.project;
    ZT_SHELL_DEVICE& device = *shell.device;
    hvn::Scene::SetScaleMode(hvn::ScaleMode::AspectFit);
    hvn::Scene::Resize(mode.width, mode.height);
    ZT_PlaceWindow(mode, centre);
    if (shell.desktop != nullptr) {
        ZT_SizeDesktop(*shell.desktop, mode.width, mode.height);
    }
    device.ScreenOverrideWidth = 0;
    device.ScreenOverrideHeight = 0;
    device.ScreenWidth = project.SCREENW;
    device.ScreenHeight = project.SCREENH;
    device.CreateScreenTargets();
    // Lets go of the old target before the new one is created, so the device does not hold both at
    // once.
    device.OutputTarget.reset();
    device.WindowWidth = mode.width;
    device.WindowHeight = mode.height;
    device.OutputTarget = device.CreateOutputTarget(mode.width, mode.height);
    // Recorded last, so a mode counts as applied only once every step before it has finished.
    shell.appliedMode = mode;
}

} // namespace

void ApplyScreenMode(bool centre) {
    ZT_SCREEN_MODE mode;
    if (WantedMode(mode)) {
        Apply(mode, centre);
    }
}

bool ApplyChangedScreenMode(bool centre) {
    ZT_SCREEN_MODE mode;
    if (!WantedMode(mode)) {
        return false;
    }
    const ZT_SHELL_STATE& shell = ZT_Shell();
    const ZT_SHELL_DEVICE& device = *shell.device;
    // The screen size is compared separately because a clamped mode can stay equal while SCREENW
    // or SCREENH changes. A missing target also forces a new apply. centre is not compared: asking
    // for it with an unchanged mode does not move the window.
    const bool same = shell.appliedMode && shell.appliedMode->width == mode.width &&
                      shell.appliedMode->height == mode.height && shell.appliedMode->fullScreen == mode.fullScreen &&
                      device.ScreenWidth == shell.project->SCREENW && device.ScreenHeight == shell.project->SCREENH &&
                      device.ScreenTarget && device.OutputTarget;
    if (same) {
        return false;
    }
    Apply(mode, centre);
    return true;
}
