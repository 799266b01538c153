#pragma once
// ZT_RESERVED_ROOM: room the process's memory ledger keeps for holdings that must not be refused
// once the game runs (the screen targets, the music buffers), charged before the game's pictures
// and sounds take theirs, so that those are refused around it. The holdings' charges come out of
// the room while they fit in it and go back to it when they go; past it they are charged whatever
// the limit, as they were counted in the game's fixed holdings, or asked of the ledger (TryHold).
// Thread-safe.
#include <cstdint>
#include <mutex>

#include "framework/core/base/memory_ledger.hpp"

class ZT_RESERVED_ROOM {
public:
    explicit ZT_RESERVED_ROOM(hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process()) : m_room(ledger) {}
    ZT_RESERVED_ROOM(const ZT_RESERVED_ROOM&) = delete;
    ZT_RESERVED_ROOM& operator=(const ZT_RESERVED_ROOM&) = delete;

    // Keeps `bytes` in all for the holdings, whatever the limit (their part in use included).
    void Reserve(std::int64_t bytes);
    // Moves a holding's charge to `bytes`, within the room first.
    void Hold(hvn::LedgerCharge& charge, std::int64_t bytes);
    // As Hold, the part past the room asked of the ledger like any holder's: false, with nothing
    // changed, when the ledger refuses it.
    [[nodiscard]] bool TryHold(hvn::LedgerCharge& charge, std::int64_t bytes);

    std::int64_t Reserved() const;
    // What the holdings take now.
    std::int64_t Lent() const;

private:
    void Recharge(); // under m_lock
    bool Move(hvn::LedgerCharge& charge, std::int64_t bytes, bool refusable);

    mutable std::mutex m_lock;
    std::int64_t m_reserved = 0;
    std::int64_t m_lent = 0;
    hvn::LedgerCharge m_room; // the part not lent
};
