#pragma once
// The player's Main: start-up (command line, monitors, splash, archive, project, name check,
// device, game, Steam, desktop and play form), the main loop with the exit confirmation, the
// per-frame pass with its pacing, and the shutdown in its fixed order. Application thread only.
#include <cstdint>

struct ZT_MAIN_OPTIONS {
    // Above 0: the player ends by itself after this many frames (a run nothing could close).
    std::int32_t quitAfterFrames = 0;
};

// Runs the player; the process's exit status: 0 after a normal end, 1 when the archive does not
// mount, holds no project or belongs to another program, when Steam is needed and does not
// start, or when a save failed. An error that ends the game is thrown on after the shutdown has
// run (and saved).
int ZT_RunMain(const ZT_MAIN_OPTIONS& options);
