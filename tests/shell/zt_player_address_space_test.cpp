// The large game under RLIMIT_AS on one, five and ten processors, where it once ended on an error
// ("Resource temporarily unavailable": a decode pool's thread without a stack) or on SIGSEGV
// inside libvorbis (an allocation the workers' stacks had taken the room of): each start is
// refused with the player's line, or plays to its end. A few cells of what
// bench/address_space_starts.sh measures in full.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/zt_address_space.hpp"
#include "sys/machine/address_space.hpp"
#include "tests/support/command_within.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace zt_player_address_space_test {

namespace fs = std::filesystem;

fs::path PlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "../../shell/halvern"; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A sanitizer's shadow maps far more than any of these.
TEST(PlayerUnderAnAddressSpaceLimit, TheLargeGameIsRefusedWithItsLineOrPlays) {
    const hvn::test::ScratchSubfolder folder("address_space");
    hvn::test::WriteChangedLargeDemo(folder.path, {});
    // And on every processor the process may run on, just past the start's need, where the
    // pools are widest: one worker a processor there once took the room of libvorbis's tables.
    const int all = hvn::sys::machine::UsableProcessors();
    const int need = static_cast<int>(ZT_StartAddressSpace(all) >> 10);
    const struct {
        int processors;
        int kib;
    } cases[] = {{1, 560000}, {5, 600000}, {5, 640000}, {10, 680000}, {all, need + 25000}, {all, need + 65000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.processors) + " processors, " + std::to_string(c.kib) + " KiB");
        if (hvn::sys::machine::UsableProcessors() < c.processors) continue;
        fs::remove_all(folder.path / "savedata");
        const std::string command = "cd '" + folder.path.string() + "' && ulimit -v " + std::to_string(c.kib) +
                                    " && exec env -u HALVERN_MEMORY_LIMIT SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                    "HALVERN_HEADLESS_FRAMES=60 XDG_DATA_HOME='" + (folder.path / "xdg").string() +
                                    "' taskset -c 0-" + std::to_string(c.processors - 1) + " '" +
                                    fs::weakly_canonical(PlayerPath()).string() + "' > player.log 2>&1";
        const hvn::test::CommandRun run = hvn::test::RunWithin(command, std::chrono::seconds(100));
        const std::string log = ReadFile(folder.path / "player.log");
        ASSERT_TRUE(run.ended) << log;
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << log;
        if (WEXITSTATUS(run.status) == 0) {
            EXPECT_TRUE(fs::exists(folder.path / "savedata" / "score.bin")) << log;
        } else {
            EXPECT_EQ(WEXITSTATUS(run.status), 1) << log;
            EXPECT_NE(log.find(": it does not start"), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("an error ended the game"), std::string::npos) << log;
    }
}
#endif

} // namespace zt_player_address_space_test
