/*
 * Reads, writes and links a stage, and builds the lists that are used while it runs. Load replaces
 * the contents and leaves each reference as a bare number; Link then hands the references to
 * QD_Link, and CollectObjects relies on that to gather the objects in use and, from them, the
 * distinct assets. Acquire, Release, IsReady and Finish work on those assets and the layout.
 * PrepareEvents sorts placements into a time list and a position list, which hold plain pointers
 * to placements owned by the stage.
 */
#include "QD/qd_stage.hpp"

#include <algorithm>

#include "QD/qd_group.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_read_bounded.hpp"

namespace {

// Every exchange sort's comparisons on this thread, for a measure of the step that made them.
thread_local std::int64_t t_exchangeComparisons = 0;

// Layer kinds of version-0 stages, which had six layers where the current ones have ten.
std::int32_t MapVersion0Kind(std::int32_t kind) {
    // Leaves kinds 2, 3, 6 and 7 free for the layers that Load inserts afterwards. Kinds 0 and 1,
    // and numbers outside the old range, stay as they are.
    switch (kind) {
    case 2: return 4;
    case 3: return 5;
    case 4: return 8;
    case 5: return 9;
    default: return kind;
    }
}

// The stage's exchange sort: every position against every later one, swapping when the first
// has the greater key. Not stable; the order of ties is part of the stored behaviour. It runs on
// the keys laid out beside their placements, so that its n^2 comparisons read no placement.
// Coverage instrumentation (the fuzz build) would call out at each comparison, which made the sort
// 4 to 8 times slower there, and keys compared with each other guide the fuzzer nowhere.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void ExchangeSort(std::vector<std::pair<QD_STAGE_PLACE*, std::int64_t>>& keyed, std::int64_t& comparisons) {
    const std::int64_t n = static_cast<std::int64_t>(keyed.size());
    // Each pair is compared exactly once, so the count can be added up front: 100 entries make
    // 4950 comparisons, and an empty or single list makes none.
    comparisons += n * (n - 1) / 2;
    t_exchangeComparisons += n * (n - 1) / 2;
    std::pair<QD_STAGE_PLACE*, std::int64_t>* const a = keyed.data();
    for (std::int64_t j = 0; j < n; ++j) {
        for (std::int64_t k = j + 1; k < n; ++k) {
            // Swapping over a distance can reverse ties: keys A2, B2, C1 become C1, B2, A2, where
            // a stable sort would give C1, A2, B2. Another sorting algorithm here would therefore
            // change the order of events that share a key.
            if (a[j].second > a[k].second) {
                std::swap(a[j], a[k]);
            }
        }
    }
}

// Sorts an event list by key ascending as ExchangeSort does, without its n^2 comparisons when it
// can: a list with no adjacent pair out of order has keys that never decrease, so no pair at all
// is out of order (ties are not) and the sort would swap nothing; and a list equal to the one the
// memo sorted last (the same placements with the same keys in the same order) sorts the same.
template <class Key>
void SortEvents(QD_ARRAY<QD_STAGE_PLACE*>& list, Key key, QD_STAGE_SORT_MEMO& memo, std::int64_t& comparisons) {
    const std::int32_t n = list.Count();
    std::int32_t i = 0;
    while (i + 1 < n) {
        ++comparisons;
        if (key(*list[i]) > key(*list[i + 1])) {
            break;
        }
        ++i;
    }
    // The scan reached the end, so the list is in order; empty and single lists end here too. The
    // memo is left alone and can still serve a later call.
    if (i + 1 >= n) {
        return;
    }
    if (memo.input.size() == static_cast<std::size_t>(n)) {
        std::int32_t same = 0;
        while (same < n) {
            ++comparisons;
            const auto& [place, placeKey] = memo.input[static_cast<std::size_t>(same)];
            // The key is compared as well as the pointer, because a placement may have been moved
            // or retimed, or STAGEDIR may have changed which key is used, while the address stayed
            // the same.
            if (place != list[same] || placeKey != key(*list[same])) {
                break;
            }
            ++same;
        }
        if (same == n) {
            // The sort's result depends only on the entries, their keys and their starting order,
            // so with all three equal the earlier result holds, ties included.
            std::copy(memo.result.begin(), memo.result.end(), list.begin());
            return;
        }
    }
    std::vector<std::pair<QD_STAGE_PLACE*, std::int64_t>> keyed;
    keyed.reserve(static_cast<std::size_t>(n));
    for (QD_STAGE_PLACE* place : list) {
        keyed.emplace_back(place, key(*place));
    }
    // Must be copied before the sort, which reorders the pairs in place; the memo needs the order
    // as it came in.
    memo.input.assign(keyed.begin(), keyed.end());
    ExchangeSort(keyed, comparisons);
    memo.result.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        list[i] = keyed[static_cast<std::size_t>(i)].first;
        memo.result.push_back(list[i]);
    }
}

} // namespace

