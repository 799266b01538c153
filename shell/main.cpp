// The player program: the framework's engine around the shell's Main. The exit status is the
// shell's: non-zero when the game archive cannot be played. Without a display (no DISPLAY or
// WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen or dummy) nothing could close the window, so the
// player ends by itself after its headless frames (shell/zt_headless_frames.hpp).
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "framework/core/engine/standard_streams.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_address_space.hpp"
#include "shell/zt_command_line.hpp"
#include "shell/zt_headless_frames.hpp"
#include "shell/zt_main.hpp"
#include "sys/machine/address_space.hpp"
#include "sys/win/debug_output.hpp"
#include "sys/win/process_thread.hpp"

namespace {

int g_status = 0;

bool Headless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

} // namespace

void Main() {
    ZT_MAIN_OPTIONS options;
    if (Headless()) {
        const ZT_HEADLESS_FRAMES_CHOICE frames = ZT_ChooseHeadlessFrames(std::getenv("HALVERN_HEADLESS_FRAMES"));
        if (!frames.warning.empty()) {
            hvn::Logger.write(hvn::LogKind::Warning, hvn::Unicode::FromUTF8(frames.warning));
        }
        options.quitAfterFrames = frames.frames;
    }
    g_status = ZT_RunMain(options);
}

int main(int argc, char** argv) {
    // Done already, before any initialiser: a closed fd 0 to 2 is on /dev/null, so that no file the
    // player opens becomes its stderr.
    hvn::detail::OpenClosedStandardStreams();
    // Then: from here on an end signal is the player's to answer (the engine passes it on to the
    // game, which ends and saves), not an end that loses the game; and a log piped into a program
    // that has ended (Ctrl+C ends both ends of a pipe) fails to write instead of ending the player.
    // The pipe stays ignored to the process's end, which the catch's end would undo: what is
    // written after main (the sanitizers' last reports) must not end the player at its last step.
    std::signal(SIGPIPE, SIG_IGN);
    // A write past the file-size limit (ulimit -f) fails with EFBIG, as on a full disk, which the
    // caches and the save handle, instead of ending the player.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before the graphics driver is loaded: too small an address space would end the start at a
    // signal in it.
    if (const std::string refusal = ZT_AddressSpaceRefusal(!Headless()); !refusal.empty()) {
        hvn::sys::win::WriteDebugOutput(refusal + "\n");
        hvn::sys::win::FlushDebugOutput();
        return 1;
    }
    // Under RLIMIT_AS each thread's own allocator arena would be a reservation of 64 MiB of it,
    // taken by its first allocation wherever that is (inside a decoder that does not test its
    // allocations, say): the threads share the process's arena instead.
    if (hvn::sys::machine::AddressSpaceLimit()) mallopt(M_ARENA_MAX, 1);
    const hvn::sys::win::EndSignalCatch endSignals;
    ZT_SetCommandLine(argc, argv);
    const int engine = hvn::detail::RunEngine(hvn::HalvernEngine::DefaultFactories(), &Main);
    // A set-up that failed (-1) is a failure like any other: status 1.
    return engine < 0 ? 1 : engine != 0 ? engine : g_status;
}
