#include "shell/zt_trace.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_hash.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/shell/unprivileged.hpp"
#include "tests/support/death_test_deadline.hpp"
#include "tests/support/ledger_room.hpp"
#include "tests/support/replay_file.hpp"

#include <malloc.h>

#include "framework/core/text/unicode.hpp"
#include "shell/zt_save_file.hpp"

namespace zt_trace_test {

namespace fs = std::filesystem;

struct TraceFixture : ::testing::Test {
    ZT_TRACE trace;
    QD_PROJECT project;
    fs::path folder;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Under the test's scratch working directory: the player takes only save folders below
        // the current one.
        folder = fs::path(std::string("zt_trace_") + info->name());
        fs::remove_all(folder);
        project.SAVEFOLDER = folder.string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::int32_t Step(std::int32_t buttons, std::int64_t analog = 0) {
        std::int64_t out = 0;
        return trace.Step(buttons, analog, out);
    }
    const ZT_TRACE_RECORD& At(std::int32_t i) const { return trace.Records()[static_cast<std::size_t>(i)]; }
};

TEST_F(TraceFixture, ConstantInputIsOneRunBetweenMarkers) {
    trace.SetMode(2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Step(5), 5);
    trace.End();
    EXPECT_EQ(trace.Mode(), 0);
    EXPECT_EQ(trace.EndPosition(), 3);
    EXPECT_EQ(At(0).flags, 1);           // start marker
    EXPECT_EQ(At(1).flags, 10 << 1);     // run of 10
    EXPECT_EQ(At(1).value, 5);
    EXPECT_EQ(At(2).flags, (1 << 1) | 1); // end marker
}

TEST_F(TraceFixture, ChangingInputGivesRunsOfOne) {
    trace.SetMode(2);
    for (int i = 0; i < 5; ++i) Step(i);
    trace.End();
    EXPECT_EQ(trace.EndPosition(), 7);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(At(i).flags, 2);
        EXPECT_EQ(At(i).value, i - 1);
    }
}

TEST_F(TraceFixture, LongRunsSplitAndPlayBack) {
    trace.SetMode(2);
    for (int i = 0; i < 40000; ++i) Step(3);
    Step(9, (std::int64_t{-2} << 32) | 0x12345);
    trace.End();
    EXPECT_EQ(At(1).flags >> 1, 32753);
    EXPECT_EQ(At(2).flags >> 1, 7247);
    EXPECT_EQ(At(3).analog1, 0x2345);
    EXPECT_EQ(At(3).analog2, -2);

    trace.SetMode(1);
    for (int i = 0; i < 40000; ++i) ASSERT_EQ(Step(0), 3) << i;
    std::int64_t analog = 0;
    EXPECT_EQ(trace.Step(0, 0, analog), 9);
    EXPECT_EQ(analog, (std::int64_t{-2} << 32) | 0x2345); // only the low 16 bits are kept
    EXPECT_EQ(trace.Step(0, 0, analog), 9);  // meets the end marker, keeps the last input
    EXPECT_EQ(trace.Mode(), 0);
    EXPECT_EQ(Step(77), 77); // live input again
}

TEST_F(TraceFixture, MarkersOnlyInRecordMode) {
    trace.PutMarker(1, 0xABCD1234u);
    trace.End();
    EXPECT_EQ(trace.Position(), 0);
    EXPECT_EQ(trace.EndPosition(), 0);

    trace.SetMode(2);
    Step(1);
    trace.PutMarker(4, 0xABCD1234u);
    EXPECT_EQ(At(1).flags, 2); // the pending run is pushed first
    EXPECT_EQ(At(2).flags, (2 << 1) | 1);
    EXPECT_EQ(At(2).value, 4);
    EXPECT_EQ(At(3).value, 0x1234);
    EXPECT_EQ(At(4).value, 0xABCD);
    EXPECT_EQ(trace.Position(), 5);
}