// The total covers all stages on the calling thread and is not reset here, so a step is measured
// by the difference between two calls on the same thread. The checks SortEvents makes before
// sorting are not in it.
std::int64_t QD_STAGE::ExchangeComparisons() noexcept { return t_exchangeComparisons; }

// ---- placement ---------------------------------------------------------------------------------

void QD_STAGE_PLACE::Load(const QD_NODE& node) {
    VER = QD_ReadInt(node, "VER", 0);
    DIR = QD_ReadInt(node, "DIR", 0);
    TYPE = QD_ReadInt(node, "TYPE", 0);
    QUICK = QD_ReadInt(node, "QUICK", 0);
    MODE = QD_ReadInt(node, "MODE", 0);
    TIME = QD_ReadInt(node, "TIME", 0);
    POSX = QD_ReadInt(node, "POSX", 0);
    POSY = QD_ReadInt(node, "POSY", 0);
    PARAMA = QD_ReadInt(node, "PARAMA", 0);
    PARAMB = QD_ReadInt(node, "PARAMB", 0);
    // The pointer half of each reference stays null until Link.
    OBJECTGUID = {QD_ReadInt(node, "OBJECTGUID", 0), nullptr};
    GROUPGUID = {QD_ReadInt(node, "GROUPGUID", 0), nullptr};
    ITEMGUID = {QD_ReadInt(node, "ITEMGUID", 0), nullptr};
}

void QD_STAGE_PLACE::Save(QD_NODE& node) const {
    // Writes the current version, not the VER that was read.
    node.WriteInt("VER", kVersion);
    node.WriteInt("DIR", DIR);
    node.WriteInt("TYPE", TYPE);
    node.WriteInt("QUICK", QUICK);
    node.WriteInt("MODE", MODE);
    node.WriteInt("TIME", TIME);
    node.WriteInt("POSX", POSX);
    node.WriteInt("POSY", POSY);
    node.WriteInt("PARAMA", PARAMA);
    node.WriteInt("PARAMB", PARAMB);
    node.WriteInt("OBJECTGUID", OBJECTGUID.GUID);
    node.WriteInt("GROUPGUID", GROUPGUID.GUID);
    node.WriteInt("ITEMGUID", ITEMGUID.GUID);
}

// ---- layer -------------------------------------------------------------------------------------

