#pragma once
// ZT_LISTED_REPLAYS: the replays the saves kept aside list, held for the run in 8 bytes each (the
// player type and the number in one word, sorted) and charged to the memory ledger. A save lists
// up to 1,000; one read of a kept save adds its list, and Compact sorts it in and drops repeats
// (hard links make one save's list come many times). Not thread-safe: its owner locks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"

// A replay file: replay<type><number>.bin (ZT_TRACE::ReplayPath).
struct ZT_REPLAY_KEY {
    std::int32_t playerType = 0;
    std::int32_t number = -1;
    auto operator<=>(const ZT_REPLAY_KEY&) const = default;
};

class ZT_LISTED_REPLAYS {
public:
    // Adds keys when the list's bytes can be charged, or, with force, whatever the limit (a note of
    // a save this run kept aside: never dropped). False, nothing added, when refused. The room
    // doubles as it grows, but past `most` keys only to what they need.
    bool Add(std::span<const ZT_REPLAY_KEY> keys, bool force = false, std::size_t most = SIZE_MAX);
    // Sorts what was added since the last Compact into the list, without repeats.
    void Compact();
    // Listed, among what was added up to the last Compact.
    bool Contains(const ZT_REPLAY_KEY& key) const;
    // The smallest number from `from` (0 or more) on that no key of playerType listed holds, among
    // what was compacted: a search, then a walk over the numbers listed in a row; -1 when every
    // one up to INT32_MAX is.
    std::int32_t NextFree(std::int32_t playerType, std::int32_t from) const;
    // Keys held, repeats not yet compacted included.
    std::size_t Size() const noexcept { return m_keys.size(); }
    // The bytes charged for the list.
    std::int64_t ChargedBytes() const noexcept { return m_charge.bytes(); }

private:
    std::vector<std::uint64_t> m_keys; // [0, m_sorted) sorted without repeats, then as added
    std::size_t m_sorted = 0;
    hvn::LedgerCharge m_charge;
};
