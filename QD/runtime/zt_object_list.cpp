/*
 * Keeps three arrays in step: the objects, a copy of their serials and the starts of the ascending
 * runs. Add extends them at the end, and FindRuns rebuilds the serials and runs after a removal.
 * Find and IndexOf both go through FindIn, which relies on the serials rising strictly inside a
 * run.
 */
#include "QD/runtime/zt_object_list.hpp"

#include <algorithm>

#include "QD/runtime/zt_object.hpp"

void ZT_OBJECT_LIST::Add(ZT_OBJECT* object) {
    const std::int32_t n = m_items.Count();
    // An equal or smaller serial opens a run: 7, 9, 2, 5 gives m_runs {2}. The test of n also
    // keeps back() off an empty vector.
    const bool newRun = n > 0 && object->Serial <= m_serials.back();
    // Room first: a failed allocation leaves the list, its serials and runs as they were.
    if (m_serials.size() == m_serials.capacity()) {
        m_serials.reserve(m_serials.size() * 2 + 16);
    }
    if (newRun && m_runs.size() == m_runs.capacity()) {
        m_runs.reserve(m_runs.size() * 2 + 4);
    }
    m_items.Add(object);
    if (newRun) {
        m_runs.push_back(n);
    }
    m_serials.push_back(object->Serial);
}

void ZT_OBJECT_LIST::Clear() noexcept {
    ++m_removals;
    m_items.Clear();
    m_serials.clear();
    m_runs.clear();
}

void ZT_OBJECT_LIST::FindRuns() {
    m_runs.clear();
    m_serials.resize(static_cast<std::size_t>(m_items.Count()));
    for (std::int32_t i = 0; i < m_items.Count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        m_serials[at] = m_items[i]->Serial;
        if (i > 0 && m_serials[at] <= m_serials[at - 1]) {
            m_runs.push_back(i);
        }
    }
}

std::int32_t ZT_OBJECT_LIST::FindIn(std::uint32_t serial, const ZT_OBJECT* object) const noexcept {
    std::int32_t first = 0;
    // Goes one pass past the stored starts, since the first run's start, 0, is not stored. With
    // m_runs {2} and four objects it searches [0, 2), then [2, 4).
    for (std::size_t run = 0; run <= m_runs.size(); ++run) {
        const std::int32_t last = run < m_runs.size() ? m_runs[run] : m_items.Count();
        const auto from = m_serials.begin();
        const auto at = std::lower_bound(from + first, from + last, serial);
        const auto index = static_cast<std::int32_t>(at - from);
        // When a certain object is wanted, another one with the same serial does not end the
        // search; the next run is tried.
        if (at != from + last && *at == serial && (object == nullptr || m_items[index] == object)) {
            return index;
        }
        first = last;
    }
    return -1;
}

ZT_OBJECT* ZT_OBJECT_LIST::Find(std::uint32_t serial) const noexcept {
    const std::int32_t at = FindIn(serial, nullptr);
    return at >= 0 ? m_items[at] : nullptr;
}

std::int32_t ZT_OBJECT_LIST::IndexOf(const ZT_OBJECT* object) const noexcept {
    return FindIn(object->Serial, object);
}
