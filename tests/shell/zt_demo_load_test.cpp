// The title asks for every demo number each step while none loads. A demo that failed, missing or
// damaged, is read and logged once, and again only once the archives (or, with none mounted, its
// file) change. Reads are counted by the loader's request ids, parses by their log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QD/qd_archive.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "shell/zt_trace.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/ledger_room.hpp"
#include "tests/support/replay_file.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace zt_demo_load_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kDemos = 100;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

using hvn::test::Containing;
using hvn::test::DemoName;

class DemoLoad : public testing::Test {
protected:
    void TearDown() override {
        for (const std::string& path : m_mounted) QD_ARCHIVE::Unmount(path.c_str());
    }

    void MountArchive(const std::string& file, const std::vector<std::pair<std::string, Bytes>>& entries) {
        QD_ARCHIVE_WRITER writer;
        for (const auto& [name, data] : entries) writer.Add(name, data);
        m_mounted.push_back((m_scratch / file).string());
        writer.Write(m_mounted.back());
        ASSERT_TRUE(QD_ARCHIVE::Mount(m_mounted.back().c_str()));
    }

    // A demo of one step recorded for player type `player`, as its file holds it.
    Bytes RecordedDemo(std::int32_t player) const {
        QD_PROJECT project;
        project.trustedSaveFolder = m_scratch.path.string();
        ZT_TRACE recorder;
        recorder.SetMode(2);
        std::int64_t analog = 0;
        recorder.Step(1, 0, analog);
        recorder.End();
        EXPECT_TRUE(hvn::test::WriteReplayFile(recorder, project, 0, player));
        return ReadBytes(ZT_TRACE::ReplayPath(project, 0, player));
    }

    // The id of a request of the first archive's first entry: the ids between two of these are
    // the reads made in between.
    std::int32_t Probe() const {
        QD_BUFFER slot;
        return QD_ARCHIVE::Request("project", &slot, true);
    }

    // One title step's look-ups of the demos numbered below `count`, none of which loads.
    void StepWithoutDemo(std::int32_t count = kDemos) {
        std::int32_t player = 0, high = 0;
        for (std::int32_t demo = 0; demo < count; ++demo) {
            EXPECT_FALSE(trace.DemoLoad(demo, player, high)) << demo;
        }
    }

    hvn::test::ScratchSubfolder m_scratch{"zt_demo_load"};
    std::vector<std::string> m_mounted;
    ZT_TRACE trace;
};

// 98 names of one damaged container, one that is no container at all and one missing name, over
// three steps; then another archive mounted, which adds the missing one.
TEST_F(DemoLoad, DemosThatFailInTheArchivesAreReadAndLoggedOnceUntilTheArchivesChange) {
    hvn::test::LogLines log;
    std::vector<std::pair<std::string, Bytes>> entries = {{"project", {1}}};
    const Bytes damaged = hvn::test::DamagedDemoContainer();
    for (std::int32_t demo = 0; demo < 98; ++demo) {
        entries.emplace_back(DemoName(demo), damaged);
    }
    entries.emplace_back(DemoName(98), Bytes(64, 0x5A));
    MountArchive("game.dat", entries);

    const std::int32_t first = Probe();
    for (std::int32_t step = 0; step < 3; ++step) StepWithoutDemo();
    EXPECT_EQ(Probe() - first - 1, 99) << "each demo the archive holds read once";
    const hvn::Array<hvn::String> lines = log.lines();
    EXPECT_EQ(Containing(lines, U"ZT_TRACE::DemoLoad demo"), 100u);
    EXPECT_EQ(Containing(lines, U"ZT_TRACE::DemoLoad demo99.bin"), 1u);
    EXPECT_EQ(Containing(log.lines(hvn::LogKind::Warning),
                         U": QD_NODE::Parse(): the image holds more nodes than the 65536 a tree may have"),
              98u);
    EXPECT_EQ(Containing(lines, U"damaged file demo97.bin: QD_NODE::Parse()"), 1u);
    EXPECT_EQ(Containing(lines, U"damaged file demo98.bin: not a compressed container"), 1u);
    EXPECT_EQ(lines.size(), 199u) << "each name, and why it failed, once";

    MountArchive("more.dat", {{DemoName(99), RecordedDemo(4)}});
    const std::int32_t second = Probe();
    StepWithoutDemo(99);
    std::int32_t player = 0, high = 0;
    EXPECT_TRUE(trace.DemoLoad(99, player, high));
    EXPECT_EQ(player, 4);
    StepWithoutDemo(99);
    EXPECT_EQ(Probe() - second - 1, 100) << "each name tried once more, in the changed archives";
    EXPECT_EQ(Containing(log.lines(), U"damaged file demo00.bin"), 2u);
}

