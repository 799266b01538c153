#include "framework/core/engine/asset_id_table.hpp"

#include <gtest/gtest.h>

#include "tests/framework/core/log_capture.hpp"

namespace hvn {
namespace asset_id_table_test {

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

// One step of a scenario: add (expecting the ID, 0 for a refusal) or erase an ID.
struct Step {
    enum { Add, Erase } op;
    uint32 id;
};

TEST(AssetIDTable, AfterTheWrap) {
    struct Scenario {
        const char* name;
        std::vector<Step> steps; // after IDs 1 to 9 have been issued
        int refusals;            // "No more ... can be created" lines
    };
    const Scenario scenarios[] = {
        {"the wrap finds the first free ID from 1 on, and later ones after it",
         {{Step::Erase, 2}, {Step::Erase, 4}, {Step::Add, 2}, {Step::Add, 0}, {Step::Erase, 7}, {Step::Add, 4}},
         1},
        {"full at 9 entries: one free ID is not enough",
         {{Step::Add, 0}, {Step::Erase, 3}, {Step::Add, 0}, {Step::Erase, 5}, {Step::Add, 3}},
         2},
        {"above the counter every ID is taken: the search goes on from 1",
         {{Step::Erase, 5}, {Step::Erase, 6}, {Step::Add, 5}, {Step::Erase, 1}, {Step::Add, 6}, {Step::Erase, 2},
          {Step::Add, 1}},
         0},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        LogCapture log;
        SmallTable table(U"Effect");
        table.setNullData(MakeRecord());
        for (uint32 id = 1; id <= 9; ++id) ASSERT_EQ(table.add(MakeRecord(), U""), id);
        for (const Step& step : scenario.steps) {
            if (step.op == Step::Erase) {
                table.erase(step.id);
                continue;
            }
            auto record = MakeRecord(99);
            const uint32 id = table.add(std::move(record), U"");
            EXPECT_EQ(id, step.id);
            if (id == 0) {
                ASSERT_NE(record, nullptr); // the caller keeps what could not be stored
                EXPECT_EQ(record->value, 99);
            } else {
                EXPECT_EQ(table[id]->value, 99);
            }
        }
        const Lines lines = log.take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[fail] ❌ No more Effects can be created"),
                  scenario.refusals);
    }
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

} // namespace asset_id_table_test
} // namespace hvn
