#pragma once
// What the processor supports, read once at start-up.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

struct CPUFeature {
    String vendor;
    // Text of the brand string; empty when the processor has none.
    String name;
    // 0 Intel, 1 AMD, 2 any other vendor.
    int32 vendorKind = 2;
    bool sse = false;
    bool sse2 = false;
    bool sse3 = false;
    bool ssse3 = false;
    bool sse41 = false;
    bool sse42 = false;
    bool sse4a = false;
    bool aesni = false;
    bool sha = false;
    // AVX, AVX2 and AVX-512 F are set only when the system also saves their register state.
    bool avx = false;
    bool xop = false;
    bool fma4 = false;
    bool fma3 = false;
    bool avx2 = false;
    bool avx512f = false;
};

namespace CPU {
// The record of the CPU subsystem; the engine must be running.
const CPUFeature& GetFeature();
} // namespace CPU

} // namespace hvn