// The title's look-up from demo 6 round to demo 5, the one the archive holds: the 99 names that
// are not there come in two lines with their counts (up to the last number, and from the first),
// not one line each.
TEST_F(DemoLoad, NamesThatAreNotThereAreSaidTogetherWithTheirCount) {
    MountArchive("game.dat", {{"project", {1}}, {DemoName(5), RecordedDemo(1)}});
    hvn::test::LogLines log;
    std::int32_t player = 0, high = 0;
    for (std::int32_t tries = 0; tries < kDemos; ++tries) {
        if (trace.DemoLoad((6 + tries) % kDemos, player, high)) break;
    }
    const hvn::Array<hvn::String> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u) << "two lines for the names not there, one for the demo";
    EXPECT_EQ(Containing(lines, U"ZT_TRACE::DemoLoad demo06.bin to demo99.bin: 94 demos not found"), 1u);
    EXPECT_EQ(Containing(lines, U"ZT_TRACE::DemoLoad demo00.bin to demo04.bin: 5 demos not found"), 1u);
    EXPECT_EQ(Containing(lines, U"ZT_TRACE::DemoLoad demo05.bin"), 1u);
}

// The first archive mounted that holds a name serves it: once the one whose damaged demo shadowed
// a good one is unmounted, the good one loads.
TEST_F(DemoLoad, ADemoThatFailedLoadsOnceTheArchiveShadowingItIsUnmounted) {
    MountArchive("shadow.dat", {{DemoName(5), hvn::test::DamagedDemoContainer()}});
    MountArchive("game.dat", {{DemoName(5), RecordedDemo(3)}});
    std::int32_t player = 0, high = 0;
    EXPECT_FALSE(trace.DemoLoad(5, player, high));
    QD_ARCHIVE::Unmount(m_mounted.front().c_str());
    EXPECT_TRUE(trace.DemoLoad(5, player, high));
    EXPECT_EQ(player, 3);
}

// With no archive mounted a damaged demo file is read once; a new file of that name is read.
TEST_F(DemoLoad, ADamagedLooseDemoIsReadOnceUntilItsFileChanges) {
    const fs::path previous = fs::current_path();
    fs::current_path(m_scratch.path);
    hvn::test::LogLines log;
    const Bytes damaged = hvn::test::DamagedDemoContainer();
    std::ofstream("demo05.bin", std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()),
                                                        static_cast<std::streamsize>(damaged.size()));
    for (std::int32_t step = 0; step < 3; ++step) StepWithoutDemo();
    EXPECT_EQ(Containing(log.lines(hvn::LogKind::Warning), U"damaged file demo05.bin"), 1u);

    const Bytes demo = RecordedDemo(2);
    std::ofstream("demo05.new", std::ios::binary).write(reinterpret_cast<const char*>(demo.data()),
                                                        static_cast<std::streamsize>(demo.size()));
    fs::rename("demo05.new", "demo05.bin");
    std::int32_t player = 0, high = 0;
    EXPECT_TRUE(trace.DemoLoad(5, player, high));
    EXPECT_EQ(player, 2);
    fs::current_path(previous);
}

