#pragma once
// The largest single heap request (malloc, calloc, realloc, operator new) made while a
// LargestAllocation lives, on any thread: shows a decoder that allocates for a stated size before
// it refuses it. The program links tests/support/largest_allocation.cpp; one at a time.
#include <cstddef>

namespace hvn::test {

class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    std::size_t bytes() const;
    // Whether a request of exactly `bytes` was among the last 65,536.
    bool saw(std::size_t bytes) const;
};

} // namespace hvn::test
