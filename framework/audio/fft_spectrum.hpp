#pragma once
// What CFFT computes: the magnitudes of N/2 frequency bins of one transform.
#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"

namespace hvn {

// Transform lengths 256 << index points.
enum class FFTSampleLength : uint8 {
    SL256 = 0,
    SL512 = 1,
    SL1K = 2,
    SL2K = 3,
    SL4K = 4,
    SL8K = 5,
    SL16K = 6,
};

struct FFTSpectrum {
    // Bin k covers frequency k x resolution; bin 0 folds the zero and half-rate terms together.
    Array<float> magnitudes;
    double resolution = 0.0; // hertz per bin: samplingRate / N
    uint32 samplingRate = 0;
};

} // namespace hvn
