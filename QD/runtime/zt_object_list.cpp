#include "QD/runtime/zt_object_list.hpp"

#include <algorithm>

#include "QD/runtime/zt_object.hpp"

void ZT_OBJECT_LIST::Add(ZT_OBJECT* object) {
    const std::int32_t n = m_items.Count();
    if (n > 0 && object->Serial <= m_items[n - 1]->Serial) {
        m_runs.push_back(n);
    }
    m_items.Add(object);
}

void ZT_OBJECT_LIST::Clear() noexcept {
    ++m_removals;
    m_items.Clear();
    m_runs.clear();
}

void ZT_OBJECT_LIST::FindRuns() {
    m_runs.clear();
    for (std::int32_t i = 1; i < m_items.Count(); ++i) {
        if (m_items[i]->Serial <= m_items[i - 1]->Serial) {
            m_runs.push_back(i);
        }
    }
}

std::int32_t ZT_OBJECT_LIST::FindIn(std::uint32_t serial, const ZT_OBJECT* object) const noexcept {
    std::int32_t first = 0;
    for (std::size_t run = 0; run <= m_runs.size(); ++run) {
        const std::int32_t last = run < m_runs.size() ? m_runs[run] : m_items.Count();
        ZT_OBJECT* const* at = std::lower_bound(m_items.begin() + first, m_items.begin() + last, serial,
                                                [](const ZT_OBJECT* o, std::uint32_t s) { return o->Serial < s; });
        if (at != m_items.begin() + last && (*at)->Serial == serial && (object == nullptr || *at == object)) {
            return static_cast<std::int32_t>(at - m_items.begin());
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
