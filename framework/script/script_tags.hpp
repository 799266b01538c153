#pragma once
// Script-only types with no framework counterpart: the empty tags behind the constants
// Arg::samplingRate, Say and Print, and the named parameter's value.
#include "framework/core/types.hpp"

namespace hvn::detail {

struct ScriptTag {};

// Arg::samplingRate = 44100 in a script: the sampling rate handed to a constructor by name.
struct SamplingRateValue {
    uint32 value = 0;
};

} // namespace hvn::detail
