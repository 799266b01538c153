// QD_STAGE: stored form, older-version layers, event lists, linking and collected assets.
#include "QD/qd_stage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "QD/qd_group.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_read_bounded.hpp"
#include "QD/qd_scroll.hpp"
#include "mng_round_trip.hpp"
#include "counting_mng.hpp"
#include "ref_list_guids.hpp"

namespace {

// The stage owns the new record through a unique_ptr, so the returned pointer stays valid while
// places grows: growth moves the owners, not the records. Tests rely on this when they keep a
// placement and add others after it.
QD_STAGE_PLACE* AddPlace(QD_STAGE& stage, std::int32_t id, std::int32_t type, std::int32_t time, std::int32_t x,
                         std::int32_t y) {
    auto place = std::make_unique<QD_STAGE_PLACE>();
    place->PARAMA = id; // names the placement in the checks
    place->TYPE = type;
    place->TIME = time;
    place->POSX = x;
    place->POSY = y;
    stage.places.push_back(std::move(place));
    // The local place is empty after the move, so the pointer has to be taken from the vector.
    return stage.places.back().get();
}

// Turns an event list into the ids AddPlace stored in PARAMA, in list order, so one comparison
// checks both membership and order.
std::vector<std::int32_t> Ids(const QD_ARRAY<QD_STAGE_PLACE*>& list) {
    std::vector<std::int32_t> ids;
    for (const QD_STAGE_PLACE* place : list) {
        ids.push_back(place->PARAMA);
    }
    return ids;
}

// Compares whole layer lists by KIND, which shows in one step which layers a load inserted and
// where.
std::vector<std::int32_t> Kinds(const QD_STAGE& stage) {
    std::vector<std::int32_t> kinds;
    for (const auto& layer : stage.layers) {
        kinds.push_back(layer->KIND);
    }
    return kinds;
}

// A stored version-0 stage with layers of the given (old) kinds, layer i having ID 100 + i.
void WriteVersion0(QD_NODE& node, const std::vector<std::int32_t>& kinds, std::int32_t mainLayer) {
    // No VERSION is written, and that is what makes the node a version-0 stage. A caller that
    // wants the same layers read as version 1 writes the key afterwards.
    node.WriteInt("MAINPRIO", mainLayer);
    node.WriteInt("PRIONUM", static_cast<std::int32_t>(kinds.size()));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        QD_NODE* layer = node.CreateIndexedChild("PRIO", static_cast<std::int32_t>(i));
        layer->WriteInt("ID", 100 + static_cast<std::int32_t>(i));
        layer->WriteInt("KIND", kinds[i]);
    }
}

} // namespace

