#pragma once
// Script-only types with no framework counterpart: the empty tags behind the constants
// Arg::samplingRate, Say and Print, and the named parameter's value.
#include "framework/core/base/types.hpp"

namespace hvn::detail {

struct ScriptTag {};

// A one-byte constant registered for scripts: the engine copies such tags a 4-byte word at a
// time, so the object has room behind it.
template <class Tag>
struct alignas(8) TagConstant {
    Tag value;
    unsigned char padding[8 - sizeof(Tag)] = {};
};

// Arg::samplingRate = 44100 in a script: the sampling rate handed to a constructor by name.
// Declared to the engine as a class with a copy constructor, so it is returned through memory:
// the user-provided copy constructor makes the C++ side agree.
struct SamplingRateValue {
    uint32 value = 0;

    SamplingRateValue() = default;
    explicit SamplingRateValue(uint32 rate) : value(rate) {}
    SamplingRateValue(const SamplingRateValue& other) : value(other.value) {}
    SamplingRateValue& operator=(const SamplingRateValue&) = default;
};

} // namespace hvn::detail
