// The built player on a save folder whose score.bin it cannot read, so never saves over (a folder,
// a FIFO): it says so at the start, plays, and at the end its box says why and where; status 1.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/command_within.hpp"
#include "tests/support/hostile_demo.hpp"

namespace fs = std::filesystem;

namespace {

fs::path PlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "../../shell/halvern"; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct UnreadableCase {
    const char* name;
    std::function<void(const fs::path&)> make; // puts the thing at score.bin's path
};

class UnreadableSave : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableSave, IsSaidAtTheStartAndTheEndsBoxSaysWhyAndWhere) {
    ASSERT_TRUE(fs::exists(PlayerPath())) << PlayerPath();
    const fs::path folder = fs::current_path() / GetParam().name;
    hvn::test::WriteChangedDemo(folder, {});
    fs::create_directories(folder / "savedata");
    const fs::path score = fs::absolute(folder / "savedata" / "score.bin");
    GetParam().make(score);
    // Ten frames are enough: the start's notice and the end's save are what is looked at.
    const hvn::test::CommandRun run = hvn::test::RunWithin(
        "cd '" + folder.string() + "' && HALVERN_HEADLESS_FRAMES=10 '" + PlayerPath().string() +
            "' -LogNormal >player.log 2>&1; echo $?",
        std::chrono::seconds(120));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.out, "1\n");
    const std::string log = ReadFile(folder / "player.log");
    const std::string path = score.lexically_normal().string();
    EXPECT_NE(log.find("[error] " + path +
                       " cannot be read, so it is not saved over: the game plays, and its rankings and settings are not saved"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Notice: score.bin cannot be read, so it is not saved over: the rankings and settings of this run "
                       "are not saved. The file: " + path),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: The rankings and settings could not be saved: score.bin could not be read when the game "
                       "started, so it is not saved over\\n" + path),
              std::string::npos)
        << log;
    EXPECT_TRUE(fs::exists(score)) << "left as it was";
    EXPECT_FALSE(fs::is_regular_file(score));
}

INSTANTIATE_TEST_SUITE_P(
    SaveFolder, UnreadableSave,
    ::testing::Values(UnreadableCase{"a_folder", [](const fs::path& p) { fs::create_directory(p); }},
                      UnreadableCase{"a_fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

} // namespace