// Equal bytes alone would not reveal a field that Save leaves out, since it would be missing from
// both outputs. The loaded copy is therefore also compared field by field.
TEST(QD_STAGE, SaveLoadSaveGivesTheSameBytes) {
    QD_STAGE stage;
    stage.GUID = 12;
    stage.TITLE = "stage 1";
    // InitNew supplies the layers (kinds 1 to 9), so it has to run before layers[0] and layers[3]
    // are touched.
    stage.InitNew();
    stage.layers[0]->KIND = 0;
    stage.layers[0]->SCROLLGUID.GUID = 5;
    stage.layers[0]->INITPOSY = -4800;
    stage.layers[0]->SCROLLSPDY = 150;
    stage.layers[0]->WRAPAROUND = true;
    // The colour has its top bit set and so lies above the largest signed 32-bit value; the check
    // after loading shows that this bit survives.
    stage.layers[3]->DRAWCOLOR = 0x80FF0000u;
    stage.layers[3]->HITTAMA = 2;
    stage.MAINPRIO = 0;
    stage.STAGEDIR = 1;
    // 5400 differs both from the 3600 of a new stage and from the 0 that an absent key gives, so a
    // lost key cannot pass unnoticed.
    stage.TOTALTIME = 5400;
    stage.MAINBGM.GUID = 3;
    stage.LAYOUT.GUID = -1;
    stage.SHADOWED = false;
    stage.SHADOWPOSX = -7;
    stage.PLAYER = true;
    // False is the telling value here: an absent DRAWLINKLINE loads as true, so only a stored
    // false can come back as false.
    stage.DRAWLINKLINE = false;
    stage.DRAWSUPPRESS = 2;
    QD_STAGE_PLACE* place = AddPlace(stage, 1, 1, 30, 200, -64);
    place->MODE = 1;
    place->GROUPGUID.GUID = 44;
    place->ITEMGUID.GUID = 45;
    place->QUICK = 1;
    AddPlace(stage, 2, 0, 90, 0, 0)->OBJECTGUID.GUID = 46;

    const std::unique_ptr<QD_STAGE> loaded = ExpectStableRoundTrip(stage);
    EXPECT_EQ(Kinds(*loaded), Kinds(stage));
    EXPECT_EQ(loaded->layers[0]->SCROLLGUID.GUID, 5);
    EXPECT_EQ(loaded->layers[3]->DRAWCOLOR, 0x80FF0000u);
    EXPECT_EQ(loaded->STAGEDIR, 1);
    EXPECT_EQ(loaded->TOTALTIME, 5400);
    EXPECT_EQ(loaded->LAYOUT.GUID, -1);
    EXPECT_FALSE(loaded->SHADOWED);
    EXPECT_FALSE(loaded->DRAWLINKLINE);
    ASSERT_EQ(loaded->places.size(), 2u);
    EXPECT_EQ(loaded->places[0]->GROUPGUID.GUID, 44);
    EXPECT_EQ(loaded->places[0]->POSY, -64);
    EXPECT_EQ(loaded->places[1]->OBJECTGUID.GUID, 46);
}

// Loading does not start from the values of a new stage. Without their keys MAINPRIO is 0 instead
// of -1, TOTALTIME 0 instead of 3600 and SHADOWED false instead of true, so changing a constructor
// default must not change what older data loads as.
TEST(QD_STAGE, AbsentKeysDifferFromANewStage) {
    QD_NODE node;
    node.WriteInt("VERSION", 1);
    // The counts alone decide how many records are made; a counted record whose child node is
    // absent is still created.
    node.WriteInt("PRIONUM", 1);
    node.WriteInt("PLACENUM", 2); // no children: default records
    QD_STAGE stage;
    stage.Load(node);
    EXPECT_EQ(stage.MAINPRIO, 0);
    EXPECT_EQ(stage.TOTALTIME, 0);
    EXPECT_FALSE(stage.SHADOWED);
    EXPECT_EQ(stage.SHADOWALPHA, 0);
    // These four flags go the other way from SHADOWED: when their keys are absent they are on.
    EXPECT_TRUE(stage.DRAWTIMELINE && stage.DRAWOBJECT && stage.DRAWLINKLINE && stage.DRAWMAINBG);
    ASSERT_EQ(stage.layers.size(), 1u);
    EXPECT_EQ(stage.layers[0]->DRAWCOLOR, 0u);
    EXPECT_EQ(stage.layers[0]->POWER, 0);
    EXPECT_EQ(stage.layers[0]->tag, 1);
    ASSERT_EQ(stage.places.size(), 2u);
    EXPECT_EQ(stage.places[1]->VER, 0);

    const QD_STAGE fresh;
    EXPECT_EQ(fresh.MAINPRIO, -1);
    EXPECT_EQ(fresh.TOTALTIME, 3600);
    EXPECT_TRUE(fresh.SHADOWED);
    // MAINPRIO is -1 in a fresh stage and names no layer, so callers of MainLayer have to expect
    // null.
    EXPECT_EQ(fresh.MainLayer(), nullptr);
}