TEST_F(TraceFixture, StageSeeksFindEachStagesFirstMarkerAndWalkTheRecordingOnce) {
    auto seed = [](std::int32_t i) { return static_cast<std::uint32_t>(i) * 0x10001u + 7u; };
    trace.SetMode(2);
    for (std::int32_t i = 0; i < 1000; ++i) {
        Step(i);
        trace.PutMarker(i % 500, seed(i)); // each stage twice: the first is found
    }
    Step(5000);
    trace.End();
    trace.SetMode(1);
    for (std::int32_t stage = 499; stage >= 0; --stage) {
        ASSERT_EQ(trace.SeekStage(stage), seed(stage)) << stage;
        ASSERT_EQ(Step(0), stage + 1) << "play goes on after the stage's markers";
    }
    EXPECT_EQ(trace.SeekStage(500), 0u);
    EXPECT_EQ(trace.Position(), trace.EndPosition());
    EXPECT_LE(trace.SeekLooks(), trace.EndPosition()) << "501 seeks, one walk";

    // A new recording is indexed again.
    trace.SetMode(2);
    trace.PutMarker(3, 0xCAFEBABEu);
    trace.End();
    trace.SetMode(1);
    EXPECT_EQ(trace.SeekStage(3), 0xCAFEBABEu);
    EXPECT_EQ(trace.SeekStage(499), 0u);
}

TEST_F(TraceFixture, AStageMarkerWhoseSeedPassesTheEndIsNotFound) {
    trace.SetMode(2);
    Step(1);
    trace.PutMarker(4, 0x12345678u); // the marker, then the seed's two halves
    trace.End();
    std::int32_t marker = 0;
    while ((At(marker).flags & 1) == 0 || (At(marker).flags >> 1) != ZT_MARKER_STAGE) ++marker;
    QD_NODE root;
    trace.Write(root);
    for (const std::int32_t end : {marker + 1, marker + 2}) { // cut after the marker, after half the seed
        root.WriteInt("MAXPOINTER", end);
        trace.Read(root);
        trace.SetMode(1);
        EXPECT_EQ(trace.SeekStage(4), 0u) << end;
        EXPECT_EQ(trace.Position(), end);
    }
}

// A replay read into the trace is indexed again: its stage markers stand elsewhere than those
// of the recording indexed before.
TEST_F(TraceFixture, AReplayReadIsIndexedAfresh) {
    const auto record = [](QD_NODE& root, std::int32_t stepsBefore, std::uint32_t seed) {
        ZT_TRACE recorder;
        recorder.SetMode(2);
        std::int64_t analog = 0;
        for (std::int32_t i = 0; i < stepsBefore; ++i) recorder.Step(i, 0, analog);
        recorder.PutMarker(1, seed);
        recorder.Step(9, 0, analog);
        recorder.End();
        recorder.Write(root);
    };
    QD_NODE first, second;
    record(first, 0, 0x11112222u);
    record(second, 3, 0x33334444u);
    trace.Read(first);
    trace.SetMode(1);
    EXPECT_EQ(trace.SeekStage(1), 0x11112222u);
    trace.Read(second);
    trace.SetMode(1);
    EXPECT_EQ(trace.SeekStage(1), 0x33334444u);
    EXPECT_EQ(Step(0), 9) << "play goes on after the stage's markers";
}

TEST_F(TraceFixture, BufferGrowsBy18000) {
    EXPECT_EQ(trace.Capacity(), 18000);
    trace.SetMode(2);
    for (int i = 0; i < 18001; ++i) Step(i);
    EXPECT_EQ(trace.Capacity(), 36000);
    QD_NODE root;
    trace.Write(root);
    EXPECT_EQ(root.Find("BUFFER")->Size(), 432000u);
}

