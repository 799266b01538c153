#include "framework/core/asset_id_table.hpp"

#include <gtest/gtest.h>

#include "log_capture.hpp"

namespace hvn {
namespace {

using test::LogCapture;
using Lines = std::vector<std::string>;

struct Record {
    int value = 0;
};

std::unique_ptr<Record> MakeRecord(int value = 0) {
    return std::make_unique<Record>(Record{value});
}

TEST(AssetIDTable, NullObjectAndIssueOrder) {
    LogCapture log;
    {
        AssetIDTable<Record> table(U"Texture");
        table.setNullData(MakeRecord(-1));
        EXPECT_EQ(table.size(), 1u);
        EXPECT_EQ(table[0]->value, -1);

        EXPECT_EQ(table.add(MakeRecord(1), U"(type: Normal)"), 1u);
        EXPECT_EQ(table.add(MakeRecord(2), U""), 2u);
        EXPECT_EQ(table.add(MakeRecord(3), U"x"), 3u);
        table.erase(2);
        EXPECT_EQ(table[2], nullptr);
        EXPECT_EQ(table.add(MakeRecord(4), U"y"), 4u); // 2 is not issued again before the wrap
        EXPECT_EQ(table[4]->value, 4);
        table.erase(0); // the null object stays
        EXPECT_EQ(table[0]->value, -1);
        table.erase(77); // not in the table: nothing happens
    }
    const Lines lines = log.take();
    const Lines expected{
        "[debug] 💠 Created Texture[0(null)]",
        "[debug] 💠 Created Texture[1] (type: Normal)",
        "[debug] 💠 Created Texture[2] ", // an empty info leaves the blank before it
        "[debug] 💠 Created Texture[3] x",
        "[debug] ♻️ Released Texture[2]",
        "[debug] 💠 Created Texture[4] y",
    };
    ASSERT_GE(lines.size(), expected.size() + 4);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + expected.size()), expected);
    // The destructor releases the rest in the map's order.
    Lines released(lines.begin() + expected.size(), lines.begin() + expected.size() + 4);
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (Lines{"[debug] ♻️ Released Texture[0(null)]", "[debug] ♻️ Released Texture[1]",
                               "[debug] ♻️ Released Texture[3]", "[debug] ♻️ Released Texture[4]"}));
}

TEST(AssetIDTable, EraseReportsOneReleaseToTheProfiler) {
    test::UseHeadlessMessageBoxes();
    LogCapture log;
    IHalvernProfiler& profiler = *log.engine().getProfiler();
    AssetIDTable<Record> table(U"Font");
    table.setNullData(MakeRecord());
    const uint32 id = table.add(MakeRecord(), U"");
    // The warning needs a creation and a release in each of 30 frames; the table's erase gives
    // the last frame its release (and only one: erasing 0 or an absent ID counts nothing).
    for (size_t frame = 1; frame < CProfiler::WarningFrames; ++frame) {
        profiler.reportAssetCreation();
        profiler.reportAssetRelease();
        ASSERT_TRUE(profiler.update());
    }
    profiler.reportAssetCreation();
    table.erase(0);
    table.erase(id + 1);
    EXPECT_TRUE(profiler.update());
    for (size_t frame = 1; frame < CProfiler::WarningFrames; ++frame) {
        profiler.reportAssetCreation();
        profiler.reportAssetRelease();
        ASSERT_TRUE(profiler.update());
    }
    profiler.reportAssetCreation();
    table.erase(id);
    EXPECT_FALSE(profiler.update());
}

// A table whose IDs run out at 10: IDs 1 to 9, then the wrap. It counts as full at 9 entries
// (the null object and 8 others), as a real table does at 0xFFFFFFFE.
using SmallTable = AssetIDTable<Record, 10>;

void FillOneToNine(SmallTable& table) {
    table.setNullData(MakeRecord());
    for (uint32 id = 1; id <= 9; ++id) ASSERT_EQ(table.add(MakeRecord(), U""), id);
}

TEST(AssetIDTable, AfterTheWrapFreeIDsAreReused) {
    LogCapture log;
    SmallTable table(U"Effect");
    FillOneToNine(table);
    table.erase(2);
    table.erase(4);
    EXPECT_EQ(table.add(MakeRecord(), U""), 2u);

    auto refused = MakeRecord(99);
    EXPECT_EQ(table.add(std::move(refused), U""), 0u); // full: 9 entries
    ASSERT_NE(refused, nullptr); // the caller keeps what could not be stored
    EXPECT_EQ(refused->value, 99);

    table.erase(7);
    EXPECT_EQ(table.add(MakeRecord(), U""), 4u);

    const Lines lines = log.take();
    EXPECT_TRUE(test::ContainsInOrder(lines, {"[debug] 💠 Created Effect[2] ", "[fail] ❌ No more Effects can be created",
                                              "[debug] 💠 Created Effect[4] "}));
}

TEST(AssetIDTable, ExhaustedAtTheWrapWhenFull) {
    LogCapture log;
    SmallTable table(U"Audio");
    FillOneToNine(table);
    EXPECT_EQ(table.add(MakeRecord(), U""), 0u);
    table.erase(3); // one free ID still counts as full
    EXPECT_EQ(table.add(MakeRecord(), U""), 0u);
    table.erase(5);
    EXPECT_EQ(table.add(MakeRecord(), U""), 3u);
    const Lines lines = log.take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[fail] ❌ No more Audios can be created"), 2);
}

TEST(AssetIDTable, FreeIDBelowTheCounterIsFoundAcrossTheEnd) {
    LogCapture log;
    SmallTable table(U"Script");
    FillOneToNine(table);
    table.erase(5);
    table.erase(6);
    EXPECT_EQ(table.add(MakeRecord(), U""), 5u); // the wrap: the first free ID from 1 on
    table.erase(1);
    EXPECT_EQ(table.add(MakeRecord(), U""), 6u);
    table.erase(2);
    // 1 and 2 are free, but above the counter (6) every ID is taken: the search goes on from 1.
    EXPECT_EQ(table.add(MakeRecord(), U""), 1u);
    const Lines lines = log.take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[fail] ❌ No more Scripts can be created"), 0);
}

TEST(AssetIDTable, ForEachVisitsEveryEntry) {
    AssetIDTable<Record> table(U"Texture");
    table.setNullData(MakeRecord(0));
    table.add(MakeRecord(10), U"");
    table.add(MakeRecord(20), U"");
    int sum = 0;
    size_t visited = 0;
    table.forEach([&](uint32 id, Record& record) {
        sum += record.value + static_cast<int>(id);
        ++visited;
    });
    EXPECT_EQ(visited, 3u);
    EXPECT_EQ(sum, 33);
}

} // namespace
} // namespace hvn