TEST(QD_STAGE, RecordCountsAreBounded) {
    // The stored count is clamped to the range 0 to kMaxLayers: -5 gives no layers, and kMaxLayers
    // + 1 checks the first value past the limit. Only the first pair names its type, from which
    // the list's element type is deduced.
    for (const auto& [stored, layers] : {std::pair{-5, 0}, {QD_STAGE::kMaxLayers, QD_STAGE::kMaxLayers},
                                         {QD_STAGE::kMaxLayers + 1, QD_STAGE::kMaxLayers},
                                         {2'000'000'000, QD_STAGE::kMaxLayers}}) {
        QD_NODE node;
        node.WriteInt("VERSION", 1);
        node.WriteInt("PRIONUM", stored);
        QD_STAGE stage;
        stage.Load(node);
        EXPECT_EQ(static_cast<std::int32_t>(stage.layers.size()), layers) << stored;
    }
}

TEST(QD_STAGE, Version0LayersAreRenumberedAndCompleted) {
    // stored holds the kinds as written in the version-0 node, kinds the ones expected after
    // loading, in layer order.
    struct Case {
        std::vector<std::int32_t> stored;
        std::vector<std::int32_t> kinds;
    };
    // Old kinds 2, 3, 4 and 5 become 4, 5, 8 and 9, while 0 and 1 stay. Then 2 and 3 go in ahead
    // of kind 4, and 6 and 7 ahead of kind 8. The first case thus passes through 0, 1, 4, 5, 8, 9
    // before it reaches all ten kinds.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{0, 1, 4, 5}, {0, 1, 6, 7, 8, 9}}, // no kind 4 after mapping: 2 and 3 are not inserted
        {{0, 1, 2, 3}, {0, 1, 2, 3, 4, 5}}, // no kind 8: 6 and 7 are not inserted
        {{7, 0}, {7, 0}},                   // other kinds stay
    };
    for (const Case& c : cases) {
        QD_NODE node;
        WriteVersion0(node, c.stored, 0);
        QD_STAGE stage;
        stage.Load(node);
        EXPECT_EQ(Kinds(stage), c.kinds);
    }

    // A version-1 stage keeps its kinds.
    QD_NODE node;
    WriteVersion0(node, {0, 1, 2, 3, 4, 5}, 0);
    // The layers are the same as in the first case above; only this key differs, and it turns off
    // both the renumbering and the insertions.
    node.WriteInt("VERSION", 1);
    QD_STAGE stage;
    stage.Load(node);
    EXPECT_EQ(Kinds(stage), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
}

// MAINPRIO is an index, so each layer inserted at or before it has to push it up by one. The ID
// written by WriteVersion0 travels with the layer and identifies it wherever it ends up: old layer
// 2 moves to index 4 and old layer 4 to index 8.
TEST(QD_STAGE, MainLayerStaysTheSameLayerThroughTheInsertions) {
    // Every old main layer, including the ones at the exact index where a layer goes in.
    for (std::int32_t main = 0; main < 6; ++main) {
        QD_NODE node;
        WriteVersion0(node, {0, 1, 2, 3, 4, 5}, main);
        QD_STAGE stage;
        stage.Load(node);
        const QD_STAGE_PRIO* layer = stage.MainLayer();
        // Stops the test here, because the next line reads through the pointer.
        ASSERT_NE(layer, nullptr) << main;
        EXPECT_EQ(layer->ID, 100 + main) << main;
    }
    QD_NODE node;
    WriteVersion0(node, {0, 1, 2, 3, 4, 5}, 3);
    QD_STAGE stage;
    stage.Load(node);
    // Kinds 2 and 3 go in ahead of the main layer and move it from index 3 to 5. Kinds 6 and 7 go
    // in behind it and do not count.
    EXPECT_EQ(stage.MAINPRIO, 5);

    // Direct insertion at the main layer's index, before it and after it.
    QD_STAGE direct;
    direct.InitNew(); // kinds 1 to 9
    direct.MAINPRIO = 4; // kind 5
    // The second argument selects the existing layer by kind, and the new one takes its index.
    // Kind 5 sits at index 4, the main layer's own, so MAINPRIO has to become 5 or it would name
    // the new layer.
    direct.InsertLayer(20, 5);
    EXPECT_EQ(direct.MainLayer()->KIND, 5);
    direct.InsertLayer(21, 1);
    EXPECT_EQ(direct.MainLayer()->KIND, 5);
    // Kind 9 lies behind the main layer, so MAINPRIO stays at the 6 it reached with the insertion
    // at kind 1.
    direct.InsertLayer(22, 9);
    EXPECT_EQ(direct.MainLayer()->KIND, 5);
    direct.InsertLayer(23, 42); // no such kind: nothing inserted
    // Nine layers from InitNew plus the three insertions that found their kind.
    EXPECT_EQ(direct.layers.size(), 12u);
    EXPECT_EQ(direct.MAINPRIO, 6);
}

// Equal times are not kept in placement order. In the first stage R changes places with P, T with
// R, R with Q and finally S with Q, which leaves P ahead of Q. In the second, R changes places
// with P alone, and P lands behind Q. A stable sort would fail the second check.
TEST(QD_STAGE, TimeListIsSortedByTimeWithTiesAsTheExchangeSortLeavesThem) {
    QD_STAGE stage;
    AddPlace(stage, 'P', 0, 5, 0, 0);
    AddPlace(stage, 'Q', 0, 5, 0, 0);
    AddPlace(stage, 'R', 0, 3, 0, 0);
    AddPlace(stage, 'S', 0, 900, 0, 0);
    AddPlace(stage, 'T', 0, 0, 0, 0);
    AddPlace(stage, 'U', 1, 1, 0, 0); // a coordinate placement never enters the time list
    // Nonzero cursors show that PrepareEvents sets them back, so a stage started again begins at
    // the head of both lists.
    stage.timeCursor = stage.positionCursor = 3;
    stage.PrepareEvents(0, 0, 0);
    EXPECT_EQ(Ids(stage.timeList), (std::vector<std::int32_t>{'T', 'R', 'P', 'Q', 'S'}));
    EXPECT_EQ(stage.timeCursor, 0);
    EXPECT_EQ(stage.positionCursor, 0);

    QD_STAGE three;
    AddPlace(three, 'P', 0, 5, 0, 0);
    AddPlace(three, 'Q', 0, 5, 0, 0);
    AddPlace(three, 'R', 0, 3, 0, 0);
    three.PrepareEvents(0, 0, 0);
    EXPECT_EQ(Ids(three.timeList), (std::vector<std::int32_t>{'R', 'Q', 'P'}));
}

// A placement due exactly at the start time is kept and one due a frame-count earlier is dropped:
// 600 stays, 599 goes. The second call brings 599 back, so the list is rebuilt from places and not
// trimmed further.
TEST(QD_STAGE, StartTimeDropsPassedPlacements) {
    QD_STAGE stage;
    AddPlace(stage, 1, 0, 600, 0, 0);
    AddPlace(stage, 2, 0, 599, 0, 0);
    stage.PrepareEvents(600, 0, 0);
    EXPECT_EQ(Ids(stage.timeList), (std::vector<std::int32_t>{1}));
    stage.PrepareEvents(0, 0, 0);
    EXPECT_EQ(Ids(stage.timeList), (std::vector<std::int32_t>{2, 1}));
}

TEST(QD_STAGE, PositionListFollowsTheScrollDirection) {
    QD_STAGE stage;
    AddPlace(stage, 1, 1, 0, 30, 999);
    AddPlace(stage, 2, 1, 0, 10, 1001);
    AddPlace(stage, 3, 2, 0, 20, 1000); // any nonzero type is a coordinate trigger
    AddPlace(stage, 4, 1, 0, 5, 1000);
    AddPlace(stage, 5, 0, 0, 0, 5000); // a time placement never enters the position list

    stage.STAGEDIR = 0; // upward: y descending, beyond sy is passed
    // The start time only has to be nonzero for the position filter to apply. Placement 2 at y
    // 1001 is past sy 1000 and drops out, while 3 and 4 at exactly 1000 stay.
    stage.PrepareEvents(600, 0, 1000);
    EXPECT_EQ(Ids(stage.positionList), (std::vector<std::int32_t>{3, 4, 1}));
    // With start time 0 nothing counts as passed, so placement 2 returns at the head although sy
    // is unchanged.
    stage.PrepareEvents(0, 0, 1000);
    EXPECT_EQ(Ids(stage.positionList), (std::vector<std::int32_t>{2, 3, 4, 1}));

    stage.STAGEDIR = 1; // rightward: x ascending, below sx is passed
    // Placement 2 at x 10 equals sx and stays; placement 4 at x 5 is dropped.
    stage.PrepareEvents(600, 10, 0);
    EXPECT_EQ(Ids(stage.positionList), (std::vector<std::int32_t>{2, 3, 1}));
    stage.PrepareEvents(0, 10, 0);
    EXPECT_EQ(Ids(stage.positionList), (std::vector<std::int32_t>{4, 2, 3, 1}));

    // Directions other than 0 and 1 yield no position events at all, while the time list still
    // holds placement 5.
    for (const std::int32_t direction : {2, -1}) {
        stage.STAGEDIR = direction;
        stage.PrepareEvents(0, 0, 0);
        EXPECT_EQ(stage.positionList.Count(), 0) << direction;
        EXPECT_EQ(stage.timeList.Count(), 1) << direction;
    }
}

// The plain exchange sort the event lists have always had, whose order of ties replays rely on.
template <class After>
std::vector<std::int32_t> PlainExchangeSort(std::vector<const QD_STAGE_PLACE*> list, After after) {
    // Works on its own copy of the list, so the caller's order is left alone. The result for equal
    // keys depends on the order of the input, which is why this loop must not be replaced by a
    // library sort.
    for (std::size_t j = 0; j < list.size(); ++j) {
        for (std::size_t k = j + 1; k < list.size(); ++k) {
            // The comparison is strict, so equal neighbours are not swapped directly, yet a swap
            // with a later element can still carry one past its equals.
            if (after(*list[j], *list[k])) {
                std::swap(list[j], list[k]);
            }
        }
    }
    std::vector<std::int32_t> ids;
    for (const QD_STAGE_PLACE* place : list) {
        ids.push_back(place->PARAMA);
    }
    return ids;
}

// The fixed seed gives the same number sequence on each run, and the failure messages name the
// round and start, so a failing list can be produced again.
TEST(QD_STAGE, EventListsKeepThePlainExchangeSortsOrderOfTies) {
    // Random lists of few distinct keys (many ties), sorted and not, started again and again with
    // the same placements, after one moved, and from other start times and directions.
    std::mt19937 rng(20261216);
    const auto timeAfter = [](const QD_STAGE_PLACE& j, const QD_STAGE_PLACE& k) { return j.TIME > k.TIME; };
    const auto upAfter = [](const QD_STAGE_PLACE& j, const QD_STAGE_PLACE& k) { return j.POSY < k.POSY; };
    const auto rightAfter = [](const QD_STAGE_PLACE& j, const QD_STAGE_PLACE& k) { return j.POSX > k.POSX; };
    for (std::int32_t round = 0; round < 200; ++round) {
        QD_STAGE stage;
        // Counts run from 0 to 23 and keys from 1 to 5, which covers empty lists and lists where
        // every placement ties.
        const std::int32_t count = static_cast<std::int32_t>(rng() % 24);
        const std::int32_t keys = 1 + static_cast<std::int32_t>(rng() % 5);
        const bool ordered = round % 4 == 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const auto key = [&] {
                // In ordered rounds the keys rise with i in equal runs: 10 placements and 3 keys
                // give 0,0,0,0,1,1,1,2,2,2. The division cannot meet a count of 0, since the loop
                // body does not run then.
                return ordered ? i * keys / count : static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(keys));
            };
            // POSY is negated in ordered rounds because direction 0 sorts by descending y. Which
            // argument draws from rng first does not matter, as the expected lists are computed
            // from the stored fields.
            AddPlace(stage, i, static_cast<std::int32_t>(rng() % 2), key(), key(), ordered ? -key() : key());
        }
        // Each row is start time, sx, sy and direction. Repeated rows exercise a restart with
        // nothing changed, the switch to direction 1 a different position key, and start time 2 a
        // filtered list followed by the full one.
        const std::int32_t starts[][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0},
                                          {2, 1, 1, 0}, {2, 1, 1, 1}, {0, 0, 0, 0}};
        for (std::size_t s = 0; s < std::size(starts); ++s) {
            const auto [t, sx, sy, direction] = starts[s];
            if (s == 4 && count > 0) { // one placement moves: nothing remembered may be reused
                QD_STAGE_PLACE& moved = *stage.places[rng() % stage.places.size()];
                // One value goes into all three fields, so the key the placement is sorted by is
                // rewritten whichever list it belongs to.
                moved.TIME = moved.POSX = moved.POSY = static_cast<std::int32_t>(rng() % 5);
            }
            stage.STAGEDIR = direction;
            stage.PrepareEvents(t, sx, sy);
            // The candidates are gathered in the order of places, because the order of ties
            // follows from the order in which the sort receives them.
            std::vector<const QD_STAGE_PLACE*> times, positions;
            for (const auto& place : stage.places) {
                if (place->TYPE == 0) {
                    if (t == 0 || place->TIME >= t) {
                        times.push_back(place.get());
                    }
                } else if (t == 0 || (direction == 0 ? place->POSY <= sy : place->POSX >= sx)) {
                    positions.push_back(place.get());
                }
            }
            const auto expectedPositions =
                direction == 0 ? PlainExchangeSort(positions, upAfter) : PlainExchangeSort(positions, rightAfter);
            ASSERT_EQ(Ids(stage.timeList), PlainExchangeSort(times, timeAfter)) << round << " start " << s;
            ASSERT_EQ(Ids(stage.positionList), expectedPositions) << round << " start " << s;
        }
    }
}

