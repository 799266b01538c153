/*
 * Builds a key-sorted table from a directory once, then answers each look-up by binary search over
 * it. Building and searching both add to one per-thread tally, shared by all indexes on that
 * thread.
 */
#include "QD/qd_archive_index.hpp"

#include <algorithm>

thread_local std::uint64_t QD_ARCHIVE_INDEX::s_keysExamined = 0;

QD_ARCHIVE_INDEX::QD_ARCHIVE_INDEX(std::span<const QD_ARCHIVE_ENTRY> entries) {
    m_slots.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        m_slots.push_back({entries[i].key, static_cast<std::uint32_t>(i)});
    }
    // Equal keys in directory order, so the first of each run is the entry a walk found.
    std::sort(m_slots.begin(), m_slots.end(),
              [](const SLOT& a, const SLOT& b) { return a.key != b.key ? a.key < b.key : a.entry < b.entry; });
    // Directory keys 5, 3, 5 sort to (3,1), (5,0), (5,2); dropping the later duplicate leaves
    // (3,1), (5,0).
    m_slots.erase(std::unique(m_slots.begin(), m_slots.end(), [](const SLOT& a, const SLOT& b) { return a.key == b.key; }),
                  m_slots.end());
    m_slots.shrink_to_fit();
    s_keysExamined += entries.size();
}

std::int64_t QD_ARCHIVE_INDEX::Find(std::uint32_t key) const noexcept {
    std::uint64_t compared = 0;
    const auto found = std::lower_bound(m_slots.begin(), m_slots.end(), key, [&compared](const SLOT& slot, std::uint32_t k) {
        ++compared;
        return slot.key < k;
    });
    // The equality test below looks at one more key, unless the search ran off the end.
    s_keysExamined += compared + (found != m_slots.end() ? 1 : 0);
    if (found == m_slots.end() || found->key != key) {
        return -1;
    }
    return found->entry;
}