void QD_STAGE_PRIO::Load(const QD_NODE& node) {
    ID = QD_ReadInt(node, "ID", 0);
    KIND = QD_ReadInt(node, "KIND", 0);
    SCROLLGUID = {QD_ReadInt(node, "SCROLLGUID", 0), nullptr};
    INITPOSX = QD_ReadInt(node, "INITPOSX", 0);
    INITPOSY = QD_ReadInt(node, "INITPOSY", 0);
    SCROLLSPDX = QD_ReadInt(node, "SCROLLSPDX", 0);
    SCROLLSPDY = QD_ReadInt(node, "SCROLLSPDY", 0);
    // The colour is stored as a signed integer and cast both ways, which keeps all 32 bits:
    // 0xFFFFFFFF is saved as -1 and reads back the same.
    DRAWCOLOR = static_cast<std::uint32_t>(QD_ReadInt(node, "DRAWCOLOR", 0));
    DRAWFUNC = QD_ReadInt(node, "DRAWFUNC", 0);
    HITMY = QD_ReadInt(node, "HITMY", 0);
    HITENE = QD_ReadInt(node, "HITENE", 0);
    HITTAMA = QD_ReadInt(node, "HITTAMA", 0);
    POWER = QD_ReadInt(node, "POWER", 0);
    WRAPAROUND = QD_ReadBool(node, "WRAPAROUND", false);
    IGNORETIMESTOP = QD_ReadBool(node, "IGNORETIMESTOP", false);
    FREEX = QD_ReadBool(node, "FREEX", false);
}

void QD_STAGE_PRIO::Save(QD_NODE& node) const {
    node.WriteInt("ID", ID);
    node.WriteInt("KIND", KIND);
    node.WriteInt("SCROLLGUID", SCROLLGUID.GUID);
    node.WriteInt("INITPOSX", INITPOSX);
    node.WriteInt("INITPOSY", INITPOSY);
    node.WriteInt("SCROLLSPDX", SCROLLSPDX);
    node.WriteInt("SCROLLSPDY", SCROLLSPDY);
    node.WriteInt("DRAWCOLOR", static_cast<std::int32_t>(DRAWCOLOR));
    node.WriteInt("DRAWFUNC", DRAWFUNC);
    node.WriteInt("HITMY", HITMY);
    node.WriteInt("HITENE", HITENE);
    node.WriteInt("HITTAMA", HITTAMA);
    node.WriteInt("POWER", POWER);
    node.WriteBool("WRAPAROUND", WRAPAROUND);
    node.WriteBool("IGNORETIMESTOP", IGNORETIMESTOP);
    node.WriteBool("FREEX", FREEX);
}

// ---- stage -------------------------------------------------------------------------------------

void QD_STAGE::Clear() {
    // Plain settings such as MAINPRIO and TOTALTIME are not reset here; Load overwrites them.
    MAINBGM = {};
    LAYOUT = {};
    layers.clear();
    places.clear();
    timeList.Clear();
    positionList.Clear();
    // The memos hold pointers to the placements just freed, so they have to go together with them.
    timeSort = {};
    positionSort = {};
    collected.Clear();
    assets.clear();
}