TEST_F(TraceFixture, ReplayFileNamesAndRoundTrip) {
    EXPECT_EQ(ZT_TRACE::ReplayPath(project, 7, 2), folder / "replay0207.bin");
    EXPECT_EQ(ZT_TRACE::ReplayPath(project, 123, 2), folder / "replay02_0000000123.bin");

    trace.SetMode(2);
    for (int i = 0; i < 20; ++i) Step(i / 4);
    trace.End();
    trace.Flags()[1023] = 7;
    EXPECT_FALSE(hvn::test::WriteReplayFile(trace, project, -1, 2));
    EXPECT_FALSE(fs::exists(folder));
    ASSERT_TRUE(hvn::test::WriteReplayFile(trace, project, 7, 2));
    ASSERT_TRUE(fs::exists(folder / "replay0207.bin"));

    ZT_TRACE loaded;
    std::int32_t player = 2, high = -1;
    EXPECT_FALSE(loaded.DebugLoad(project, -1, player, high));
    ASSERT_TRUE(loaded.DebugLoad(project, 7, player, high));
    EXPECT_EQ(player, 2);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(loaded.StageSkip(), 1);
    EXPECT_EQ(loaded.EndPosition(), trace.EndPosition());
    EXPECT_EQ(loaded.Flags()[1023], 7);
    loaded.SetMode(1);
    for (int i = 0; i < 20; ++i) {
        std::int64_t analog = 0;
        EXPECT_EQ(loaded.Step(99, 0, analog), i / 4);
    }

    player = 0;
    ASSERT_TRUE(loaded.DebugLoadEx(folder / "replay0207.bin", player, high));
    EXPECT_EQ(player, 2);
}

