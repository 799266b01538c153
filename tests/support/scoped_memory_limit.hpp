#pragma once
// The process's memory ledger under a limit of a test's choosing while one lives (a refusal tried
// on small fixtures); the limit it found is put back.
#include <cstdint>

#include "framework/core/base/memory_ledger.hpp"

namespace hvn::test {

class ScopedMemoryLimit {
public:
    explicit ScopedMemoryLimit(std::int64_t limit) : m_before(MemoryLedger::Process().limit()) {
        MemoryLedger::Process().setLimit(limit);
    }
    ~ScopedMemoryLimit() { MemoryLedger::Process().setLimit(m_before); }
    ScopedMemoryLimit(const ScopedMemoryLimit&) = delete;
    ScopedMemoryLimit& operator=(const ScopedMemoryLimit&) = delete;

    // A limit that leaves `room` beyond what the ledger holds now.
    static std::int64_t Room(std::int64_t room) { return MemoryLedger::Process().held() + room; }

private:
    std::int64_t m_before;
};

} // namespace hvn::test