void QD_STAGE::Load(const QD_NODE& node) {
    Clear();
    QD_MNG::Load(node);

    const std::int32_t version = QD_ReadInt(node, "VERSION", 0);
    MAINBGM = {QD_ReadInt(node, "MAINBGM", 0), nullptr};
    LAYOUT = {QD_ReadInt(node, "LAYOUT", 0), nullptr};
    // Read before the layers, because InsertLayer may have to move it up.
    MAINPRIO = QD_ReadInt(node, "MAINPRIO", 0);
    TOTALTIME = QD_ReadInt(node, "TOTALTIME", 0);
    STAGEDIR = QD_ReadInt(node, "STAGEDIR", 0);
    SNAP = QD_ReadInt(node, "SNAP", 0);
    OFFSET = QD_ReadInt(node, "OFFSET", 0);
    DRAWTIMELINE = QD_ReadBool(node, "DRAWTIMELINE", true);
    DRAWOBJECT = QD_ReadBool(node, "DRAWOBJECT", true);
    DRAWLINKLINE = QD_ReadBool(node, "DRAWLINKLINE", true);
    DRAWMAINBG = QD_ReadBool(node, "DRAWMAINBG", true);
    SHADOWED = QD_ReadBool(node, "SHADOWED", false);
    SHADOWALPHA = QD_ReadInt(node, "SHADOWALPHA", 0);
    SHADOWSCALE = QD_ReadInt(node, "SHADOWSCALE", 0);
    SHADOWPOSX = QD_ReadInt(node, "SHADOWPOSX", 0);
    SHADOWPOSY = QD_ReadInt(node, "SHADOWPOSY", 0);
    DRAWSUPPRESS = QD_ReadInt(node, "DRAWSUPPRESS", 0);
    PAUSE = QD_ReadBool(node, "PAUSE", false);
    BUTTON = QD_ReadBool(node, "BUTTON", false);
    PLAYER = QD_ReadBool(node, "PLAYER", false);
    MUSIC = QD_ReadBool(node, "MUSIC", false);

    // Each record is charged as the object plus the pointer that owns it. Layers also have a fixed
    // maximum; placements further down are limited through the charge alone.
    const std::int32_t layerCount =
        ChargedRecords(QD_ClampLoaded(QD_ReadCount(node, "PRIONUM"), 0, kMaxLayers, "PRIONUM"),
                       sizeof(QD_STAGE_PRIO) + sizeof(void*), "stage layers");
    layers.reserve(static_cast<std::size_t>(layerCount));
    for (std::int32_t i = 0; i < layerCount; ++i) {
        auto layer = std::make_unique<QD_STAGE_PRIO>();
        layer->Load(*node.FindIndexedChild("PRIO", i));
        if (version == 0) {
            layer->KIND = MapVersion0Kind(layer->KIND);
        }
        layers.push_back(std::move(layer));
    }
    // Runs after the kinds were mapped, as InsertLayer searches by the new numbers. Old layers 0
    // to 5 are now 0, 1, 4, 5, 8, 9, and the four inserts complete them to 0 to 9. Each new layer
    // goes directly before its target, so 2 must be inserted before 3, and 6 before 7.
    if (version == 0) {
        InsertLayer(2, 4);
        InsertLayer(3, 4);
        InsertLayer(6, 8);
        InsertLayer(7, 8);
    }

    const std::int32_t placeCount =
        ChargedRecords(QD_ReadCount(node, "PLACENUM"), sizeof(QD_STAGE_PLACE) + sizeof(void*), "stage placements");
    places.reserve(static_cast<std::size_t>(placeCount));
    for (std::int32_t i = 0; i < placeCount; ++i) {
        auto place = std::make_unique<QD_STAGE_PLACE>();
        place->Load(*node.FindIndexedChild("PLACE", i));
        places.push_back(std::move(place));
    }
}

void QD_STAGE::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    // The layers in memory already have the current kinds, so the current version is written,
    // whatever version was loaded.
    node.WriteInt("VERSION", kVersion);
    node.WriteInt("MAINBGM", MAINBGM.GUID);
    node.WriteInt("LAYOUT", LAYOUT.GUID);
    node.WriteInt("MAINPRIO", MAINPRIO);
    node.WriteInt("TOTALTIME", TOTALTIME);
    node.WriteInt("STAGEDIR", STAGEDIR);
    node.WriteInt("SNAP", SNAP);
    node.WriteInt("OFFSET", OFFSET);
    node.WriteBool("DRAWTIMELINE", DRAWTIMELINE);
    node.WriteBool("DRAWOBJECT", DRAWOBJECT);
    node.WriteBool("DRAWLINKLINE", DRAWLINKLINE);
    node.WriteBool("DRAWMAINBG", DRAWMAINBG);
    node.WriteBool("SHADOWED", SHADOWED);
    node.WriteInt("SHADOWALPHA", SHADOWALPHA);
    node.WriteInt("SHADOWSCALE", SHADOWSCALE);
    node.WriteInt("SHADOWPOSX", SHADOWPOSX);
    node.WriteInt("SHADOWPOSY", SHADOWPOSY);
    node.WriteInt("DRAWSUPPRESS", DRAWSUPPRESS);
    node.WriteBool("PAUSE", PAUSE);
    node.WriteBool("BUTTON", BUTTON);
    node.WriteBool("PLAYER", PLAYER);
    node.WriteBool("MUSIC", MUSIC);
    node.WriteInt("PRIONUM", static_cast<std::int32_t>(layers.size()));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers[i]->Save(*node.CreateIndexedChild("PRIO", static_cast<std::int32_t>(i)));
    }
    node.WriteInt("PLACENUM", static_cast<std::int32_t>(places.size()));
    for (std::size_t i = 0; i < places.size(); ++i) {
        places[i]->Save(*node.CreateIndexedChild("PLACE", static_cast<std::int32_t>(i)));
    }
}

