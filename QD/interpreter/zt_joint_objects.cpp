/*
 * Finds the object behind a joint's serial through a per-joint cache, searching the live list only
 * when the stored entry cannot answer. A removal, a different owner or a serial counter that went
 * back empties the cache first.
 */
#include "QD/interpreter/zt_joint_objects.hpp"

#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"

ZT_OBJECT* ZT_JOINT_OBJECTS::Find(ZT_GAME& game, const ZT_OBJECT& owner, std::int32_t joint, std::int32_t serial) {
    if (joint < 0 || serial == 0) {
        return nullptr;
    }
    const ZT_GAME_LISTS& lists = game.lists;
    // Serials that started again (a new stage empties the list too) make every entry unsure.
    if (m_removals != lists.objects.Removals() || m_owner != owner.Serial || lists.nextSerial < m_nextSerial) {
        m_entries.clear();
        m_removals = lists.objects.Removals();
        m_owner = owner.Serial;
    }
    m_nextSerial = lists.nextSerial;
    const auto at = static_cast<std::size_t>(joint);
    if (at >= m_entries.size()) {
        m_entries.resize(at + 1);
    }
    ENTRY& entry = m_entries[at];
    const auto wanted = static_cast<std::uint32_t>(serial);
    // A miss is searched again only for a serial handed out since: one stored at next serial 50 is
    // retried for 57 once the counter reaches 58, but not for 40.
    const bool madeSince = wanted >= entry.nextSerial && wanted < lists.nextSerial;
    if (entry.serial != serial || (entry.object == nullptr && madeSince)) {
        ++game.search.visits;
        entry = {serial, lists.nextSerial, game.FindSerial(serial)};
    }
    return entry.object;
}

void ZT_JOINT_OBJECTS::Clear() noexcept {
    std::vector<ENTRY>().swap(m_entries);
    m_removals = 0;
    m_owner = 0;
    m_nextSerial = 0;
}