// A demo is charged before it is read: its entry, the content it decodes to, the tree parsed over
// that and the records copied out. A demo of few records and many nodes, whose parse would take
// more than the room the ledger has, is not played and is named once; with the room, it plays.
TEST_F(DemoLoad, ADemoWhoseParsedTreePassesTheRoomIsNotPlayedAndIsNamed) {
    QD_NODE root;
    root.WriteInt("PLAYER", 3);
    root.WriteInt("VERSION", ZT_TRACE::kVersion);
    root.WriteInt("MAXPOINTER", 0);
    for (std::int32_t i = 1; i < 60000; ++i) root.CreateChild("PAD")->WriteInt("A", i);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    const fs::path file = m_scratch.path / "many_nodes.bin";
    ASSERT_TRUE(WriteCompressedFile(file, image.data(), image.size()));
    const Bytes stored = ReadBytes(file);
    MountArchive("game.dat", {{"project", {1}}, {DemoName(7), stored}});
    const std::int64_t tree = ZT_TRACE::ParsedTreeBytes(image.data(), image.size());
    ASSERT_GT(tree, 4 * static_cast<std::int64_t>(image.size())) << "a tree larger than its content";

    hvn::test::LogLines log;
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const std::int64_t before = ledger.held();
    std::int32_t player = 0, high = 0;
    {
        // Room for the entry, the content and its records twice over, not for the tree.
        const hvn::test::LedgerRoom room(2 * static_cast<std::int64_t>(stored.size() + 2 * image.size()));
        EXPECT_FALSE(trace.DemoLoad(7, player, high));
        EXPECT_FALSE(trace.DemoLoad(7, player, high));
        EXPECT_EQ(Containing(log.lines(hvn::LogKind::Warning), U"demo07.bin is not loaded: its "), 1u);
        EXPECT_EQ(ledger.held(), before);
    }
    {
        const hvn::test::LedgerRoom room(tree + 3 * static_cast<std::int64_t>(stored.size() + image.size()));
        ZT_TRACE fresh;
        const std::int64_t held = ledger.held();
        EXPECT_TRUE(fresh.DemoLoad(7, player, high));
        EXPECT_EQ(player, 3);
        EXPECT_EQ(ledger.held(), held) << "the content and tree given back once read";
    }
}

// A mounted demo's entry is charged before the loader reads it: past the room it is refused for
// memory (the ledger's refusal; its line is the loose demo's test's) and never read (no request
// between the probes); with the room, it plays.
TEST_F(DemoLoad, AMountedDemoPastTheRoomIsRefusedBeforeItsEntryIsRead) {
    const Bytes stored = RecordedDemo(2);
    MountArchive("game.dat", {{"project", {1}}, {DemoName(4), stored}});
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    std::int32_t player = 0, high = 0;
    {
        const hvn::test::LedgerRoom room(static_cast<std::int64_t>(stored.size()) - 1);
        ZT_TRACE fresh;
        const std::int64_t refusals = ledger.refusals();
        const std::int32_t first = Probe();
        EXPECT_FALSE(fresh.DemoLoad(4, player, high));
        EXPECT_EQ(Probe() - first - 1, 0) << "the entry was read before it was charged";
        EXPECT_EQ(ledger.refusals(), refusals + 1);
    }
    ZT_TRACE fresh;
    EXPECT_TRUE(fresh.DemoLoad(4, player, high));
    EXPECT_EQ(player, 2);
}

// A mounted demo whose container states more content than its bytes can hold (the most a demo may
// have, 26 MB, in an entry of a hundred bytes) is charged for what the bytes can hold: with room for
// that, and far less than it states, it is named damaged, and nothing is refused for memory.
TEST_F(DemoLoad, ADemoStatingMoreContentThanItsBytesHoldIsDamagedNotRefused) {
    Bytes stored = RecordedDemo(1);
    ASSERT_LT(stored.size(), 1024u);
    const auto stated = static_cast<std::uint32_t>(ZT_TRACE::kMaxContent);
    for (std::size_t i = 0; i < 4; ++i) {
        stored[4 + i] = static_cast<std::uint8_t>(~(stated >> (8 * i))); // the content length, inverted
    }
    MountArchive("game.dat", {{"project", {1}}, {DemoName(3), stored}});
    hvn::test::LogLines log;
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const std::int64_t refusals = ledger.refusals();
    {
        const hvn::test::LedgerRoom room(std::int64_t{4} << 20);
        ASSERT_GT(static_cast<std::int64_t>(stated), std::int64_t{4} << 20);
        ZT_TRACE fresh;
        std::int32_t player = 0, high = 0;
        EXPECT_FALSE(fresh.DemoLoad(3, player, high));
    }
    const auto warnings = log.lines(hvn::LogKind::Warning);
    EXPECT_EQ(Containing(warnings, U"damaged file demo03.bin: not a compressed container"), 1u);
    EXPECT_EQ(Containing(warnings, U"is not loaded"), 0u);
    EXPECT_EQ(ledger.refusals(), refusals);
}