void QD_STAGE::Link() {
    // Has to run again after each Load, which sets all of these pointers back to null.
    QD_Link(*this, MAINBGM);
    QD_Link(*this, LAYOUT);
    for (const auto& layer : layers) {
        QD_Link(*this, layer->SCROLLGUID);
    }
    for (const auto& place : places) {
        QD_Link(*this, place->OBJECTGUID);
        QD_Link(*this, place->GROUPGUID);
        QD_Link(*this, place->ITEMGUID);
    }
}

// Only a layout: a LAYOUT naming this stage, or another that names it back, would acquire itself
// without end.
void QD_STAGE::Acquire() {
    if (QD_LAYOUT* layout = LAYOUT.Get<QD_LAYOUT>()) {
        layout->Acquire();
    }
    QD_AcquireAll(assets);
}

void QD_STAGE::Release() {
    // Walks the same layout and assets as Acquire. The two balance only if neither the layout
    // reference nor the assets list changes in between, so release before another Load, Link or
    // CollectObjects.
    if (QD_LAYOUT* layout = LAYOUT.Get<QD_LAYOUT>()) {
        layout->Release();
    }
    QD_ReleaseAll(assets);
}

bool QD_STAGE::IsReady() {
    QD_LAYOUT* layout = LAYOUT.Get<QD_LAYOUT>();
    // The layout is asked first, and the assets are not asked until it is ready.
    if (layout != nullptr && !layout->IsReady()) {
        return false;
    }
    return QD_AllReady(assets);
}

void QD_STAGE::Finish() {
    QD_FinishAll(assets, LAYOUT.Get<QD_LAYOUT>());
}

void QD_STAGE::InsertLayer(std::int32_t k, std::int32_t before) {
    const auto at = std::find_if(layers.begin(), layers.end(), [before](const auto& layer) {
        return layer->KIND == before;
    });
    // A stage without a layer of the wanted kind gets no new layer, and MAINPRIO stays.
    if (at == layers.end()) {
        return;
    }
    const auto index = static_cast<std::int32_t>(at - layers.begin());
    auto layer = std::make_unique<QD_STAGE_PRIO>();
    layer->KIND = k;
    layers.insert(at, std::move(layer));
    // Inserting at the main layer's own index moves it up too, so it is counted as well.
    if (index <= MAINPRIO) {
        // In a six-layer stage with MAINPRIO 2, the inserts at indexes 2 and 3 raise it to 4,
        // where the same layer now stands; the later inserts at 6 and 7 leave it alone.
        ++MAINPRIO;
    }
}