TEST_F(TraceFixture, UnreadableReplayIsNotSavedOver) {
    trace.SetMode(2);
    Step(1);
    trace.End();
    ASSERT_TRUE(hvn::test::WriteReplayFile(trace, project, 3, 0));
    const fs::path path = ZT_TRACE::ReplayPath(project, 3, 0);
    auto bytes = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = bytes();
    fs::permissions(folder, fs::perms::all);
    fs::permissions(path, fs::perms::none);
    EXPECT_EXIT(
        {
            hvn::test::EndChildAfter("the replay's save over an unreadable file");
            if (!test::DropRoot()) std::_Exit(10);
            if (std::ifstream(path).is_open()) std::_Exit(11);
            trace.SetMode(2);
            for (int i = 0; i < 500; ++i) Step(i);
            trace.End();
            std::_Exit(hvn::test::WriteReplayFile(trace, project, 3, 0) ? 12 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(bytes(), saved);
}

TEST_F(TraceFixture, DamagedOrForeignDataIsBounded) {
    struct Case {
        std::int32_t version, maxPointer, bufferBytes, expectedEnd, expectedCapacity;
    };
    for (const Case& c : {Case{2, 50, 12 * 10 + 5, 10, 10}, Case{2, -4, 24, 0, 2}, Case{2, 3, 5, 3, 18000},
                          Case{1, 3, 120, 0, 18000}}) {
        QD_NODE root;
        root.WriteInt("VERSION", c.version);
        root.WriteInt("MAXPOINTER", c.maxPointer);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.bufferBytes), 0);
        root.WriteArray("BUFFER", bytes.data(), c.bufferBytes);
        trace.Read(root);
        EXPECT_EQ(trace.EndPosition(), c.expectedEnd);
        EXPECT_EQ(trace.Capacity(), c.expectedCapacity);
        trace.SetMode(1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Step(5), 0); // zero records play as held input 0
        trace.SetMode(0);
    }

    fs::create_directories(folder);
    std::ofstream(folder / "replay0001.bin", std::ios::binary) << std::string("\xFF\xFF\xFF\xFFjunk", 8);
    std::int32_t player = 0, high = 0;
    EXPECT_FALSE(trace.DebugLoad(project, 1, player, high));
    EXPECT_FALSE(trace.DebugLoad(project, 2, player, high)); // missing
}

TEST_F(TraceFixture, ReplayLongerThanTheLongestRecordingIsNotRead) {
    // A valid replay tree whose buffer holds one record more than the stated maximum length.
    QD_NODE root;
    root.WriteInt("VERSION", ZT_TRACE::kVersion);
    root.WriteInt("MAXPOINTER", 1);
    root.WriteInt("PLAYER", 3);
    const std::vector<std::uint8_t> buffer((ZT_TRACE::kMaxRecordedSteps + 1) * sizeof(ZT_TRACE_RECORD) + 65536, 0);
    root.WriteArray("BUFFER", buffer.data(), static_cast<std::int32_t>(buffer.size()));
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    ASSERT_GT(image.size(), ZT_TRACE::kMaxContent);
    fs::create_directories(folder);
    ASSERT_TRUE(WriteCompressedFile(folder / "long.bin", image.data(), image.size()));
    std::int32_t player = 0, high = 0;
    EXPECT_FALSE(trace.DebugLoadEx(folder / "long.bin", player, high));
    EXPECT_EQ(player, 0);
}

// The marker codes from the first record to the end (0 for a run record).
std::vector<std::int32_t> Codes(const ZT_TRACE& trace) {
    std::vector<std::int32_t> codes;
    for (std::int32_t i = 0; i < trace.EndPosition(); ++i) {
        const ZT_TRACE_RECORD& r = trace.Records()[static_cast<std::size_t>(i)];
        codes.push_back((r.flags & 1) != 0 ? r.flags >> 1 : -1);
    }
    return codes;
}

TEST_F(TraceFixture, RecordingStopsAtItsBoundAndTheCutReplaySaysSoWhenPlayed) {
    constexpr std::int32_t S = ZT_MARKER_START, E = ZT_MARKER_END, C = ZT_MARKER_CUT, R = -1;
    constexpr std::int32_t M = ZT_MARKER_STAGE, L = ZT_MARKER_SEED_LOW, H = ZT_MARKER_SEED_HIGH;
    struct Case {
        const char* name;
        std::int32_t stageEvery; // a stage start before every n-th step (0: none)
        std::vector<std::int32_t> codes;
    };
    // Ten records at most: the cut and end markers always fit, and a stage's three markers go
    // together or not at all.
    const Case cases[] = {
        {"input that changes every step", 0, {S, R, R, R, R, R, R, R, C, E}},
        {"a stage start every other step", 2, {S, M, L, H, R, R, C, E}},
        {"a stage start where one record more would fit", 3, {S, M, L, H, R, R, R, C, E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int32_t>& codes = c.codes;
        hvn::test::LogLines log;
        ZT_TRACE bounded(10 * sizeof(ZT_TRACE_RECORD));
        bounded.SetMode(2);
        for (std::int32_t i = 0; i < 40; ++i) {
            if (c.stageEvery > 0 && i % c.stageEvery == 0) bounded.PutMarker(i, 0x10002u);
            std::int64_t analog = 0;
            ASSERT_EQ(bounded.Step(i, 0, analog), i) << "the game goes on with its live input";
            ASSERT_LE(bounded.Capacity(), 10);
        }
        EXPECT_TRUE(bounded.Cut());
        EXPECT_EQ(bounded.Mode(), 2);
        bounded.End();
        EXPECT_EQ(Codes(bounded), codes);
        EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning),
                                        U"The replay being recorded reached its bound of 120 bytes: it stops here "
                                        U"and the game plays on"),
                  1u);

        // Saved and played back: the recorded steps, then the cut is said once.
        ASSERT_TRUE(hvn::test::WriteReplayFile(bounded, project, 1, 0));
        ZT_TRACE played;
        std::int32_t player = 0, high = 0;
        ASSERT_TRUE(played.DebugLoad(project, 1, player, high));
        ASSERT_EQ(Codes(played), codes);
        played.SetMode(1);
        std::vector<std::int32_t> inputs;
        for (std::int32_t i = 0; i < 40 && played.Mode() == 1; ++i) {
            std::int64_t analog = 0;
            inputs.push_back(played.Step(-1, 0, analog));
        }
        EXPECT_EQ(played.Mode(), 0);
        const auto said = [&] {
            return hvn::test::Containing(log.lines(hvn::LogKind::Warning),
                                         U"The replay ends here: its recording was cut at its bound or the memory limit");
        };
        EXPECT_EQ(said(), 1u);
        const std::size_t runs = static_cast<std::size_t>(std::count(codes.begin(), codes.end(), R));
        ASSERT_EQ(inputs.size(), runs + 1); // the last step meets the cut and end markers
        for (std::size_t i = 0; i < runs; ++i) EXPECT_EQ(inputs[i], inputs[0] + static_cast<std::int32_t>(i));

        // A new recording starts whole again.
        bounded.SetMode(2);
        EXPECT_FALSE(bounded.Cut());
    }
}