// With no archive mounted, a demo file is charged its size before it is read, as an archive's
// entry is: past the room it is named at its file's size, not read and decoded first (whose figure
// would be its content, parsed tree and records); with the room, it plays.
TEST_F(DemoLoad, ALooseDemoPastTheRoomIsRefusedBeforeItIsRead) {
    ZT_TRACE recorder;
    recorder.SetMode(2);
    std::int64_t analog = 0;
    std::uint32_t buttons = 1;
    for (std::int32_t step = 0; step < 300'000; ++step) {
        buttons = buttons * 1664525u + 1013904223u; // a run a step, hardly compressed
        recorder.Step(static_cast<std::int32_t>(buttons), 0, analog);
    }
    recorder.End();
    QD_PROJECT project;
    project.trustedSaveFolder = m_scratch.path.string();
    ASSERT_TRUE(hvn::test::WriteReplayFile(recorder, project, 0, 4));
    const Bytes stored = ReadBytes(ZT_TRACE::ReplayPath(project, 0, 4));
    ASSERT_GT(stored.size(), std::size_t{1} << 20); // its figure apart from what it decodes to
    const fs::path previous = fs::current_path();
    fs::current_path(m_scratch.path);
    std::ofstream("demo06.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    hvn::test::LogLines log;
    std::int32_t player = 0, high = 0;
    {
        const hvn::test::LedgerRoom room(static_cast<std::int64_t>(stored.size()) - 1);
        ZT_TRACE fresh;
        EXPECT_FALSE(fresh.DemoLoad(6, player, high));
    }
    const std::string named = "demo06.bin is not loaded: its " +
                              hvn::FormatMemorySize(static_cast<std::int64_t>(stored.size())) + " of content";
    EXPECT_EQ(Containing(log.lines(hvn::LogKind::Warning), hvn::Unicode::FromUTF8(named)), 1u)
        << named << "\n" << (log.lines(hvn::LogKind::Warning).empty() ? "" : log.lines(hvn::LogKind::Warning).back().toUTF8());
    {
        ZT_TRACE fresh;
        EXPECT_TRUE(fresh.DemoLoad(6, player, high));
        EXPECT_EQ(player, 4);
    }
    fs::current_path(previous);
}

// A demo whose BUFFER record states 2 GiB in a file of a few hundred bytes is damaged, at every
// limit: the parse refuses it, nothing is refused for memory, and no charge passes what the file
// holds (the records are charged for the record's room, the content for what the bytes can hold).
TEST_F(DemoLoad, ADemoStatingMoreRecordsThanItHoldsIsDamagedAtEveryLimit) {
    QD_NODE root;
    root.WriteInt("PLAYER", 1);
    root.WriteInt("VERSION", ZT_TRACE::kVersion);
    root.WriteInt("MAXPOINTER", 2);
    const std::vector<std::uint8_t> records(10 * sizeof(ZT_TRACE_RECORD), 0);
    root.WriteArray("BUFFER", records.data(), static_cast<std::int32_t>(records.size()));
    Bytes image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    const QD_NODE_RECORD* buffer = root.Find("BUFFER");
    ASSERT_NE(buffer, nullptr);
    const std::size_t at = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(buffer) - root.Data());
    const std::int32_t stated = 0x7FFFFFF8; // 2 GiB of records
    std::memcpy(image.data() + sizeof(QD_NODE_HEADER) + at + 4, &stated, sizeof stated);
    const fs::path file = m_scratch.path / "stated.bin";
    ASSERT_TRUE(WriteCompressedFile(file, image.data(), image.size()));
    const Bytes stored = ReadBytes(file);
    MountArchive("game.dat", {{"project", {1}}, {DemoName(0), stored}});

    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    for (const std::int64_t room : {std::int64_t{512} << 20, std::int64_t{0}}) {
        hvn::test::LogLines log;
        const std::int64_t limit = ledger.limit();
        ZT_TRACE fresh;
        if (room > 0) ledger.setLimit(ledger.held() + room);
        const std::int64_t before = ledger.held();
        const std::int64_t peak = ledger.peak();
        const std::int64_t refusals = ledger.refusals();
        std::int32_t player = 0, high = 0;
        EXPECT_FALSE(fresh.DemoLoad(0, player, high)) << room;
        ledger.setLimit(limit);
        const auto warnings = log.lines(hvn::LogKind::Warning);
        EXPECT_EQ(Containing(warnings, U"damaged file demo00.bin: QD_NODE::Parse()"), 1u) << room;
        EXPECT_EQ(Containing(warnings, U"is not loaded"), 0u) << room;
        EXPECT_EQ(ledger.refusals(), refusals) << room;
        EXPECT_EQ(ledger.held(), before) << room;
        // The entry, the content (at most 256 times the entry), its tree and its records.
        const auto most = static_cast<std::int64_t>(stored.size() * (1 + 256) + 2 * image.size()) + (1 << 20);
        EXPECT_LE(ledger.peak(), std::max(peak, before + most)) << room;
    }
}

} // namespace zt_demo_load_test
