#pragma once
// Leaves the process's memory ledger `room` bytes above what it holds now, for a test of what a
// holder does when the ledger refuses; the limit it had comes back when the test's scope ends.
#include <cstdint>

#include "framework/core/base/memory_ledger.hpp"

namespace hvn::test {

class LedgerRoom {
public:
    explicit LedgerRoom(std::int64_t room) : m_saved(Ledger().limit()) { set(room); }
    ~LedgerRoom() { Ledger().setLimit(m_saved); }
    LedgerRoom(const LedgerRoom&) = delete;
    LedgerRoom& operator=(const LedgerRoom&) = delete;

    // The limit moved to `room` bytes above what is held now.
    void set(std::int64_t room) { Ledger().setLimit(Ledger().held() + room); }

    static MemoryLedger& Ledger() noexcept { return MemoryLedger::Process(); }

private:
    std::int64_t m_saved;
};

} // namespace hvn::test
