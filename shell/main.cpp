// The player program: the framework's engine around the shell's Main, started as every program of
// the player's is (shell/game_start/zt_process_start.hpp). The exit status is the shell's:
// non-zero when the game archive cannot be played. Without a display (no DISPLAY or
// WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen or dummy) nothing could close the window, so the
// player ends by itself after its headless frames (shell/zt_headless_frames.hpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/game_start/zt_process_start.hpp"
#include "shell/zt_command_line.hpp"
#include "shell/zt_headless_frames.hpp"
#include "shell/zt_main.hpp"

namespace {

int g_status = 0;
// -LogLess, -LogNormal or -LogMore, read with the arguments: the log holds to it from its first
// line, the engine's set-up included.
std::optional<std::int32_t> g_logLevel;

hvn::IHalvernLogger* CreateLogger() {
    auto* logger = new hvn::CLogger;
    if (g_logLevel) logger->setOutputLevel(*g_logLevel);
    return logger;
}

bool Headless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

// --help and --version on stdout, before any window or game; an option of two dashes the player
// does not take ends it with status 2.
std::optional<int> ReadArguments(int argc, char** argv) {
    ZT_SetCommandLine(argc, argv);
    const ZT_PROGRAM_REQUEST request = ZT_ReadProgramRequest(ZT_CommandLine());
    switch (request.kind) {
    case ZT_PROGRAM_REQUEST::KIND::Play: g_logLevel = ZT_ParseCommandLine(ZT_CommandLine()).logLevel; return std::nullopt;
    case ZT_PROGRAM_REQUEST::KIND::Help:
    case ZT_PROGRAM_REQUEST::KIND::Version: {
        const std::string text = request.kind == ZT_PROGRAM_REQUEST::KIND::Help ? ZT_HelpText() : ZT_VersionText();
        return ZT_PrintOut("halvern", text) ? 0 : 1;
    }
    case ZT_PROGRAM_REQUEST::KIND::Refused: ZT_ProcessText(ZT_RefusedArgumentText(request.refused)); return 2;
    }
    return 2;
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
    ZT_PROCESS process;
    process.name = "halvern";
    process.starter = Headless() ? ZT_STARTER::Player : ZT_STARTER::PlayerInAWindow;
    process.arguments = [&] { return ReadArguments(argc, argv); };
    process.run = [] {
        hvn::HalvernEngine::Factories factories = hvn::HalvernEngine::DefaultFactories();
        factories.createLogger = &CreateLogger;
        const int engine = hvn::detail::RunEngine(factories, &Main);
        // A set-up that failed (-1) is a failure like any other: status 1.
        return engine < 0 ? 1 : engine != 0 ? engine : g_status;
    };
    return ZT_RunProcess(process);
}
