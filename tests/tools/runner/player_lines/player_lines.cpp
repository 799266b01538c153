// The player program that writes what the runner prints (player_lines.hpp): the player's start,
// frames and shutdown, with the runner's eyes after each frame.
#include <fstream>

#include "QD/runtime/zt_driver.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "shell/zt_command_line.hpp"
#include "shell/zt_main.hpp"
#include "tests/tools/runner/player_lines/player_lines.hpp"
#include "tests/tools/runner/settings_words.hpp"
#include "tools/runner/game_runner.hpp"

namespace {

// Runs the player's start with a fixed tick count and frame limit, writing a line after each
// frame. main sets the command line, then hands Main to the engine; Main returns nothing, so its
// result reaches main through g_status.
int g_status = 0;

} // namespace

void Main() {
    std::ofstream out("frames.txt", std::ios::trunc);
    ZT_MAIN_OPTIONS options;
    options.quitAfterFrames = runner::test::PlayerFrames;
    options.tickCount = 0u;
    options.afterFrame = [&out](std::int32_t frames) {
        ZT_GAME* game = ZT_CurrentGame();
        if (game == nullptr) {
            return;
        }
        out << runner::FormatFrameLine(runner::ReadFrameLine(*game, frames - 1)) << '\n';
        if (frames == runner::test::PlayerFrames) {
            out << runner::test::SettingsWords(*game->host) << '\n';
        }
        out.flush();
    };
    g_status = ZT_RunMain(options);
}

int main(int argc, char** argv) {
    ZT_SetCommandLine(argc, argv);
    const int engine = hvn::detail::RunEngine(hvn::HalvernEngine::DefaultFactories(), &Main);
    // A nonzero engine result wins; g_status counts only when the engine returned 0.
    return engine != 0 ? engine : g_status;
}
