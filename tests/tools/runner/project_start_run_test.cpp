// The runner starts a game as the player does (ZT_StartProject): it refuses what the player
// refuses, with the player's text, reads the project data from the archive's first entry whatever
// its name, and mounts and unmounts the archive by the path's bytes as it is given them, in
// folders of any name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "QD/qd_archive_writer.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/runtime/zt_run_budget.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "ruk/sjis.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/ledger_room.hpp"
#include "tools/runner/game_runner.hpp"

namespace project_start_run_test {

namespace fs = std::filesystem;

using EntryChange = std::function<void(demogame::Bytes&)>;

// The demo's archive in `folder` under the file name `fileName` (bytes as the file system holds
// them), its first entry named `firstEntry`, its project data changed by `tree` and then its
// bytes by `entry`.
void WriteDemo(const fs::path& folder, const std::string& fileName, const std::string& firstEntry,
               const hvn::test::TreeChange& tree, const EntryChange& entry) {
    hvn::test::ArchiveFiles entries = hvn::test::DemoEntries();
    if (tree) {
        QD_PROJECT project;
        demogame::BuildDemoProject(project);
        QD_NODE root;
        demogame::WriteDemoProjectTree(project, root);
        tree(root);
        entries.front().second.assign(static_cast<std::size_t>(root.GetSize()), 0);
        root.Serialize(entries.front().second.data());
    }
    entries.front().first = firstEntry;
    if (entry) {
        entry(entries.front().second);
    }
    QD_ARCHIVE_WRITER writer;
    for (const auto& [name, data] : entries) writer.Add(name, data);
    // Written by bytes: the writer's own path goes through UTF-8, which a Shift-JIS name is not.
    const std::vector<std::uint8_t> image = writer.Image();
    std::ofstream(folder / fileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

std::size_t MountedArchives() {
    const std::lock_guard lock(QD_LOADER::Lock());
    return QD_LOADER::Archives().size();
}

struct StartCase {
    const char* name;
    std::string folder;    // below the case's folder, as the file system holds it
    std::string fileName;  // as the file system holds it, and as the runner is given it
    std::string firstEntry;
    hvn::test::TreeChange tree;
    EntryChange entry;
    const char* refusal; // the start's error text before the archive's path; null: the game plays
    const char* reason = ""; // the error text after the archive's path
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ProjectStart : public testing::TestWithParam<StartCase> {};

TEST_P(ProjectStart, AsThePlayer) {
    const StartCase& c = GetParam();
    const fs::path folder = fs::current_path() / c.name / c.folder;
    fs::create_directories(folder);
    WriteDemo(folder, c.fileName, c.firstEntry, c.tree, c.entry);
    runner::RunnerOptions options;
    options.archive = (folder / c.fileName).string();
    options.saveFolder = (folder / "saves").string();
    if (c.refusal != nullptr) {
        try {
            runner::GameRunner run(options);
            ADD_FAILURE() << "the game started";
        } catch (const hvn::Error& error) {
            EXPECT_EQ(hvn::Unicode::ToUTF8(error.message()), c.refusal + options.archive + c.reason);
        }
    } else {
        runner::GameRunner run(options);
        EXPECT_EQ(MountedArchives(), 1u);
        for (int frame = 0; frame < 3; ++frame) run.Frame(0);
        EXPECT_GT(run.Project().managers.Count(), 0);
    }
    // Unmounted under the name it was mounted by, whatever the end.
    EXPECT_EQ(MountedArchives(), 0u);
}

// Every asset list of the project data counted as empty.
void NoAssets(QD_NODE& root) {
    for (const std::int32_t kind : demogame::kKindOrder) {
        root.WriteInt(QD_KeyName("MNGNUM_%02d", kind), 0);
    }
}

// Four bytes past the end of the project data's tree.
void PastTheTree(demogame::Bytes& data) { data.insert(data.end(), 4, 0); }

INSTANTIATE_TEST_SUITE_P(
    , ProjectStart,
    testing::Values(StartCase{"no_assets", "", "game.DAT", "kortemvalise.qdd", NoAssets, {}, "The project holds no assets: "},
                    StartCase{"first_entry_of_another_name", "", "game.DAT", "other.qdd", {}, {}, nullptr},
                    StartCase{"tree_ends_before_the_entry", "", "game.DAT", "kortemvalise.qdd", {}, PastTheTree,
                              "The project data is damaged: ", ": its tree ends before the entry does"},
                    // Folders of a home such as /home/jos\xC3\xA9, in UTF-8: Shift-JIS holds neither é nor
                    // these kana as UTF-8 bytes.
                    StartCase{"non_ascii_folders", "caf\xC3\xA9/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0", "kortemvalise.DAT",
                              "kortemvalise.qdd", {}, {}, nullptr},
                    // A name in Shift-JIS bytes, as a system of that code page hands it over.
                    StartCase{"shift_jis_name", "", ruk::StringToSjis(U"ゲーム.DAT"), "kortemvalise.qdd", {}, {}, nullptr}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// As the player, the runner does not start a game whose fixed holdings (its object pools and
// run-time budget, charged before its assets) pass what the memory limit leaves: the error names
// the limit that holds them, and the archive is unmounted.
TEST(ProjectStartMemory, FixedHoldingsPastTheLimitDoNotStart) {
    const fs::path folder = fs::current_path() / "fixed_holdings";
    fs::create_directories(folder);
    WriteDemo(folder, "game.DAT", "kortemvalise.qdd", {}, {});
    runner::RunnerOptions options;
    options.archive = (folder / "game.DAT").string();
    options.saveFolder = (folder / "saves").string();
    const hvn::test::LedgerRoom room(ZT_RUN_BUDGET::kBytes / 2);
    try {
        runner::GameRunner run(options);
        ADD_FAILURE() << "the game started";
    } catch (const hvn::Error& error) {
        const std::string message = hvn::Unicode::ToUTF8(error.message());
        EXPECT_TRUE(message.starts_with("The game's fixed holdings")) << message;
        EXPECT_NE(message.find("Start the player with HALVERN_MEMORY_LIMIT="), std::string::npos) << message;
    }
    EXPECT_EQ(MountedArchives(), 0u);
    EXPECT_FALSE(fs::exists(folder / "saves" / "score.bin"));
}

} // namespace project_start_run_test
