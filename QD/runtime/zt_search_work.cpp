#include "QD/runtime/zt_search_work.hpp"

#include <algorithm>
#include <functional>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"

bool ZT_IsTargetable(const ZT_OBJECT& o) noexcept {
    return (o.Attrib & ZT_ATTR_DEFENCE) != 0 && (o.Attrib & (ZT_ATTR_GOD | ZT_ATTR_NO_HOMING)) == 0 &&
           (o.State & ZT_STATE_DEFENCE_OK) != 0 && o.Invincible == 0;
}

bool ZT_IsTargetCandidate(const ZT_OBJECT& o, std::uint32_t mask) noexcept {
    return (o.DefenceGroup & mask) != 0 && ZT_IsTargetable(o);
}

ZT_OBJECT* ZT_ChainTop(ZT_GAME& game, ZT_OBJECT& from) {
    ZT_SEARCH_WORK& search = game.search;
    const std::int64_t stamp = search.chainStamp;
    const std::int32_t limit = game.lists.objects.Count();
    ZT_OBJECT* top = &from;
    ZT_OBJECT* up = &from;
    bool ended = false; // the walk reached the top, or an object whose top is known
    for (std::int32_t steps = 0; up != nullptr && steps < limit; ++steps) {
        ++search.visits;
        if (up->ChainStamp == stamp) {
            // Recorded within this chain state, so the top is live; the guard is for safety.
            ZT_OBJECT* known = game.FindSerial(static_cast<std::int32_t>(up->ChainTop));
            top = known != nullptr ? known : up;
            ended = known != nullptr;
            break;
        }
        top = up;
        up = game.FindSerial(up->ParentId);
    }
    ended = ended || up == nullptr;
    if (!ended) {
        return top; // serials that loop: the walk stops where the count runs out, nothing recorded
    }
    // Record the top along the path walked.
    for (up = &from; up != nullptr && up->ChainStamp != stamp; up = game.FindSerial(up->ParentId)) {
        up->ChainStamp = stamp;
        up->ChainTop = top->Serial;
        if (up == top) {
            break;
        }
    }
    return top;
}

const std::vector<ZT_OBJECT*>& ZT_TargetCandidates(ZT_GAME& game, std::uint32_t mask) {
    ZT_SEARCH_WORK& search = game.search;
    ZT_TARGET_SNAPSHOT& snap = search.targets[mask & 3];
    const ZT_OBJECT_LIST& list = game.lists.objects;
    const std::int32_t live = list.Count();
    if (snap.step != search.step || snap.removals != list.Removals() || snap.live > live) {
        snap.step = search.step;
        snap.removals = list.Removals();
        snap.live = 0;
        snap.objects.clear();
    } else {
        // Each dropped entry is visited once more at most: a step's uses cost the list once.
        search.visits += static_cast<std::int64_t>(snap.objects.size());
        std::erase_if(snap.objects, [mask](const ZT_OBJECT* o) { return !ZT_IsTargetCandidate(*o, mask); });
    }
    // Nothing was removed since: the objects not looked at yet are the list's last ones.
    for (std::int32_t i = snap.live; i < live; ++i) {
        if (ZT_IsTargetCandidate(*list[i], mask)) {
            snap.objects.push_back(list[i]);
        }
    }
    search.visits += live - snap.live;
    snap.live = live;
    return snap.objects;
}

std::uint32_t ZT_CandidateKinds(const ZT_OBJECT& o) noexcept {
    return ZT_IsTargetable(o) ? (o.DefenceGroup & 3u) : 0u;
}

void ZT_NoteCandidacy(ZT_GAME& game, ZT_OBJECT& o, std::uint32_t kindsBefore) {
    const std::uint32_t begun = ZT_CandidateKinds(o) & ~kindsBefore;
    if (begun == 0) {
        return;
    }
    ZT_SEARCH_WORK& search = game.search;
    const ZT_OBJECT_LIST& list = game.lists.objects;
    std::int32_t place = -2; // not looked up yet
    for (std::uint32_t mask = 1; mask <= 3; ++mask) {
        ZT_TARGET_SNAPSHOT& snap = search.targets[mask];
        if ((begun & mask) == 0 || snap.step != search.step || snap.removals != list.Removals()) {
            continue; // not a new candidate of the kind, or the list is taken afresh at its next use
        }
        if (place == -2) {
            place = list.IndexOf(&o);
        }
        if (place < 0 || place >= snap.live) {
            continue; // not listed, or among the objects the next use looks at anyway
        }
        // The entries are listed objects in list order, so their places are ascending.
        const auto at = std::lower_bound(snap.objects.begin(), snap.objects.end(), place,
                                         [&list, &search](const ZT_OBJECT* e, std::int32_t p) {
                                             ++search.visits;
                                             return list.IndexOf(e) < p;
                                         });
        if (at == snap.objects.end() || *at != &o) {
            snap.objects.insert(at, &o);
        }
    }
}

namespace {

using PLACE = std::pair<const QD_MNG*, std::int32_t>;

void TakePlaces(ZT_GAME& game) {
    ZT_SEARCH_WORK& search = game.search;
    const QD_ARRAY<QD_MNG_REF>& list = game.project->stages;
    search.placesProject = game.project;
    search.placesCount = list.Count();
    search.placesItems = list.begin();
    search.stagePlaces.clear();
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        search.stagePlaces.emplace_back(list[i].mng, i);
    }
    // By stage, and a stage's last place first: that is the one a walk of the list ends with.
    const std::less<const QD_MNG*> before;
    std::sort(search.stagePlaces.begin(), search.stagePlaces.end(), [&before](const PLACE& a, const PLACE& b) {
        return before(a.first, b.first) || (a.first == b.first && a.second > b.second);
    });
    const auto kept = std::unique(search.stagePlaces.begin(), search.stagePlaces.end(),
                                  [](const PLACE& a, const PLACE& b) { return a.first == b.first; });
    search.stagePlaces.erase(kept, search.stagePlaces.end());
    search.visits += list.Count();
}

const PLACE* FindPlace(ZT_SEARCH_WORK& search, const QD_MNG* stage) {
    ++search.visits;
    const auto at = std::lower_bound(search.stagePlaces.begin(), search.stagePlaces.end(), stage,
                                     [](const PLACE& place, const QD_MNG* s) { return std::less<const QD_MNG*>()(place.first, s); });
    return at != search.stagePlaces.end() && at->first == stage ? &*at : nullptr;
}

} // namespace

std::int32_t ZT_StagePlace(ZT_GAME& game, const QD_MNG* stage) {
    if (stage == nullptr) {
        return -1;
    }
    ZT_SEARCH_WORK& search = game.search;
    const QD_ARRAY<QD_MNG_REF>& list = game.project->stages;
    if (search.placesProject != game.project || search.placesCount != list.Count() || search.placesItems != list.begin()) {
        TakePlaces(game);
    }
    const PLACE* place = FindPlace(search, stage);
    if (place != nullptr && list[place->second].mng != stage) {
        TakePlaces(game); // the list was edited in place
        place = FindPlace(search, stage);
    }
    return place != nullptr ? place->second : -1;
}
