#pragma once
// The framework's clocks. The counter functions read the monotonic clock (they only measure
// spans); the SinceEpoch functions read the system clock (UTC since 1970-01-01 00:00:00).
// Every function may be called from any thread. Results are truncated to whole units.
#include "framework/core/base/types.hpp"

namespace hvn::Time {

uint64 GetSec();
uint64 GetMillisec();
uint64 GetMicrosec();
uint64 GetNanosec();

uint64 GetSecSinceEpoch();
uint64 GetMillisecSinceEpoch();
uint64 GetMicrosecSinceEpoch();

// Local standard time minus UTC in minutes (Tokyo +540, New York -300); daylight saving is
// not applied. Follows the TZ environment variable.
int32 UTCOffsetMinutes();

} // namespace hvn::Time
