#include "shell/zt_reserved_room.hpp"

#include <algorithm>

void ZT_RESERVED_ROOM::Reserve(std::int64_t bytes) {
    const std::lock_guard hold(m_lock);
    m_reserved = std::max<std::int64_t>(bytes, 0);
    Recharge();
}

void ZT_RESERVED_ROOM::Hold(hvn::LedgerCharge& charge, std::int64_t bytes) {
    const std::lock_guard hold(m_lock);
    Move(charge, bytes, false);
}

bool ZT_RESERVED_ROOM::TryHold(hvn::LedgerCharge& charge, std::int64_t bytes) {
    const std::lock_guard hold(m_lock);
    return Move(charge, bytes, true);
}

bool ZT_RESERVED_ROOM::Move(hvn::LedgerCharge& charge, std::int64_t bytes, bool refusable) {
    const std::int64_t lent = m_lent;
    m_lent += bytes - charge.bytes();
    // The room's part passes between it and the holding without the total moving: no moment
    // counts both (a peak past the limit) or neither (room for another holder to take).
    const std::int64_t room = m_room.bytes();
    const std::int64_t wanted = std::max<std::int64_t>(m_reserved - m_lent, 0);
    if (wanted < room) {
        m_room.moveTo(charge, room - wanted);
    } else if (wanted > room) {
        charge.moveTo(m_room, wanted - room);
    }
    if (!refusable) {
        charge.force(bytes); // past the room, whatever the limit
    } else if (!charge.resize(bytes)) {
        // Refused past the room: the room's part goes back as it was.
        if (wanted < room) {
            charge.moveTo(m_room, room - wanted);
        } else if (wanted > room) {
            m_room.moveTo(charge, wanted - room);
        }
        m_lent = lent;
        Recharge();
        return false;
    }
    Recharge();
    return true;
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
