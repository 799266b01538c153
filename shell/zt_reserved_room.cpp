#include "shell/zt_reserved_room.hpp"

#include <algorithm>

void ZT_RESERVED_ROOM::Reserve(std::int64_t bytes) {
    const std::lock_guard hold(m_lock);
    m_reserved = std::max<std::int64_t>(bytes, 0);
    Recharge();
}

void ZT_RESERVED_ROOM::Hold(hvn::LedgerCharge& charge, std::int64_t bytes) {
    const std::lock_guard hold(m_lock);
    const std::int64_t change = bytes - charge.bytes();
    m_lent += change;
    // Growing, the holding is charged before the room gives its part back; shrinking, the room
    // takes its part again first: the total never dips for another holder to take meanwhile.
    if (change > 0) {
        charge.force(bytes);
        Recharge();
    } else {
        Recharge();
        charge.force(bytes);
    }
}

std::int64_t ZT_RESERVED_ROOM::Reserved() const {
    const std::lock_guard hold(m_lock);
    return m_reserved;
}

std::int64_t ZT_RESERVED_ROOM::Lent() const {
    const std::lock_guard hold(m_lock);
    return m_lent;
}

void ZT_RESERVED_ROOM::Recharge() { m_room.force(std::max<std::int64_t>(m_reserved - m_lent, 0)); }
