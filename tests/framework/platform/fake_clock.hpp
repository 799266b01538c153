#pragma once
// The clock the input tests hand to the engine: set by hand, stepped a 16 ms frame at a time.
#include "framework/core/base/types.hpp"

namespace hvn::test {

inline uint64 g_now = 0;
inline uint64 FakeClock() { return g_now; }
inline constexpr uint64 FrameMicrosec = 16'000;

} // namespace hvn::test