TEST(QD_STAGE, EventListsInOrderOrStartedAgainAreNotSortedAgain) {
    // At the largest count of placements an exchange sort compares about 2.1e9 pairs.
    constexpr std::int32_t kMany = 65'536;
    QD_STAGE sorted;
    for (std::int32_t i = 0; i < kMany; ++i) {
        // Dividing by 3 gives the times 0,0,0,1,1,1 and so on, so the list is in order without
        // being strictly ascending.
        AddPlace(sorted, i, 0, i / 3, 0, 0); // ascending, with ties
    }
    sorted.PrepareEvents(0, 0, 0);
    // One comparison per neighbouring pair, 65,535 here, is enough to find the list in order. The
    // empty position list adds none.
    EXPECT_EQ(sorted.sortComparisons, kMany - 1);
    EXPECT_EQ(sorted.timeList[kMany - 1]->PARAMA, kMany - 1);

    // An unordered list is sorted at its first start only, while its placements stay as they are.
    constexpr std::int64_t kSome = 2'000;
    QD_STAGE stage;
    for (std::int32_t i = 0; i < kSome; ++i) {
        // Consecutive times run 0, 41, 82, 22, so the list is out of order, and 2,000 placements
        // over 101 values give many ties.
        AddPlace(stage, i, 0, (i * 7919) % 101, 0, 0);
        AddPlace(stage, i, 1, 0, 0, (i * 7919) % 103);
    }
    stage.PrepareEvents(0, 0, 0);
    // A full exchange sort compares 2,000 * 1,999 / 2 = 1,999,000 pairs, and both lists together
    // 3,998,000. The bound is a minimum, so checks made besides the sorting may add to it.
    EXPECT_GE(stage.sortComparisons, kSome * (kSome - 1));
    const std::vector<std::int32_t> times = Ids(stage.timeList);
    const std::vector<std::int32_t> positions = Ids(stage.positionList);
    for (std::int32_t again = 0; again < 3; ++again) {
        // sortComparisons keeps adding up over calls, so the cost of one start is the difference.
        const std::int64_t before = stage.sortComparisons;
        stage.PrepareEvents(0, 0, 0);
        EXPECT_LE(stage.sortComparisons - before, 2 * (2 * kSome)) << again; // both lists, about 2n each
        EXPECT_EQ(Ids(stage.timeList), times);
        EXPECT_EQ(Ids(stage.positionList), positions);
    }
}