void QD_STAGE::PrepareEvents(std::int32_t t, std::int32_t sx, std::int32_t sy) {
    timeList.Clear();
    positionList.Clear();
    for (const auto& owned : places) {
        QD_STAGE_PLACE* place = owned.get();
        // TYPE 0 is triggered by time, the rest by position. A t of 0 means the start and takes
        // them all; otherwise only events still ahead are kept, so t = 600 keeps TIME 600 and
        // drops 599. With a STAGEDIR other than 0 or 1, position events go into no list.
        if (place->TYPE == 0) {
            if (t == 0 || place->TIME >= t) {
                timeList.Add(place);
            }
        } else if (STAGEDIR == 0) {
            if (t == 0 || place->POSY <= sy) {
                positionList.Add(place);
            }
        } else if (STAGEDIR == 1) {
            if (t == 0 || place->POSX >= sx) {
                positionList.Add(place);
            }
        }
    }
    // Every list sorts by key ascending: a descending order is an ascending one of the negated key.
    const auto time = [](const QD_STAGE_PLACE& p) { return static_cast<std::int64_t>(p.TIME); };
    SortEvents(timeList, time, timeSort, sortComparisons);
    if (STAGEDIR == 0) {
        // POSY 100 and -300 give keys -100 and 300, so the greater POSY comes first. Widening
        // comes before the negation because the lowest 32-bit value has no positive counterpart.
        const auto up = [](const QD_STAGE_PLACE& p) { return -static_cast<std::int64_t>(p.POSY); };
        SortEvents(positionList, up, positionSort, sortComparisons);
    } else {
        // For a STAGEDIR other than 1 the list is empty here, and SortEvents returns at once.
        const auto right = [](const QD_STAGE_PLACE& p) { return static_cast<std::int64_t>(p.POSX); };
        SortEvents(positionList, right, positionSort, sortComparisons);
    }
    // The cursors are positions in the lists just rebuilt, so old values would skip events.
    timeCursor = 0;
    positionCursor = 0;
}

void QD_STAGE::CollectObjects() {
    collected.Clear();
    const auto add = [this](const QD_GUIDREF& ref) { QD_CollectAndExpand(collected, ref, QD_COLLECT_TEXT_FONTS::Yes); };
    // Cleared once before the first add and not between placements, so marks made for one
    // placement still stand for the next.
    if (owner != nullptr) {
        QD_ClearVisitMarks(*owner);
    }
    for (const auto& place : places) {
        // MODE 0 places a single object, other modes a whole group; a group reference that did not
        // resolve adds nothing.
        if (place->MODE == 0) {
            add(place->OBJECTGUID);
        } else if (const QD_GROUP* group = place->GROUPGUID.Get<QD_GROUP>()) {
            // Unresolved members are listed as they are.
            for (const QD_GROUP_FORM& form : group->members) {
                add({form.OBJECTGUID, form.object});
            }
        }
        // The item is added in either mode, but only once it is linked.
        if (place->ITEMGUID.mng != nullptr) {
            add(place->ITEMGUID);
        }
    }
    for (const auto& layer : layers) {
        if (layer->KIND == QD_STAGE_PRIO::kScrollMapKind) {
            // Scroll maps are added directly, without expansion, and even when the reference is
            // unresolved.
            collected.Add(layer->SCROLLGUID);
        }
    }
    // The project's start target counts as used by the stage, but only when it is an object.
    if (owner != nullptr && owner->startTarget.Get<QD_OBJECT>() != nullptr) {
        add(owner->startTarget);
    }
    // Built last, because it is derived from the complete list.
    assets = QD_DistinctAssets(collected);
}

void QD_STAGE::CollectObjectRefs(const QD_GUIDREF& ref, std::int32_t depth) {
    // Adds to what is already collected without clearing it, then derives the assets again from
    // the whole list, so earlier entries keep their assets.
    QD_CollectObjectRefs(collected, ref, depth, QD_COLLECT_TEXT_FONTS::Yes);
    assets = QD_DistinctAssets(collected);
}

QD_STAGE_PRIO* QD_STAGE::MainLayer() const noexcept {
    // MAINPRIO comes from the data without a range check, so it is tested here: -1, or any value
    // in a stage without layers, gives null. The stage keeps ownership of the layer, and the
    // pointer ends with the next Clear or Load.
    if (MAINPRIO < 0 || MAINPRIO >= static_cast<std::int32_t>(layers.size())) {
        return nullptr;
    }
    return layers[static_cast<std::size_t>(MAINPRIO)].get();
}
