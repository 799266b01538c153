#pragma once
// The player's Main: start-up (command line, monitors, splash, archive, project, name check,
// device, game, Steam, desktop and play form), the main loop with the exit confirmation, the
// per-frame pass with its pacing, and the shutdown in its fixed order. Application thread only.
#include <cstdint>
#include <functional>
#include <optional>

struct ZT_MAIN_OPTIONS {
    // Above 0: the player ends by itself after this many frames (a run nothing could close).
    std::int32_t quitAfterFrames = 0;
    // Called at the end of each frame with the frames played so far (tests: a frame that does
    // not end).
    std::function<void(std::int32_t frames)> afterFrame;
    // When set, the tick count that seeds the game's random generators in place of the clock's, as
    // the runner fixes it (tests compare the player's game with the runner's).
    std::optional<std::uint32_t> tickCount;
};

// Runs the player; the process's exit status: 0 after a normal end, 1 when the archive does not
// mount, holds no project or belongs to another program, when Steam is needed and does not
// start, when a save failed, or when it is asked to end while the game loads (nothing is saved
// then: score.bin has not been read). An error that ends the game is thrown on after the shutdown has
// run (and saved). When an end signal finds the game stuck, the last rankings and settings are
// saved from the engine's end watch and the process ends with status 1 (System::SetStuckEndHandler).
int ZT_RunMain(const ZT_MAIN_OPTIONS& options);
