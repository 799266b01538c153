#pragma once
// Public window functions, forwarding to the engine's window subsystem. Application thread.
#include "framework/core/interfaces/window.hpp"

namespace hvn::Window {

inline constexpr Point DefaultClientSize{800, 600};

void SetTitle(const String& title);
const String& GetTitle();
void SetStyle(WindowStyle style);
WindowStyle GetStyle();
WindowState GetState();
Point ClientSize();
int32 ClientWidth();
int32 ClientHeight();
// (width / 2, height / 2), integer halves.
Point ClientCenter();
// Moves the window's top-left corner; ignored in full screen.
void SetPos(const Point& pos);
void SetPos(int32 x, int32 y);
// Centres the window on the work area of the monitor that holds it (top edge never above 0).
void Centering();
// Throws Error "Window::Resize(): width and height must be in the range [1, 8192]" for a size
// outside that range, changing nothing.
bool Resize(const Point& size, WindowResizeOption option = WindowResizeOption::ResizeSceneSize, bool centering = true);
bool Resize(int32 width, int32 height, WindowResizeOption option = WindowResizeOption::ResizeSceneSize,
            bool centering = true);
void Maximize();
void Restore();
void Minimize();
bool SetFullscreen(bool fullscreen, const Optional<Point>& size = none,
                   WindowResizeOption option = WindowResizeOption::ResizeSceneSize);
HWND GetNativeHandle();

} // namespace hvn::Window

namespace hvn::detail {

// Both sides in [1, 8192]: the sizes Window::Resize and Scene::Resize accept.
bool SizeInRange(int32 width, int32 height) noexcept;

} // namespace hvn::detail
