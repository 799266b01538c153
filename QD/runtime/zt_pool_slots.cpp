/*
 * Allocates raw memory for a pool, makes its slots in index order only as far as asked, and on
 * destruction ends just the made ones, last first, before giving the memory back.
 */
#include "QD/runtime/zt_pool_slots.hpp"

#include <functional>
#include <new>

ZT_POOL_SLOTS::ZT_POOL_SLOTS(std::int32_t size)
    : m_slots(std::allocator<ZT_POOL_SLOT>().allocate(static_cast<std::size_t>(size))), m_size(size) {}

ZT_POOL_SLOTS::~ZT_POOL_SLOTS() {
    while (m_built > 0) {
        m_slots[--m_built].~ZT_POOL_SLOT();
    }
    std::allocator<ZT_POOL_SLOT>().deallocate(m_slots, static_cast<std::size_t>(m_size));
}

void ZT_POOL_SLOTS::Build(std::int32_t index) {
    for (; m_built <= index && m_built < m_size; ++m_built) {
        ::new (static_cast<void*>(m_slots + m_built)) ZT_POOL_SLOT();
    }
}

bool ZT_POOL_SLOTS::Holds(const void* p) const noexcept {
    // std::less orders even unrelated pointers, which a plain < does not promise.
    const std::less<const void*> before;
    return !before(p, m_slots) && before(p, m_slots + m_size);
}
