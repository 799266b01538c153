#pragma once
// The microsecond clock the input subsystems time key holds and cursor history on
// (Time::GetMicrosec; tests pass their own).
#include "framework/core/base/types.hpp"

namespace hvn::detail {

using MicrosecClock = uint64 (*)();

} // namespace hvn::detail