TEST_F(TraceFixture, ARecordingCutAtThePlayersBoundLoadsAgain) {
    static_assert(ZT_TRACE::kMaxRecordingBytes == 25'920'000);
    trace.SetMode(2);
    for (std::size_t i = 0; i < ZT_TRACE::kMaxRecordedSteps; ++i) Step(static_cast<std::int32_t>(i & 1));
    EXPECT_TRUE(trace.Cut());
    trace.End();
    EXPECT_EQ(static_cast<std::size_t>(trace.Capacity()) * sizeof(ZT_TRACE_RECORD), ZT_TRACE::kMaxRecordingBytes);
    EXPECT_EQ(trace.EndPosition(), trace.Capacity());
    EXPECT_LE(trace.Records().capacity() * sizeof(ZT_TRACE_RECORD), ZT_TRACE::kMaxRecordingBytes) << "nor its memory";
    ASSERT_TRUE(hvn::test::WriteReplayFile(trace, project, 2, 0));
    ZT_TRACE loaded;
    std::int32_t player = 0, high = 0;
    ASSERT_TRUE(loaded.DebugLoad(project, 2, player, high));
    EXPECT_EQ(loaded.EndPosition(), trace.EndPosition());
}

// The records are the memory ledger's: a growth it refuses cuts the recording as its bound does,
// the game going on with its live input. A replay to be played is charged before it is read.
TEST_F(TraceFixture, TheLedgerCutsARecordingButNotAReplayLoaded) {
    hvn::test::LogLines log;
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const std::int64_t before = ledger.held();
    constexpr std::int64_t kRecord = sizeof(ZT_TRACE_RECORD);
    std::optional<ZT_TRACE> recording(std::in_place);
    EXPECT_EQ(ledger.held() - before, 18000 * kRecord);
    {
        // Room for 36,000 records, but not beside the 18,000 they grow from.
        hvn::test::LedgerRoom room(36000 * kRecord - 1);
        recording->SetMode(2);
        for (std::int32_t i = 0; i < 20000; ++i) {
            std::int64_t analog = 0;
            ASSERT_EQ(recording->Step(i, 0, analog), i) << "the game goes on with its live input";
        }
        EXPECT_TRUE(recording->Cut());
        EXPECT_EQ(recording->Mode(), 2);
        recording->End();
        EXPECT_EQ(recording->EndPosition(), 18000) << "the cut and end markers in the records held";
        EXPECT_EQ(recording->Records()[17998].flags >> 1, ZT_MARKER_CUT);
        EXPECT_EQ(ledger.held() - before, 18000 * kRecord);
        EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning),
                                        U"The replay being recorded stops here: more than its 211 KiB of records would "
                                        U"take the game's memory past its limit of "),
                  1u);
        ASSERT_TRUE(hvn::test::WriteReplayFile(*recording, project, 3, 0));

        // A replay is asked for before it is read: without room for its content, tree and records
        // it is not played, and named; with room, it is played and its records held.
        std::optional<ZT_TRACE> played(std::in_place);
        std::int32_t player = 0, high = 0;
        room.set(0);
        EXPECT_FALSE(played->DebugLoad(project, 3, player, high)) << "loaded with no room left";
        EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning),
                                        hvn::Unicode::FromUTF8(ZT_TRACE::ReplayPath(project, 3, 0).string()) +
                                            U" is not loaded: its "),
                  1u);
        EXPECT_EQ(ledger.held() - before, 2 * 18000 * kRecord);
        room.set(3 * 18000 * kRecord);
        ASSERT_TRUE(played->DebugLoad(project, 3, player, high));
        EXPECT_EQ(played->EndPosition(), 18000);
        EXPECT_EQ(ledger.held() - before, 2 * 18000 * kRecord);
        played.reset();

        // With room, a new recording grows past it.
        room.set(36000 * kRecord);
        recording->SetMode(2);
        for (std::int32_t i = 0; i < 20000; ++i) {
            std::int64_t analog = 0;
            recording->Step(i, 0, analog);
        }
        EXPECT_FALSE(recording->Cut());
        EXPECT_EQ(recording->Capacity(), 36000);
    }
    recording.reset();
    EXPECT_EQ(ledger.held(), before);
}

