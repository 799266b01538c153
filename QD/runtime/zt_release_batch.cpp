#include "QD/runtime/zt_release_batch.hpp"

#include <algorithm>
#include <utility>

#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_object_list.hpp"

const std::vector<ZT_OBJECT*>& ZT_RELEASE_BATCH::ChildrenOf(const ZT_OBJECT& parent, const ZT_OBJECT_LIST& objects) {
    static const std::vector<ZT_OBJECT*> kNone;
    if (!m_indexed) {
        m_indexed = true;
        for (ZT_OBJECT* o : objects) {
            if (o->ParentId != 0) {
                m_children[o->ParentId].push_back(o);
            }
        }
    }
    const auto it = m_children.find(static_cast<std::int32_t>(parent.Serial));
    return it == m_children.end() ? kNone : it->second;
}

const std::vector<ZT_OBJECT*>& ZT_RELEASE_BATCH::Unlisted() {
    std::sort(m_unlisted.begin(), m_unlisted.end());
    return m_unlisted;
}

// A hash table's clear wipes all its buckets, empty or not, and the tables keep the buckets of
// the largest batch: an object freed alone after a batch of a full pool must not pay for them.
void ZT_RELEASE_BATCH::Reset() {
    if (std::exchange(m_indexed, false)) {
        m_children.clear();
    }
    m_unlisted.clear();
    if (!m_out.empty()) {
        m_out.clear();
    }
}