TEST(QD_STAGE, LinkAndCollectedAssetsDriveTheMediaProtocol) {
    QD_PROJECT project;
    std::vector<std::string> calls;
    auto* layout = new COUNTING_MNG<QD_LAYOUT>(900, &calls);
    auto* enemy = new COUNTING_MNG<>(901, &calls);
    auto* item = new COUNTING_MNG<>(902, &calls);
    // The casts give the three different pointer types one common type, which the braced list
    // needs. These managers carry GUIDs chosen by the test, whereas CreateMng assigns its own.
    for (QD_MNG* mng : {static_cast<QD_MNG*>(layout), static_cast<QD_MNG*>(enemy), static_cast<QD_MNG*>(item)}) {
        mng->owner = &project;
        project.managers.Add(mng);
    }
    auto* map = QD_MngCast<QD_SCROLL>(project.CreateMng(QD_KIND_SCROLL));
    auto* stage = QD_MngCast<QD_STAGE>(project.CreateMng(QD_KIND_STAGE));
    stage->LAYOUT.GUID = 900;
    stage->MAINBGM.GUID = 777; // names nothing
    stage->layers[0]->KIND = 0;
    stage->layers[0]->SCROLLGUID.GUID = map->GUID;
    stage->layers[1]->SCROLLGUID.GUID = map->GUID; // not kind 0: not collected
    AddPlace(*stage, 1, 0, 10, 0, 0)->OBJECTGUID.GUID = 901;
    QD_STAGE_PLACE* withItem = AddPlace(*stage, 2, 0, 20, 0, 0);
    withItem->OBJECTGUID.GUID = 901;
    withItem->ITEMGUID.GUID = 902;
    AddPlace(*stage, 3, 0, 30, 0, 0)->OBJECTGUID.GUID = 555; // unresolved: listed as it is
    // Its OBJECTGUID was not set and is listed as 0, which is the 0 in the expected list below.
    AddPlace(*stage, 4, 0, 40, 0, 0)->ITEMGUID.GUID = 556;   // unresolved item: left out
    QD_STAGE_PLACE* notGroup = AddPlace(*stage, 5, 1, 0, 0, 0);
    notGroup->MODE = 1;
    notGroup->GROUPGUID.GUID = 901; // not a group: nothing from it
    // The item is collected even though the group reference fails, so 902 appears a second time.
    notGroup->ITEMGUID.GUID = 902;
    // This one gets no call log, so it does not appear in the call sequences checked below.
    auto* member = new COUNTING_MNG<QD_OBJECT>(903);
    member->owner = &project;
    project.managers.Add(member);
    auto* formation = QD_MngCast<QD_GROUP>(project.CreateMng(QD_KIND_GROUP));
    formation->members.resize(3);
    formation->members[0].OBJECTGUID = 903;
    formation->members[1].OBJECTGUID = 557; // unresolved: listed as it is
    formation->members[2].OBJECTGUID = 903;
    QD_STAGE_PLACE* group = AddPlace(*stage, 6, 0, 50, 0, 0);
    group->MODE = 1;
    group->OBJECTGUID.GUID = 901; // a group placement does not bring its OBJECTGUID
    group->GROUPGUID.GUID = formation->GUID;

    // Link fills the mng pointers from the GUIDs; a GUID that names no manager, like 777, leaves
    // null.
    project.Link();
    EXPECT_EQ(stage->LAYOUT.mng, layout);
    EXPECT_EQ(stage->MAINBGM.mng, nullptr);
    EXPECT_EQ(stage->layers[0]->SCROLLGUID.mng, map);
    EXPECT_EQ(stage->places[1]->ITEMGUID.mng, item);

    stage->CollectObjects();
    // By placement: 901; 901 and 902; 555; 0; 902; then the group's 903, 557 and 903. The scroll
    // of the kind 0 layer follows after all placements. Duplicates stay in the list, and dropping
    // them is left to Acquire.
    EXPECT_EQ(Guids(stage->collected),
              (std::vector<std::int32_t>{901, 901, 902, 555, 0, 902, 903, 557, 903, map->GUID}));

    // Acquire works from the collected list, so CollectObjects has to come first. The layout is
    // not in that list and is acquired separately.
    stage->Acquire();
    EXPECT_EQ(layout->acquired, 1);
    EXPECT_EQ(enemy->acquired, 1) << "once for the list, however often it names it";
    EXPECT_EQ(item->acquired, 1);
    EXPECT_EQ(calls.front(), "acquire 900") << "the layout comes first";

    enemy->ready = false;
    calls.clear();
    EXPECT_FALSE(stage->IsReady());
    // 902 is not asked, because 901 has already settled the answer.
    EXPECT_EQ(calls, (std::vector<std::string>{"ready 900", "ready 901"})) << "stops at the first not ready";
    enemy->ready = true;
    EXPECT_TRUE(stage->IsReady());

    stage->Finish();
    stage->Release();
    EXPECT_EQ(enemy->finished, 1);
    EXPECT_EQ(enemy->released, 1);
    EXPECT_EQ(layout->released, 1);
    EXPECT_EQ(member->acquired, 1);

    // Collecting again starts from an empty list.
    stage->CollectObjects();
    EXPECT_EQ(stage->collected.Count(), 10);
}