// A replay's records are copied into the buffer the trace holds when they fit in it: the load asks
// the ledger for its content and tree and only the records past that buffer, never for both
// copies, and the ledger's peak stays within its limit. Past the buffer, the records are asked.
TEST_F(TraceFixture, AReplaysRecordsAreChargedOnceWhileItLoads) {
    constexpr std::int64_t kRecord = sizeof(ZT_TRACE_RECORD);
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    for (const std::int32_t steps : {17000, 30000}) {
        SCOPED_TRACE(steps);
        ZT_TRACE recording;
        recording.SetMode(2);
        for (std::int32_t i = 0; i < steps; ++i) {
            std::int64_t analog = 0;
            recording.Step(i, 0, analog);
        }
        recording.End();
        ASSERT_TRUE(hvn::test::WriteReplayFile(recording, project, 5, 0));
        const std::optional<QD_BYTES> image = ReadCompressedFile(ZT_TRACE::ReplayPath(project, 5, 0), ZT_TRACE::kMaxContent);
        ASSERT_TRUE(image.has_value());
        const auto content = static_cast<std::int64_t>(image->size());
        const std::int64_t tree = ZT_TRACE::ParsedTreeBytes(image->data(), image->size());
        const std::int64_t records = recording.Capacity() * kRecord;
        ZT_TRACE played; // 18,000 records held
        const std::int64_t held = played.Capacity() * kRecord;
        const std::int64_t past = std::max<std::int64_t>(records - held, 0);
        std::int32_t player = 0, high = 0;
        {
            hvn::test::LedgerRoom room(content + tree + past - 1);
            EXPECT_FALSE(played.DebugLoad(project, 5, player, high)) << "a byte short";
        }
        hvn::test::LedgerRoom room(content + tree + past);
        const std::int64_t limit = ledger.limit();
        ledger.restartPeak();
        EXPECT_TRUE(played.DebugLoad(project, 5, player, high));
        EXPECT_EQ(played.EndPosition(), recording.EndPosition());
        EXPECT_LE(ledger.held(), limit);
        // While it loaded too, not only after: no moment held the records' charge beside the
        // load's part for them.
        EXPECT_LE(ledger.peak(), limit) << "past the limit by " << ledger.peak() - limit;
    }
}

