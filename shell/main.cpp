// Stand-in for the player until its shell exists: the framework steps frames until an exit event
// (the window's close button or Escape; SIGINT or SIGTERM). Without a display nothing can ask it to stop, so it then
// steps HeadlessFrames frames and exits by itself.
#include <cstdlib>
#include <cstring>

#include "framework/core/engine_license_manager.hpp"
#include "framework/core/system.hpp"

namespace {

constexpr int HeadlessFrames = 120;
constexpr int FrameMillisec = 16; // no presentation paces the loop yet

bool Headless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

} // namespace

void Main() {
    // The player shows no notices page on F1.
    hvn::LicenseManager::DisableDefaultTrigger();
    const bool headless = Headless();
    int frames = 0;
    while (hvn::System::Update()) {
        if (headless && ++frames >= HeadlessFrames) hvn::System::Exit();
        hvn::System::Sleep(FrameMillisec);
    }
}