TEST(QD_STAGE, LoadsAndLinksThroughTheProjectReader) {
    QD_NODE root;
    {
        QD_PROJECT editor;
        auto* map = QD_MngCast<QD_SCROLL>(editor.CreateMng(QD_KIND_SCROLL));
        map->tips[QD_SCROLL::TipIndex(256, 9, 10)].bits = 0x2000201u;
        auto* stage = QD_MngCast<QD_STAGE>(editor.CreateMng(QD_KIND_STAGE));
        // Only a layer of kind 0 contributes its scroll to the collected list; a new layer 4 has
        // kind 5.
        stage->layers[4]->KIND = 0;
        stage->layers[4]->SCROLLGUID.GUID = map->GUID;
        stage->MAINPRIO = 4;
        map->Save(*root.CreateChild("MNG_05_0000"));
        stage->Save(*root.CreateChild("MNG_06_0000"));
        root.WriteInt("MNGNUM_05", 1);
        root.WriteInt("MNGNUM_06", 1);
    }
    QD_PROJECT project;
    project.runtimeMode = true;
    project.Load(root);
    project.Link();
    // The scroll was created first and has GUID 1, the stage GUID 2; the loaded managers are found
    // under the same numbers.
    auto* map = project.FindMngAs<QD_SCROLL>(1);
    auto* stage = project.FindMngAs<QD_STAGE>(2);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->MainLayer(), nullptr);
    // Comparing pointers shows that the reference was linked to this project's own scroll.
    EXPECT_EQ(stage->MainLayer()->SCROLLGUID.Get<QD_SCROLL>(), map);
    EXPECT_TRUE(map->GetTip(9, 10).Collides());
    EXPECT_EQ(map->GetTip(9, 10).Bank(), 1);
    stage->CollectObjects();
    EXPECT_EQ(Guids(stage->collected), (std::vector<std::int32_t>{1}));
}