TEST_F(TraceFixture, DemoWithoutArchiveComesFromTheCurrentFolder) {
    fs::create_directories(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    std::int32_t player = 0, high = 0;
    EXPECT_FALSE(trace.DemoLoad(3, player, high));
    QD_PROJECT here; // save folder "."
    here.SAVEFOLDER.clear();
    trace.SetMode(2);
    Step(1);
    trace.End();
    ASSERT_TRUE(hvn::test::WriteReplayFile(trace, here, 0, 4));
    fs::rename("replay0400.bin", "demo03.bin");
    ZT_TRACE demo;
    EXPECT_TRUE(demo.DemoLoad(3, player, high));
    EXPECT_EQ(player, 4);
    EXPECT_EQ(demo.StageSkip(), 0);
    EXPECT_EQ(demo.EndPosition(), 3);
    EXPECT_FALSE(demo.DemoLoad(-1, player, high));
    fs::current_path(previous);
}

// The serialised image of a tree made by `fill`.
QD_BYTES ImageOf(const std::function<void(QD_NODE&)>& fill) {
    QD_NODE root;
    fill(root);
    QD_BYTES image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    return image;
}

// What a load charges for the tree it parses is at least what the parse and the load's lookups
// hold beside the image (glibc's count of bytes in use, which the sanitizers' allocators do not
// keep), and not more than twice it: demos of the most nodes a tree may have, of a root of many
// small records, and of one long recording.
TEST(TraceTree, IsChargedWhatItsParseHolds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep no count of bytes in use";
#else
    struct Case {
        const char* name;
        std::function<void(QD_NODE&)> fill;
    };
    const std::vector<ZT_TRACE_RECORD> recording(ZT_TRACE::kMaxRecordedSteps / 8);
    const Case cases[] = {
        {"root records", nullptr},
        {"nodes", [](QD_NODE& root) {
             root.WriteInt("VERSION", ZT_TRACE::kVersion);
             for (std::int32_t i = 1; i < ZT_MAX_SAVE_NODES; ++i) root.CreateChild("N")->WriteInt("A", i);
         }},
        {"recording", [&recording](QD_NODE& root) {
             root.WriteInt("VERSION", ZT_TRACE::kVersion);
             root.WriteArray("BUFFER", recording.data(), static_cast<std::int32_t>(recording.size() * sizeof(ZT_TRACE_RECORD)));
         }},
    };
    // A root of many small records, made as its image: written one by one, each would be looked
    // for first.
    QD_BYTES records = ImageOf([](QD_NODE& root) { root.WriteInt("VERSION", ZT_TRACE::kVersion); });
    constexpr std::int32_t kRecords = 200000;
    QD_NODE_HEADER header{};
    std::memcpy(&header, records.data(), sizeof header);
    header.dataBytes += kRecords * 8;
    header.total += kRecords * 8;
    std::memcpy(records.data(), &header, sizeof header);
    for (std::int32_t i = 0; i < kRecords; ++i) {
        const QD_NODE_RECORD record{static_cast<std::uint32_t>(i + 1) << 1, i};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
        records.insert(records.end(), bytes, bytes + sizeof record);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QD_BYTES image = c.fill ? ImageOf(c.fill) : records;
        const std::int64_t charged = ZT_TRACE::ParsedTreeBytes(image.data(), image.size());
        const auto inUse = [] {
            const struct mallinfo2 info = mallinfo2();
            return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
        };
        const std::int64_t before = inUse();
        std::unique_ptr<ZT_LOADED_TREE> tree = ZT_ParseTree(std::move(image), c.name);
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(tree->root.Find("VERSION"), nullptr);
        const std::int64_t held = inUse() - before; // the image was held before
        EXPECT_GE(charged, held);
        RecordProperty(std::string(c.name) + " held", std::to_string(held));
        EXPECT_LE(charged, 2 * held + 4096);
    }
#endif
}

// A damaged root that states less than its own header (a fuzzer's find): nothing past the image is
// read, and no tree is charged for what the parse refuses.
TEST(TraceTree, ARootStatingLessThanItsHeaderIsChargedNothingPastTheImage) {
    for (const std::int32_t total : {0, 4, 15}) {
        QD_BYTES image(sizeof(QD_NODE_HEADER) + 64, 0);
        const QD_NODE_HEADER header{0, total, 0, QD_NODE::kIndexRecordBytes * 4};
        std::memcpy(image.data(), &header, sizeof header);
        EXPECT_EQ(ZT_TRACE::ParsedTreeBytes(image.data(), image.size()), 0) << total;
    }
}

} // namespace zt_trace_test
