#include "QD/runtime/zt_release_batch.hpp"

#include <algorithm>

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

void ZT_RELEASE_BATCH::Reset() {
    m_indexed = false;
    m_children.clear();
    m_unlisted.clear();
    m_out.clear();
}
