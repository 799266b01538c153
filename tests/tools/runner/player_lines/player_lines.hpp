#pragma once
// The player program player_lines (beside test_runner): it plays PlayerFrames frames of the
// archive kortemvalise.DAT in its current folder as the player does, with the runner's fixed tick,
// and writes to frames.txt there one runner line a frame (runner::FormatFrameLine), then the
// settings words (runner::test::SettingsWords).
#include <cstdint>

namespace runner::test {

// A second at the paced 60 frames a second.
inline constexpr std::int32_t PlayerFrames = 60;

} // namespace runner::test
