// QD_DANMAK: keys, defaults and the ranged parameters' children.
#include "QD/qd_danmak.hpp"

#include <gtest/gtest.h>

#include <array>

#include "QD/qd_project.hpp"
#include "mng_round_trip.hpp"

namespace {

using Range = std::array<std::int32_t, 3>;

// Flattens a range in the order mode, min, max, so an expected triple such as {0, 200, 200} reads
// as mode 0 with both ends at 200.
Range Of(const QD_RANGE& range) { return {range.mode, range.min, range.max}; }

std::array<Range, 6> Ranges(const QD_DANMAK& d) {
    return {Of(d.OFFSETX), Of(d.OFFSETY), Of(d.SPEED), Of(d.ANGLE), Of(d.INTERVAL), Of(d.SHOOTNUM)};
}

std::array<std::int32_t, 7> Ints(const QD_DANMAK& d) {
    return {d.ADDPOSX, d.ADDPOSY, d.ADDANGLE, d.ADDSPEED, d.TARGETMODE, d.TARGETANGLE, d.LIFEFRAME};
}

} // namespace

TEST(QD_DANMAK, AnEmptyNodeLoadsAllZerosNotTheFactoryDefaults) {
    QD_PROJECT project;
    auto* danmak = QD_MngCast<QD_DANMAK>(project.CreateMng(QD_KIND_DANMAK));
    EXPECT_EQ(Ranges(*danmak), (std::array<Range, 6>{{{0, 0, 0}, {0, 0, 0}, {0, 200, 200}, {0, -10, 10},
                                                      {0, 10, 10}, {0, 1, 1}}}));
    EXPECT_EQ(Ints(*danmak), (std::array<std::int32_t, 7>{0, 0, 0, 0, 0, 0, 60}));
    EXPECT_FALSE(danmak->LOCK);

    // LOCK and ADDPOSX are made non-zero first, because the factory leaves them zero and a Load
    // that skipped them would go unnoticed. The ranges need no such step: SPEED, for example,
    // still holds 200.
    danmak->LOCK = true;
    danmak->ADDPOSX = 4;
    danmak->Load(QD_NODE::Empty());
    EXPECT_EQ(Ranges(*danmak), (std::array<Range, 6>{}));
    EXPECT_EQ(Ints(*danmak), (std::array<std::int32_t, 7>{}));
    EXPECT_FALSE(danmak->LOCK);
}

TEST(QD_DANMAK, SaveLoadSaveKeepsEveryFieldAndTheBytes) {
    // The six triples differ from one another, and so do the seven integers, so two fields
    // exchanged between Save and Load would show up in the comparison.
    QD_DANMAK danmak;
    danmak.TITLE = "spiral";
    danmak.OFFSETX = {1, -2, 3};
    danmak.OFFSETY = {2, 4, -5};
    danmak.SPEED = {0, 100, 300};
    danmak.ANGLE = {1, -180, 180};
    danmak.INTERVAL = {2, 5, 7};
    danmak.SHOOTNUM = {0, 8, 9};
    danmak.ADDPOSX = 1;
    danmak.ADDPOSY = -1;
    danmak.ADDANGLE = 15;
    danmak.ADDSPEED = 20;
    danmak.TARGETMODE = 3;
    danmak.TARGETANGLE = 90;
    danmak.LIFEFRAME = 600;
    danmak.LOCK = true;
    const auto copy = ExpectStableRoundTrip(danmak);
    EXPECT_EQ(Ranges(*copy), Ranges(danmak));
    EXPECT_EQ(Ints(*copy), Ints(danmak));
    EXPECT_TRUE(copy->LOCK);

    QD_NODE saved;
    danmak.Save(saved);
    // The ranges are missing from this key list because each is saved as a child node, which the
    // child checks below cover.
    EXPECT_TRUE(EndsWithKeys(saved, {"EDIT", "ADDPOSX", "ADDPOSY", "ADDANGLE", "ADDSPEED", "TARGETMODE",
                                     "TARGETANGLE", "LIFEFRAME", "LOCK"}));
    ASSERT_EQ(saved.Children().Count(), 6);
    EXPECT_EQ(saved.Children()[2], saved.FindChild("SPEED")) << "children in the order OFFSETX ... SHOOTNUM";
    EXPECT_EQ(saved.Children()[5], saved.FindChild("SHOOTNUM"));
}

TEST(QD_DANMAK, RangesAreFoundByNameAndAMissingModeIsRandom) {
    QD_NODE node;
    // Index i gives MIN i + 1 and MAX 10 * (i + 1), so OFFSETX at index 5 gets 6 and 60. Reading
    // the children by position would give those numbers to SHOOTNUM.
    const char* names[] = {"SHOOTNUM", "INTERVAL", "ANGLE", "SPEED", "OFFSETY", "OFFSETX"}; // reversed
    for (std::int32_t i = 0; i < 6; ++i) {
        QD_NODE* child = node.CreateChild(names[i]);
        child->WriteInt("MIN", i + 1);
        child->WriteInt("MAX", 10 * (i + 1));
        if (i != 0) {
            child->WriteInt("MODE", 1);
        }
    }
    QD_DANMAK danmak;
    // Starts from mode 2 so that the expected 0 has to come from Load, not from a value left
    // untouched.
    danmak.SHOOTNUM.mode = 2;
    danmak.Load(node);
    EXPECT_EQ(Of(danmak.SHOOTNUM), (Range{0, 1, 10})) << "no MODE: random";
    EXPECT_EQ(Of(danmak.INTERVAL), (Range{1, 2, 20}));
    EXPECT_EQ(Of(danmak.OFFSETX), (Range{1, 6, 60}));
}
