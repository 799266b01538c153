#pragma once
// The game's screen size (SCREENW x SCREENH) as the player takes it from the project or from a
// script: bounded, so that game data cannot make the screen targets or the background's visible
// range as large as it asks.
#include <cstdint>

#include "QD/qd_read_bounded.hpp"

// The largest side of the game's screen.
inline constexpr std::int32_t QD_MAX_SCREEN_SIDE = 4096;
// The largest screen area: a 16:9 screen 4096 pixels wide (36 MiB a screen-sized RGBA target).
inline constexpr std::int64_t QD_MAX_SCREEN_PIXELS = std::int64_t{4096} * 2304;

// Brings a screen size into range: each side 1 to QD_MAX_SCREEN_SIDE, then the height down to what
// keeps the area within QD_MAX_SCREEN_PIXELS. Each correction is logged as a warning, or said to
// `sink` when one is given.
void QD_BoundScreenSize(std::int32_t& width, std::int32_t& height, QD_CORRECTION_SINK* sink = nullptr);
