#pragma once
// Heap requests (malloc, calloc, realloc, operator new) of a size or more that fail on the calling
// thread while a FailingAllocations lives, as under RLIMIT_AS: shows what a decoder makes of an
// allocation a library could not have. The program links tests/support/largest_allocation.cpp,
// which replaces the allocator's entry points; under a sanitizer nothing fails (Possible()).
#include <cstddef>

namespace hvn::test {

class FailingAllocations {
public:
    // Whether this build can fail requests; a test that needs it skips otherwise.
    static bool Possible();

    explicit FailingAllocations(std::size_t from);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

private:
    [[maybe_unused]] std::size_t m_previous; // restored at the end where requests can fail
};

} // namespace hvn::test
