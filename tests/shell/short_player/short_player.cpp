// The player program ending by itself after the frames SHORT_PLAYER_FRAMES gives (1 to 120; the
// player's own 120 otherwise), with or without a display; all else as the player (shell/main.cpp).
// The player tests whose crafted games show their fault within a few frames play only those:
// under the sanitizers a frame of full pools takes seconds.
#include <csignal>
#include <cstdlib>

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "framework/core/engine/standard_streams.hpp"
#include "shell/zt_command_line.hpp"
#include "shell/zt_main.hpp"
#include "sys/win/process_thread.hpp"

namespace {

int g_status = 0;

std::int32_t Frames() {
    const char* frames = std::getenv("SHORT_PLAYER_FRAMES");
    const int asked = frames != nullptr ? std::atoi(frames) : 0;
    return asked >= 1 && asked <= 120 ? asked : 120;
}

} // namespace

void Main() {
    ZT_MAIN_OPTIONS options;
    options.quitAfterFrames = Frames();
    g_status = ZT_RunMain(options);
}

int main(int argc, char** argv) {
    hvn::detail::OpenClosedStandardStreams();
    std::signal(SIGPIPE, SIG_IGN);
    const hvn::sys::win::EndSignalCatch endSignals;
    ZT_SetCommandLine(argc, argv);
    const int engine = hvn::detail::RunEngine(hvn::HalvernEngine::DefaultFactories(), &Main);
    return engine != 0 ? engine : g_status;
}
