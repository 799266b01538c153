#pragma once
// The most memory one script call may ask for. Scripts come with the game, from strangers: a
// count or duration beyond this stops the script with a catchable exception instead of reserving
// gigabytes. A real game's buffers, waves and texts stay far below it.
#include <cstddef>

namespace hvn::detail {

inline constexpr std::size_t MaxScriptRequestBytes = std::size_t{128} << 20;

// True when count elements of elementSize bytes fit the limit; else sets the script exception
// "<what>: Too large size" and returns false. count is a double so that durations times rates
// (NaN and infinities included) are checked before any conversion.
bool FitsScriptLimit(double count, std::size_t elementSize, const char* what);

} // namespace hvn::detail
