/*
 * Keeps a set of replays as packed words in one vector: Add appends, and Compact merges the new
 * tail into the sorted front. Contains and NextFree search only that front, so a key added since
 * the last Compact is not seen by them.
 */
#include "shell/save_folder/zt_listed_replays.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// The casts to 32 unsigned bits keep a negative number's sign out of the type's half. Type 1,
// number 5 gives 0x100000005, so a type's numbers from 0 on are consecutive words.
std::uint64_t Word(const ZT_REPLAY_KEY& key) {
    return (std::uint64_t{static_cast<std::uint32_t>(key.playerType)} << 32) | static_cast<std::uint32_t>(key.number);
}

} // namespace

bool ZT_LISTED_REPLAYS::Add(std::span<const ZT_REPLAY_KEY> keys, bool force, std::size_t most) {
    const std::size_t needed = m_keys.size() + keys.size();
    // With room for 8, 9 needed and most at 12, the new capacity is 12; with 13 needed it is 13.
    if (needed > m_keys.capacity()) {
        // Charged before it is taken: the capacity doubles, as the vector's own growth would.
        const std::size_t capacity = std::max(needed, std::min(m_keys.capacity() * 2, most));
        const auto bytes = static_cast<std::int64_t>(capacity * sizeof(std::uint64_t));
        if (force) {
            m_charge.force(bytes);
        } else if (!m_charge.resize(bytes)) {
            return false;
        }
        m_keys.reserve(capacity);
    }
    for (const ZT_REPLAY_KEY& key : keys) {
        m_keys.push_back(Word(key));
    }
    return true;
}

void ZT_LISTED_REPLAYS::Compact() {
    if (m_sorted == m_keys.size()) {
        return;
    }
    const auto middle = m_keys.begin() + static_cast<std::ptrdiff_t>(m_sorted);
    std::sort(middle, m_keys.end());
    std::inplace_merge(m_keys.begin(), middle, m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
    m_sorted = m_keys.size();
}

bool ZT_LISTED_REPLAYS::Contains(const ZT_REPLAY_KEY& key) const {
    const auto sorted = m_keys.begin() + static_cast<std::ptrdiff_t>(m_sorted);
    return std::binary_search(m_keys.begin(), sorted, Word(key));
}

std::int32_t ZT_LISTED_REPLAYS::NextFree(std::int32_t playerType, std::int32_t from) const {
    const auto sorted = m_keys.begin() + static_cast<std::ptrdiff_t>(m_sorted);
    auto it = std::lower_bound(m_keys.begin(), sorted, Word({playerType, from}));
    std::int32_t number = from;
    // The type is part of the word, so the walk also ends at another type's key. With 3, 4 and 6
    // listed, from 3 gives 5.
    for (; it != sorted && *it == Word({playerType, number}); ++it) {
        if (number == std::numeric_limits<std::int32_t>::max()) {
            return -1;
        }
        ++number;
    }
    return number;
}
