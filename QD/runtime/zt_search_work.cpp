#include "QD/runtime/zt_search_work.hpp"

#include <algorithm>

#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"

bool ZT_IsTargetable(const ZT_OBJECT& o) noexcept {
    return (o.Attrib & ZT_ATTR_DEFENCE) != 0 && (o.Attrib & (ZT_ATTR_GOD | ZT_ATTR_NO_HOMING)) == 0 &&
           (o.State & ZT_STATE_DEFENCE_OK) != 0 && o.Invincible == 0;
}

bool ZT_IsTargetCandidate(const ZT_OBJECT& o, std::uint32_t mask) noexcept {
    return (o.DefenceGroup & mask) != 0 && ZT_IsTargetable(o);
}

const std::vector<ZT_OBJECT*>& ZT_TargetCandidates(ZT_GAME& game, std::uint32_t mask) {
    ZT_SEARCH_WORK& search = game.search;
    ZT_TARGET_SNAPSHOT& snap = search.targets[mask & 3];
    const std::int32_t live = game.lists.objects.Count();
    if (snap.step != search.step || snap.nextSerial != game.lists.nextSerial || snap.live != live) {
        snap.step = search.step;
        snap.nextSerial = game.lists.nextSerial;
        snap.live = live;
        snap.objects.clear();
        for (ZT_OBJECT* o : game.lists.objects) {
            if (ZT_IsTargetCandidate(*o, mask)) {
                snap.objects.push_back(o);
            }
        }
        search.visits += live;
        return snap.objects;
    }
    // Each dropped entry is visited once more at most: a step's uses cost the list once.
    search.visits += static_cast<std::int64_t>(snap.objects.size());
    std::erase_if(snap.objects, [mask](const ZT_OBJECT* o) { return !ZT_IsTargetCandidate(*o, mask); });
    return snap.objects;
}
